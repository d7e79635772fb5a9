// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_GrnDlPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxPitchRows.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
// The controls that the grain delay adds to the delay section. The selector is built apart from
// the list so that its power behaviour can be set to enable.
PanelContent pitchColumn()
{
    const auto position = selectorRow<PtchPosButton> ("s", 0).withPower (PanelControl::Power::enable);
    return {
        pitchrows::tune ("p", 8, "Shifts the pitch of the delayed signal +/- 24st."),
        pitchrows::fine ("q", 9, "Shifts the pitch of the delayed signal +/- 50cents."),
        pitchrows::grain ("r", 10, "Sets the grain length."),
        position,
    };
}
} // namespace

FX_GrnDlPnl::FX_GrnDlPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_DelayPnl (id, title, tree, undo, m, 383, pitchColumn())
{
    readoutPath.setFill (juce::Colour (0xffeeeeee));
    addAndMakeVisible (readoutPath);
    // Tune and Fine changes, drags, undo and loads alike, redraw the read-out once they
    // settle (a listener on the knob's value survives its re-binding).
    for (auto* p : { "p", "q" })
        if (auto* k = dynamic_cast<MKnobPanel*> (findControl (p)))
            k->knob.getValueObject().addListener (this);
}

// The knobs belong to the base part, which is still whole here, so findControl() can reach them.
// The listener must come off now, because the knobs outlive this class's own part.
FX_GrnDlPnl::~FX_GrnDlPnl()
{
    stopTimer (0);
    for (auto* p : { "p", "q" })
        if (auto* k = dynamic_cast<MKnobPanel*> (findControl (p)))
            k->knob.getValueObject().removeListener (this);
}

// Starting timer 0 again restarts its countdown, so changes at 0, 4 and 8 ms give one rebuild at
// about 18 ms. All the delays share this timer: a change during the 500 ms wait after attaching
// cuts that wait to 10 ms.
void FX_GrnDlPnl::valueChanged (juce::Value&)
{
    scheduleReadout (10);
}

PtchPosButton& FX_GrnDlPnl::getPositionSelector() const
{
    return *static_cast<PtchPosButton*> (findControl ("s"));
}

void FX_GrnDlPnl::attachExtras (juce::ValueTree& tree)
{
    FX_DelayPnl::attachExtras (tree);
    scheduleReadout (500);
}

void FX_GrnDlPnl::enablementChanged()
{
    FX_DelayPnl::enablementChanged();
    if (isShowing())
        scheduleReadout (300);
}

void FX_GrnDlPnl::timerCallback (int id)
{
    // A MultiTimer repeats until stopped, so this makes it fire once. Stopping first also means
    // that isReadoutPending() is already false during the rebuild.
    stopTimer (id);
    if (id == 0)
        updatePitchReadout();
}

void FX_GrnDlPnl::updatePowerState()
{
    FX_DelayPnl::updatePowerState();
    updatePitchReadout();
    readoutPath.setVisible (isPowerOn() && ! isFolded());
}

// Fits the text into readoutBox as last laid out, so a new box needs another call. Without both
// knobs the old path stays and the build is not counted.
void FX_GrnDlPnl::updatePitchReadout()
{
    auto* tune = dynamic_cast<MKnobPanel*> (findControl ("p"));
    auto* fine = dynamic_cast<MKnobPanel*> (findControl ("q"));
    if (tune == nullptr || fine == nullptr)
        return;
    // The knobs' own settings, not the modulated values.
    const float total = fxtext::pitchTotal (tune->knob.getValue(), fine->knob.getValue());
    readoutPath.setPath (pitchrows::readout (total, readoutBox));
    ++readoutBuilds;
}

void FX_GrnDlPnl::layoutColumn (juce::Rectangle<int> column, juce::Path& background)
{
    if (column.isEmpty() && isFolded())
    {
        readoutPath.setVisible (false);
        return;
    }
    // The rows are cut from the bottom up, each limited to the height that is left. With k = 50
    // and a column 150 high, the lower row takes 50, the upper row 50 plus a 2 px gap, and the
    // read-out box gets 48 - 5 = 43.
    const int k = theme->unitRowHeight;
    auto rest = column;
    const auto row1 = rest.removeFromBottom (juce::jmin (rest.getHeight(), k));
    auto row2 = rest.removeFromBottom (juce::jmin (rest.getHeight(), k + 2));
    row2.removeFromBottom (juce::jmin (row2.getHeight(), 2));

    const auto lower = fxlayout::knobRow (row1, 2);
    findControl ("r")->setBounds (lower[0]);
    const auto slot = lower[1];
    findControl ("s")->setBounds (slot.getX() + 2, row1.getY() + 8, juce::jmax (0, slot.getWidth() - 4),
                                  juce::jmax (0, row1.getHeight() - 16));
    const auto upper = fxlayout::knobRow (row2, 2);
    findControl ("p")->setBounds (upper[0]);
    findControl ("q")->setBounds (upper[1]);

    readoutBox = { (float) column.getX(), (float) column.getY(), (float) column.getWidth(),
                   (float) juce::jmax (0, rest.getHeight() - 5) };
    fxlayout::addCard (background, readoutBox, theme->displayCornerRadius, true, true, true, true);
    // Only now is readoutBox up to date, so the text is rebuilt after it and not before.
    readoutPath.setVisible (isPowerOn());
    updatePitchReadout();
}
