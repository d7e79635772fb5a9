// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/StepSeq_AdvancedPanel.h"

#include "gui/frame/UnitContainers.h"
#include "gui/modpanels/ModDisplays.h"
#include "gui/widgets/ZvBinding.h"
#include "model/MasterData.h"

namespace
{
// Keeps a step display, its link toggles and its shape selectors in line with the properties of
// one unit tree. A click or a tree change reaches a bound control first, and listeners pass the
// result to the step display: directly for links, polarity and clicked shapes, through a queued
// update for shapes changed in the tree, and after a 10 ms timer for gate and level. The link and
// shape rows find the editor by walking up their parents, so they reach it only as its children.
// Closing is posted, because the host deletes the editor while serving the request.
enum Timers
{
    gateTimer = 1,
    levelTimer = 2,
    diceTimer = 4
};

// A shape number read from the tree, as an index of the seven shapes.
int shapeIndex (double v) { return std::isfinite (v) ? juce::jlimit (0, 6, (int) juce::jlimit (-1.0e6, 1.0e6, v)) : 0; }
} // namespace

//==============================================================================
const char* const StepShapeButton::tooltips[numShapes] = {
    "Flat shape", "Down shape", "Down curve shape", "Down curve2 shape", "Up shape", "Up curve shape", "Up curve2 shape",
};

// The slider is not added as a child here: it only holds the number that passes between the tree
// property and the seven buttons.
StepShapeButton::StepShapeButton (int stepIndex) : step (stepIndex)
{
    // Which edges of each button touch a neighbour, so that only the block's outer corners round.
    using B = juce::Button;
    // Button 0 spans the top, 1 to 3 run down the left column and 4 to 6 down the right. Button 3,
    // for example, has neighbours to its right and above, which leaves its bottom left corner
    // free.
    const int edges[numShapes] = {
        B::ConnectedOnBottom,
        B::ConnectedOnRight | B::ConnectedOnTop | B::ConnectedOnBottom,
        B::ConnectedOnRight | B::ConnectedOnTop | B::ConnectedOnBottom,
        B::ConnectedOnRight | B::ConnectedOnTop,
        B::ConnectedOnLeft | B::ConnectedOnTop | B::ConnectedOnBottom,
        B::ConnectedOnLeft | B::ConnectedOnTop | B::ConnectedOnBottom,
        B::ConnectedOnLeft | B::ConnectedOnTop,
    };
    for (int k = 0; k < numShapes; ++k)
    {
        auto& b = buttons[(size_t) k];
        setupTextButton (b, "shape", true, 12.0f, 0.0f, 1000, theme->toggleOn, theme->toggleOffLight,
                         theme->toggleTextOn, theme->toggleTextOff, {}, *this);
        b.setButtonText (juce::String (k));
        b.setLookAndFeel (&shapeLook.get());
        b.getProperties().set ("index", k);
        b.addListener (this);
        b.setTooltip (tooltips[k]);
        b.setConnectedEdges (edges[k]);
    }
    shapeSlider.addListener (this);
}

StepShapeButton::~StepShapeButton()
{
    // A slider or value callback may have queued an update, which must not run on a selector that
    // is being taken apart.
    cancelPendingUpdate();
    shapeSlider.getValueObject().removeListener (this);
    shapeSlider.removeListener (this);
    for (auto& b : buttons)
    {
        b.removeListener (this);
        // The shared look is declared after the buttons and so goes before them; they have to let
        // go of it first.
        b.setLookAndFeel (nullptr);
    }
}

void StepShapeButton::resized()
{
    // Four rows of a quarter height each, rounded down: at a height of 50 a row is 12 high and the
    // last 2 pixels stay empty.
    const int q = (int) (getHeight() * 0.25);
    buttons[0].setBounds (0, 0, 52, q);
    for (int r = 1; r <= 3; ++r)
    {
        buttons[(size_t) r].setBounds (0, r * q, 26, q);
        buttons[(size_t) r + 3].setBounds (26, r * q, 26, q);
    }
}

void StepShapeButton::showShape (int v)
{
    // Switching without notification keeps buttonClicked from running, so showing a shape that
    // came from the tree does not write it back.
    for (int k = 0; k < numShapes; ++k)
        buttons[(size_t) k].setToggleState (k == v, juce::dontSendNotification);
    currentShape = v;
}

void StepShapeButton::buttonClicked (juce::Button*)
{
    // The choice is read from the toggle states, not from the button passed in. With none on, i
    // stays -1 and nothing is written.
    int i = -1;
    for (int k = 0; k < numShapes && i < 0; ++k)
        if (buttons[(size_t) k].getToggleState())
            i = k;
    if (i < 0)
        return;

    // The synchronous notification also queues handleAsyncUpdate, which later applies the same
    // number again; the step display is told below without waiting for it.
    shapeSlider.setValue (i, juce::sendNotificationSync);
    currentShape = i;
    if (auto* editor = findParentComponentOfClass<StepSeq_AdvancedPanel>())
        editor->steps.setStepShape (step, currentShape);
}

// Slider and value callbacks both end here. Several triggers before the message loop runs collapse
// into one update, which reads the latest number.
void StepShapeButton::handleAsyncUpdate()
{
    const double v = shapeSlider.getValue();
    // Truncation makes -1 out of every value above -2 up to -1, and such a value leaves buttons
    // and step as they are. The clamp comes before the cast so that huge numbers convert without
    // overflow; a non-finite value counts as 0.
    if ((int) juce::jlimit (-2.0, 7.0, std::isfinite (v) ? v : 0.0) == -1)
        return;
    // Other numbers are forced into the seven shapes, so a 9 in the tree shows shape 6.
    showShape (shapeIndex (v));
    // The step itself follows too (undo, redo, Dice).
    if (auto* editor = findParentComponentOfClass<StepSeq_AdvancedPanel>())
        editor->steps.setStepShape (step, currentShape);
}

//==============================================================================
StepShapeMenuPanel::StepShapeMenuPanel()
{
    for (int k = 0; k < 16; ++k)
    {
        selectors[(size_t) k] = std::make_unique<StepShapeButton> (k);
        addAndMakeVisible (*selectors[(size_t) k]);
    }
}

StepShapeMenuPanel::~StepShapeMenuPanel() = default;

void StepShapeMenuPanel::resized()
{
    // Each column is 52 wide, so the 16 selectors fill the 832 pixels that the editor gives this
    // row.
    for (int k = 0; k < 16; ++k)
        selectors[(size_t) k]->setBounds (52 * k, 0, 52, getHeight());
}

void StepShapeMenuPanel::attach (juce::ValueTree& unitTree, juce::UndoManager& undoManager, const juce::String& prefix)
{
    for (int k = 0; k < 16; ++k)
    {
        auto& s = *selectors[(size_t) k];
        // With an empty prefix step 0 uses property "i10" and step 15 uses "i25".
        attachSliderToProperty (unitTree, &undoManager, prefix + "i" + juce::String (10 + k), 0.0f, { 0.0, 6.0, 1.0 },
                                s.shapeSlider);
        // The listener joins only after the binding, so the number already in the tree is shown by
        // hand on the next line.
        s.shapeSlider.getValueObject().addListener (&s);
        s.showShape (shapeIndex (s.shapeSlider.getValue()));
    }
}

//==============================================================================
StepConnectButtonPanel::StepConnectButtonPanel()
{
    frame.setFill (theme->toggleOffLight);
    // The frame fills the first column, where there is no toggle because step 0 has no step before
    // it.
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);
    for (auto& t : toggles)
    {
        setupTextButton (t, "cnct", true, 12.0f, 0.0f, 0, theme->toggleOn, theme->toggleOffLight, theme->toggleTextOn,
                         theme->toggleTextOff, "Connects this slider to the previous one", *this);
        t.setLookAndFeel (&iconLook.get());
        t.getProperties().set ("rdf", 0.5);
        // Listening to the toggle state, not to clicks, also catches changes that arrive from the
        // tree.
        t.getToggleStateValue().addListener (this);
    }
}

StepConnectButtonPanel::~StepConnectButtonPanel()
{
    for (auto& t : toggles)
    {
        t.getToggleStateValue().removeListener (this);
        t.setLookAndFeel (nullptr);
    }
}

void StepConnectButtonPanel::resized()
{
    juce::Path p;
    // Inset by half a pixel on each side; the lower bound of 0 keeps an unsized panel from making
    // a negative height.
    p.addRectangle (0.5f, 0.5f, 51.0f, (float) juce::jmax (0, getHeight() - 1));
    frame.setPath (p);
    // Toggle s sits in the column of step s + 1: toggle 0 starts at 52 and toggle 14 ends at 832.
    for (int s = 0; s < 15; ++s)
        toggles[(size_t) s].setBounds (52 * (s + 1), 0, 52, getHeight());
}

void StepConnectButtonPanel::attach (juce::ValueTree& unitTree, juce::UndoManager& undoManager,
                                     const juce::String& prefix)
{
    // With an empty prefix the links use "j10" to "j24", and "j10" joins step 1 to step 0.
    for (int s = 0; s < 15; ++s)
        bindButtonToProperty (unitTree, &undoManager, prefix + "j" + juce::String (10 + s), false,
                              toggles[(size_t) s]);
}

void StepConnectButtonPanel::valueChanged (juce::Value&)
{
    // The argument is ignored: whichever toggle changed, all 15 states are read and handed over
    // together.
    bool state[15];
    for (int s = 0; s < 15; ++s)
        state[s] = toggles[(size_t) s].getToggleState();
    auto* editor = findParentComponentOfClass<StepSeq_AdvancedPanel>();
    // During attach the panel may have no editor above it yet, and the report is then dropped.
    if (editor == nullptr)
        return;
    editor->steps.setConnections (state);
    // A step joined to the one before plays that step's shape: its own selector rests.
    for (int j = 1; j < 16; ++j)
        editor->shapes.selector (j).setEnabled (! state[j - 1]);
}

//==============================================================================
StepSeq_AdvancedPanel::StepSeq_AdvancedPanel (juce::ValueTree& tree, juce::UndoManager& undo, MasterData& data, int id,
                                              juce::Component& panel)
    : steps (id, &data), unitTree (tree), unitId (id), unitPanel (&panel)
{
    addAndMakeVisible (steps);
    steps.setAttachment (unitTree, &undo);

    addAndMakeVisible (links);
    links.attach (unitTree, undo, {});

    addAndMakeVisible (shapes);
    shapes.attach (unitTree, undo, {});
    // The links' first report may have come before the shape row was a child.
    juce::Value none;
    // With every row in place, this call gives the steps their links and disables the selectors of
    // linked steps from the start. An empty Value will do, as the argument is not read.
    links.valueChanged (none);

    attachSliderToProperty (unitTree, &undo, "f0", 1.0f, { 0.0, 1.0 }, gate);
    gate.getValueObject().addListener (this);
    // The listener was added after the binding, so the starting gate is passed on by hand; level
    // and polarity below do the same.
    steps.setGateValue ((float) gate.getValue());
    attachSliderToProperty (unitTree, &undo, "g0", 1.0f, { 0.0, 1.0 }, level);
    level.getValueObject().addListener (this);
    steps.setOutputValue ((float) level.getValue());

    // Carries the bipolar state only; never given a size.
    addAndMakeVisible (bipolar);
    bipolar.setClickingTogglesState (true);
    bipolar.getToggleStateValue().addListener (this);
    attachButtonToProperty (unitTree, &undo, "c", false, bipolar);
    steps.setBipolar (bipolar.getToggleState());

    addAndMakeVisible (range);
    range.setLookAndFeel (&rangeLook.get());
    range.setColour (juce::Slider::backgroundColourId, theme->darkFill);
    range.setColour (juce::Slider::thumbColourId, moddisplay::lighten (theme->stepSeqColour, 0.9090909f));
    // The range has to come before the values: a JUCE slider starts with 0 to 10, which would cut
    // the upper value 15.
    range.setRange (0.0, 15.0, 1.0);
    range.setMinAndMaxValues (0.0, 15.0, juce::sendNotificationAsync);
    range.wideInset = true;
    // First and last step edited here make no undo step.
    createPropertyIfMissing (unitTree, "k", 0);
    range.getMinValueObject().referTo (unitTree.getPropertyAsValue ("k", nullptr));
    // The property must exist before the slider refers to it. A missing one would read as 0 and
    // pull the last step down to the first.
    createPropertyIfMissing (unitTree, "l", 15);
    range.getMaxValueObject().referTo (unitTree.getPropertyAsValue ("l", nullptr));

    setupTextButton (dice, "Dice", false, 12.0f, theme->toggleCornerSize, 0, theme->toggleOn,
                     moddisplay::lighten (theme->darkFill, 0.952381f), theme->toggleTextOn, theme->toggleTextOff, {},
                     *this);
    dice.setLookAndFeel (&iconLook.get());
    // The hover fade rebuilds the button's colours from these four fields. Left at their
    // transparent default, the first hover would wipe the fill.
    dice.onColour = theme->toggleOn;
    dice.offColour = moddisplay::lighten (theme->darkFill, 0.952381f);
    dice.onAmount = onColourHoverAmount;
    dice.offAmount = offColourHoverAmount;
    dice.getProperties().set ("cnrflg", "0000");
    dice.onClick = [this] { diceClicked(); };

    addAndMakeVisible (close);
    close.setButtonText ("Close");
    close.setLookAndFeel (&iconLook.get());
    close.setClickingTogglesState (false);
    close.setTooltip ("Closes the shape editor");
    close.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00101010));
    close.setColour (juce::TextButton::buttonColourId, theme->darkFill);
    close.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff606060));
    close.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffdddddd));
    // Posted, so the button is not deleted inside its own click.
    close.onClick = [this]
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<StepSeq_AdvancedPanel> (this)]
        {
            // The editor may be gone before the message arrives, for instance when its unit panel
            // was deleted in between.
            if (safe != nullptr)
                safe->requestClose();
        });
    };

    panel.addComponentListener (this);
}

StepSeq_AdvancedPanel::~StepSeq_AdvancedPanel()
{
    stopTimer (gateTimer);
    stopTimer (levelTimer);
    stopTimer (diceTimer);
    // The pointer is null once the panel has gone; componentBeingDeleted has then already stopped
    // listening.
    if (unitPanel != nullptr)
        unitPanel->removeComponentListener (this);
    gate.getValueObject().removeListener (this);
    level.getValueObject().removeListener (this);
    bipolar.getToggleStateValue().removeListener (this);
    // Both looks are declared after the widgets that use them and are destroyed first, so the
    // widgets drop them here.
    for (auto* b : { (juce::Button*) &dice, (juce::Button*) &close })
        b->setLookAndFeel (nullptr);
    range.setLookAndFeel (nullptr);
}

void StepSeq_AdvancedPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // Leaves a margin of 10 at the left and right and 3 at the top and bottom. The minimum and
    // maximum calls in this method keep sizes from going negative in a tiny window.
    const int W = juce::jmax (0, w - 20), H = juce::jmax (0, h - 6);
    const int e = juce::jlimit (1, 18, (int) (h * 0.04));

    // The right column takes 14 percent of the width, its gap included. At w = 1020, W is 1000, c
    // is 140, M is 860 and g is 12, so dice start at X = 882 and are 128 wide.
    const int c = juce::jmin (W, (int) (W * 0.14));
    const int M = W - c;
    const int g = juce::jmin (c, juce::jlimit (1, 12, (int) (c * 0.1)));
    const int C = c - g;
    const int X = 10 + M + g;

    const int t = juce::jmin (H, (int) (C * 0.28));
    const int bh = t - juce::jmin (t, e);
    const int bw = juce::jmin (C, bh);
    const int o = (int) (bh * 0.4);
    // Close is square and keeps the same distance o from the right and bottom edges.
    close.setBounds (w - bw - o, h - bh - o, bw, bh);

    // What remains of the right column above the Close area; dice take 15 percent of it after the
    // top margin and a small gap.
    int R = H - t;
    const int tm = juce::jmin (R, (int) (R * 0.05));
    R -= tm;
    R -= juce::jmin (R, (int) (bh * 0.18));
    dice.setBounds (X, tm + 3, C, juce::jmin (R, (int) (R * 0.15)));

    const int U = juce::jmin (H, (int) (H * 0.6));
    int L = H - U;

    // The widest step row whose width less 4 divides into 16 equal steps.
    int F = M, x0 = 12;
    // Tries widths downwards from M. With M = 841 it stops at F = 836, because 832 divides by 16
    // and gives steps of 52. Below a width of 20 there is no match and the row keeps M.
    bool found = false;
    for (int n = 0, f = M; n < 256 && f >= 10; ++n, --f)
        if ((f - 4) % 16 == 0)
        {
            F = f;
            found = true;
            break;
        }
    // Centres the narrowed row: for M = 841 and F = 836, x0 is 420 - 418 + 12 = 14.
    if (found)
        x0 = M / 2 - F / 2 + 12;
    else
        F = M;

    const int rh = juce::jmin (14, U);
    range.setBounds (x0, 3, 832, rh);

    const int U2 = U - rh, g4 = juce::jmin (4, U2);
    steps.setBounds (x0, rh + g4 + 4, juce::jmax (0, F - 4), juce::jmax (0, U2 - g4 - 2));

    const int g1 = juce::jmin (1, L);
    L -= g1;
    const int lh = juce::jmin (L, (int) (L * 0.2));
    links.setBounds (x0, U + 3 + g1, 832, lh);

    L -= lh;
    const int g2 = juce::jmin (2, L);
    const int y = U + 3 + g1 + lh + g2;
    const int bottom = (int) (h * 0.98);
    // Limiting y to the bottom edge keeps the height at 0 or more. At h = 306, y is 209 and bottom
    // is 299, so the selectors get 90.
    const int ys = juce::jmin (bottom, y);
    shapes.setBounds (x0, ys, 832, bottom - ys);
}

void StepSeq_AdvancedPanel::valueChanged (juce::Value& v)
{
    // The sources are compared, since the Value passed in need not be the same object as the
    // control's own.
    if (v.refersToSameSourceAs (bipolar.getToggleStateValue()))
        steps.setBipolar (bipolar.getToggleState());
    else if (v.refersToSameSourceAs (gate.getValueObject()))
        startTimer (gateTimer, 10);
    else if (v.refersToSameSourceAs (level.getValueObject()))
        startTimer (levelTimer, 10);
}

void StepSeq_AdvancedPanel::timerCallback (int id)
{
    // Every timer here fires once; without the stop it would repeat.
    stopTimer (id);
    if (id == gateTimer)
        steps.setGateValue ((float) gate.getValue());
    else if (id == levelTimer)
        steps.setOutputValue ((float) level.getValue());
    else if (id == diceTimer)
        refreshFromModel();
}

void StepSeq_AdvancedPanel::refreshFromModel()
{
    // Links and shapes are read from the enclosing editor by unit id and not from the bound
    // controls, which may still be waiting for their own callbacks. Without such a parent nothing
    // changes.
    if (auto* editor = findParentComponentOfClass<StepSeqStepAccess>())
    {
        bool flags[15];
        int shapeNumbers[16];
        editor->getStepSeqStepFlags (unitId, flags);
        editor->getStepSeqStepShapes (unitId, shapeNumbers);
        steps.setConnections (flags);
        steps.setStepShapes (shapeNumbers);
    }
}

void StepSeq_AdvancedPanel::componentBeingDeleted (juce::Component& c)
{
    // The unit panel is going: stop listening to it now, and close later, once the panel
    // and whatever is deleting it are done.
    c.removeComponentListener (this);
    // Cleared so that the destructor does not try to stop listening a second time.
    unitPanel = nullptr;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<StepSeq_AdvancedPanel> (this)]
    {
        if (safe != nullptr)
            safe->requestClose();
    });
}

void StepSeq_AdvancedPanel::requestClose()
{
    // The main panel deletes this editor: nothing may touch it afterwards.
    if (auto* host = findUnitAncestor<AdvancedEditorHost> (this))
        host->closeStepSeqAdvPanel (unitId);
}

void StepSeq_AdvancedPanel::diceClicked()
{
    auto* editor = findParentComponentOfClass<StepSeqStepAccess>();
    if (editor == nullptr)
        return;
    // Joins the undo manager's open transaction.
    editor->resetStepSeqSteps (unitId, dice.rightClick != 0 ? 0 : 1);
    // The step display takes the new links and shapes 20 ms later, through refreshFromModel.
    startTimer (diceTimer, 20);
}

std::unique_ptr<juce::Component> makeStepSeqEditor (juce::ValueTree unitTree, juce::UndoManager& undoManager,
                                                    MasterData& masterData, int unitId, juce::Component& unitPanel)
{
    if (! unitTree.isValid())
        return nullptr;
    return std::make_unique<StepSeq_AdvancedPanel> (unitTree, undoManager, masterData, unitId, unitPanel);
}
