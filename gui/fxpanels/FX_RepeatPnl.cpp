// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_RepeatPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
const juce::Rectangle<float> placed;

PanelContent repeatTable()
{
    auto refreshDuration = [] (FX_TablePnl& p)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl ("c")))
        {
            k->knob.updateText();
            k->repaint();
        }
    };
    return {
        toggle ("b", "sync", true, placed, "BPM synced speed").withProperty ("cnrflg", "0010").onChanged (refreshDuration),
        modKnob ("c", 1, "Duration", 0.4f, placed, "Sets the recording time.").withText (TextRule::repeatDuration, 2),
        modKnob ("d", 2, "Play Spd", 0.5f, placed, "Sets the playback speed.").withText (TextRule::playSpeed)
            .withProperty ("cent", 1),
        modKnob ("e", 3, "Volume", 0.5f, placed, "Controls the output volume.").withText (TextRule::volume),
        modKnob ("f", 4, "Mix", 1.0f, placed, "Adjusts the mix balance.").withText (TextRule::percent),
        modKnob ("g", 5, "Pan", 0.5f, placed, "Controls the pan position.").withText (TextRule::pan)
            .withProperty ("cent", 1),
        numberBox ("h", "S", 0.0f, TextRule::repeatHighPass, 0, "Sets the cutoff frequency of the highpass filter."),
        numberBox ("i", "R", 1.0f, TextRule::repeatLowPass, 0, "Sets the cutoff frequency of the lowpass filter."),
        modToggle ("j", 0, "---", placed),
    };
}

fxlayout::TriggerBoxSpec repeatBox()
{
    fxlayout::TriggerBoxSpec s;
    s.side = fxlayout::TriggerBoxSpec::Side::fixed;
    s.sideWidth = 67;
    s.sideOutlined = true;
    s.insetX = 54;
    s.insetY = 12;
    s.stripButtonWidth = 56;
    s.captionFraction = 0.3f;
    s.leftCaption = "HP";
    s.rightCaption = "LP";
    return s;
}
} // namespace

FX_RepeatPnl::FX_RepeatPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TriggerBoxPnl (id, title, tree, undo, m, 262, repeatTable(), repeatBox(), { "j", "repeat", false, "b", "h", "i" })
{
    presetExtension = ".fxrpt";
    if (auto* sync = dynamic_cast<juce::TextButton*> (findControl ("b")))
    {
        sync->setLookAndFeel (&iconLook.get());
        sync->getProperties().set ("fnth", 12.0);
        sync->getProperties().set ("cnr", theme->toggleCornerSize);
        sync->setColour (juce::TextButton::buttonColourId, theme->darkFill);
    }
    for (auto* box : { "h", "i" })
        findControl (box)->setMouseCursor (juce::MouseCursor::NormalCursor);
    switchTriggerOffWithPowerClick (*this, getTrigger());
}

FX_RepeatPnl::~FX_RepeatPnl()
{
    if (auto* sync = findControl ("b"))
        sync->setLookAndFeel (nullptr);
}

bool FX_RepeatPnl::isRateSynced() const
{
    if (auto* sync = dynamic_cast<juce::Button*> (findControl ("b")))
        return sync->getToggleState();
    return false;
}

void FX_RepeatPnl::layoutTriggerPanel (const fxlayout::TriggerBoxAreas& a)
{
    const auto knobs = fxlayout::knobRow (a.knobRow, 4);
    int i = 0;
    for (auto* p : { "c", "d", "e", "f" })
        findControl (p)->setBounds (knobs[(size_t) i++]);
    const juce::Rectangle<int> pan { a.side.getX() + 4, a.upper.getY() + 18, a.side.getWidth() - 8,
                                     a.upper.getHeight() - 36 };
    findControl ("g")->setBounds (pan.withSize (juce::jmax (0, pan.getWidth()), juce::jmax (0, pan.getHeight())));
}
