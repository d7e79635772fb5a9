// The plug-in's editor window: a fixed 1276 x 836 design scaled by one transform, the
// background at once and the main panel a second later, resize corner and limits at a
// fixed aspect ratio, undo grouping, re-sync after loads and undo, message windows over a
// blurred snapshot, preset file drops, and the shared values the widgets listen to.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/Plugin_MainPanel.h"
#include "gui/editor/ZvPanelBase.h"
#include "gui/editor/ZvPresetActions.h"
#include "gui/frame/UnitContainers.h"
#include "gui/frame/ZvBgComp.h"
#include "gui/widgets/EditorServices.h"
#include "model/Debouncer.h"
#include "modulation/ModSrcHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class AudioPluginAudioProcessor;
class MasterData;
class LevTracker;

class AudioPluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public ZvPresetActions,
                                        public EditorServices,
                                        public StepSeqStepAccess,
                                        public juce::DragAndDropContainer,
                                        public juce::FileDragAndDropTarget,
                                        public juce::MultiTimer,
                                        private juce::Value::Listener
{
public:
    static constexpr int baseWidth = 1276;
    static constexpr int baseHeight = 836;
    static constexpr float aspectRatio = 1276.0f / 836.0f;
    static constexpr int minWidth = 574, minHeight = 376;      // 0.45 x the design size
    static constexpr int maxWidth = 5104, maxHeight = 3344;    // 4 x the design size
    static constexpr int monitorMargin = 32;                   // kept free below the window
    // The plug-in's own preset files; only these are taken from a drop.
    static constexpr const char* presetExtension = ".zvkld3fr";
    // A dropped file larger than this is not read (a preset is a few hundred kilobytes).
    static constexpr juce::int64 maxDroppedFileBytes = 16 * 1024 * 1024;

    enum TimerIds
    {
        undoGroupTimer = 0,
        resyncTimer = 2,
        clearUndoTimer = 3,
        startUndoButtonsTimer = 4,
        undoButtonsTimer = 7,
        windowBehaviourTimer = 9,
        blurTimer = 12,
    };

    AudioPluginAudioProcessorEditor (AudioPluginAudioProcessor& processor, MasterData& model, juce::ValueTree& masterTree,
                                     juce::UndoManager& undoManager, juce::Value slotRefresh, juce::Value slotOutline,
                                     juce::Value sourceList, juce::Value presetName, const LevTracker& inputLevel,
                                     const LevTracker& outputLevel);
    ~AudioPluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void timerCallback (int timerId) override;

    // Escape closes what is open in front: the message window, else the front-most floating
    // window (a notepad's). A modal dialog (file chooser, question, a name being edited)
    // answers Escape itself.
    bool keyPressed (const juce::KeyPress&) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The deferred build of the main panel (once, a second after construction).
    void createMainPanel();
    void layoutContent();
    void undoOrRedo (bool redo) override;
    void showMessageWindow (const juce::String& message);
    void closeMessageWindow();
    void takeBlurredSnapshot();
    void setHoveredSource (const juce::String& dragDescription, bool entered);
    // Reads a preset file through the safe XML helper and loads it as the state; false
    // (and the state unchanged) when the file is refused.
    bool loadPresetFile (const juce::File& file);
    // Rebuilds every panel from the model (after a state load).
    void resyncAll();
    // Enables the undo and redo buttons exactly when there is something to undo or redo.
    void refreshUndoRedoButtons();

    // Host-dependent part of the window behaviour: resize corner, limits, aspect ratio,
    // and whether the host may resize the window (not in hosts that mishandle it).
    void applyWindowBehaviour (bool hostMayResize);
    static bool hostMayResizeWindow();

    // The opening size for a stored scale: at least 0.4 of the design (a damaged value
    // reads as the default 0.7), at most the maximum size.
    static juce::Point<int> openingSize (float storedScale);
    // The size to shrink to so that the window stays monitorMargin pixels shorter than
    // the monitor's user area, clamped to the resize limits; nothing when no shrink is
    // needed or possible (no display, or a user area too small to leave the margin).
    static std::optional<juce::Point<int>> shrinkToMonitor (int width, int height, std::optional<int> userAreaHeight);
    // Whether a dropped file is taken: the preset extension (exact case) and a size the
    // reader accepts.
    static bool isAcceptedPresetFile (const juce::File& file);

    // EditorServices
    juce::Component& getEditorComponent() override { return *this; }
    MasterData& getMasterData() override { return model; }
    juce::ValueTree getMasterTree() override { return masterTree; }
    juce::UndoManager& getUndoManager() override { return undoManager; }
    juce::Value& getSlotRefreshValue() override { return slotRefreshValue; }
    juce::Value& getHoveredSourceValue() override { return hoveredSourceValue; }
    juce::Value& getSlotOutlineValue() override { return slotOutlineValue; }
    juce::Value& getSourceListValue() override { return sourceListValue; }
    bool isModulationDragActive() override;
    void setModulationDragActive (bool active) override;
    juce::PopupMenu getSlotMenu() override { return {}; }
    juce::Rectangle<int> getMainPanelBounds() override;
    void revealModulationSource (int) override {}

    // StepSeqStepAccess: the processor's step data.
    void getStepSeqStepFlags (int unitId, bool flags[15]) override;
    void getStepSeqStepShapes (int unitId, int shapes[16]) override;
    void resetStepSeqSteps (int unitId, int mode) override;

    Plugin_MainPanel* getMainPanel() const noexcept { return mainPanel.get(); }
    ZvMessageWindow* getMessageWindow() const noexcept { return messageWindow.get(); }
    ZvBgComp& getBackground() noexcept { return background; }
    BlurComp& getBlurOverlay() noexcept { return blurOverlay; }
    float getLayoutScale() const noexcept { return layoutScale; }
    AudioPluginAudioProcessor& getProcessor() noexcept { return processor; }

    juce::Value slotRefreshValue, hoveredSourceValue, slotOutlineValue, sourceListValue, presetNameValue;

private:
    void valueChanged (juce::Value&) override;
    void storeWindowSize();
    std::optional<int> monitorUserAreaHeight() const;

    juce::SharedResourcePointer<ZvCLAF_Base> look;
    juce::SharedResourcePointer<ModSrcHandler> sourceNames;
    ZvBgComp background;
    std::unique_ptr<Plugin_MainPanel> mainPanel;
    std::unique_ptr<ZvMessageWindow> messageWindow;

    const int designWidth = baseWidth, designHeight = baseHeight;
    float layoutScale = 1.0f;

    MasterData& model;
    juce::ValueTree masterTree;
    juce::UndoManager& undoManager;
    const LevTracker& inputLevel;
    const LevTracker& outputLevel;
    juce::Image snapshot;
    BlurComp blurOverlay;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<juce::DropShadower> aboutShadow;
    AudioPluginAudioProcessor& processor;
    // The processor's undo state, watched so that the buttons follow a load at once.
    juce::Value canUndoValue, canRedoValue;
    // The size goes to the settings once a resize has rested for 200 ms, not on every step
    // of a drag.
    Debouncer sizeStore { 200.0, [this] { storeWindowSize(); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioPluginAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPluginAudioProcessorEditor)
};
