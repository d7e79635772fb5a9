// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_TdLfoPanel.h"

#include "gui/looks/ZvLookFonts.h"
#include "gui/modpanels/ModValueTexts.h"
#include "gui/widgets/MKnobPanel.h"
#include "gui/widgets/ZvBinding.h"

// Shows a unit that traces a two-dimensional figure and offers its two outputs for dragging. The
// display does not store the settings: it calls back into readControls, which reads them from the
// unit. A change of one of those properties reaches unitPropertyChanged, which has the figure
// built again. setAttaches has to run before the handles can be dragged, since they are
// constructed with an empty drag text.
const PanelContent& Mod_TdLfoPanel::table()
{
    // The figure, property "c", has no entry here; shapeSelector is attached to it in setAttaches.
    static const PanelContent content {
        ::toggle ("b", "sync", false, {}, "BPM synced speed"),
        ::modKnob ("d", 0, "Rate", 0.3f, {}, "Sets the LFO speed."),
        ::modKnob ("e", 1, "Shape", 0.0f, {}, "Adjusts the shape."),
        ::modKnob ("f", 2, "Size", 1.0f, {}, "Sets the output level."),
    };
    return content;
}

Mod_TdLfoPanel::Mod_TdLfoPanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->lfo2dColour, table(),
                        ToggleLook::icon),
      display (m, id, [this] { return readControls(); }),
      xHandle ({}, juce::Colour (0xffb0b0b0), getSharedColorTheme()->titleBarColour, false),
      yHandle ({}, juce::Colour (0xffb0b0b0), getSharedColorTheme()->titleBarColour, false)
{
    crosshair.setFill (moddisplay::lighten (theme->darkFill, 0.8333333f));
    letters.setFill (theme->titleTextColour);
    for (auto* d : { &crosshair, &letters })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    addAndMakeVisible (display);
    addAndMakeVisible (shapeSelector);
    addAndMakeVisible (xHandle);
    addAndMakeVisible (yHandle);
    // Each toBack goes under the one before, so the order from the bottom is the panel background,
    // the display background, the crosshair and the letters, with the figure and controls above.
    letters.toBack();
    crosshair.toBack();
    displayBackground.toBack();
    getBackground().toBack();

    auto* sync = toggle ("b");
    sync->getProperties().set ("cnrflg", "0100");
    sync->getProperties().set ("scale", 0.88);
    applyAccentToButtons();

    afterConstruction ([] (Mod_ContentPanel& p) { p.updatePowerState(); });
}

Mod_TdLfoPanel::~Mod_TdLfoPanel() = default;

TdLfoDispPanel::Controls Mod_TdLfoPanel::readControls() const
{
    TdLfoDispPanel::Controls c;
    // The cast drops any fraction, so a stored 2.9 selects figure 2.
    c.shapeId = (int) readUnitValue ("c", 0.0f, 6.0f, 1.0f);
    c.phase = readUnitValue ("e0", 0.0f, 1.0f, 0.0f);
    c.size = readUnitValue ("f0", 0.0f, 1.0f, 1.0f);
    return c;
}

void Mod_TdLfoPanel::unitPropertyChanged (const juce::Identifier& id)
{
    // These are the three properties readControls reads. A property added there has to be added
    // here too, or the figure would not follow it.
    if (id == juce::Identifier ("c") || id == juce::Identifier ("e0") || id == juce::Identifier ("f0"))
        display.updateShapePath();
}

void Mod_TdLfoPanel::setAttaches (juce::ValueTree& tree)
{
    // The offset of 1000 tells the second output from the first: unit 7 drags "MA7" for X and
    // "MA1007" for Y. Unit ids must stay below 1000, or the two ranges would overlap.
    xHandle.setDragDescription ("MA" + juce::String (unitId));
    yHandle.setDragDescription ("MA" + juce::String (unitId + 1000));
    bindContent (tree);
    // The outputs are dragged by the two handles, not by the title strip's.
    titleBar.setDragDescription ({});
    shapeSelector.attachToProperty (tree, undoManager, "c", 1);
    knob ("d")->knob.textFromValueFunction = [this] (double v)
    { return valuetext::rateText (*timeData, v, toggle ("b")->getToggleState()); };
    knob ("e")->knob.textFromValueFunction = [] (double v) { return valuetext::wholePercent (v); };
    knob ("f")->knob.textFromValueFunction = [] (double v) { return valuetext::wholePercent (v); };
    // Binding can change the figure, phase and size, so the outline is built once more at the end.
    display.updateShapePath();
}

void Mod_TdLfoPanel::initialize()
{
    resetContent();
    auto& combo = shapeSelector.getComboBox();
    // Takes the id of the first entry rather than a fixed number. Listeners hear of the change
    // after this call has returned.
    combo.setSelectedId (combo.getItemId (0), juce::sendNotificationAsync);
}

void Mod_TdLfoPanel::updatePowerState()
{
    const bool on = isPowerButtonOn();
    display.setEnabled (on);
    enableContent (on);
    shapeSelector.setEnabled (on);
    xHandle.setEnabled (on);
    yHandle.setEnabled (on);
    letters.setVisible (on);
    // Hidden whether the power is on or off, because the X and Y handles take its place.
    titleBar.dragHandle.setVisible (false);
}

void Mod_TdLfoPanel::refreshAfterSync()
{
    display.updateShapePath();
    updatePowerState();
}

void Mod_TdLfoPanel::resized()
{
    layoutFrame();
    display.setEnabled (! isFolded() && isPowerButtonOn());
    if (isFolded())
        return;

    const auto content = getBodyArea();
    const int m = theme->unitMargin, T = theme->unitRowHeight;
    const float r0 = theme->displayCornerRadius;
    const int x = content.getX() + m, y = content.getY() + m;
    const int w = juce::jmax (0, content.getWidth() - 2 * m), h = juce::jmax (0, content.getHeight() - 2 * m);

    // The knob column takes 65 pixels on the right and the figure side gets the rest. With w =
    // 170, L is 105 and the knobs are 60 wide.
    const int q = juce::jmin (65, w), L = juce::jmax (0, w - q);
    const int kx = x + (w - q) + 3, kw = juce::jmax (0, juce::jmax (0, q - 3) - 2);

    const int t = juce::jmin (25, juce::jmax (0, h)), s = juce::jmax (0, t - 1);
    // The figure is square unless the height runs short. With h = 200 and L = 105, the top row
    // takes 25 and the figure 105, and after a 1 pixel gap Hb = 69 is left for the outputs.
    const int S = juce::jmin (juce::jmax (0, h) - t, L);
    const int y3 = y + t + S + 1, Hb = juce::jmax (0, juce::jmax (0, h) - t - S - 1);

    const int b = juce::jmin (L, (int) (L * 0.35));
    toggle ("b")->setBounds (x + L - b, y, b, s);
    const int tw = (L - b) - juce::jmin (1, L - b);
    shapeSelector.setBounds (x + 1, y + 1, juce::jmax (0, tw - 2), juce::jmax (0, s - 2));
    display.setBounds (x, y + t, L, S);

    // Y gets up to 42 pixels and X the rest, with 1 pixel between them: 63 and 41 for L = 105. The
    // letters take the upper 40 percent, 27 of 69, and the handles lie below them.
    const int BL = L - juce::jmin (42, L), YW = juce::jmax (0, juce::jmin (42, L) - 1);
    const int a = juce::jmin (Hb, (int) (Hb * 0.4));
    xHandle.setBounds (x + 5, y3 + a + 8, juce::jmax (0, BL - 10), juce::jmax (0, Hb - a - 16));
    yHandle.setBounds (x + BL + 6, y3 + a + 8, juce::jmax (0, YW - 10), juce::jmax (0, Hb - a - 16));

    // The knobs are stacked upwards from the bottom, 6 pixels apart. With h = 200 and a row height
    // of 52, Size lies at y + 147, Shape at y + 89 and Rate at y + 31.
    const int hk = juce::jmax (0, h - 2), k = juce::jmin (T, hk);
    knob ("f")->setBounds (kx, y + 1 + hk - k, kw, k);
    knob ("e")->setBounds (kx, y + 1 + hk - k - (k + 6), kw, k);
    knob ("d")->setBounds (kx, y + 1 + hk - k - 2 * (k + 6), kw, k);

    // Adds one background field, rounded at the chosen corners. The radius is held to half of each
    // side, and an empty field adds nothing.
    auto corner = [r0] (juce::Path& p, float rx, float ry, float rw, float rh, bool tl, bool tr, bool bl, bool br)
    {
        if (rw <= 0.0f || rh <= 0.0f)
            return;
        p.addRoundedRectangle (rx, ry, rw, rh, juce::jmin (r0, rw * 0.5f), juce::jmin (r0, rh * 0.5f), tl, tr, bl, br);
    };
    juce::Path bg;
    corner (bg, (float) x, (float) (y + t), (float) L, (float) S, false, false, false, false);
    corner (bg, (float) x, (float) y, (float) tw, (float) s, true, false, false, false);
    corner (bg, (float) x, (float) y3, (float) BL, (float) Hb, false, false, true, false);
    corner (bg, (float) (x + BL + 1), (float) y3, (float) YW, (float) Hb, false, false, false, true);
    setDisplayBackground (bg);

    // The crosshair keeps a fifth of the width clear at each end: with L = 105 the margin is 21
    // and the arms are 63 long.
    const float e = 0.2f * (float) L;
    const float ax = (float) x + e, ay = (float) (y + t) + e;
    const float aw = juce::jmax (0.0f, (float) L - 2.0f * e), ah = juce::jmax (0.0f, (float) S - 2.0f * e);
    juce::Path cross;
    cross.addRectangle (ax, ay + ah / 2.0f - 0.5f, aw, 1.0f);
    cross.addRectangle (ax + aw / 2.0f - 0.25f, ay, 0.5f, ah);
    crosshair.setPath (cross);

    letterBoxes[0] = { x, y3, BL, a };
    letterBoxes[1] = { x + BL + 1, y3, YW, a };
    juce::GlyphArrangement glyphs;
    const auto font = zvFont ("Medium", 16.0f);
    glyphs.addFittedText (font, "X", (float) x, (float) y3, (float) BL, (float) a, juce::Justification::centred, 1, 0.9f);
    glyphs.addFittedText (font, "Y", (float) (x + BL + 1), (float) y3, (float) YW, (float) a,
                          juce::Justification::centred, 1, 0.9f);
    // Both letters become one path, so a single drawable shows or hides them together.
    juce::Path text;
    glyphs.createPath (text);
    letters.setPath (text);
}
