// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ModDlPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
// This empty rectangle stands in for the bounds argument of modKnob: layoutColumn sets the real
// bounds of every control in this table on each layout.
const juce::Rectangle<float> placedByPanel;

// The table is finished before any panel exists, so the toggle's callback takes the panel as a
// parameter instead of capturing one.
PanelContent modulationColumn()
{
    // Flipping "t" changes how the rate is worded but not its value, so the text has to be rebuilt
    // by hand. If "p" is not an MKnobPanel, nothing happens.
    auto refreshRate = [] (FX_TablePnl& p)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl ("p")))
        {
            k->knob.updateText();
            k->repaint();
        }
    };
    auto target = selectorRow<ModTypButton> ("s", 0);
    target.power = PanelControl::Power::enable;
    auto wave = selectorRow<SinTriBtn> ("u", 0);
    wave.power = PanelControl::Power::enable;
    return {
        modKnob ("p", 8, "Rate", 0.3f, placedByPanel, "Sets the modulation speed."),
        modKnob ("q", 9, "Depth", 0.5f, placedByPanel, "Sets the modulation depth.").withText (TextRule::percent),
        modKnob ("r", 10, "Stereo", 0.0f, placedByPanel, "Sets the stereo width.").withText (TextRule::percent),
        syncToggle ("t", false, "0010", "BPM synced speed.").onChanged (refreshRate),
        target,
        wave,
    };
}
} // namespace

// The column's controls go to the base as a table; the rate's text function is attached afterwards
// because it needs this panel to ask for the sync state.
FX_ModDlPnl::FX_ModDlPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_DelayPnl (id, title, tree, undo, m, 383, modulationColumn())
{
    // The LFO rate reads its own sync toggle ("t"), not the delay time's (the panel's first).
    if (auto* rate = dynamic_cast<MKnobPanel*> (findControl ("p")))
        rate->knob.textFromValueFunction = [this] (double v)
        { return isModRateSynced() ? fxtext::syncedRate (v) : fxtext::freeRate (v, 0.01, 19.99); };
    heading.setFill (juce::Colour (0xffeeeeee));
    addAndMakeVisible (heading);
}

FX_ModDlPnl::~FX_ModDlPnl() = default;

// Gives false, hence the free-running text, when "t" is missing or is not a button.
bool FX_ModDlPnl::isModRateSynced() const
{
    auto* b = dynamic_cast<juce::Button*> (findControl ("t"));
    return b != nullptr && b->getToggleState();
}

// The cast is unchecked and relies on modulationColumn building "s" as a ModTypButton; change the
// two together.
ModTypButton& FX_ModDlPnl::getTargetSelector() const
{
    return *static_cast<ModTypButton*> (findControl ("s"));
}

// The heading is not a table control, so its visibility is kept here, after the base has updated
// its own.
void FX_ModDlPnl::updatePowerState()
{
    FX_DelayPnl::updatePowerState();
    heading.setVisible (isPowerOn() && ! isFolded());
}

void FX_ModDlPnl::layoutColumn (juce::Rectangle<int> column, juce::Path& background)
{
    // Only a folded panel stops here. An empty column on an unfolded one runs through, with each
    // cut limited to the space left.
    if (column.isEmpty() && isFolded())
    {
        heading.setVisible (false);
        return;
    }
    heading.setVisible (isPowerOn());
    const int k = theme->unitRowHeight;
    const float r = theme->displayCornerRadius;
    auto col = column;
    // Each call shortens the row it is given, so the order of the calls is the order from left to
    // right.
    auto cut = [] (juce::Rectangle<int>& row, int w) { return row.removeFromLeft (juce::jmin (w, row.getWidth())); };

    // Bottom row: Stereo, then the target selector's cell.
    auto first = col.removeFromBottom (juce::jmin (k, col.getHeight()));
    findControl ("r")->setBounds (cut (first, 56));
    cut (first, 2);
    findControl ("s")->setBounds (cut (first, 56).reduced (2, 8));
    // Second row: Rate and Depth, 2 px over the first.
    auto second = col.removeFromBottom (juce::jmin (k + 2, col.getHeight()));
    // Keeping the top k of the k + 2 px leaves the gap below: with k = 40, 42 px are taken and 40
    // used.
    second = second.withHeight (juce::jmin (k, second.getHeight()));
    findControl ("p")->setBounds (cut (second, 56));
    cut (second, 2);
    findControl ("q")->setBounds (cut (second, 56));
    col.removeFromBottom (juce::jmin (5, col.getHeight()));
    auto strip = col.removeFromBottom (juce::jmin (23, col.getHeight()));
    strip.removeFromTop (juce::jmin (1, strip.getHeight()));
    // The heading gets whatever height the fixed rows below have left, so it must be read after
    // all the cuts.
    const auto headingBox = col;

    // The modulation strip: its sync toggle, then the wave cell.
    findControl ("t")->setBounds (cut (strip, 56));
    cut (strip, 1);
    const auto waveCell = strip;
    findControl ("u")->setBounds (waveCell.reduced (1));

    fxlayout::addCard (background, headingBox.toFloat(), r, true, true, false, false);
    fxlayout::addCard (background, waveCell.toFloat(), r, false, false, true, true);

    // The text goes into its own drawable rather than the background, which lets the power state
    // hide it alone.
    juce::Path text;
    fxlayout::addLabel (text, "MODULATION", headingBox.toFloat(), juce::Justification::centred, 14.0f);
    heading.setPath (text);
}
