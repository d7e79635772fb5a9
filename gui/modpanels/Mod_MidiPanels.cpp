// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_MidiPanels.h"

#include "gui/modpanels/ModValueTexts.h"
#include "gui/widgets/ZvBinding.h"

namespace
{
// Describes one whole-number slider box. The constructor creates a slider for each entry of
// boxesOf and setAttaches later binds it by the same index, so both must see the same list in the
// same order. The name does more than label: setAttaches picks the text formatter by it.
struct Box
{
    const char* property;
    const char* name;
    float defaultValue;
    double maximum;
    const char* tooltip;
};

const Box rootBox { "c", "root", 60.0f, 120.0,
                    "Sets the base note. Receiving this note, value 0 will be generated." };
const Box rangeBox { "d", "range", 2.0f, 9.0, "Sets the octave range." };
// Shares property c with rootBox; the two never meet, because boxesOf puts them in panels of
// different kinds.
const Box ccBox { "c", "cc", 0.0f, 120.0, "Sets the Midi CC." };

// The order is also the layout order: resized places entry 0 above entry 1. Velocity gets an empty
// list, so no boxes are created.
std::vector<Box> boxesOf (Mod_MidiPanelBase::Kind kind)
{
    using Kind = Mod_MidiPanelBase::Kind;
    if (kind == Kind::note)
        return { rootBox, rangeBox };
    if (kind == Kind::cc)
        return { ccBox };
    return {};
}
} // namespace

// Both tables are built once and returned by reference, so they outlive the panels that use them.
// Velocity has no toggle, which is why code shared by the kinds must check toggle ("b") for null.
const PanelContent& Mod_MidiPanelBase::table (Kind k)
{
    static const PanelContent withBi { ::toggle ("b", "Bi", false, {}, "Toggles unipolar/bipolar mode.") };
    static const PanelContent none {};
    return k == Kind::velocity ? none : withBi;
}

Mod_MidiPanelBase::Mod_MidiPanelBase (Kind k, int id, juce::String title, juce::ValueTree& tree,
                                      juce::UndoManager& undo, MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->midiColour, table (k),
                        ToggleLook::icon),
      display (id, m), kind (k)
{
    addAndMakeVisible (display);
    for (const auto& b : boxesOf (kind))
    {
        // The array owns the slider; adding it as a child only makes it visible.
        auto* s = boxes.add (new juce::Slider());
        addAndMakeVisible (s);
        s->setName (b.name);
        s->setTooltip (b.tooltip);
        s->setLookAndFeel (&numboxLook.get());
        s->getProperties().set ("outline", true);
        s->getProperties().set ("fontsize", 0.7);
        s->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        s->setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
        s->setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
        s->setColour (juce::Slider::textBoxBackgroundColourId, theme->darkFill);
        s->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff686868));
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00a0a0a0));
        // Alpha 0 makes the thumb colour fully transparent.
        s->setColour (juce::Slider::thumbColourId, moddisplay::darken (theme->midiColour, 0.4f).withAlpha ((juce::uint8) 0));
        s->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffdddddd));
    }
    if (auto* bi = toggle ("b"))
        bi->getProperties().set ("cnrflg", "0011");
    applyAccentToButtons();
}

Mod_MidiPanelBase::~Mod_MidiPanelBase()
{
    // The look is declared after the boxes and is released before them, so they have to drop it
    // here.
    for (auto* s : boxes)
        s->setLookAndFeel (nullptr);
}

void Mod_MidiPanelBase::setAttaches (juce::ValueTree& tree)
{
    bindContent (tree);
    const auto list = boxesOf (kind);
    for (size_t i = 0; i < list.size(); ++i)
    {
        auto* s = boxes[(int) i];
        // The interval of 1 restricts the box to whole numbers from 0 to its maximum.
        attachSliderToProperty (tree, undoManager, list[i].property, list[i].defaultValue,
                                juce::NormalisableRange<double> (0.0, list[i].maximum, 1.0), *s);
        const juce::String name (list[i].name);
        if (name == "root")
            s->textFromValueFunction = [this] (double v) { return valuetext::noteText (*noteNames, v); };
        else if (name == "range")
            s->textFromValueFunction = [] (double v) { return valuetext::octaveRangeText (v); };
        else
            s->textFromValueFunction = [] (double v) { return valuetext::ccText (v); };
        // Setting a formatter does not refresh a text that already exists, so it is made again
        // here.
        s->updateText();
    }
}

void Mod_MidiPanelBase::initialize() { resetContent(); }

void Mod_MidiPanelBase::updatePowerState()
{
    const bool on = isPowerButtonOn();
    display.setEnabled (on);
    enableContent (on);
    for (auto* s : boxes)
        s->setEnabled (on);
}

void Mod_MidiPanelBase::resized()
{
    layoutFrame();
    // Folded, the display is out of sight and polls nothing.
    display.setEnabled (! isFolded() && isPowerButtonOn());
    if (isFolded())
        return;
    const auto content = getBodyArea();
    const int m = theme->unitMargin;
    const int x0 = content.getX() + m, y0 = content.getY() + m + 1;
    const int W = juce::jmax (0, content.getWidth() - 2 * m);
    // The 1 px added to the top is taken off the height as well: 100 px between the margins gives
    // H = 99, and less than 2 px gives 0.
    const int H = content.getHeight() - 2 * m >= 2 ? content.getHeight() - 2 * m - 1 : 0;
    // Heights are granted to the toggle first, then the boxes, and the display gets the remainder.
    // For a note panel with H = 99 the three rows take 23 each and D is 30: root starts at y0 +
    // 31, range at y0 + 54 and Bi at y0 + 77, each 22 px high. With H = 30, Bi keeps its 23 and D
    // is 0.
    const int r1 = juce::jmin (H, 23), r2 = juce::jmin (H - r1, 23), r3 = juce::jmin (H - r1 - r2, 23);

    int D = H;
    if (kind == Kind::cc)
    {
        D = H - r1 - r2;
        boxes[0]->setBounds (x0, y0 + D + 1, W, juce::jmax (0, r2 - 1));
        toggle ("b")->setBounds (x0, y0 + H - r1 + 1, W, juce::jmax (0, r1 - 1));
    }
    else if (kind == Kind::note)
    {
        D = H - r1 - r2 - r3;
        boxes[0]->setBounds (x0, y0 + D + 1, W, juce::jmax (0, r3 - 1));
        boxes[1]->setBounds (x0, y0 + D + r3 + 1, W, juce::jmax (0, r2 - 1));
        toggle ("b")->setBounds (x0, y0 + H - r1 + 1, W, juce::jmax (0, r1 - 1));
    }
    display.setBounds (x0, y0, W, juce::jmax (0, D));
    juce::Path bg;
    if (W > 0 && D > 0)
        bg.addRoundedRectangle ((float) x0, (float) y0, (float) W, (float) D, 2.0f, 2.0f, true, true, false, false);
    setDisplayBackground (bg);
}
