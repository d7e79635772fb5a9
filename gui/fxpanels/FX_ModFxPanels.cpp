// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ModFxPanels.h"

#include "gui/fxpanels/FxCommonRows.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
using Place = PanelControl::Place;
// An empty rectangle for modKnob's bounds argument. The controls in these tables are positioned by
// their Place value instead, given through at().
const juce::Rectangle<float> none;

const char* const rateTip = "Sets the modulation speed.";
const char* const fbTip = "Sets the feedback level.";
const char* const stereoTip = "Sets the stereo width.";

// Shared form of a knob row. The key p is the name findControl looks up, and k is the offset of
// the knob's modulation among those the engine publishes for the unit, so both must agree with the
// unit and not just with the order on screen.
PanelControl knob (const char* p, int k, const char* name, float def, TextRule rule, const char* tip, Place where)
{
    return modKnob (p, k, name, def, none, tip).withText (rule).at (where);
}

// The speed knob heading most of these tables, its value shown to two places.
PanelControl rateKnob (const char* p, int k, float def, TextRule rule, Place where)
{
    // The rule is given twice on purpose: knob() applies it without a number of places, and the
    // second withText gives it again with two.
    return knob (p, k, "Rate", def, rule, rateTip, where).withText (rule, 2);
}

// Fixes the label, percent text and tooltip, leaving the default to the caller: the flangers start
// at 0, the phaser at 0.1 and the chorus at 1.
PanelControl stereoKnob (const char* p, int k, float def, Place where)
{
    return knob (p, k, "Stereo", def, TextRule::percent, stereoTip, where);
}

// Keys "c" to "h" carry modulation offsets 0 to 5, three knobs to a row. The selector takes no
// modulation offset, nor do the two filter boxes. Defaults are positions in the 0 to 1 range, not
// displayed units; the text rule turns them into a reading.
PanelContent chorusTable()
{
    return {
        selectorRow<SinTriBtn> ("b", 0).at (Place::strip),
        rateKnob ("c", 0, 0.7f, TextRule::chorusRate, Place::upperRow),
        knob ("d", 1, "Delay", 0.2f, TextRule::chorusDelay, "Sets the delay time.", Place::upperRow),
        knob ("e", 2, "Depth", 0.4f, TextRule::percent, "Sets the modulation depth.", Place::upperRow),
        knob ("f", 3, "FB", 0.0f, TextRule::percent, fbTip, Place::lowerRow),
        stereoKnob ("g", 4, 1.0f, Place::lowerRow),
        fxrows::mixKnob ("h", 5, 1.0f).at (Place::lowerRow),
        fxrows::highPassBox ("i", 0.0f).at (Place::cardLeft),
        fxrows::lowPassBox ("j", 0.8f).at (Place::cardRight),
    };
}

// Differs from the chorus in having a sync toggle to the left of the wave selector and a stage
// selector where the filter boxes would be. The toggle is listed first but has the last key, "j":
// list order and key order are independent, and "j" is a filter box in the chorus table.
PanelContent phaserTable()
{
    return {
        syncToggle ("j", false, "0010").at (Place::stripLeft),
        selectorRow<SinTriBtn> ("b", 0).at (Place::strip),
        rateKnob ("c", 0, 0.4f, TextRule::phaserRate, Place::upperRow),
        knob ("d", 1, "Center", 0.481f, TextRule::centre, "Sets the center frequency.", Place::upperRow),
        knob ("e", 2, "Depth", 0.5f, TextRule::percent, "Sets the modulation depth.", Place::upperRow),
        knob ("f", 3, "FB", 0.4f, TextRule::percent, fbTip, Place::lowerRow),
        stereoKnob ("g", 4, 0.1f, Place::lowerRow),
        fxrows::mixKnob ("h", 5, 1.0f).at (Place::lowerRow),
        selectorRow<PhaserStgBtn> ("i", 0).at (Place::cardRest),
    };
}

// With no Delay, FB or Mix knob, the keys and offsets close up: Stereo is "e" at offset 2 here but
// "g" at offset 4 in the chorus. Keys therefore have a meaning only within their own table and
// must not be carried over from another.
PanelContent vibratoTable()
{
    return {
        selectorRow<SinTriBtn> ("b", 0).at (Place::strip),
        rateKnob ("c", 0, 0.5f, TextRule::vibratoRate, Place::upperRow),
        knob ("d", 1, "Depth", 0.35f, TextRule::percent, "Sets the modulation depth.", Place::upperRow),
        stereoKnob ("e", 2, 0.0f, Place::lowerRow),
        knob ("f", 3, "Gain", 0.5f, TextRule::gain, "Sets the output gain level.", Place::lowerRow),
        fxrows::highPassBox ("g", 0.0f).at (Place::cardLeft),
        fxrows::lowPassBox ("h", 1.0f).at (Place::cardRight),
    };
}

// There is no Delay knob here, so Depth and FB move up to offsets 1 and 2, and Gain takes offset
// 4. The sync toggle is "k" because "b" to "j" are used by the other controls. FB reads as a
// signed percentage and is marked with "cent".
PanelContent bbpFlangerTable()
{
    return {
        syncToggle ("k", false, "0010").at (Place::stripLeft),
        selectorRow<SinTriBtn> ("b", 0).at (Place::strip),
        rateKnob ("c", 0, 0.25f, TextRule::flangerRate, Place::upperRow),
        knob ("d", 1, "Depth", 0.5f, TextRule::percent, "Sets the modulation depth.", Place::upperRow),
        knob ("e", 2, "FB", 0.85f, TextRule::signedPercent, fbTip, Place::upperRow).withProperty ("cent", 1),
        stereoKnob ("f", 3, 0.0f, Place::lowerRow),
        knob ("g", 4, "Gain", 0.5f, TextRule::gain, "Sets the output gain level.", Place::lowerRow).withProperty ("cent", 1),
        fxrows::mixKnob ("h", 5, 0.5f).at (Place::lowerRow),
        fxrows::highPassBox ("i", 0.0f).at (Place::cardLeft),
        fxrows::lowPassBox ("j", 0.9f).at (Place::cardRight),
    };
}

// Has the same keys as the BBP flanger but other meanings: "d" is Delay rather than Depth, "f" is
// FB rather than Stereo, and "g" is Stereo rather than Gain. The two tables cannot be swapped or
// merged by key.
PanelContent flangerTable()
{
    return {
        syncToggle ("k", false, "0010").at (Place::stripLeft),
        selectorRow<SinTriBtn> ("b", 0).at (Place::strip),
        rateKnob ("c", 0, 0.2f, TextRule::flangerRate, Place::upperRow),
        knob ("d", 1, "Delay", 0.5f, TextRule::chorusDelay, "Sets the delay time.", Place::upperRow),
        knob ("e", 2, "Depth", 0.9f, TextRule::percent, "Sets the modulation depth.", Place::upperRow),
        knob ("f", 3, "FB", 0.8f, TextRule::signedPercent, fbTip, Place::lowerRow).withProperty ("cent", 1),
        stereoKnob ("g", 4, 0.0f, Place::lowerRow),
        fxrows::mixKnob ("h", 5, 1.0f).at (Place::lowerRow),
        fxrows::highPassBox ("i", 0.0f).at (Place::cardLeft),
        fxrows::lowPassBox ("j", 0.9f).at (Place::cardRight),
    };
}

// The upper row holds one depth per voice, so the rate moves to the lower row at offset 3. It is
// made with knob() and not rateKnob(), so it does not ask for two decimal places.
PanelContent triChorusTable()
{
    return {
        selectorRow<SinTriBtn> ("b", 0).at (Place::strip),
        knob ("c", 0, "Left", 0.5f, TextRule::percent, "Sets the modulation depth of the left signal.", Place::upperRow),
        knob ("d", 1, "Center", 0.5f, TextRule::percent, "Sets the modulation depth of the center signal.", Place::upperRow),
        knob ("e", 2, "Right", 0.5f, TextRule::percent, "Sets the modulation depth of the right signal.", Place::upperRow),
        knob ("f", 3, "Rate", 0.7f, TextRule::triChorusRate, rateTip, Place::lowerRow),
        stereoKnob ("g", 4, 1.0f, Place::lowerRow),
        fxrows::mixKnob ("h", 5, 1.0f).at (Place::lowerRow),
        fxrows::highPassBox ("i", 0.0f).at (Place::cardLeft),
        fxrows::lowPassBox ("j", 0.8f).at (Place::cardRight),
    };
}

// The mode selector is marked noInitReset because FX_PlsMdPnl::initialize puts it back to 0
// itself; keep the mark and that override together. There is no Stereo knob, so Mix sits at offset
// 4 instead of 5.
PanelContent pulseTable()
{
    return {
        selectorRow<PlsModeButton> ("b", 0).at (Place::strip).noInitReset(),
        knob ("c", 0, "PW", 0.5f, TextRule::plainAmount, "Sets the pulse width.", Place::upperRow),
        knob ("d", 1, "Train", 0.5f, TextRule::plainAmount, "Controls the pulse train.", Place::upperRow),
        knob ("e", 2, "Amp", 0.8f, TextRule::plainAmount, "Adjusts the amp level.", Place::upperRow),
        knob ("f", 3, "Gain", 0.5f, TextRule::gain, "Sets the output gain.", Place::lowerRow).withProperty ("cent", 1),
        fxrows::mixKnob ("g", 4, 1.0f).at (Place::lowerRow),
        fxrows::highPassBox ("h", 0.1033f).at (Place::cardLeft),
        fxrows::lowPassBox ("i", 0.96731f).at (Place::cardRight),
    };
}

// Uses the column places instead of rows, with one knob in each of the three. Attack and Sustain
// start at 0.5, the middle of their range, and show a signed amount.
PanelContent envShaperTable()
{
    return {
        knob ("b", 0, "Attack", 0.5f, TextRule::signedAmount, "(De)Emphasizes the attack of transients.", Place::column0)
            .withProperty ("cent", 1),
        knob ("c", 1, "Sustain", 0.5f, TextRule::signedAmount,
              "Increases/Decreases the sustain portion of the incoming signal.", Place::column1)
            .withProperty ("cent", 1),
        fxrows::mixKnob ("d", 2, 1.0f).at (Place::column2),
    };
}

// The single knob takes column1, the middle of the three column places, and leaves column0 and
// column2 empty.
PanelContent haasTable()
{
    return {
        knob ("b", 0, "Delay", 0.5f, TextRule::haasDelay, "Sets the delay time.", Place::column1).withProperty ("cent", 1),
    };
}
} // namespace

// The table is built anew for each panel and handed to the base, which does the remaining work;
// nothing is shared between two chorus panels.
FX_ChorusPnl::FX_ChorusPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, chorusTable())
{
}

FX_PhaserPnl::FX_PhaserPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, phaserTable())
{
}

FX_BbpFlangerPnl::FX_BbpFlangerPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo,
                                    MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, bbpFlangerTable())
{
    // The sweep runs down or up: the falling and the rising ramp in place of sine and triangle.
    if (auto* shape = dynamic_cast<FxSelector*> (findControl ("b")))
    {
        // Only the texts on the buttons change. Button 0 is still the first choice and button 1
        // the second, so the selector keeps its key "b" and its numbering. This has to follow the
        // base constructor, which makes the controls.
        shape->getButton (0).setButtonText ("13");
        shape->getButton (1).setButtonText ("12");
    }
}

FX_FlangerPnl::FX_FlangerPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, flangerTable())
{
}

FX_TriChorusPnl::FX_TriChorusPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo,
                                  MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, triChorusTable())
{
}

// Passes 148 where the tables with three knobs in a row pass 200; the rows here hold two.
FX_VibratoPnl::FX_VibratoPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 148, vibratoTable())
{
}

FX_PlsMdPnl::FX_PlsMdPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, pulseTable())
{
}

// Runs the common reset first and then sets the mode, which that reset leaves out. Setting the
// slider to a value it already has sends no notification, so a unit already in mode 0 gets no
// extra write.
void FX_PlsMdPnl::initialize()
{
    FX_TablePnl::initialize();
    // The binding writes "b" = 0 and the strip re-syncs on its own.
    if (auto* mode = dynamic_cast<FxSelector*> (findControl ("b")))
        mode->getHiddenSlider().setValue (0.0, juce::sendNotificationAsync);
}

// Passes 89, the same figure as the Haas panel and the other single-column panels, to go with its
// column places.
FX_EnvShprPnl::FX_EnvShprPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 89, envShaperTable())
{
}

FX_HaasPnl::FX_HaasPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 89, haasTable())
{
}
