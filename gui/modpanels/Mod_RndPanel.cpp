// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_RndPanel.h"

#include "gui/modpanels/ModValueTexts.h"
#include "gui/widgets/MKnobPanel.h"

// Builds the random unit's panel from a shared table of three toggles and three knobs, adding a
// display and a centre line that follows the Bi toggle. The display receives only the model and
// the unit id, so no control here has to trigger a redraw of it. setAttaches binds the table's
// controls and gives the knobs their value texts, while the first refresh of power state and line
// is handed to afterConstruction and repeated by refreshAfterSync.
const PanelContent& Mod_RndPanel::table()
{
    static const PanelContent content {
        ::toggle ("b", "sync", false, {}, "BPM synced speed"),
        ::toggle ("c", "Bi", false, {}, "Toggles unipolar/bipolar mode."),
        ::toggle ("d", "lin", false, {}, "Enables interpolation mode."),
        ::modKnob ("e", 0, "Rate", 0.3f, {}, "Sets the trigger speed of random value."),
        ::modKnob ("f", 1, "Smooth", 0.0f, {}, "Adjusts the smoothness."),
        ::modKnob ("g", 2, "Level", 1.0f, {}, "Sets the output level."),
    };
    return content;
}

Mod_RndPanel::Mod_RndPanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                            MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->randomColour, table(),
                        ToggleLook::icon),
      display (m, id)
{
    centreLine.setFill (moddisplay::lighten (theme->darkFill, 0.7692308f));
    centreLine.setInterceptsMouseClicks (false, false);
    addChildComponent (centreLine);
    addAndMakeVisible (display);
    centreLine.toBack();
    displayBackground.toBack();
    // Sent back last and therefore lowest, beneath the display background and the centre line.
    getBackground().toBack();

    toggle ("b")->getProperties().set ("cnrflg", "0010");
    toggle ("c")->getProperties().set ("cnrflg", "0000");
    toggle ("d")->getProperties().set ("cnrflg", "0001");
    toggle ("c")->onClick = [this] { showCentreLine(); };
    applyAccentToButtons();

    afterConstruction ([] (Mod_ContentPanel& p)
    {
        // The cast is valid because this constructor registers the callback for its own object.
        auto& self = static_cast<Mod_RndPanel&> (p);
        self.updatePowerState();
        self.showCentreLine();
    });
}

// No control is given a look owned by this class, so there is none to detach.
Mod_RndPanel::~Mod_RndPanel() = default;

void Mod_RndPanel::showCentreLine() { centreLine.setVisible (toggle ("c")->getToggleState()); }

void Mod_RndPanel::setAttaches (juce::ValueTree& tree)
{
    bindContent (tree);
    // Sync is read at each call, so the text is made for the toggle's current state.
    knob ("e")->knob.textFromValueFunction = [this] (double v)
    { return valuetext::rateText (*timeData, v, toggle ("b")->getToggleState()); };
    knob ("f")->knob.textFromValueFunction = [] (double v) { return valuetext::wholePercent (v); };
    knob ("g")->knob.textFromValueFunction = [] (double v) { return valuetext::wholePercent (v); };
}

void Mod_RndPanel::initialize() { resetContent(); }

void Mod_RndPanel::updatePowerState()
{
    const bool p = isPowerButtonOn();
    display.setEnabled (p);
    titleBar.dragHandle.setEnabled (p);
    enableContent (p);
}

void Mod_RndPanel::refreshAfterSync()
{
    showCentreLine();
    updatePowerState();
}

void Mod_RndPanel::resized()
{
    auto area = layoutTopDisplay (display);
    if (area.folded)
        return;
    const int T = area.rowHeight, x = area.x, y = area.y, w = area.w, h = area.h;
    const int d = area.top, dh = area.displayHeight;
    auto& bg = area.background;
    setDisplayBackground (bg);
    juce::Path line;
    line.addRectangle ((float) x, (float) (y + dh / 2), (float) w, 1.0f);
    centreLine.setPath (line);
    const int y1 = y + d, r = h - d;

    // Space is taken from the bottom: with T = 40 and r = 110, the lower row starts at y1 + 70,
    // the upper at y1 + 28, and the buttons are 23 px high. When r is short, the buttons and the
    // upper row collapse first.
    const int k1 = juce::jmin (T, r), yLower = y1 + r - k1;
    const int rest1 = r - k1, r2 = rest1 - juce::jmin (2, rest1);
    const int k2 = juce::jmin (T, r2), yUpper = y1 + r2 - k2;
    const int bh = juce::jmax (0, juce::jmax (0, r2 - k2) - 5);

    const int c = juce::jmin (w, (int) (w * 0.5));
    knob ("e")->setBounds (x, yUpper, juce::jmax (0, c - 2), k2);
    knob ("f")->setBounds (x + c + 2, yUpper, juce::jmax (0, w - c - 2), k2);
    // Level sits in the right column only; no control is placed to its left.
    knob ("g")->setBounds (x + c + 2, yLower, juce::jmax (0, w - c - 2), k1);

    // Each width is limited to what remains, and the third toggle takes the rest. For w = 140 the
    // buttons are 38, 38 and 62 px wide with 1 px gaps; for w = 50 they are 38, 11 and 0.
    int left = juce::jmax (0, w);
    const int sync = juce::jmin (38, left);
    left -= sync;
    const int g1 = juce::jmin (1, left);
    left -= g1;
    const int bi = juce::jmin (38, left);
    left -= bi;
    const int g2 = juce::jmin (1, left);
    left -= g2;
    toggle ("b")->setBounds (x, y1, sync, bh);
    toggle ("c")->setBounds (x + sync + g1, y1, bi, bh);
    toggle ("d")->setBounds (x + sync + g1 + bi + g2, y1, left, bh);
}
