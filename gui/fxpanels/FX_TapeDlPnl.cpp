// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_TapeDlPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
// The four rectangles are left empty because layoutColumn places the knobs itself, looking them up
// by the property names given here.
PanelContent tapeColumn()
{
    const juce::Rectangle<float> placedByPanel;
    // The hook receives the base panel type, so it casts to reach the display. While a base
    // constructor is still running the cast yields nullptr and the hook does nothing, so it cannot
    // touch a display that is not built yet. "p" has no hook because knobValues does not read it.
    auto redraw = [] (FX_TablePnl& p)
    {
        if (auto* t = dynamic_cast<FX_TapeDlPnl*> (&p))
            t->getDisplay().updateWavePath();
    };
    return {
        modKnob ("p", 8, "Wow Spd", 0.3f, placedByPanel, "Sets the wow speed.").withText (TextRule::plainAmount),
        modKnob ("q", 9, "Wow Dep", 0.5f, placedByPanel, "Sets the wow depth.").withText (TextRule::percent).onChanged (redraw),
        modKnob ("r", 10, "Fltr Spd", 0.5f, placedByPanel, "Sets the flutter speed.").withText (TextRule::plainAmount)
            .onChanged (redraw),
        modKnob ("s", 11, "Fltr Dep", 0.1f, placedByPanel, "Sets the flutter depth.").withText (TextRule::percent)
            .onChanged (redraw),
    };
}
} // namespace

FX_TapeDlPnl::FX_TapeDlPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_DelayPnl (id, title, tree, undo, m, 383, tapeColumn()), display (m, id)
{
    // The display's curve: Wow Dep, Fltr Dep and Fltr Spd, as on the wow/flutter unit.
    display.knobValues = [this]
    {
        // A missing row, or one whose widget is not an MKnobPanel, reads as 0.
        auto value = [this] (const char* p)
        {
            auto* k = dynamic_cast<MKnobPanel*> (findControl (p));
            return k != nullptr ? (float) k->knob.getValue() : 0.0f;
        };
        // The array is positional and its order (q, s, r) differs from the table's (q, r, s).
        return std::array<float, 3> { value ("q"), value ("s"), value ("r") };
    };
    addAndMakeVisible (display);
    display.toBehind (getControl (0));
}

void FX_TapeDlPnl::updatePowerState()
{
    FX_DelayPnl::updatePowerState();
    const bool on = isPowerOn();
    // Same rule as in layoutColumn: the display shows when the unit is both powered and unfolded.
    // Both places apply it because power and layout can change separately.
    display.setVisible (on && ! isFolded());
    display.setEnabled (on);
}

void FX_TapeDlPnl::powerToggled()
{
    updatePowerState();
    // Runs after updatePowerState, so the curve is updated with the new visibility and enablement
    // already set.
    display.updateWavePath();
}

// Cuts the column from the bottom up, and the display card gets what remains. With a row height of
// 40 and a column 150 high, the flutter row takes 110 to 150, the wow knobs 68 to 108, and the
// card 0 to 63.
void FX_TapeDlPnl::layoutColumn (juce::Rectangle<int> column, juce::Path& background)
{
    if (isFolded())
    {
        display.setVisible (false);
        return;
    }
    display.setVisible (isPowerOn());
    const int t = theme->unitRowHeight;
    auto col = column;
    auto cut = [] (juce::Rectangle<int>& row, int w) { return row.removeFromLeft (juce::jmin (w, row.getWidth())); };

    // Flutter row at the bottom (2 px between its knobs), the wow row over it (none).
    auto flutter = col.removeFromBottom (juce::jmin (t, col.getHeight()));
    findControl ("r")->setBounds (cut (flutter, 56));
    cut (flutter, 2);
    findControl ("s")->setBounds (cut (flutter, 56));
    auto wow = col.removeFromBottom (juce::jmin (t + 2, col.getHeight()));
    // The slice was cut 2 px taller than a row; dropping them here leaves the gap above the
    // flutter row.
    wow = wow.withHeight (juce::jmax (0, wow.getHeight() - 2));
    findControl ("p")->setBounds (cut (wow, 56));
    findControl ("q")->setBounds (cut (wow, 56));

    // The display card over the rows, 5 px above the wow row.
    const juce::Rectangle<int> card (col.getX(), col.getY(), col.getWidth(), juce::jmax (0, col.getHeight() - 5));
    fxlayout::addCard (background, card.toFloat(), theme->displayCornerRadius, true, true, true, true);
    display.setBounds (card.reduced (1));
}
