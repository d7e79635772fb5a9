// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ModFxPanels.h"

#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
using Place = PanelControl::Place;
const juce::Rectangle<float> none;

const char* const rateTip = "Sets the modulation speed.";
const char* const fbTip = "Sets the feedback level.";
const char* const stereoTip = "Sets the stereo width.";
const char* const mixTip = "Adjusts the mix balance.";
const char* const hpTip = "Sets the cutoff frequency of the highpass filter.";
const char* const lpTip = "Sets the cutoff frequency of the lowpass filter.";

PanelControl knob (const char* p, int k, const char* name, float def, TextRule rule, const char* tip, Place where)
{
    return modKnob (p, k, name, def, none, tip).withText (rule).at (where);
}

PanelControl box (const char* p, const char* name, float def, TextRule rule, const char* tip, Place where)
{
    return numberBox (p, name, def, rule, 24, tip).at (where);
}

PanelContent chorusTable()
{
    return {
        selectorRow<SinTriBtn> ("b", 0).at (Place::strip),
        knob ("c", 0, "Rate", 0.7f, TextRule::chorusRate, rateTip, Place::upperRow).withText (TextRule::chorusRate, 2),
        knob ("d", 1, "Delay", 0.2f, TextRule::chorusDelay, "Sets the delay time.", Place::upperRow),
        knob ("e", 2, "Depth", 0.4f, TextRule::percent, "ets the modulation depth.", Place::upperRow),
        knob ("f", 3, "FB", 0.0f, TextRule::percent, fbTip, Place::lowerRow),
        knob ("g", 4, "Stereo", 1.0f, TextRule::percent, stereoTip, Place::lowerRow),
        knob ("h", 5, "Mix", 1.0f, TextRule::percent, mixTip, Place::lowerRow),
        box ("i", "HP", 0.0f, TextRule::highPass, hpTip, Place::cardLeft),
        box ("j", "LP", 0.8f, TextRule::lowPass, lpTip, Place::cardRight),
    };
}

PanelContent phaserTable()
{
    auto refreshRate = [] (FX_TablePnl& p)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl ("c")))
        {
            k->knob.updateText();
            k->repaint();
        }
    };
    return {
        toggle ("j", "sync", false, none, "BPM synced speed")
            .at (Place::stripLeft)
            .withProperty ("cnrflg", "0010")
            .onChanged (refreshRate)
            .noInitReset(),
        selectorRow<SinTriBtn> ("b", 0).at (Place::strip),
        knob ("c", 0, "Rate", 0.4f, TextRule::phaserRate, rateTip, Place::upperRow).withText (TextRule::phaserRate, 2),
        knob ("d", 1, "Center", 0.481f, TextRule::centre, "Sets the center frequency.", Place::upperRow),
        knob ("e", 2, "Depth", 0.5f, TextRule::percent, "Sets the modulation depth.", Place::upperRow),
        knob ("f", 3, "FB", 0.4f, TextRule::percent, fbTip, Place::lowerRow),
        knob ("g", 4, "Stereo", 0.1f, TextRule::percent, stereoTip, Place::lowerRow),
        knob ("h", 5, "Mix", 1.0f, TextRule::percent, mixTip, Place::lowerRow),
        selectorRow<PhaserStgBtn> ("i", 0).at (Place::cardRest),
    };
}

PanelContent vibratoTable()
{
    return {
        selectorRow<SinTriBtn> ("b", 0).at (Place::strip),
        knob ("c", 0, "Rate", 0.5f, TextRule::vibratoRate, rateTip, Place::upperRow).withText (TextRule::vibratoRate, 2),
        knob ("d", 1, "Depth", 0.35f, TextRule::percent, "Sets the modulation depth.", Place::upperRow),
        knob ("e", 2, "Stereo", 0.0f, TextRule::percent, stereoTip, Place::lowerRow),
        knob ("f", 3, "Gain", 0.5f, TextRule::gain, "Sets the output gain level.", Place::lowerRow),
        box ("g", "HP", 0.0f, TextRule::highPass, hpTip, Place::cardLeft),
        box ("h", "LP", 1.0f, TextRule::lowPass, lpTip, Place::cardRight),
    };
}

PanelContent pulseTable()
{
    return {
        selectorRow<PlsModeButton> ("b", 0).at (Place::strip).noInitReset(),
        knob ("c", 0, "PW", 0.5f, TextRule::plainAmount, "Sets the pulse width.", Place::upperRow),
        knob ("d", 1, "Train", 0.5f, TextRule::plainAmount, "Controls the pulse train.", Place::upperRow),
        knob ("e", 2, "Amp", 0.8f, TextRule::plainAmount, "Adjusts the amp level.", Place::upperRow),
        knob ("f", 3, "Gain", 0.5f, TextRule::gain, "Sets the output gain.", Place::lowerRow).withProperty ("cent", 1),
        knob ("g", 4, "Mix", 1.0f, TextRule::percent, mixTip, Place::lowerRow),
        box ("h", "HP", 0.1033f, TextRule::highPass, hpTip, Place::cardLeft),
        box ("i", "LP", 0.96731f, TextRule::lowPass, lpTip, Place::cardRight),
    };
}

PanelContent envShaperTable()
{
    return {
        knob ("b", 0, "Attack", 0.5f, TextRule::signedAmount, "(De)Emphasizes the attack of transients.", Place::column0)
            .withProperty ("cent", 1),
        knob ("c", 1, "Sustain", 0.5f, TextRule::signedAmount,
              "Increases/Decreases the sustain portion of the incoming signal.", Place::column1)
            .withProperty ("cent", 1),
        knob ("d", 2, "Mix", 1.0f, TextRule::percent, mixTip, Place::column2),
    };
}

PanelContent haasTable()
{
    return {
        knob ("b", 0, "Delay", 0.5f, TextRule::haasDelay, "Sets the delay time.", Place::column1).withProperty ("cent", 1),
    };
}
} // namespace

FX_ChorusPnl::FX_ChorusPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, chorusTable())
{
    presetExtension = ".fxchrs";
}

FX_PhaserPnl::FX_PhaserPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, phaserTable())
{
    presetExtension = ".fxphsr";
    if (auto* sync = dynamic_cast<juce::TextButton*> (findControl ("j")))
    {
        sync->setLookAndFeel (&iconLook.get());
        sync->getProperties().set ("fnth", 12.0);
        sync->getProperties().set ("cnr", theme->toggleCornerSize);
        sync->setColour (juce::TextButton::buttonColourId, theme->darkFill);
    }
}

FX_PhaserPnl::~FX_PhaserPnl()
{
    if (auto* sync = findControl ("j"))
        sync->setLookAndFeel (nullptr);
}

bool FX_PhaserPnl::isRateSynced() const
{
    if (auto* sync = dynamic_cast<juce::Button*> (findControl ("j")))
        return sync->getToggleState();
    return false;
}

void FX_PhaserPnl::initialize()
{
    FX_TablePnl::initialize();
    if (auto* sync = dynamic_cast<juce::Button*> (findControl ("j")))
        sync->setToggleState (false, juce::dontSendNotification);
}

FX_VibratoPnl::FX_VibratoPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 148, vibratoTable())
{
    presetExtension = ".fxvib";
}

FX_PlsMdPnl::FX_PlsMdPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, pulseTable())
{
    presetExtension = ".fxchrs";
}

void FX_PlsMdPnl::initialize()
{
    FX_TablePnl::initialize();
    // The binding writes "b" = 0 and the strip re-syncs on its own.
    if (auto* mode = dynamic_cast<FxSelector*> (findControl ("b")))
        mode->getHiddenSlider().setValue (0.0, juce::sendNotificationAsync);
}

FX_EnvShprPnl::FX_EnvShprPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 89, envShaperTable())
{
    presetExtension = ".fxeshpr";
}

FX_HaasPnl::FX_HaasPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 89, haasTable())
{
    presetExtension = ".fxhaas";
}
