// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_FltDlPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "model/MasterData.h"

namespace
{
PanelContent filterColumn()
{
    const juce::Rectangle<float> placedByPanel;
    return {
        modKnob ("p", 8, "Freq", 0.5f, placedByPanel, "Sets the center frequency.").withText (TextRule::paddedFrequency, 2),
        modKnob ("q", 9, "Width", 0.9f, placedByPanel, "Controls the filter bandwidth.").withText (TextRule::flooredAmount),
    };
}
} // namespace

FX_FltDlPnl::FX_FltDlPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_DelayPnl (id, title, tree, undo, m, 383, ".fxfdl", filterColumn())
{
    // After the first power update: ask the engine to publish its filter once more, so a
    // freshly opened panel gets a curve even when no filter setting changes.
    juce::Component::SafePointer<FX_FltDlPnl> self (this);
    juce::Timer::callAfterDelay (300, [self]
    {
        if (self != nullptr)
            self->getModel().fxValues.resetIfPresent (self->getUnitId() * 100 + 60, 0.0f);
    });
}

void FX_FltDlPnl::layoutColumn (juce::Rectangle<int> column, juce::Path& background)
{
    if (column.isEmpty())
    {
        displayArea = {};
        return;
    }
    const int rowHeight = juce::jmin (column.getHeight(), theme->unitRowHeight);
    const auto knobs = fxlayout::knobRow (column.withTrimmedTop (column.getHeight() - rowHeight), 2);
    findControl ("p")->setBounds (knobs[0]);
    findControl ("q")->setBounds (knobs[1]);

    const juce::Rectangle<float> box ((float) column.getX(), (float) column.getY(), (float) column.getWidth(),
                                      (float) juce::jmax (0, column.getHeight() - rowHeight - 4));
    fxlayout::addCard (background, box, theme->displayCornerRadius, true, true, true, true);
    displayArea = box.toNearestInt();
}
