// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/MBtnPanel.h"

#include "gui/widgets/ZvBinding.h"
#include "gui/widgets/ZvValueRead.h"

// Runs a toggle whose text colour follows its state plus the modulation sum. The panel binds the
// button and its slots to tree properties, and a refresh command then starts or stops the timer
// that feeds the sum to the button and lays everything out again. Delayed calls repeat the
// enablement and linking steps after construction, through weak pointers because the object may be
// gone by then.
BtnBase::BtnBase()
{
    juce::Timer::callAfterDelay (400, [weak = juce::WeakReference<BtnBase> (this)]
    {
        if (weak != nullptr)
            weak->enablementChanged();
    });
}

void BtnBase::setModulatedValue (float sum)
{
    const float x = (getToggleState() ? 1.0f : 0.0f) + zvread::finiteIn (sum, -1.0e6f, 1.0e6f);
    // On with a sum of -0.6 gives 0.4 and the off colour; off with 0.6 gives the on colour.
    // Exactly 0.5 counts as off. Both colour ids get the result, so the toggle state alone can't
    // decide the shown colour.
    const auto colour = juce::Colour (x >= 0.0f && juce::jmin (x, 1.0f) > 0.5f ? onTextColour : offTextColour);
    setColour (juce::TextButton::textColourOnId, colour);
    setColour (juce::TextButton::textColourOffId, colour);
}

void BtnBase::setMomentary (bool shouldBeMomentary)
{
    momentary = shouldBeMomentary;
    // A click must not toggle it on top of the press and release.
    setClickingTogglesState (! momentary);
}

void BtnBase::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    // The base class has handled the press without toggling, so this is the one change sent.
    // Right-button presses and disabled buttons switch nothing on.
    if (momentary && isEnabled() && ! e.mods.isPopupMenu())
        setToggleState (true, juce::sendNotificationSync);
}

void BtnBase::mouseUp (const juce::MouseEvent& e)
{
    juce::TextButton::mouseUp (e);
    // Released even when the button was greyed while held, so it never sticks on.
    if (momentary && getToggleState())
        setToggleState (false, juce::sendNotificationSync);
}

MBtnPanel::MBtnPanel (MasterData& data, juce::UndoManager& undo, const juce::String& name, int)
    : ModTargetPanel (data, undo)
{
    setupTextButton (button, name, true, 12.0f, 2.0f, 0, juce::Colour (0x00ffffff), juce::Colour (0x00ffffff),
                     juce::Colour (BtnBase::onTextColour), juce::Colour (BtnBase::offTextColour), {}, *this);
    button.toBack();

    juce::Timer::callAfterDelay (300, [weak = juce::Component::SafePointer<MBtnPanel> (this)]
    {
        if (weak != nullptr)
            weak->enablementChanged();
    });
    juce::Timer::callAfterDelay (1000, [weak = juce::Component::SafePointer<MBtnPanel> (this)]
    {
        if (weak != nullptr)
            weak->linkToEditor();
    });
}

MBtnPanel::~MBtnPanel() { stopTimer(); }

void MBtnPanel::setAttachment (juce::ValueTree& unitTree, juce::UndoManager* undo, const juce::String& id)
{
    modulationUnitKnob = false;
    attachButtonToProperty (unitTree, undo, id + "0", false, button);

    // With id "x" the switch is "x0", slot 1 uses "x1" for its source and "x2" for its depth, and
    // slot 3 uses "x5" and "x6". Slots need an undo manager, so a null one is replaced by the
    // panel's own.
    for (int k = 1; k <= numSlots; ++k)
    {
        auto& s = slot (k - 1);
        s.setAttachment (unitTree, undo != nullptr ? *undo : undoManager, id + juce::String (2 * k - 1), id + juce::String (2 * k));
        s.depthSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    }
}

void MBtnPanel::resetToDefault()
{
    button.setToggleState (false, juce::sendNotificationSync);
    for (auto& s : slots)
        s->resetToDefault();
}

void MBtnPanel::resized()
{
    const int W = getWidth(), H = getHeight(), K = theme->knobSize;

    if (isExpanded())
    {
        // At 90 by 50 with a knobSize of 30, the button fills the top 30 pixels and the slots sit
        // at x 1, 30 and 59, each 27 wide and 16 high.
        const int s = juce::jmin (H, 20);
        button.setBounds (0, 0, W, juce::jmin (H - s, K));
        const int y0 = H - s + 2;
        const int p = juce::jmin (W, (int) (W * 0.333333));
        for (int n = 0; n < numSlots; ++n)
            slot (n).setBounds (1 + n * p, y0 + 1, juce::jmax (p - 2, 0), juce::jmax (s - 4, 0));
    }
    else
    {
        const int bh = juce::jmin (H, K);
        // The margins shrink first on a narrow panel: a width of 8 leaves 5, 3 and a button width
        // of 0, never a negative one.
        const int l = juce::jmin (W, 5);
        const int r = juce::jmin (W - l, 5);
        button.setBounds (l, H / 2 - bh / 2, W - l - r, bh);
    }
}

void MBtnPanel::handleCommandMessage (int commandId)
{
    if (commandId != refreshCommand)
        return;

    if (anySlotHasSource())
    {
        // Restarting a running timer would reset its countdown, so frequent refreshes could hold
        // back the next tick.
        if (! isTimerRunning())
            startTimer (liveTimerMs);
    }
    else
    {
        stopTimer();
        // This puts one colour on both ids, so the two lines after it must follow to give on and
        // off their separate colours back.
        button.setModulatedValue (0.0f);
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (BtnBase::onTextColour));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (BtnBase::offTextColour));
    }

    // Gaining or losing a source can change isExpanded() while the bounds stay the same, so the
    // layout is run by hand.
    resized();
}

void MBtnPanel::enablementChanged()
{
    linkToEditor();
    button.repaint();
}
