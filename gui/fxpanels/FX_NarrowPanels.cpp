// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_NarrowPanels.h"

namespace
{
using Place = PanelControl::Place;
// An empty rectangle for modKnob's bounds argument; the Place value given to at() decides the
// position.
const juce::Rectangle<float> none;

// Takes a text function rather than a TextRule, so each table can supply its own range and unit.
// The function is moved into the control, which keeps its own copy.
PanelControl knob (const char* p, int k, const char* name, float def, std::function<juce::String (double)> text,
                   const char* tip, Place where)
{
    return modKnob (p, k, name, def, none, tip).withText (std::move (text)).at (where);
}

// A span of 24 less an offset of 12: 0 reads as -12 dB, 0.5 as 0 and 0.75 as +6 dB.
juce::String decibelsOneDecimal (double x) { return fxtext::signedOneDecimal (x, 24.0, 12.0, " dB"); }

// Gain counts in hundredths of a dB: 0.75 gives 1800 - 1200 = 600, or 6 dB. Width runs to 200
// percent, so its default of 0.5 is 100 percent.
PanelContent utilityTable()
{
    return {
        knob ("b", 0, "Gain", 0.5f, [] (double x) { return fxtext::signedHundredths (x, 2400.0, 1200.0, " dB"); },
              "Sets the gain level.", Place::column0)
            .withProperty ("cent", 1),
        knob ("c", 1, "Pan", 0.5f, fxtext::pan, "Controls the pan position.", Place::column1).withProperty ("cent", 1),
        knob ("d", 2, "Width", 0.5f, [] (double x) { return fxtext::percentOf (x, 200.0); }, "Controls the stereo width.",
              Place::column2),
    };
}

// Keys follow the screen order while the offsets run 0, 2, 1. Renumbering them in sequence would
// make InGain and Release show each other's modulation.
PanelContent limiterTable()
{
    // The engine publishes the release's modulation at +1 and the input gain's at +2.
    return {
        knob ("b", 0, "Thresh", 0.84f, fxtext::limiterThreshold, "Sets the threshold level.", Place::column0),
        knob ("c", 2, "InGain", 0.5f, decibelsOneDecimal, "Sets the input gain.", Place::column1).withProperty ("cent", 1),
        knob ("d", 1, "Release", 0.7f, fxtext::limiterRelease, "Sets the release time.", Place::column2),
    };
}

// The offset knob spans -100 to +100 in whole steps and has no unit, hence the empty suffix.
PanelContent ringTable()
{
    return {
        knob ("b", 0, "Freq", 0.5f, fxtext::ringFrequency, ".", Place::column0),
        knob ("c", 1, "LR Ofst", 0.5f, [] (double x) { return fxtext::signedSteps (x, 200.0, 100.0, 1.0, {}); }, ".",
              Place::column1)
            .withProperty ("cent", 1),
        knob ("d", 2, "Mix", 1.0f, [] (double x) { return fxtext::percentOf (x, 100.0); }, ".", Place::column2),
    };
}

// Two knobs share the column, so they use the half places instead of the three column ones. The
// gain counts tenths of a dB: 0.75 gives 180 - 120 = 60 steps, or 6 dB.
PanelContent bassMonoTable()
{
    return {
        knob ("b", 0, "Freq", 0.5f, fxtext::bassMonoFrequency, "Signal below this frequency will become mono.",
              Place::half0),
        knob ("c", 1, "Bass Gain", 0.5f, [] (double x) { return fxtext::signedSteps (x, 240.0, 120.0, 0.1, " dB"); },
              "Sets the gain level of the mono signal.", Place::half1)
            .withProperty ("cent", 1),
    };
}
} // namespace

FX_UtilPnl::FX_UtilPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 89, utilityTable())
{
}

FX_LimiterPnl::FX_LimiterPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 89, limiterTable())
{
}

FX_RingPnl::FX_RingPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 89, ringTable())
{
}

FX_BassMonoPnl::FX_BassMonoPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo,
                                MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 89, bassMonoTable())
{
}
