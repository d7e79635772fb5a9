// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "gui/looks/ZvLookFonts.h"
#include "model/SafeXml.h"

#include <cmath>

// Runs the plugin window: it scales a fixed-size design to the window, builds the main panel a
// second after opening and handles undo, preset loading and message windows. Much of the work is
// put off through numbered timers that all end in timerCallback(). An undo or redo changes the
// model first and starts a timer that then brings both racks and the routing view into step. A
// message window appears at once, and a blurred picture of the editor is laid beneath it a moment
// later. Since the main panel is missing at first, code that uses it has to allow for null.
AudioPluginAudioProcessorEditor::AudioPluginAudioProcessorEditor (AudioPluginAudioProcessor& p, MasterData& data,
                                                                  juce::ValueTree& tree, juce::UndoManager& undo,
                                                                  juce::Value slotRefresh, juce::Value slotOutline,
                                                                  juce::Value sourceList, juce::Value presetName,
                                                                  const LevTracker& in, const LevTracker& out)
    : AudioProcessorEditor (p), ZvPresetActions (p), model (data), masterTree (tree), undoManager (undo), inputLevel (in), outputLevel (out),
      processor (p)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    blurOverlay.setVisible (false);

    zvSetDefaultLook (&look.get());
    // The leading 00 is the alpha value, so this background and the three toolbar colours below
    // are fully transparent.
    look->setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x0040434a));
    look->setColour (juce::Toolbar::buttonMouseDownBackgroundColourId, juce::Colour (0x00000000));
    look->setColour (juce::Toolbar::buttonMouseOverBackgroundColourId, juce::Colour (0x00000000));
    look->setColour (juce::Toolbar::backgroundColourId, juce::Colour (0x00000000));
    look->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff505050));

    // After referTo() both Values share one source, so a change made by the processor shows here
    // and the reverse.
    slotRefreshValue.referTo (slotRefresh);
    slotOutlineValue.referTo (slotOutline);
    sourceListValue.referTo (sourceList);
    presetNameValue.referTo (presetName);
    // The text "-1" stands for no hovered source, the same value setHoveredSource() writes when
    // the mouse leaves.
    hoveredSourceValue = juce::String (-1);

    canUndoValue.referTo (processor.canUndo);
    canRedoValue.referTo (processor.canRedo);
    canUndoValue.addListener (this);
    canRedoValue.addListener (this);

    // The analyser's worker starts with the first editor, here on the message thread, and
    // then lives as long as the processor.
    processor.analyser.start();
    processor.setEditorOpen (true);

    // The preset and menu commands act through this window.
    dialogParent = this;
    services.showMessage = [this] (const juce::String& text) { showMessageWindow (text); };
    services.showAbout = [this] (const juce::String& text)
    {
        showMessageWindow (text);
        if (auto* window = getMessageWindow())
        {
            // The radius follows the window, 560 for a height of 800. The lower limit of 1 is
            // there because DropShadow expects a radius above 0.
            aboutShadow = std::make_unique<juce::DropShadower> (
                juce::DropShadow (juce::Colour (0xff050505), juce::jmax (1, (int) (0.7f * (float) getHeight())), {}));
            aboutShadow->setOwner (window);
        }
    };
    services.setEditorSize = [this] (int w, int h) { setSize (w, h); };
    services.clearUndoSoon = [this] { startTimer (clearUndoTimer, 50); };

    const auto size = openingSize (processor.getWindowScaleFactor());
    // This already runs layoutContent(), but without a main panel there is nothing to scale yet.
    setSize (size.x, size.y);

    startTimer (undoGroupTimer, 200);
    startTimer (windowBehaviourTimer, 10);
    startTimer (startUndoButtonsTimer, 1000);

    addAndMakeVisible (background);
    background.toBack();

    // The editor may be closed within the second; the pointer is then null and the callback does
    // nothing.
    juce::Component::SafePointer<AudioPluginAudioProcessorEditor> safe (this);
    // Built once: a panel made earlier (by a test or a host's early call) is kept, as
    // replacing it would pull every unit panel from under whoever holds it.
    juce::Timer::callAfterDelay (1000, [safe]
    {
        if (safe != nullptr && safe->getMainPanel() == nullptr)
            safe->createMainPanel();
    });
}

AudioPluginAudioProcessorEditor::~AudioPluginAudioProcessorEditor()
{
    // Stopped first, so that no timer callback reaches an editor that is partly taken down.
    for (int id : { undoGroupTimer, resyncTimer, clearUndoTimer, startUndoButtonsTimer, undoButtonsTimer,
                    windowBehaviourTimer, blurTimer })
        stopTimer (id);
    canUndoValue.removeListener (this);
    canRedoValue.removeListener (this);
    processor.setEditorOpen (false);
    // Panels go before the look they draw with.
    closeMessageWindow();
    mainPanel.reset();
}

//==============================================================================
juce::Point<int> AudioPluginAudioProcessorEditor::openingSize (float storedScale)
{
    // The limits apply after the test for a finite number: a stored 10 opens at four times the
    // base size, and NaN opens at the default scale.
    float s = std::isfinite (storedScale) ? storedScale : PluginSettingState::defaultScale;
    s = juce::jlimit (0.4f, 4.0f, s);
    // Rounded, so a scale stored as width / 1276 reopens at exactly that width.
    return { juce::roundToInt (baseWidth * s), juce::roundToInt (baseHeight * s) };
}

std::optional<juce::Point<int>> AudioPluginAudioProcessorEditor::shrinkToMonitor (int w, int h,
                                                                                   std::optional<int> userAreaHeight)
{
    if (! userAreaHeight.has_value() || h <= 0 || w <= 0)
        return std::nullopt;
    const int M = *userAreaHeight;
    // A user area that cannot hold the smallest window plus the margin: leave the size.
    if (M - monitorMargin < minHeight || h + monitorMargin <= M)
        return std::nullopt;

    // This equals (M - margin) / h. With a height of 1000, a user area of 900 and a margin of,
    // say, 50 it is 0.85, so a width of 1400 becomes 1190 before the limits are applied.
    const double f = 1.0 - (double) (h - M + monitorMargin) / (double) h;
    int nh = juce::jlimit (minHeight, maxHeight, juce::roundToInt (h * f));
    int nw = juce::jlimit (minWidth, maxWidth, juce::roundToInt (w * f));
    // The limits can bring the old size back. Returning nothing then spares the caller a resize
    // without effect.
    if (nw == w && nh == h)
        return std::nullopt;
    return juce::Point<int> (nw, nh);
}

bool AudioPluginAudioProcessorEditor::isAcceptedPresetFile (const juce::File& file)
{
    // The extension is compared with its dot and by letter case. Empty and oversized files are
    // turned down here, before any content is read.
    return file.getFileExtension() == presetExtension && file.existsAsFile() && file.getSize() > 0
           && file.getSize() <= maxDroppedFileBytes;
}

bool AudioPluginAudioProcessorEditor::hostMayResizeWindow()
{
    // Where this is false, applyWindowBehaviour() bars resizing by the host but keeps the corner
    // resizer.
    return ! juce::PluginHostType().isFruityLoops();
}

std::optional<int> AudioPluginAudioProcessorEditor::monitorUserAreaHeight() const
{
    // JUCE's parent-monitor lookup assumes a display exists; without one, no shrink.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return std::nullopt;
    // Picks the display from the window's own screen rectangle, so with several monitors the limit
    // is that of the one the window lies on.
    const auto* display = displays.getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        return std::nullopt;
    return display->userArea.getHeight();
}

//==============================================================================
void AudioPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void AudioPluginAudioProcessorEditor::resized()
{
    layoutContent();
}

void AudioPluginAudioProcessorEditor::layoutContent()
{
    if (mainPanel != nullptr)
    {
        int w = getWidth(), h = getHeight();
        // Without a main panel no shrinking takes place, so a window opened too large is corrected
        // when createMainPanel() lays out.
        if (auto shrunk = shrinkToMonitor (w, h, monitorUserAreaHeight()))
        {
            // Re-enters layoutContent with the new size, which needs no further shrink.
            setBounds (getX(), getY(), shrunk->x, shrunk->y);
            // If the size did change, the nested call has finished the layout with the new
            // numbers, and going on with the old w would undo it. If it did not change, the layout
            // continues here.
            if (getWidth() != w || getHeight() != h)
                return;
        }

        // Only the width sets the scale, since the window keeps a fixed aspect ratio. A window
        // half the design width gives 0.5.
        layoutScale = (float) w / (float) juce::jmax (designWidth, 10);
        const auto transform = juce::AffineTransform::scale (layoutScale);
        for (auto* c : { (juce::Component*) &background, (juce::Component*) mainPanel.get(), (juce::Component*) &blurOverlay })
        {
            // The bounds stay in design units and the transform does the scaling, so child
            // components need no knowledge of the window's real size.
            c->setBounds (0, 0, designWidth, designHeight);
            c->setTransform (transform);
        }
    }
    sizeStore.poke();
}

void AudioPluginAudioProcessorEditor::createMainPanel()
{
    mainPanel = std::make_unique<Plugin_MainPanel> (processor.parameterState, model, masterTree, undoManager,
                                                    presetNameValue, inputLevel, outputLevel);
    addAndMakeVisible (*mainPanel);
    // The new panel was added on top, so the background goes back below it and an overlay already
    // on show comes above it.
    background.toBack();
    if (getIndexOfChildComponent (&blurOverlay) >= 0)
        blurOverlay.toFront (false);
    layoutContent();
    // Clears the history shortly afterwards, so that nothing recorded while the panel was built
    // can be undone by the user.
    startTimer (clearUndoTimer, 10);
}

void AudioPluginAudioProcessorEditor::applyWindowBehaviour (bool hostMayResize)
{
    if (getConstrainer() == nullptr || ! isResizable())
        setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    // Resizing keeps this ratio, on which layoutContent() relies when it takes the scale from the
    // width alone.
    getConstrainer()->setFixedAspectRatio ((double) aspectRatio);
    // Last: setting the limits marks the window as resizable by the host.
    setResizable (hostMayResize, true);
}

void AudioPluginAudioProcessorEditor::storeWindowSize()
{
    const int w = getWidth(), h = getHeight();
    if (processor.getWindowSize().first != w)
        processor.setWindowSize (w, h);
    // openingSize() turns this factor back into a window size the next time. The lower limits keep
    // the division defined and the factor above 0.
    processor.setWindowScaleFactor ((float) juce::jmax (1, w) / (float) juce::jmax (1, designWidth));
    processor.saveSettings();
}

void AudioPluginAudioProcessorEditor::timerCallback (int timerId)
{
    switch (timerId)
    {
        case undoGroupTimer:
        {
            // While a button is held no new transaction begins, so a knob dragged for two seconds
            // skips about ten ticks and becomes one undo step. Otherwise edits are grouped in
            // spans of 200 ms.
            for (auto& source : juce::Desktop::getInstance().getMouseSources())
                if (source.isDragging() || source.getCurrentModifiers().isAnyMouseButtonDown())
                    return;
            // An edit whose list is written a moment later stays one step with that write.
            if (mainPanel != nullptr && mainPanel->isOrderWritePending())
                return;
            // This only marks a boundary: without a later edit it adds no empty step to the
            // history.
            undoManager.beginNewTransaction();
            break;
        }
        case resyncTimer:
            // These timers repeat until stopped, so each one meant to fire once stops itself
            // first.
            stopTimer (resyncTimer);
            if (mainPanel != nullptr)
            {
                // Both racks re-sync their panels from the model.
                mainPanel->modRack.followUndoRedo();
                mainPanel->fxRack.refreshAfterUndo();
                mainPanel->routingView.refreshFromModel();
            }
            break;
        case clearUndoTimer:
            // During an undo or redo the timer is left running and tries again on its next tick,
            // since the history is in use until then.
            if (! undoManager.isPerformingUndoRedo())
            {
                stopTimer (clearUndoTimer);
                undoManager.clearUndoHistory();
                processor.updateUndoRedoState();
                refreshUndoRedoButtons();
            }
            break;
        case startUndoButtonsTimer:
            stopTimer (startUndoButtonsTimer);
            // Starts the polling of the undo and redo buttons, which goes on every 300 ms until
            // the editor is destroyed.
            handleCommandMessage (1004);
            break;
        case undoButtonsTimer:
            refreshUndoRedoButtons();
            break;
        case windowBehaviourTimer:
            stopTimer (windowBehaviourTimer);
            // Runs once, from the message loop and therefore after the constructor has returned.
            applyWindowBehaviour (hostMayResizeWindow());
            break;
        case blurTimer:
            stopTimer (blurTimer);
            // Before the main panel exists the overlay has had no layout yet.
            blurOverlay.setBounds (0, 0, designWidth, designHeight);
            // The same factor as in layoutContent(), so the overlay covers the window exactly as
            // the panels do.
            blurOverlay.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
            blurOverlay.setImage (snapshot, processor.getWindowScaleFactor());
            addAndMakeVisible (blurOverlay);
            // The overlay is raised first and the message window after it; the other way round the
            // blur would cover the message.
            blurOverlay.toFront (false);
            if (messageWindow != nullptr)
                messageWindow->toFront (false);
            break;
        default:
            break;
    }
}

void AudioPluginAudioProcessorEditor::handleCommandMessage (int commandId)
{
    // These numbers arrive through postCommandMessage(), which delivers them on the message
    // thread.
    if (commandId == 1000)
        resyncAll();
    else if (commandId == 1004)
        startTimer (undoButtonsTimer, 300);
}

void AudioPluginAudioProcessorEditor::resyncAll()
{
    // Nothing is lost by returning: a main panel made later fills its modulation rack from the
    // model by itself.
    if (mainPanel == nullptr)
        return;
    // Both racks rebuild their panels from the model.
    mainPanel->modRack.rebuildAfterLoad();
    mainPanel->fxRack.refreshAfterLoad();
    mainPanel->routingView.refreshFromModel();
    refreshUndoRedoButtons();
}

void AudioPluginAudioProcessorEditor::refreshUndoRedoButtons()
{
    if (mainPanel == nullptr)
        return;
    auto follow = [] (juce::Button* button, bool possible)
    {
        // Acts only on a real change. This is called about three times a second, and repainting
        // each time would be wasted work.
        if (button != nullptr && button->isEnabled() != possible)
        {
            button->setEnabled (possible);
            button->repaint();
        }
    };
    follow (mainPanel->getUndoButton(), undoManager.canUndo());
    follow (mainPanel->getRedoButton(), undoManager.canRedo());
}

void AudioPluginAudioProcessorEditor::valueChanged (juce::Value&)
{
    refreshUndoRedoButtons();
}

void AudioPluginAudioProcessorEditor::undoOrRedo (bool redo)
{
    if (redo)
        processor.redo();
    else
        processor.undo();
    // Starting a running timer begins its wait again, so several undos in quick succession lead to
    // one re-sync after the last.
    startTimer (resyncTimer, 20);
}

//==============================================================================
void AudioPluginAudioProcessorEditor::showMessageWindow (const juce::String& message)
{
    // An earlier window goes first, and its blur overlay with it; otherwise the new snapshot would
    // show the old blur.
    closeMessageWindow();
    messageWindow = std::make_unique<ZvMessageWindow> (message, juce::Colour (0xffdddddd));
    messageWindow->setAlwaysOnTop (true);
    addAndMakeVisible (*messageWindow);

    takeBlurredSnapshot();

    const int w = getWidth(), h = getHeight();
    // Centred by half its size: in a window of 1276 by 800 it starts at x 288 and y 260.
    messageWindow->setBounds (w / 2 - 350, h / 2 - 140, 700, 280);
    auto s = processor.getWindowScaleFactor();
    if (! std::isfinite (s) || s <= 0.0f)
        s = 1.0f;
    // The centre of the editor is the fixed point of the scaling, so the box stays centred: at 0.5
    // it shows as 350 by 140 around the same point.
    messageWindow->setTransform (juce::AffineTransform::scale (s, s, (float) (w / 2), (float) (h / 2)));
    // So that Escape and Return close it.
    if (messageWindow->isShowing())
        messageWindow->grabKeyboardFocus();
    startTimer (blurTimer, 100);
}

bool AudioPluginAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on. With a modal component open, such as a menu, Escape
    // belongs to that component.
    if (! key.isKeyCode (juce::KeyPress::escapeKey)
        || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return false;
    if (messageWindow != nullptr)
    {
        closeMessageWindow();
        return true;
    }
    // Children are stored from back to front, so counting down closes the frontmost window. One
    // key press closes one window, and the loop ends at once because closing may change the list
    // of children.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (getChildComponent (i)); window != nullptr && window->isVisible())
        {
            window->closeButtonPressed();
            return true;
        }
    return false;
}

void AudioPluginAudioProcessorEditor::takeBlurredSnapshot()
{
    // The message window itself is not part of what it covers.
    const bool windowVisible = messageWindow != nullptr && messageWindow->isVisible();
    // Hidden only for the moment of the snapshot, and only if it was visible, so its state
    // afterwards is the same as before.
    if (windowVisible)
        messageWindow->setVisible (false);
    snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    if (windowVisible)
        messageWindow->setVisible (true);

    // Each pixel layout needs its own blur routine. An image that could not be made reports the
    // unknown format and is left alone.
    switch (snapshot.getFormat())
    {
        case juce::Image::ARGB:          stackBlurARGB (snapshot); break;
        case juce::Image::RGB:           stackBlurRGB (snapshot); break;
        case juce::Image::SingleChannel: stackBlurSingleChannel (snapshot); break;
        case juce::Image::UnknownFormat:
        default:                         break;
    }
}

void AudioPluginAudioProcessorEditor::closeMessageWindow()
{
    // A window closed within 100 ms would otherwise still get its overlay, with nothing left to
    // dismiss it.
    stopTimer (blurTimer);
    if (messageWindow != nullptr)
    {
        // Taken out of the editor before it is destroyed, so the editor is not drawn with a window
        // that is going away.
        removeChildComponent (messageWindow.get());
        messageWindow->setVisible (false);
        messageWindow->setEnabled (false);
        messageWindow->toBack();
        messageWindow.reset();
    }
    if (blurOverlay.isVisible() || getIndexOfChildComponent (&blurOverlay) >= 0)
    {
        removeChildComponent (&blurOverlay);
        blurOverlay.setVisible (false);
    }
}

void AudioPluginAudioProcessorEditor::setHoveredSource (const juce::String& description, bool entered)
{
    // A description "MA3100" becomes "3100". An empty description counts as no source, even when
    // the mouse has entered.
    if (entered && description.isNotEmpty())
        hoveredSourceValue = description.replace ("MA", "");
    else
        hoveredSourceValue = juce::String (-1);
}

bool AudioPluginAudioProcessorEditor::isModulationDragActive()
{
    return processor.modulationDragFlag;
}

void AudioPluginAudioProcessorEditor::setModulationDragActive (bool active)
{
    // The processor's timer 3 passes the flag on to the knobs.
    processor.modulationDragFlag = active;
    processor.startTimer (3, 10);
}

juce::Rectangle<int> AudioPluginAudioProcessorEditor::getMainPanelBounds()
{
    // The bounds are in design units, before the transform. The fallback is the rectangle
    // layoutContent() will give the panel, so callers get the same answer before it exists.
    return mainPanel != nullptr ? mainPanel->getBounds() : juce::Rectangle<int> (0, 0, designWidth, designHeight);
}

void AudioPluginAudioProcessorEditor::getStepSeqStepFlags (int unitId, bool flags[15])
{
    // An array parameter is only a pointer in C++, so the length of 15 is up to the caller, as the
    // 16 is in the next method.
    processor.getStepSeqStepFlags (unitId, flags);
}

void AudioPluginAudioProcessorEditor::getStepSeqStepShapes (int unitId, int shapes[16])
{
    processor.getStepSeqStepShapes (unitId, shapes);
}

void AudioPluginAudioProcessorEditor::resetStepSeqSteps (int unitId, int mode)
{
    processor.resetStepSeqSteps (unitId, mode);
}

//==============================================================================
void AudioPluginAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first of several dropped files is used. The path is tested beforehand because
    // juce::File expects an absolute one.
    if (files.isEmpty() || ! juce::File::isAbsolutePath (files[0]))
        return;
    const juce::File file (files[0]);
    if (file.getFileExtension() != presetExtension)
        return;   // not a preset of ours: not taken
    // One of ours that cannot be read is named, as when it is chosen from the list.
    if (! loadPresetFile (file))
        showMessageWindow (unreadableMessage (file.getFullPathName()));
}

bool AudioPluginAudioProcessorEditor::loadPresetFile (const juce::File& file)
{
    // The base class is named in full because a plain call would enter this method again. The
    // quick checks on the file come first, so a refused file does not reach the loader.
    if (! isAcceptedPresetFile (file) || ! ZvPresetActions::loadPresetFile (file))
        return false;
    refreshUndoRedoButtons();
    return true;
}

//==============================================================================
// The processor's editor is made here, beside the editor, so that core/ includes nothing
// of the GUI.
juce::AudioProcessorEditor* AudioPluginAudioProcessor::createEditor()
{
    // The caller takes ownership of the returned editor. It holds references to the processor's
    // own members, so it has to be deleted before the processor.
    return new AudioPluginAudioProcessorEditor (*this, masterData, masterTree, undoManager, modDisplayRefresh,
                                                slotOutlineRefresh, modUnitListChanged, presetName, inputLevels,
                                                outputLevels);
}
