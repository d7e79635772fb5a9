// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_GateSeqPanel.h"

#include "gui/modpanels/ModValueTexts.h"
#include "gui/widgets/MKnobPanel.h"
#include "gui/widgets/ZvBinding.h"
#include "model/MasterData.h"

#include <cmath>

// Runs a 4 x 4 grid of step toggles that can be painted with the mouse, and binds, resets and lays
// out the gate sequencer's controls around it. The grid takes the mouse events itself and changes
// the steps with notifications, so that their bound properties follow. One timer moves the disc to
// the playing step while the grid is active, and a slower one checks whether it should be active.
// The step count is stored one lower than it is shown. setAttaches connects the controls to the
// unit tree after construction.
juce::String valuetext::stepCountText (double v)
{
    // Truncated, then one added: 7.9 shows 8. The clamp keeps the text within 1 to 16, and a
    // non-finite value shows 16.
    return juce::String ((int) (std::isfinite (v) ? juce::jlimit (0.0, 15.0, v) : 15.0) + 1);
}

//==============================================================================
GateSeqGridPanel::GateSeqGridPanel (int id, MasterData& data) : ModDisplayBase (data, id)
{
    // The grid receives the clicks and its children do not, which lets one press and drag span
    // several steps.
    setInterceptsMouseClicks (true, false);
    const auto stepColour = theme->gateSeqColour;
    for (int k = 0; k < numSteps; ++k)
    {
        auto* b = steps.add (new juce::TextButton());
        addAndMakeVisible (b);
        b->setLookAndFeel (&gridLook.get());
        // The grid handles the mouse so that a drag paints across steps.
        b->setInterceptsMouseClicks (false, false);
        b->setClickingTogglesState (true);
        b->setColour (juce::TextButton::buttonOnColourId, theme->darkFill);
        b->setColour (juce::TextButton::buttonColourId, theme->darkFill);
        b->setColour (juce::TextButton::textColourOnId, moddisplay::lighten (stepColour, 0.9090909f));
        b->setColour (juce::TextButton::textColourOffId, moddisplay::darken (stepColour, 0.34482756f));
    }
    highlight.setFill (juce::Colour (0xffefa1d2));
    highlight.setInterceptsMouseClicks (false, false);
    // Added after the steps, so the disc is drawn above them.
    addAndMakeVisible (highlight);
    // Timer 2 keeps running while timer 0 is stopped, so the grid can wake up again within about a
    // second even when no component callback reports the change.
    startTimer (2, 1000);
}

GateSeqGridPanel::~GateSeqGridPanel()
{
    // Both timers stop before the steps and the disc that their callbacks use are destroyed.
    stopTimers();
    for (auto* b : steps)
        b->setLookAndFeel (nullptr);
}

void GateSeqGridPanel::attachSteps (juce::ValueTree& tree, juce::UndoManager* undo, const juce::String& prefix)
{
    // Starting at 10 keeps the numbers two digits long: with prefix "g", step 0 is "g10" and step
    // 15 is "g25". These are the stored property names, so the offset cannot change without losing
    // existing patterns.
    for (int k = 0; k < numSteps; ++k)
        bindButtonToProperty (tree, undo, prefix + juce::String (10 + k), false, *steps[k]);
}

void GateSeqGridPanel::randomizeSteps (bool clearOnly)
{
    random.setSeedRandomly();
    for (auto* b : steps)
    {
        // Clearing takes no draw at all. Otherwise the comparison is strict, so a draw of exactly
        // 0.55 leaves the step off and about 45 percent of the steps come on.
        const float draw = clearOnly ? 0.0f : (drawForTest != nullptr ? drawForTest() : random.nextFloat());
        b->setToggleState (! clearOnly && draw > 0.55f, juce::sendNotificationSync);
    }
}

juce::TextButton* GateSeqGridPanel::stepButtonAt (juce::Point<int> p)
{
    for (auto* b : steps)
        if (b->getBounds().contains (p))
            return (b->isEnabled() && isEnabled() && b->isVisible()) ? b : nullptr;
    return nullptr;
}

void GateSeqGridPanel::setCurrent (juce::TextButton* b, bool over)
{
    // The old step loses its hover look before current moves on; otherwise two steps could look
    // hovered. A null b just clears the hover, as mouseExit does.
    if (current != nullptr && current != b)
        current->setState (juce::Button::buttonNormal);
    current = b;
    if (current != nullptr && over)
        current->setState (juce::Button::buttonOver);
}

void GateSeqGridPanel::mouseDown (const juce::MouseEvent& e)
{
    current = stepButtonAt (e.getPosition());
    if (current == nullptr)
        return;
    current->setToggleState (! current->getToggleState(), juce::sendNotificationSync);
    // The state after the toggle becomes the brush for the drag: pressing a lit step turns it off,
    // and the drag then turns off the steps it crosses.
    paintValue = current->getToggleState();
}

void GateSeqGridPanel::mouseDrag (const juce::MouseEvent& e)
{
    auto* b = stepButtonAt (e.getPosition());
    if (current != nullptr)
        current->setState (juce::Button::buttonNormal);
    // A step is painted once on entry, not again for every mouse move inside it. Steps receive
    // paintValue instead of being toggled, so crossing one twice does not undo it.
    if (b != nullptr && b != current)
    {
        b->setToggleState (paintValue, juce::sendNotificationSync);
        current = b;
    }
}

// Forgetting the step lets the next mouseMove over it show the hover again, since that handler
// returns early when the step is already current.
void GateSeqGridPanel::mouseUp (const juce::MouseEvent&) { current = nullptr; }

void GateSeqGridPanel::mouseMove (const juce::MouseEvent& e)
{
    auto* b = stepButtonAt (e.getPosition());
    // Over the border around the cells b is null, and the last step keeps its hover until another
    // step is reached or the mouse leaves.
    if (b == nullptr || b == current)
        return;
    setCurrent (b, true);
}

void GateSeqGridPanel::mouseEnter (const juce::MouseEvent& e)
{
    current = stepButtonAt (e.getPosition());
    if (current != nullptr)
    {
        current->setState (juce::Button::buttonOver);
        current->repaint();
    }
}

void GateSeqGridPanel::mouseExit (const juce::MouseEvent&) { setCurrent (nullptr, false); }

void GateSeqGridPanel::enablementChanged()
{
    auto* parent = getParentComponent();
    // The disc is hidden while the grid is disabled, and updateActivity then decides again whether
    // the disc timer should run.
    highlight.setVisible (isEnabled() && (parent == nullptr || parent->isEnabled()));
    updateActivity();
}

void GateSeqGridPanel::resized()
{
    // Filled row by row: step 6 is column 2 of row 1, at x 46 and y 25.
    for (int k = 0; k < numSteps; ++k)
        steps[k]->setBounds (4 + 21 * (k % 4), 4 + 21 * (k / 4), 21, 21);
}

void GateSeqGridPanel::updateHighlight()
{
    const float v = readValue (50);
    const int s = (int) v;
    // The path is rebuilt just when the step changes. lastStep starts at -1, so step 0 is drawn
    // the first time too.
    if (s == lastStep)
        return;
    // The clamp guards the array index, while lastStep keeps the unclamped value so that the
    // comparison above still recognises it.
    const auto cell = steps[juce::jlimit (0, numSteps - 1, s)]->getBoundsInParent().toFloat();
    juce::Path p;
    p.addEllipse (cell.reduced (1.0f));
    highlight.setPath (p);
    lastStep = s;
}

void GateSeqGridPanel::updateActivity()
{
    active = computeActive();
    if (! active)
        stopTimer (0);
    else if (! isTimerRunning (0))
        startTimer (0, 55);
}

void GateSeqGridPanel::timerCallback (int id)
{
    if (id == 0)
    {
        ++updates;
        updateHighlight();
    }
    else if (id == 2)
    {
        updateActivity();
    }
}

//==============================================================================
const PanelContent& Mod_GateSeqPanel::table()
{
    static const PanelContent content {
        ::toggle ("b", "sync", true, {}, "BPM synced speed"),
        // Stored with the unit, never laid out.
        ::toggle ("c", "rev", true, {}, {}),
        ::modKnob ("e", 0, "Rate", 0.85f, {}, "Sets the running speed."),
        ::modKnob ("f", 1, "Prob", 1.0f, {}, "Sets the trigger probability."),
    };
    return content;
}

Mod_GateSeqPanel::Mod_GateSeqPanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                    MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->gateSeqColour, table(),
                        ToggleLook::icon),
      grid (id, m)
{
    addAndMakeVisible (grid);
    addAndMakeVisible (direction);

    setupTextButton (dice, "Dice", false, 12.0f, theme->toggleCornerSize, 0, theme->toggleOn, theme->darkFill,
                     theme->toggleTextOn, theme->toggleTextOff, "Randomizes the step values.", *this);
    dice.setLookAndFeel (&iconLook.get());
    dice.onColour = theme->toggleOn;
    dice.offColour = theme->darkFill;
    dice.onAmount = onColourHoverAmount;
    dice.offAmount = offColourHoverAmount;
    dice.getProperties().set ("cnrflg", "0001");
    // false asks for a random pattern; initialize passes true to the same method to clear the
    // grid.
    dice.onClick = [this] { grid.randomizeSteps (false); };
    toggle ("b")->getProperties().set ("cnrflg", "0010");
    toggle ("b")->getProperties().set ("scale", 0.88);
    toggle ("c")->getProperties().set ("cnrflg", "0000");
    toggle ("c")->getProperties().set ("scale", 0.88);
    // The hidden toggle is still a table row, so bindContent and resetContent go on handling its
    // property.
    toggle ("c")->setVisible (false);

    addAndMakeVisible (stepCount);
    stepCount.setName ("size");
    stepCount.setTooltip ("Sets the step size");
    stepCount.setLookAndFeel (&numboxLook.get());
    stepCount.getProperties().set ("outline", true);
    stepCount.getProperties().set ("fontsize", 0.7);
    stepCount.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    stepCount.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
    stepCount.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    stepCount.setColour (juce::Slider::textBoxBackgroundColourId, theme->darkFill);
    stepCount.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff686868));
    stepCount.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00a0a0a0));
    // Alpha 0 makes the thumb fully transparent. The cast picks the 8-bit overload of withAlpha,
    // since a plain 0 would be ambiguous with the float one.
    stepCount.setColour (juce::Slider::thumbColourId,
                         moddisplay::darken (theme->gateSeqColour, 0.4f).withAlpha ((juce::uint8) 0));
    stepCount.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffdddddd));
    applyAccentToButtons();

    afterConstruction ([] (Mod_ContentPanel& p) { p.updatePowerState(); });
}

Mod_GateSeqPanel::~Mod_GateSeqPanel()
{
    // The looks are declared after dice and stepCount and so are released first; neither control
    // may still point at them then.
    dice.setLookAndFeel (nullptr);
    stepCount.setLookAndFeel (nullptr);
}

juce::String Mod_GateSeqPanel::rateText (double v) const
{
    // The sync toggle is read on each call, so the same v can give a different text once sync is
    // switched.
    return valuetext::seqRateText (*timeData, *curves, v, toggle ("b")->getToggleState());
}

void Mod_GateSeqPanel::setAttaches (juce::ValueTree& tree)
{
    bindContent (tree);
    direction.attachToProperty (tree, undoManager, "d", 1);
    // The property holds the count less one: the range 1 to 15 stands for 2 to 16 steps, and the
    // default 15 for all 16.
    attachSliderToProperty (tree, undoManager, "h0", 15.0f, juce::NormalisableRange<double> (1.0, 15.0), stepCount);
    stepCount.setDoubleClickReturnValue (true, 15.0);
    stepCount.textFromValueFunction = [] (double v) { return valuetext::stepCountText (v); };
    // Assigning the function does not refresh text already made, so it is updated here.
    stepCount.updateText();
    grid.attachSteps (tree, undoManager, "g");
    auto& rate = knob ("e")->knob;
    rate.setNumDecimalPlacesToDisplay (2);
    rate.textFromValueFunction = [this] (double v) { return rateText (v); };
    knob ("f")->knob.textFromValueFunction = [] (double v) { return valuetext::wholePercent (v) + "%"; };
}

void Mod_GateSeqPanel::initialize()
{
    resetContent();
    // 15 is shown as 16 steps, the full grid.
    stepCount.setValue (15.0, juce::sendNotificationSync);
    auto& combo = direction.getComboBox();
    // Chosen by position, so this does not depend on which id the first entry has.
    combo.setSelectedId (combo.getItemId (0), juce::sendNotificationAsync);
    grid.randomizeSteps (true);
}

void Mod_GateSeqPanel::updatePowerState()
{
    const bool on = isPowerButtonOn();
    grid.setEnabled (on);
    enableContent (on);
    dice.setEnabled (on);
    direction.setEnabled (on);
    stepCount.setEnabled (on);
    // The drag handle is hidden, not just disabled, while the power is off.
    titleBar.dragHandle.setVisible (on);
}

void Mod_GateSeqPanel::resized()
{
    layoutFrame();
    // A folded panel disables its grid even with the power on, which also hides the disc.
    grid.setEnabled (! isFolded() && isPowerButtonOn());
    if (isFolded())
        return;

    const auto A = getBodyArea().reduced (theme->unitMargin);
    // A square at the top holds the grid and a strip of up to 24 px below it. For A 140 wide and
    // 200 high, s is 140, Uh 116 and tab 12, so G is 116 by 116.
    const int s = juce::jmin (A.getWidth(), A.getHeight());
    const int Sh = juce::jmin (24, s), Uh = s - Sh, Sy = A.getY() + Uh;
    const int tab = juce::jmin (12, A.getWidth() / 2);
    const juce::Rectangle<int> G (A.getX() + tab, A.getY(), juce::jmax (0, A.getWidth() - 2 * tab), Uh);
    grid.setBounds (G);

    const int x = A.getX(), sh = juce::jmax (0, Sh - 1);
    toggle ("b")->setBounds (x, Sy + 1, 24, sh);
    direction.setBounds (x + 26, Sy + 2, 35, juce::jmax (0, Sh - 3));
    stepCount.setBounds (x + 63, Sy + 1, 24, sh);
    dice.setBounds (x + 88, Sy + 1, juce::jmax (0, A.getWidth() - 88), sh);

    const float r0 = theme->displayCornerRadius;
    // Adds one background piece with square bottom corners. Empty pieces are skipped, and the
    // radius is held to half of each side so that narrow pieces keep a valid shape.
    auto corner = [r0] (juce::Path& p, float rx, float ry, float rw, float rh, bool tl, bool tr)
    {
        if (rw <= 0.0f || rh <= 0.0f)
            return;
        p.addRoundedRectangle (rx, ry, rw, rh, juce::jmin (r0, rw * 0.5f), juce::jmin (r0, rh * 0.5f), tl, tr, false,
                               false);
    };
    juce::Path bg;
    corner (bg, (float) G.getX(), (float) G.getY(), (float) G.getWidth(), (float) G.getHeight(), false, false);
    // One pixel larger than the direction selector on all four sides, so it shows as a dark frame
    // around it.
    corner (bg, (float) (x + 25), (float) (Sy + 1), 37.0f, (float) sh, false, false);
    // The side tabs are one pixel narrower than tab, which leaves a thin gap next to the grid.
    // Just their outer top corners are rounded.
    corner (bg, (float) x, (float) A.getY(), (float) (tab - 1), (float) Uh, true, false);
    corner (bg, (float) (G.getRight() + 1), (float) A.getY(), (float) (tab - 1), (float) Uh, false, true);
    setDisplayBackground (bg);

    const auto B = A.withTrimmedTop (s);
    // The knobs sit at the bottom of what is left below the square, at most 52 high. With width
    // 140, half is 70, so both are 68 wide with 4 px between them.
    const int K = juce::jmin (52, B.getHeight()), ky = B.getBottom() - K, half = (int) (A.getWidth() * 0.5);
    knob ("e")->setBounds (x, ky, juce::jmax (0, half - 2), K);
    knob ("f")->setBounds (x + half + 2, ky, juce::jmax (0, A.getWidth() - half - 2), K);
}
