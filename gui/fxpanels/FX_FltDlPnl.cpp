// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_FltDlPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/widgets/MKnobPanel.h"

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
    : FX_DelayPnl (id, title, tree, undo, m, 383, filterColumn())
{
    display = std::make_unique<FxFilterDispPanel> (m, id, static_cast<MKnobPanel*> (findControl ("p"))->knob,
                                                   static_cast<MKnobPanel*> (findControl ("q"))->knob);
    addAndMakeVisible (*display);
}

void FX_FltDlPnl::lateStart()
{
    FX_DelayPnl::lateStart();
    // After the first power update: ask the engine to publish its filter once more, so a
    // freshly opened panel gets a curve even when no filter setting changes.
    display->requestPublication();
}

FX_FltDlPnl::~FX_FltDlPnl()
{
    display.reset();
}

void FX_FltDlPnl::updatePowerState()
{
    FX_DelayPnl::updatePowerState();
    // Off, the display stays in place, greyed: it stops drawing its curve and handle.
    if (display != nullptr)
        display->setEnabled (isPowerOn());
}

void FX_FltDlPnl::layoutColumn (juce::Rectangle<int> column, juce::Path& background)
{
    if (isFolded())
    {
        displayArea = {};
        if (display != nullptr)
            display->setVisible (false);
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
    if (display != nullptr)
    {
        display->setBounds (displayArea);
        display->setVisible (true);
    }
}
