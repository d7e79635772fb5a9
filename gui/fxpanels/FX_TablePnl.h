// The effect panel built from a content table (PanelContent): the frame of every effect
// unit, the table's controls bound to the unit's properties, laid out in the body,
// enabled with the power switch, reset by "Initialize", and read for the macro marks.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/PanelContent.h"
#include "gui/frame/UnitPanelBases.h"

class MKnobPanel;
class MBtnPanel;

// A live read-out: a value the unit's engine publishes at unit id * 100 + keyOffset, polled
// while the panel lives (also while the unit is off or folded), drawn as glyphs in the
// label drawable and rebuilt only when the value changes.
struct ReadoutSpec
{
    int keyOffset = 50;
    std::function<juce::String (float)> format;
    float pointHeight = 20.0f;
    juce::String face { "Regular" };
    int periodMs = 50;
};

class FX_TablePnl : public FX_UnitPanelBase
{
public:
    FX_TablePnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager& undo, MasterData& model,
                 int width, PanelContent content = {});
    ~FX_TablePnl() override;

    void setAttaches (juce::ValueTree& tree) override;
    void initialize() override;
    void updatePowerState() override;
    void powerToggled() override { updatePowerState(); }
    void collectUsedMacros (int used[8]) override;
    void resized() override;

    const PanelContent& getContent() const noexcept { return content; }
    int getNumControls() const noexcept { return controls.size(); }
    // The widget of the first row on a property, or nullptr.
    juce::Component* findControl (const juce::String& property) const;
    // The card shapes (theme colour 7, always shown) and the labels (shown while powered).
    juce::DrawablePath& getCardPath() noexcept { return cardPath; }
    juce::DrawablePath& getLabelPath() noexcept { return labelPath; }
    // Whether a synced rate shows note values: the state of the table's sync toggle.
    virtual bool isRateSynced() const;
    // The widget of table row i (MKnobPanel, MBtnPanel, TextButton, number box Slider or FxSelector).
    juce::Component* getControl (int i) const { return controls[i]; }
    // Where a table area lands in the body.
    juce::Rectangle<int> areaInBody (juce::Rectangle<float> fraction) const;

    // Unit id * 100 once bound: the base of the keys the engine publishes under.
    int getDisplayKeyBase() const noexcept { return displayKeyBase; }

    // The read-out (panels with one set it in their constructor).
    void setReadout (ReadoutSpec spec);
    bool hasReadout() const noexcept { return readout.format != nullptr; }
    // Reads the engine's value; a new one (non-finite reads 0) is shown.
    void pollReadout();
    float getShownReadout() const noexcept { return shownReadout; }
    int getReadoutBuilds() const noexcept { return readoutBuilds; }
    bool isReadoutPolling() const noexcept { return readoutTimer.isTimerRunning(); }
    juce::Rectangle<float> getReadoutArea() const noexcept { return readoutArea; }
    // The text the read-out shows now.
    juce::String getReadoutText() const;

protected:
    // 300 ms after construction, when the panel still exists and after the power state:
    // starts the read-out and gives number boxes marked so their value pop-up.
    virtual void lateStart();
    // Layouts place the read-out here (the label drawable's text is rebuilt).
    void setReadoutArea (juce::Rectangle<float> area);
    void rebuildReadout();

    // Concrete panels with their own content or drawing add to these; layoutExtras runs
    // after every layout, folded (hide your extras) or not.
    virtual void attachExtras (juce::ValueTree&) {}
    virtual void layoutExtras() {}
    // The named slots of the layout kit (rows, strip, cards, column), with the card shapes
    // and labels; runs unfolded only.
    void layoutSlots();

private:
    void runChangeHook (int row);
    // Rate and time texts follow the sync toggle at once.
    void refreshSyncedTexts();

    struct ReadoutTimer : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    };

    ZvShared<ZvCLAF_Numbox3> numbox;
    ZvShared<ZvCLAF_IconButton> iconLook;
    PanelContent content;
    int displayKeyBase = 0;
    ReadoutSpec readout;
    juce::Rectangle<float> readoutArea;
    float shownReadout = 0.0f;
    int readoutBuilds = 0;
    ReadoutTimer readoutTimer;
    juce::DrawablePath cardPath, labelPath;
    juce::OwnedArray<juce::Component> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_TablePnl)
};
