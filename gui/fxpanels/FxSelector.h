// Selector buttons: a strip of mutually exclusive buttons editing one integer property
// (0 .. n-1) through a hidden slider bound to it, so each choice is one undoable write and
// every outside change (undo, presets, state loads) comes back to the strip. One template
// serves every member; a member is a row of SelectorSpec (labels, look, layout, default,
// how it re-syncs and what it does after a sync).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/ZvGuiBase.h"
#include "model/Debouncer.h"

#include <functional>
#include <memory>

class FxSelector;

struct SelectorSpec
{
    enum class Look { tpWave, stage, dir, mode, filterMode };
    enum class Layout
    {
        cells,     // n equal cells inset by 1 px: width trunc(max(0, w - 2) / n)
        dirCells,  // 16 px buttons with 1 px gaps from the left
        thirds,    // width c = trunc(f max(0, w - 2)), buttons from x = 2, 2 px narrower; f is the
                   // cell factor, 0.333333 when unset (0.5 for the two-way selectors)
        stacked,   // rows of r = trunc(f max(0, h - 2)) from the top: (1, 2 + k r, w - 2, r - 2); f is
                   // the cell factor, 0.25 when unset
        halves     // two rows of trunc(0.5 h), 1 px apart, joined on their shared edge
    };
    enum class Sync
    {
        timer, // re-sync a fixed time after the last change of the property
        async  // re-sync on the next message loop turn
    };

    juce::StringArray labels;
    Look look = Look::tpWave;
    Layout layout = Layout::cells;
    Sync sync = Sync::timer;
    int syncDelayMs = 90;
    float fontHeight = 12.0f;
    float corner = 0.0f; // below 0: no "cnr" property
    int defaultIndex = 0;
    juce::String sliderName { "ClockType" };
    juce::String tooltip;
    int cellWidth = 0;              // cells: a fixed cell width, whatever the strip's width
    float cellFactor = 0.0f;        // cells, thirds, stacked: factor of (w - 2) or (h - 2) per cell
    bool hoverButtons = true;       // AniButtons with a hover fade (otherwise plain TextButtons)
    bool transparentOff = false;    // off colour with alpha 0, text-off colour not dimmed
    std::function<void (int)> afterSync;
    // Runs after a click has been handled (the hidden slider set, the index stored).
    std::function<void (FxSelector&)> afterClick;
};

class FxSelector : public ZvGuiBase,
                   private juce::Button::Listener,
                   private juce::Value::Listener,
                   private juce::AsyncUpdater
{
public:
    explicit FxSelector (SelectorSpec spec);
    ~FxSelector() override;

    // Binds the strip to a property of the unit (created with the default when missing,
    // without an undo step); repeating it is harmless.
    void setAttachment (juce::ValueTree& unitTree, juce::UndoManager* undoManager, const juce::String& propertyId);

    // Chooses an entry as a click would: one write through the undo manager when it changes.
    void select (int index);

    int getSelectedIndex() const noexcept { return selected; }
    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton& getButton (int i) { return *buttons[i]; }
    juce::Slider& getHiddenSlider() noexcept { return slider; }
    const SelectorSpec& getSpec() const noexcept { return spec; }

    void resized() override;

private:
    // Shows the stored index once the property has been quiet for the sync delay.
    void syncFromTree();
    void buttonClicked (juce::Button*) override;
    void valueChanged (juce::Value&) override;
    void handleAsyncUpdate() override;
    // The slider's value as an index: finite (else the default) and truncated.
    int storedIndex() const;
    void show (int index);

    struct LookHolder
    {
        virtual ~LookHolder() = default;
        virtual juce::LookAndFeel& get() = 0;
    };
    template <typename L>
    struct LookOf : LookHolder
    {
        juce::LookAndFeel& get() override { return *look; }
        ZvShared<L> look;
    };

    SelectorSpec spec;
    std::unique_ptr<LookHolder> look;
    int selected = 0;
    juce::Slider slider;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::Value listened;
    juce::ValueTree boundTree;
    juce::Identifier boundId;
    // Measures the quiet time itself: JUCE's timer thread can call a restarted timer early.
    Debouncer syncLater;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSelector)
};

// The members.
SelectorSpec sinTriSpec();
SelectorSpec tpWaveSpec();
SelectorSpec phaserStageSpec();
SelectorSpec delayCharSpec();
SelectorSpec pulseModeSpec();
SelectorSpec biquadModeSpec();
SelectorSpec ladderModeSpec();
SelectorSpec modTargetSpec();
SelectorSpec pitchPositionSpec();
// The N-way selectors of the mode-button look ("Selects the filter type" on every member).
SelectorSpec nWaySpec (juce::StringArray labels, float fontHeight = 11.0f);

// LFO waveform: sine, triangle.
struct SinTriBtn : FxSelector { SinTriBtn() : FxSelector (sinTriSpec()) {} };
// Tremolo waveform: sine, triangle, falling and rising ramp.
struct TpWaveBtn : FxSelector { TpWaveBtn() : FxSelector (tpWaveSpec()) {} };
// Phaser stages 4, 6, 8, 10, 12.
struct PhaserStgBtn : FxSelector { PhaserStgBtn() : FxSelector (phaserStageSpec()) {} };
// Synced-time character of the delays: N, T, D.
struct DelayCharButton : FxSelector { DelayCharButton() : FxSelector (delayCharSpec()) {} };
// Ladder filter type: LP, BP, HP.
struct LadderModeButton : FxSelector { LadderModeButton() : FxSelector (ladderModeSpec()) {} };
// Modulation target of the mod delay's LFO: Time over Amp.
struct ModTypButton : FxSelector { ModTypButton() : FxSelector (modTargetSpec()) {} };
// Grain delay pitch position: before the delay ("Pre") or in the feedback path ("FDBK").
struct PtchPosButton : FxSelector { PtchPosButton() : FxSelector (pitchPositionSpec()) {} };
// Pulse-mod rectification: ---, Half Rect, Full Rect.
struct PlsModeButton : FxSelector { PlsModeButton() : FxSelector (pulseModeSpec()) {} };
// Lo-fi mode 1, 2, 3, stacked.
struct LofiModeButton : FxSelector { LofiModeButton(); };
// Formant voice: Men, Women, Children.
struct VowelModeButton : FxSelector { VowelModeButton() : FxSelector (nWaySpec ({ "Men", "Women", "Children" })) {} };
// Scope source channel: L, R.
struct ScopeSrcButton : FxSelector { ScopeSrcButton() : FxSelector (nWaySpec ({ "L", "R" })) {} };
// Overdrive character: OD, Dist, Satu.
struct OdModeButton : FxSelector { OdModeButton() : FxSelector (nWaySpec ({ "OD", "Dist", "Satu" })) {} };
