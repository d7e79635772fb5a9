// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ShifterPanels.h"

#include "gui/fxpanels/FxPitchRows.h"

namespace
{
using Place = PanelControl::Place;
// Defines the pitch shifter and the frequency shifter as tables of four knobs, two in the upper
// and two in the lower row under a read-out box. The base class builds, binds and places the knobs
// from these rows, and each constructor adds the read-out, which the base then polls for the
// engine's current shift. The empty rectangle below fills the area argument of knobs that are
// placed by slot.
const juce::Rectangle<float> none;
const char* const mixTip = "Adjusts the mix balance.";

juce::String percentText (double x) { return fxtext::percentOf (x, 100.0); }

PanelContent pitchShifterTable()
{
    // The grain delay's pitch rows; Tune signs only a whole semitone above 0.
    return {
        pitchrows::tune ("b", 0, "Sets the pitch shift in semitones.").withText (fxtext::semitones).at (Place::readoutUpper),
        pitchrows::fine ("c", 1, "Sets the pitch shift in cents.").at (Place::readoutUpper),
        pitchrows::grain ("d", 2, "Sets the grain size.").at (Place::readoutLower),
        modKnob ("e", 3, "Mix", 1.0f, none, mixTip).withText (percentText).at (Place::readoutLower),
    };
}

// Knobs that name the same slot share its row and take their cells in table order, so swapping two
// rows here also swaps their places on the panel.
PanelContent freqShifterTable()
{
    const char* const shiftTip = "Sets the frequency shift in Hz.";
    return {
        modKnob ("b", 0, "Freq", 0.5f, none, shiftTip).withText (fxtext::coarseShift).withProperty ("cent", 1)
            .at (Place::readoutUpper),
        modKnob ("c", 1, "Fine", 0.5f, none, shiftTip)
            .withText ([] (double x) { return fxtext::centredOneDecimal (x, 100.0, 50.0, " Hz"); })
            .withProperty ("cent", 1)
            .at (Place::readoutUpper),
        modKnob ("d", 2, "Gain", 0.5f, none, "Sets the output gain.")
            .withText ([] (double x) { return fxtext::signedOneDecimal (x, 24.0, 12.0, " dB"); })
            .withProperty ("cent", 1)
            .at (Place::readoutLower),
        modKnob ("e", 3, "Mix", 1.0f, none, mixTip).withText (percentText).at (Place::readoutLower),
    };
}
} // namespace

// The read-out is set in the constructor because lateStart(), about 300 ms later, starts the
// polling timer just for a panel that has one by then.
FX_PchShftrPnl::FX_PchShftrPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo,
                                MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 148, pitchShifterTable())
{
    // The engine's total shift in semitones: whole semitones plus the fine offset.
    setReadout ({ 50, fxtext::pitchReadout, 22.0f });
}

FX_FrqShftrPnl::FX_FrqShftrPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo,
                                MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 148, freqShifterTable())
{
    // The engine's total shift in Hz, coarse plus fine.
    setReadout ({ 50, fxtext::hertzReadout, 20.0f });
}
