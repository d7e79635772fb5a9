// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_LfoPanel.h"

#include "gui/modpanels/ModValueTexts.h"
#include "gui/widgets/MKnobPanel.h"
#include "gui/widgets/ZvBinding.h"

// Builds and runs the LFO unit's panel: a shared content table supplies two toggles and three
// knobs, and the class adds two wave selectors, two phase boxes, the cycle display and a centre
// line. Changes to the wave-shaping properties of the unit's tree arrive in unitPropertyChanged,
// which has the display rebuild its path; the display gets its inputs through the readControls
// callback handed to it. The Bi toggle is handled by its own click. setAttaches binds the controls
// to the tree and then draws, and the first full refresh is handed to afterConstruction.
const PanelContent& Mod_LfoPanel::table()
{
    static const PanelContent content {
        ::toggle ("b", "sync", false, {}, "BPM synced speed"),
        ::toggle ("c", "Bi", false, {}, "Toggles unipolar/bipolar mode."),
        ::modKnob ("g", 1, "Morph", 0.0f, {}, "Morphs between 2 waveforms."),
        ::modKnob ("f", 0, "Rate", 0.3f, {}, "Sets the LFO speed."),
        ::modKnob ("h", 2, "Level", 1.0f, {}, "Sets the output level."),
    };
    return content;
}

Mod_LfoPanel::Mod_LfoPanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                            MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->lfoColour, table(),
                        ToggleLook::icon),
      display (m, id, [this] { return readControls(); })
{
    centreLine.setFill (moddisplay::lighten (theme->darkFill, 0.7692308f));
    centreLine.setInterceptsMouseClicks (false, false);
    // Added hidden; showCentreLine decides from the Bi toggle whether it is seen.
    addChildComponent (centreLine);
    addAndMakeVisible (display);
    // The display and its line lie under the controls.
    centreLine.toBack();
    // Each toBack goes behind everything placed before it, so the last call ends lowest: panel
    // background, display background, centre line, then the rest.
    displayBackground.toBack();
    getBackground().toBack();

    toggle ("b")->getProperties().set ("cnrflg", "0010");
    toggle ("c")->getProperties().set ("cnrflg", "0000");
    // Bi is not among the properties unitPropertyChanged looks for, so the click itself redraws
    // the wave and the line.
    toggle ("c")->onClick = [this]
    {
        rebuildWave();
        showCentreLine();
    };

    int i = 0;
    for (auto* sel : { &wave1, &wave2 })
    {
        sel->setTooltip (i++ == 0 ? "Selects waveform1" : "Selects waveform2");
        addAndMakeVisible (*sel);
    }
    setupPhaseSlider (phase1, "Ph1", "Sets the phase of waveform1");
    setupPhaseSlider (phase2, "Ph2", "Sets the phase of waveform2");
    applyAccentToButtons();

    // The callback captures nothing and gets the panel as its base type; the cast holds because
    // this constructor registers it for its own object.
    afterConstruction ([] (Mod_ContentPanel& p)
    {
        auto& self = static_cast<Mod_LfoPanel&> (p);
        self.updatePowerState();
        // updatePowerState redraws only when the unit is on, so this call covers a unit that
        // starts switched off.
        self.rebuildWave();
        self.showCentreLine();
    });
}

Mod_LfoPanel::~Mod_LfoPanel()
{
    // numboxLook is declared after the sliders and so is released before them; they must let go of
    // it first.
    for (auto* s : { &phase1, &phase2 })
        s->setLookAndFeel (nullptr);
}

void Mod_LfoPanel::setupPhaseSlider (juce::Slider& s, const juce::String& name, const juce::String& tooltip)
{
    addAndMakeVisible (s);
    s.setName (name);
    s.setTooltip (tooltip);
    s.setLookAndFeel (&numboxLook.get());
    s.getProperties().set ("outline", 1);
    s.getProperties().set ("fontsize", 0.7);
    s.getProperties().set ("preval", name);
    s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    s.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
    // The angles are 1.25 pi and 2.75 pi, a 270 degree clockwise sweep from lower left to lower
    // right, so a value of 0.5 points straight up.
    s.setRotaryParameters (3.9269910f, 8.6393805f, true);
    s.setColour (juce::Slider::textBoxBackgroundColourId, theme->darkFill);
    s.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff686868));
    s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00a0a0a0));
    s.setColour (juce::Slider::thumbColourId, theme->lfoColour.withAlpha ((juce::uint8) 0x40));
    s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffdddddd));
    s.textFromValueFunction = [] (double v) { return valuetext::phaseDegrees (v); };
}

// Values come from the unit's properties, except Bi, which is read from its button. The final
// arguments for d and e, 1 and 17, match the defaults setAttaches gives the wave selectors; keep
// the two places in step.
LfoWaveDispPanel::Controls Mod_LfoPanel::readControls() const
{
    LfoWaveDispPanel::Controls c;
    c.bipolar = toggle ("c")->getToggleState();
    c.level = readUnitValue ("h0", 0.0f, 1.0f, 1.0f);
    c.morph = readUnitValue ("g0", 0.0f, 1.0f, 0.0f);
    c.phase1 = readUnitValue ("i", 0.0f, 1.0f, 0.0f);
    c.phase2 = readUnitValue ("j", 0.0f, 1.0f, 0.0f);
    c.wave1Id = (int) readUnitValue ("d", 0.0f, 24.0f, 1.0f);
    c.wave2Id = (int) readUnitValue ("e", 0.0f, 24.0f, 17.0f);
    return c;
}

void Mod_LfoPanel::unitPropertyChanged (const juce::Identifier& id)
{
    // The values that shape the wave, from a control, undo, redo or a preset.
    static const juce::Identifier shaping[] = { "g0", "h0", "i", "j", "d", "e" };
    // The entries are distinct, so one change rebuilds at most once, and a property outside the
    // list rebuilds nothing here.
    for (const auto& s : shaping)
        if (id == s)
            rebuildWave();
}

void Mod_LfoPanel::showCentreLine() { centreLine.setVisible (toggle ("c")->getToggleState()); }

void Mod_LfoPanel::setAttaches (juce::ValueTree& tree)
{
    bindContent (tree);
    wave1.attachToProperty (tree, undoManager, "d", 1);
    wave2.attachToProperty (tree, undoManager, "e", 17);
    const juce::NormalisableRange<double> unit (0.0, 1.0);
    attachSliderToProperty (tree, undoManager, "i", 0.0f, unit, phase1);
    attachSliderToProperty (tree, undoManager, "j", 0.0f, unit, phase2);

    auto* rate = knob ("f");
    rate->knob.setNumDecimalPlacesToDisplay (2);
    // The sync state is read each time a text is made, so the formatter never has to be replaced
    // when the toggle changes.
    rate->knob.textFromValueFunction = [this] (double v)
    { return valuetext::rateText (*timeData, v, toggle ("b")->getToggleState()); };
    knob ("g")->knob.textFromValueFunction = [] (double v) { return valuetext::morphText (v); };
    knob ("h")->knob.textFromValueFunction = [] (double v) { return valuetext::wholePercent (v); };
    for (auto* s : { &phase1, &phase2 })
        s->textFromValueFunction = [] (double v) { return valuetext::phaseDegrees (v); };
    rebuildWave();
}

void Mod_LfoPanel::initialize()
{
    resetContent();
    phase1.setValue (0.0, juce::sendNotificationSync);
    phase2.setValue (0.0, juce::sendNotificationSync);
    // Indices count from 0, so these are the first and seventeenth entries. Unlike the phases
    // above, their listeners are told asynchronously, after this method has returned.
    wave1.getComboBox().setSelectedId (wave1.getComboBox().getItemId (0), juce::sendNotificationAsync);
    wave2.getComboBox().setSelectedId (wave2.getComboBox().getItemId (16), juce::sendNotificationAsync);
}

void Mod_LfoPanel::updatePowerState()
{
    const bool p = isPowerButtonOn();
    display.setEnabled (p);
    if (p)
        rebuildWave();
    titleBar.dragHandle.setEnabled (p);
    enableContent (p);
    // The casts give the list a single element type, since the members belong to different
    // classes.
    for (juce::Component* c : { (juce::Component*) &wave1, (juce::Component*) &wave2, (juce::Component*) &phase1,
                                (juce::Component*) &phase2 })
        c->setEnabled (p);
}

void Mod_LfoPanel::refreshAfterSync()
{
    rebuildWave();
    showCentreLine();
    updatePowerState();
}

void Mod_LfoPanel::resized()
{
    auto area = layoutTopDisplay (display);
    if (area.folded)
        return;
    const int T = area.rowHeight, x = area.x, y = area.y, w = area.w, h = area.h;
    const int d = area.top, dh = area.displayHeight;
    auto& bg = area.background;
    const float r0 = theme->displayCornerRadius;
    juce::Path line;
    line.addRectangle ((float) x, (float) (y + dh / 2), (float) w, 1.0f);
    centreLine.setPath (line);
    const int y1 = y + d, r = h - d;

    // Rows are cut from the bottom up, so the lower knob row is the last to shrink. With T = 40
    // and r = 110, the lower row starts at y1 + 70, a 2 px gap leaves r2 = 68, the upper row
    // starts at y1 + 28, and the buttons get bh = 23 with 5 px below them. With r = 30 only the
    // lower row is left.
    const int k1 = juce::jmin (T, r), yLower = y1 + r - k1;
    const int rest1 = r - k1, r2 = rest1 - juce::jmin (2, rest1);
    const int k2 = juce::jmin (T, r2), yUpper = y1 + r2 - k2;
    const int s = r2 - k2, bh = juce::jmax (0, s - 5);

    const int c = juce::jmin (w, (int) (w * 0.5)), wr = juce::jmax (0, w - c - 2);
    knob ("f")->setBounds (x, yUpper, juce::jmax (0, c - 2), k2);
    const int px = x + c + 3, py = yUpper + 2, pw = juce::jmax (0, wr - 2), ph = juce::jmax (0, k2 - 4);
    // The phase boxes share the upper right cell: for k2 = 40, ph is 36 and hb is 18, giving two
    // boxes 14 px high, at yUpper + 4 and yUpper + 22.
    const int hb = juce::jmin (ph, (int) (ph * 0.5));
    phase1.setBounds (px, py + 2, juce::jmax (0, pw - 2), juce::jmax (0, ph - hb - 4));
    phase2.setBounds (px, py + (ph - hb) + 2, juce::jmax (0, pw - 2), juce::jmax (0, hb - 4));
    knob ("h")->setBounds (x, yLower, juce::jmax (0, c - 2), k1);
    knob ("g")->setBounds (x + c + 2, yLower, wr, k1);

    int left = juce::jmax (0, w), cx = x;
    // Hands out the button row from left to right. A request is clamped between 0 and what is
    // left, so on a narrow panel the later cells become empty instead of overlapping.
    auto take = [&left, &cx] (int want)
    {
        const int got = juce::jmax (0, juce::jmin (want, left));
        const int at = cx;
        left -= got;
        cx += got;
        return juce::Range<int> (at, at + got);
    };
    // For w = 140 and bh = 23, q is 26: sync takes 26 px, Bi 25, the first wave 33 and the second
    // the remaining 53, with 1 px gaps.
    const int q = juce::jmin (left, (int) (bh * 1.1) + 1);
    const auto sync = take (q);
    take (1);
    const auto bi = take (q - 1);
    take (1);
    const auto cell1 = take (33);
    take (1);
    const auto cell2 = take (left);
    toggle ("b")->setBounds (sync.getStart(), y1, sync.getLength(), bh);
    toggle ("c")->setBounds (bi.getStart(), y1, bi.getLength(), bh);
    wave1.setBounds (cell1.getStart() + 1, y1 + 1, juce::jmax (0, cell1.getLength() - 2), juce::jmax (0, bh - 2));
    wave2.setBounds (cell2.getStart() + 1, y1 + 1, juce::jmax (0, cell2.getLength() - 2), juce::jmax (0, bh - 2));
    if (cell1.getLength() > 0 && bh > 0)
        bg.addRectangle ((float) cell1.getStart(), (float) y1, (float) cell1.getLength(), (float) bh);
    if (cell2.getLength() > 0 && bh > 0)
    {
        const float w2 = (float) cell2.getLength();
        // The radii are capped at half the cell, and only the bottom right corner is rounded.
        const float rx = juce::jmin (w2 * 0.5f, r0), ry = juce::jmin (bh * 0.5f, r0);
        bg.addRoundedRectangle ((float) cell2.getStart(), (float) y1, w2, (float) bh, rx, ry, false, false, false, true);
    }
    setDisplayBackground (bg);
}
