// The editor's content, laid out at the design size 1276 x 836: the routing view, the
// modulation rack, the FX rack and the preset bar (empty placeholders of their exact
// rectangles until their panels exist), the master power button on "Z_q", the marks with
// the version label, and the tooltip bar at the bottom.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/FxRack.h"
#include "gui/editor/MenuPanel.h"
#include "gui/editor/Mod_MainPanel.h"
#include "gui/editor/RoutingMainPanel.h"
#include "gui/editor/ZvPanelBase.h"
#include "gui/frame/UnitContainers.h"
#include "gui/looks/ZvCLAF_LabelLooks.h"
#include "gui/looks/ZvCLAF_SvgButton.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/TooltipComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MasterData;
class LevTracker;

// The status line: information icon, the tooltip of whatever is under the pointer, and
// the corner grip. Draws nothing itself.
class ZvTooltipBar : public ZvGuiBase
{
public:
    ZvTooltipBar();
    ~ZvTooltipBar() override;

    void resized() override;

    juce::Label infoIcon;
    TooltipComponent tooltip;
    juce::Label cornerLabel;

private:
    ZvShared<ZvCLAF_InfoSvgLabel> infoLook;
    ZvShared<ZvCLAF_TooltipLabel> tooltipLook;
    ZvShared<ZvCLAF_CornerLabel> cornerLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZvTooltipBar)
};

// Keeps a toggle button and a switch parameter in step both ways. The parameter is
// polled on the message thread, so a change made on the audio thread (host automation)
// never posts a message or allocates there. A click writes the parameter as one gesture.
class ZvSwitchAttachment : private juce::Timer
{
public:
    ZvSwitchAttachment (juce::RangedAudioParameter& parameter, juce::Button& button);
    ~ZvSwitchAttachment() override;

    // Reads the parameter now and updates the button (synchronously notified) when it differs.
    void sync();

    static constexpr int pollMs = 30;

private:
    void timerCallback() override { sync(); }
    void buttonClicked();

    juce::RangedAudioParameter& parameter;
    juce::Button& button;
    bool updating = false;
};

class Plugin_MainPanel : public ZvGuiBase,
                         public AdvancedEditorHost
{
public:
    Plugin_MainPanel (juce::AudioProcessorValueTreeState& parameterState, MasterData& model, juce::ValueTree& masterTree,
                      juce::UndoManager& undoManager, juce::Value presetName, const LevTracker& inputLevel,
                      const LevTracker& outputLevel);
    ~Plugin_MainPanel() override;

    void resized() override;

    // Enables the four content panels when the power button is on, disables them when off.
    void applyPowerState();

    // The two marks and the version label as one path, for the given size (the layout's
    // step 6); exposed for tests.
    static juce::Path buildMarkPath (int width, int height);
    static juce::Path firstMarkPath();
    static juce::Path secondMarkPath();

    static constexpr const char* powerTooltip = "Master Power button. When turned off, the input signal is bypassed.";

    // Members in construction order (destroyed in reverse).
    ZvShared<ZvCLAF_SvgButton> buttonLook;
    // The four areas, each covering its exact rectangle.
    RoutingMainPanel routingView;
    Mod_MainPanel modRack;
    FX_MainPanel fxRack;
    MenuPanel presetBar;
    ZvTooltipBar tooltipBar;
    juce::TextButton powerButton;
    juce::DrawablePath markShape;
    std::unique_ptr<ZvSwitchAttachment> powerAttachment;

    // The step-sequencer and shaper editors, opened and closed by their unit panels; they
    // cover the routing view's content. A close tells the unit's panel (command 1000),
    // which switches its "Open" toggle off.
    void openStepSeqAdvPanel (int unitId, juce::Component& unitPanel) override
    {
        routingView.openStepSeqAdvPanel (unitId, unitPanel);
    }
    void openShaperAdvPanel (int unitId, juce::Component& unitPanel) override
    {
        routingView.openShaperAdvPanel (unitId, unitPanel);
    }
    void closeStepSeqAdvPanel (int unitId) override { closeAdvPanel (true, unitId); }
    void closeShaperAdvPanel (int unitId) override { closeAdvPanel (false, unitId); }
    // Closes the shown editor of the kind unless it belongs to another unit (a late close
    // of a unit whose editor was already replaced), then tells the unit's panel.
    void closeAdvPanel (bool stepSeq, int unitId);
    void tellUnitPanelEditorClosed (int unitId);

    // Whether an edit of a rack or a lane still waits for its delayed order write.
    bool isOrderWritePending() { return modRack.getContent().isOrderWritePending() || fxRack.isOrderWritePending(); }

    // The preset bar's undo and redo buttons.
    virtual juce::Button* getUndoButton() { return &presetBar.undoButton; }
    virtual juce::Button* getRedoButton() { return &presetBar.redoButton; }

private:
    juce::AudioProcessorValueTreeState& parameterState;
    MasterData& model;
    juce::ValueTree masterTree;
    juce::UndoManager& undoManager;
    juce::Value presetNameValue;
    const LevTracker& inputLevel;
    const LevTracker& outputLevel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Plugin_MainPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin_MainPanel)
};
