// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_DynamicsPnls.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
// Runs the gate and compressor panels around a shared transfer-curve display. A change of Thresh
// or Ratio reaches refreshDisplay() through refreshOwner(), which sends both knob values to the
// display together. The same refresh also runs on a power toggle and, delayed by refreshLater(),
// after construction, showing and enabling. Each panel supplies its own table and layoutExtras(),
// which cuts the body from the bottom up and gives the display its place through placeDisplay().
const juce::Rectangle<float> placedByPanel;

void refreshOwner (FX_TablePnl& p)
{
    // While the base constructor runs, the object is not yet an FX_DynamicsPnl and the cast gives
    // null, so a callback that early cannot reach the display before it exists.
    if (auto* d = dynamic_cast<FX_DynamicsPnl*> (&p))
        d->refreshDisplay();
}

PanelControl knob (const char* p, int k, const char* name, float def, TextRule rule, const char* tip)
{
    return modKnob (p, k, name, def, placedByPanel, tip).withText (rule);
}

// The attack and release boxes have empty names; layoutExtras() draws their captions "Atk" and
// "Rel".
PanelContent gateTable()
{
    return {
        knob ("b", 0, "Thresh", 0.3f, TextRule::dynThreshold, "Sets the threshold level.").onChanged (refreshOwner),
        knob ("c", 1, "Ratio", 0.552f, TextRule::gateRatio, "Sets the compression ratio.").onChanged (refreshOwner),
        numberBox ("d", {}, 0.09f, TextRule::gateAttack, 20, "Sets the attack time."),
        numberBox ("e", {}, 0.43f, TextRule::gateRelease, 20, "Sets the release time."),
    };
}

PanelContent compTable()
{
    return {
        knob ("b", 0, "Thresh", 0.8728f, TextRule::dynThreshold, "Sets the threshold level.").onChanged (refreshOwner),
        knob ("c", 1, "Ratio", 0.552f, TextRule::compRatio, "Sets the compression ratio.").onChanged (refreshOwner),
        knob ("d", 2, "OutGain", 0.5f, TextRule::compOutGain, "Sets the output gain.").withProperty ("cent", 1),
        knob ("e", 3, "Mix", 1.0f, TextRule::percent, "Adjusts the mix balance."),
        numberBox ("f", {}, 0.15f, TextRule::compAttack, 20, "Sets the attack time."),
        numberBox ("g", {}, 0.43f, TextRule::compRelease, 20, "Sets the release time."),
        toggle ("h", "Makeup", false, placedByPanel).withHover(),
    };
}

// Takes n from r's bottom (what is there at most) and returns it.
juce::Rectangle<int> takeBottom (juce::Rectangle<int>& r, int n)
{
    // With 15 px left and n = 23, the caller gets 15 and r ends at height 0, so later cuts come
    // out empty rather than negative.
    return r.removeFromBottom (juce::jmin (n, r.getHeight()));
}
} // namespace

//==============================================================================
FX_DynamicsPnl::FX_DynamicsPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo,
                                MasterData& m, int width, PanelContent content,
                                std::unique_ptr<DynamicsDispPanel> d, int firstRefreshMs)
    : FX_TablePnl (id, title, tree, undo, m, width, std::move (content)), display (std::move (d))
{
    addAndMakeVisible (*display);
    // toBehind() needs both components to have the same parent, so the display is added first.
    display->toBehind (getControl (0));
    refreshLater (firstRefreshMs);
}

void FX_DynamicsPnl::refreshDisplay()
{
    auto value = [this] (const char* p)
    {
        // A property without a knob reads as 0.
        auto* k = dynamic_cast<MKnobPanel*> (findControl (p));
        return k != nullptr ? (float) k->knob.getValue() : 0.0f;
    };
    display->setThreshAndRatio (value ("b"), value ("c"));
}

void FX_DynamicsPnl::refreshLater (int ms)
{
    // The timer may fire after the panel is gone. The safe pointer is null by then and the call
    // does nothing. Calls are not merged: each one leads to its own refresh.
    juce::Component::SafePointer<FX_DynamicsPnl> self (this);
    juce::Timer::callAfterDelay (ms, [self]
    {
        if (self != nullptr)
            self->refreshDisplay();
    });
}

void FX_DynamicsPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    // Unlike the knobs, the display disappears completely when the unit is off or folded.
    display->setVisible (isPowerOn() && ! isFolded());
}

void FX_DynamicsPnl::powerToggled()
{
    updatePowerState();
    refreshDisplay();
}

void FX_DynamicsPnl::visibilityChanged()
{
    FX_TablePnl::visibilityChanged();
    // isVisible() is this panel's own flag; hiding a parent does not change it. Being hidden
    // schedules nothing.
    if (isVisible())
        refreshLater (1000);
}

void FX_DynamicsPnl::enablementChanged()
{
    FX_TablePnl::enablementChanged();
    if (isEnabled())
        refreshLater (100);
}

void FX_DynamicsPnl::placeDisplay (juce::Rectangle<float> area)
{
    // Callers pass an area already 1 px inside the card, so the display ends up 2 px in from the
    // card's edge.
    display->setBounds (area.toNearestInt().reduced (1));
    // The fold state is not tested here, because both layouts return before this call when folded.
    display->setVisible (isPowerOn());
}

//==============================================================================
FX_GatePnl::FX_GatePnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_DynamicsPnl (id, title, tree, undo, m, 148, gateTable(), std::make_unique<GateDispPanel> (m, id), 300)
{
}

void FX_GatePnl::layoutExtras()
{
    if (isFolded())
    {
        getDisplay().setVisible (false);
        return;
    }
    auto A = getBodyArea().reduced (theme->unitMargin);
    // With 200 px of height and a knob row of 60, the cuts of 60, 6 and 23 leave 111 for the main
    // box.
    const auto knobs = takeBottom (A, theme->unitRowHeight);
    takeBottom (A, 6);
    const auto strip = takeBottom (A, 23);
    const int x = A.getX(), y = A.getY(), w = A.getWidth(), h = A.getHeight();
    const float r = theme->displayCornerRadius;

    // The main box (top corners round) over the strip (bottom corners round), 1 px apart.
    juce::Path frame;
    fxlayout::addCard (frame, A.toFloat(), r, true, true, false, false);
    fxlayout::addCard (frame, { (float) x, (float) strip.getY() + 1.0f, (float) w, (float) juce::jmax (0, strip.getHeight() - 1) },
                       r, false, false, true, true);
    getCardPath().setPath (frame);
    placeDisplay ({ (float) x + 1.0f, (float) y + 1.0f, (float) juce::jmax (w - 2, 0), (float) juce::jmax (h - 2, 0) });

    const auto cells = fxlayout::knobRow (knobs, 2);
    findControl ("b")->setBounds (cells[0]);
    findControl ("c")->setBounds (cells[1]);

    // The strip: "Atk" and its box on the left half, "Rel" and its box on the right.
    const juce::Rectangle<int> S (x + 1, strip.getY() + 3, juce::jmax (w - 2, 0), juce::jmax (strip.getHeight() - 5, 0));
    // S lies 2 px inside the strip's card at top and bottom. For a width of 141 the left half is
    // 70 and the right 71. After its 1 px inset the left label gets 20, then a 1 px gap leaves 48
    // for the box, which is 42 wide once reduced.
    auto left = S.withWidth (juce::jmin (S.getWidth(), (int) (0.5 * S.getWidth())));
    auto right = S.withTrimmedLeft (left.getWidth());
    left.removeFromLeft (juce::jmin (1, left.getWidth()));
    const auto atkLabel = left.removeFromLeft ((int) (0.3 * left.getWidth()));
    const auto relLabel = right.removeFromLeft ((int) (0.3 * right.getWidth()));
    left.removeFromLeft (juce::jmin (1, left.getWidth()));
    right.removeFromLeft (juce::jmin (1, right.getWidth()));
    findControl ("d")->setBounds (left.reduced (3));
    findControl ("e")->setBounds (right.reduced (3));

    juce::Path labels;
    fxlayout::addLabel (labels, "Atk", atkLabel.toFloat(), juce::Justification::centred);
    fxlayout::addLabel (labels, "Rel", relLabel.toFloat(), juce::Justification::centred);
    getLabelPath().setPath (labels);
}

//==============================================================================
FX_CompPnl::FX_CompPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_DynamicsPnl (id, title, tree, undo, m, 262, compTable(), std::make_unique<CompDispPanel> (m, id), 600)
{
    if (auto* b = dynamic_cast<juce::TextButton*> (findControl ("h")))
    {
        // The look is a member of this class, so the destructor has to take it off the button
        // again.
        b->setLookAndFeel (&dirLook.get());
        b->getProperties().set ("fnth", 12.0);
        b->getProperties().set ("cnr", 2.0);
        b->setColour (juce::TextButton::buttonColourId, theme->darkFill);
    }
}

FX_CompPnl::~FX_CompPnl()
{
    if (auto* b = findControl ("h"))
        b->setLookAndFeel (nullptr);
}

void FX_CompPnl::visibilityChanged()
{
    // The base class handles being shown by scheduling a refresh; what follows handles being
    // hidden.
    FX_DynamicsPnl::visibilityChanged();
    // Shown again, the first frame draws the dot and the bar afresh.
    if (! isVisible())
        getDisplay().resetLevels();
}

void FX_CompPnl::layoutExtras()
{
    if (isFolded())
    {
        getDisplay().setVisible (false);
        return;
    }
    auto A = getBodyArea().reduced (theme->unitMargin);
    const auto knobs = takeBottom (A, theme->unitRowHeight);
    takeBottom (A, 6);
    const int x = A.getX(), y = A.getY(), w = A.getWidth(), h = A.getHeight();
    const float r = theme->displayCornerRadius;

    // The display on the left, the attack / release / Makeup column on the right, 1 px apart.
    const int c = juce::jmin (w, (int) (0.38 * w));
    // For w = 240, c is 91: the display box is 149 wide, and the right column starts 150 px in and
    // is 90 wide.
    const juce::Rectangle<int> leftBox (x, y, w - c, h), rightBox (x + w - c + 1, y, juce::jmax (c - 1, 0), h);
    juce::Path frame;
    fxlayout::addCard (frame, leftBox.toFloat(), r, true, false, true, false);
    fxlayout::addCard (frame, rightBox.toFloat(), r, false, true, false, true);
    getCardPath().setPath (frame);
    placeDisplay ({ (float) x + 1.0f, (float) y + 1.0f, (float) juce::jmax (w - c - 2, 0), (float) juce::jmax (h - 2, 0) });

    const auto cells = fxlayout::knobRow (knobs, 4);
    const char* const order[] = { "b", "c", "d", "e" };
    for (size_t i = 0; i < 4; ++i)
        findControl (order[i])->setBounds (cells[i]);

    auto I = rightBox.reduced (6, 4);
    // q is taken before any cut, so Attack and Release get equal cells. With I 110 high, q is 40:
    // 3 px of gap, an 11 px caption and 26 for the box, which shrinks to 18.
    const int q = (int) (0.37 * I.getHeight());
    juce::Path labels;
    for (auto [name, box] : { std::pair<const char*, const char*> { "Attack", "f" }, { "Release", "g" } })
    {
        auto cell = I.removeFromTop (juce::jmin (I.getHeight(), q));
        cell.removeFromBottom (juce::jmin (3, cell.getHeight()));
        const auto band = cell.removeFromTop ((int) (0.3 * cell.getHeight()));
        fxlayout::addLabel (labels, name, band.toFloat());
        findControl (box)->setBounds (cell.reduced (2, 4));
    }
    // Makeup takes what the two cells leave: 30 px in that case, so the button is 18 high like the
    // boxes.
    findControl ("h")->setBounds (I.reduced (3, 6));
    getLabelPath().setPath (labels);
}
