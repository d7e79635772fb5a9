// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_StepSeqPanel.h"

#include "gui/frame/UnitContainers.h"
#include "gui/modpanels/ModDisplays.h"
#include "gui/modpanels/ModIconButton.h"
#include "gui/modpanels/ModValueTexts.h"
#include "gui/widgets/MKnobPanel.h"
#include "gui/widgets/ZvBinding.h"
#include "model/MasterData.h"

namespace
{
// Ids of the panel's three delayed updates. Each is a one-shot, because timerCallback stops the
// timer it was called for. The gate and level timers copy their knob's value to the display, and
// the steps timer reads the links and shapes back after a reset or a dice throw. The callback
// reads the values when it fires, so it delivers the newest state, not the one that started it.
enum Timers
{
    gateTimer = 1,
    levelTimer = 2,
    stepsTimer = 4
};
} // namespace

StpSqDispPanel::StpSqDispPanel (int unitId, MasterData& data) : steps (unitId, &data) { addAndMakeVisible (steps); }

//==============================================================================
const PanelContent& Mod_StepSeqPanel::table()
{
    // The first and last step, properties "k" and "l", are not in this table. setAttaches binds
    // them and initialize resets them by hand.
    static const PanelContent content {
        ::toggle ("b", "sync", true, {}, "BPM synced speed"),
        ::toggle ("c", "Bi", false, {}, "Toggles unipolar/bipolar mode."),
        ::modKnob ("d", 0, "Rate", 0.63f, {}, "Sets the running speed."),
        ::modKnob ("e", 1, "Jitter", 0.0f, {}, "Sets the jitter level."),
        ::modKnob ("f", 2, "Gate", 1.0f, {}, "Adjusts the gate length."),
        ::modKnob ("g", 3, "Level", 1.0f, {}, "Sets the output level."),
    };
    return content;
}

Mod_StepSeqPanel::Mod_StepSeqPanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                    MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->stepSeqColour, table(),
                        ToggleLook::icon),
      display (id, m)
{
    addAndMakeVisible (display);

    addAndMakeVisible (range);
    range.setLookAndFeel (&rangeLook.get());
    range.setColour (juce::Slider::backgroundColourId, theme->darkFill);
    range.setColour (juce::Slider::thumbColourId, moddisplay::lighten (theme->stepSeqColour, 0.9090909f));
    // Steps count from 0, so 0 to 15 in whole numbers covers all 16. The thumbs start at the two
    // ends and take their stored places in setAttaches.
    range.setRange (0.0, 15.0, 1.0);
    range.setMinAndMaxValues (0.0, 15.0, juce::dontSendNotification);

    setupModIconButton (dice, "Dice", false, "Randomizes step values.", "0000", iconLook.get(), *this);
    setupModIconButton (open, "Open", true, "Opens the edit panel.", "0001", iconLook.get(), *this);
    toggle ("b")->getProperties().set ("cnrflg", "0010");
    toggle ("c")->getProperties().set ("cnrflg", "0000");
    toggle ("c")->onClick = [this] { biClicked(); };
    dice.onClick = [this] { diceClicked(); };
    open.onClick = [this] { openClicked(); };
    applyAccentToButtons();

    // The display has its own copy of polarity, gate and level, so these are handed over once
    // here. Gate and level go through their timers, polarity directly.
    afterConstruction ([] (Mod_ContentPanel& p)
    {
        auto& self = static_cast<Mod_StepSeqPanel&> (p);
        self.updatePowerState();
        self.startTimer (gateTimer, 10);
        self.startTimer (levelTimer, 10);
        self.display.steps.setBipolar (self.toggle ("c")->getToggleState());
        self.refreshSteps();
    });
}

Mod_StepSeqPanel::~Mod_StepSeqPanel()
{
    // The timers stop first, so that no callback reads the knobs or the display while the panel is
    // being taken down.
    stopTimer (gateTimer);
    stopTimer (levelTimer);
    stopTimer (stepsTimer);
    for (auto* b : { (juce::Button*) &dice, (juce::Button*) &open })
        b->setLookAndFeel (nullptr);
    // rangeLook, like iconLook, is declared after the widgets that use it and is destroyed before
    // them, so the widgets must drop it here.
    range.setLookAndFeel (nullptr);
}

juce::String Mod_StepSeqPanel::rateText (double v) const
{
    return valuetext::seqRateText (*timeData, *curves, v, toggle ("b")->getToggleState());
}

void Mod_StepSeqPanel::setAttaches (juce::ValueTree& tree)
{
    bindContent (tree);
    display.steps.setAttachment (tree, undoManager);

    // A first and last step missing from an older state are created outside the undo history.
    createPropertyIfMissing (tree, "k", 0);
    range.getMinValueObject().referTo (tree.getPropertyAsValue ("k", undoManager));
    // An unset property reads as 0, which for "l" would make step 0 the last one. The default of
    // 15 therefore has to be written before the upper thumb is bound to it.
    createPropertyIfMissing (tree, "l", 15);
    range.getMaxValueObject().referTo (tree.getPropertyAsValue ("l", undoManager));

    auto& rate = knob ("d")->knob;
    rate.setNumDecimalPlacesToDisplay (2);
    rate.textFromValueFunction = [this] (double v) { return rateText (v); };
    knob ("e")->knob.textFromValueFunction = [] (double v) { return valuetext::wholePercent (v); };
    knob ("f")->knob.textFromValueFunction = [] (double v) { return valuetext::gateLengthText (v); };
    knob ("g")->knob.textFromValueFunction = [] (double v) { return valuetext::wholePercent (v); };
    // Starting a running timer restarts its count, so a quick series of changes ends in one update
    // about 10 ms after the last of them.
    knob ("f")->knob.onValueChange = [this] { startTimer (gateTimer, 10); };
    knob ("g")->knob.onValueChange = [this] { startTimer (levelTimer, 10); };
    // The formatters were set after the knobs got their values, so the texts already shown have to
    // be made again.
    for (auto* k : { knob ("d"), knob ("e"), knob ("f"), knob ("g") })
        k->knob.updateText();
}

void Mod_StepSeqPanel::initialize()
{
    resetContent();
    // The thumbs are bound to "k" and "l", so moving them also writes the full range 0 to 15 into
    // the tree through the undo manager.
    range.setMinValue (0.0, juce::sendNotificationSync);
    range.setMaxValue (15.0, juce::sendNotificationSync);
    if (auto* editor = findParentComponentOfClass<StepSeqStepAccess>())
    {
        // Mode 0 clears the steps; diceClicked passes 1 for random ones. The display is refreshed
        // 20 ms later, by the steps timer.
        editor->resetStepSeqSteps (unitId, 0);
        startTimer (stepsTimer, 20);
    }
}

void Mod_StepSeqPanel::updatePowerState()
{
    const bool on = isPowerButtonOn();
    display.setEnabled (on);
    titleBar.dragHandle.setEnabled (on);
    enableContent (on);
    open.setEnabled (on);
    // The editor owns the steps while it is open, so Dice is off then even with the power on. Open
    // itself stays usable to close the editor.
    dice.setEnabled (on && ! open.getToggleState());
    range.setVisible (on);
}

void Mod_StepSeqPanel::refreshAfterSync()
{
    updatePowerState();
    display.steps.setBipolar (toggle ("c")->getToggleState());
    // Gate and level are set at once here instead of through their timers, so the display is
    // complete when this returns.
    display.steps.setGateValue ((float) knob ("f")->knob.getValue());
    display.steps.setOutputValue ((float) knob ("g")->knob.getValue());
    refreshSteps();
}

void Mod_StepSeqPanel::aboutToBeRemoved()
{
    // Closes the editor while this panel is still whole.
    if (auto* host = findUnitAncestor<AdvancedEditorHost> (this))
        if (open.getToggleState())
            host->closeStepSeqAdvPanel (unitId);
}

void Mod_StepSeqPanel::handleCommandMessage (int id)
{
    if (id == 1000)
    {
        // Switching the button off with a synchronous notification runs openClicked, which brings
        // the small display back and tells the host to close. If the button is already off,
        // nothing is sent.
        if (open.getToggleState())
            open.setToggleState (false, juce::sendNotificationSync);
        return;
    }
    Mod_ContentPanel::handleCommandMessage (id);
}

void Mod_StepSeqPanel::timerCallback (int id)
{
    // Stopping before the work makes each start a single call; without it the timer would go on
    // firing at its interval.
    stopTimer (id);
    if (id == gateTimer)
        display.steps.setGateValue ((float) knob ("f")->knob.getValue());
    else if (id == levelTimer)
        display.steps.setOutputValue ((float) knob ("g")->knob.getValue());
    else if (id == stepsTimer)
        refreshSteps();
}

void Mod_StepSeqPanel::refreshSteps()
{
    auto* editor = findParentComponentOfClass<StepSeqStepAccess>();
    // With no step access among its parents the panel leaves the display as it is.
    if (editor == nullptr)
        return;
    // Sixteen steps have fifteen joins between neighbours, hence one flag fewer than shapes. The
    // arrays start uninitialised, so the two getters have to fill every entry.
    bool flags[15];
    int shapes[16];
    editor->getStepSeqStepFlags (unitId, flags);
    editor->getStepSeqStepShapes (unitId, shapes);
    display.steps.setConnections (flags);
    display.steps.setStepShapes (shapes);
}

void Mod_StepSeqPanel::openClicked()
{
    undoManager->beginNewTransaction();
    // The button has already flipped when the click handler runs, so this is the state to bring
    // about.
    const bool isOpen = open.getToggleState();
    display.setVisible (! isOpen);
    range.setVisible (! isOpen && isPowerButtonOn());
    dice.setEnabled (! isOpen && isPowerButtonOn());
    // The steps may have changed in the editor while this display was hidden, so links and shapes
    // are fetched again.
    if (! isOpen)
        refreshSteps();

    auto* host = findUnitAncestor<AdvancedEditorHost> (this);
    if (host == nullptr)
        return;
    if (isOpen)
        host->openStepSeqAdvPanel (unitId, *this);
    else
        host->closeStepSeqAdvPanel (unitId);
}

void Mod_StepSeqPanel::biClicked()
{
    display.steps.setBipolar (toggle ("c")->getToggleState());
    refreshSteps();
}

void Mod_StepSeqPanel::diceClicked()
{
    auto* editor = findParentComponentOfClass<StepSeqStepAccess>();
    if (editor == nullptr)
        return;
    // No transaction of its own: the writes join the one open.
    editor->resetStepSeqSteps (unitId, dice.rightClick != 0 ? 0 : 1);
    // Another throw within the 20 ms restarts the wait, and the display is then refreshed once for
    // both.
    startTimer (stepsTimer, 20);
}

void Mod_StepSeqPanel::resized()
{
    layoutFrame();
    display.setEnabled (! isFolded() && isPowerButtonOn());
    if (isFolded())
        return;

    const auto body = getBodyArea();
    const int m = theme->unitMargin;
    const int x = body.getX() + m, y = body.getY() + m;
    const int w = juce::jmax (0, body.getWidth() - 2 * m), h = juce::jmax (0, body.getHeight() - 2 * m);

    // The rows are cut from the bottom and each is capped by the rest. With h = 180 and a row
    // height of 52, the knobs take 52, the gap 5 and the buttons 23, so the display area gets D =
    // 100.
    const int kh = juce::jmin (theme->unitRowHeight, h);
    const int ky = y + h - kh;
    int r = h - kh;
    r -= juce::jmin (5, r);
    const int bh = juce::jmin (23, r);
    const int by = y + r - bh;
    const int D = r - bh;

    juce::Path bg;
    if (w > 0 && D > 0)
    {
        const float r0 = theme->displayCornerRadius;
        bg.addRoundedRectangle ((float) x, (float) y, (float) w, (float) D, r0, r0, true, true, false, false);
    }
    setDisplayBackground (bg);

    // The range lies in the top 18 pixels and the steps below it. With D = 100 the range is 14
    // high from y + 3, and the steps are 79 high from y + 18, which leaves 3 pixels at the bottom.
    const int q = juce::jmin (18, D);
    range.setBounds (x + 3, y + 3, juce::jmax (0, w - 6), juce::jmax (0, juce::jmax (0, q - 2) - 2));
    display.setBounds (x + 3, y + q, juce::jmax (0, w - 6), juce::jmax (0, juce::jmax (0, D - q) - 3));

    // The cursor may run past the right edge; the width is then cut to 0. With w = 100 the knobs
    // are 56, 42, 0 and 0 wide.
    const int right = x + w;
    int kx = x;
    for (auto* k : { knob ("d"), knob ("e"), knob ("f"), knob ("g") })
    {
        const int kw = juce::jmin (56, juce::jmax (0, right - kx));
        k->setBounds (kx, ky, kw, kh);
        kx += kw + 2;
    }

    int bx = x;
    for (auto* b : { (juce::Component*) toggle ("b"), (juce::Component*) toggle ("c"), (juce::Component*) &dice })
    {
        const int bw = juce::jmin (56, juce::jmax (0, right - bx));
        b->setBounds (bx, by + 1, bw, juce::jmax (0, bh - 1));
        bx += bw + 1;
    }
    // Open fills what the three buttons leave: with w = 230 it starts at 171 and is 59 wide.
    open.setBounds (bx, by + 1, juce::jmax (0, right - bx), juce::jmax (0, bh - 1));
}
