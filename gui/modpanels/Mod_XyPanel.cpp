// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_XyPanel.h"

#include "gui/looks/ZvLookFonts.h"
#include "gui/widgets/MKnobPanel.h"

#include <cmath>

// Provides a pad and two knobs that set an X and a Y value, plus two handles for dragging them as
// modulation outputs. A press or drag on the pad stores the mouse position and asks for an
// asynchronous update, which sets the knobs; the knobs write the tree. The pad never moves its
// handle straight from the mouse: a knob change starts handleTimer, and the handle is placed from
// values read back from the engine. A separate dot, driven by a fast timer while the unit is
// active, shows the running output.
juce::String valuetext::xyText (double v)
{
    // A value that is not finite is shown as the centre; converting it to int would be undefined.
    if (! std::isfinite (v))
        v = 0.5;
    // Maps 0 to 1 onto -100 to 100, rounding down: 0 gives "-100", 0.5 gives "0", 0.75 gives "+50"
    // and 0.248 gives "-51".
    const auto n = (int) std::floor (v * 200.0 - 100.0);
    return (v > 0.5 ? "+" : "") + juce::String (n);
}

//==============================================================================
XyDispPanel::XyDispPanel (int id, MasterData& data) : ModDisplayBase (data, id)
{
    setInterceptsMouseClicks (true, false);
    padColour = moddisplay::lighten (theme->xyColour, 0.9090909f);
    dot.setFill (moddisplay::darken (padColour, 0.3333333f));
    handle.setFill (padColour);
    for (auto* d : { &dot, &handle })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    // Timer 1 is the slow watch, once a second. It starts the fast timer 0 when the unit becomes
    // active.
    startTimer (1, 1000);
}

XyDispPanel::~XyDispPanel()
{
    // A mouse event may have left an update pending, which must not arrive at a pad that is gone.
    cancelPendingUpdate();
    stopTimers();
}

void XyDispPanel::resized()
{
    // Dot and handle are 16 percent of the pad's height across, so a pad 200 high gives 32 pixels.
    const float s = 0.16f * (float) getHeight();
    handleSize = dotSize = { s, s };
    handlePos = {};
    updatePath();
    updateHandle();
}

juce::Rectangle<float> XyDispPanel::clampedBox (float x, float y, float w, float h) const
{
    const float pw = (float) getWidth(), ph = (float) getHeight();
    // The size is cut first, so that the upper limits below cannot fall under 0. On a pad 100
    // wide, a box of 16 asked for at x = 92 is moved to 84, and one at -8 to 0.
    w = juce::jmin (pw, w);
    h = juce::jmin (ph, h);
    return { juce::jlimit (0.0f, pw - w, x), juce::jlimit (0.0f, ph - h, y), w, h };
}

void XyDispPanel::updateHandle()
{
    // A disabled pad keeps its last handle, so the handle has to be updated again once the pad is
    // enabled.
    if (getWidth() <= 0 || getHeight() <= 0 || ! isEnabled())
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    // Y grows upwards while screen coordinates grow downwards, hence 1 - Y. On a pad of 200 by 200
    // with a handle of 32, X = 0.5 and Y = 0.25 put its corner at 84, 134.
    handlePos = { readValue (52) * w - handleSize.x / 2.0f, (1.0f - readValue (53)) * h - handleSize.y / 2.0f };
    juce::Path p;
    p.addEllipse (clampedBox (handlePos.x, handlePos.y, handleSize.x, handleSize.y));
    // At rest a ring; hovered or held, a disc.
    if (! isMouseButtonDown() && ! hover)
    {
        // The drawable fills its path, so the ring has to be turned into an outline shape first.
        juce::Path ring;
        juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (ring, p);
        p = ring;
    }
    handle.setPath (p);
}

void XyDispPanel::updatePath()
{
    // The dot reads values 50 and 51 and the handle 52 and 53, so the two can stand apart.
    const float x = readValue (50), y = readValue (51);
    if (x != lastX || y != lastY)
    {
        lastX = x;
        lastY = y;
        dotDirty = true;
    }
    if (! dotDirty)
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    juce::Path p;
    if (w > 0.0f && h > 0.0f)
        p.addEllipse (clampedBox (x * w - dotSize.x / 2.0f, (1.0f - y) * h - dotSize.y / 2.0f, dotSize.x, dotSize.y));
    dot.setPath (p);
}

void XyDispPanel::updateActivity()
{
    active = computeActive();
    dot.setVisible (active);
    handle.setVisible (active);
    if (active)
    {
        if (! isTimerRunning (0))
            startTimer (0, 60);
        // The slow timer is not stopped in the other branch, because it is what notices that the
        // unit is active again.
        if (! isTimerRunning (1))
            startTimer (1, 1000);
    }
    else
    {
        stopTimer (0);
    }
}

void XyDispPanel::timerCallback (int id)
{
    // The fast timer, every 60 ms, just moves the dot; the code below it belongs to the slow
    // timer.
    if (id == 0)
    {
        ++updates;
        updatePath();
        return;
    }
    // Activity can change without a call to updateActivity, and is then picked up here within
    // about a second.
    active = computeActive();
    dot.setVisible (active);
    if (active && ! isTimerRunning (0))
        startTimer (0, 60);
    else if (! active && isTimerRunning (0))
        stopTimer (0);
}

void XyDispPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool inside = p.x >= handlePos.x && p.y >= handlePos.y && p.x < handlePos.x + handleSize.x
                        && p.y < handlePos.y + handleSize.y;
    // The path is built again when the pointer enters or leaves the handle's box, not on each
    // move.
    if (inside != hover)
    {
        hover = inside;
        updateHandle();
    }
}

void XyDispPanel::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    updateHandle();
}

void XyDispPanel::mouseDown (const juce::MouseEvent& e)
{
    // Stores the position and defers the work. Several events before the update runs are merged
    // into one, which uses the latest position.
    mousePos = e.getPosition().toFloat();
    triggerAsyncUpdate();
}

void XyDispPanel::mouseDrag (const juce::MouseEvent& e)
{
    mousePos = e.getPosition().toFloat();
    triggerAsyncUpdate();
}

// The button is up by now, so the disc turns back into a ring unless the pointer is still over the
// handle.
void XyDispPanel::mouseUp (const juce::MouseEvent&) { updateHandle(); }

void XyDispPanel::handleAsyncUpdate()
{
    // The position is divided by both sides below, so an empty pad has to stop here.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    auto* panel = findParentComponentOfClass<Mod_XyPanel>();
    if (panel == nullptr)
        return;
    // The knobs write the properties (each change its own undo step).
    panel->knob ("b")->knob.setValue (juce::jlimit (0.0f, 1.0f, mousePos.x / (float) getWidth()),
                                      juce::sendNotificationSync);
    // A drag beyond the pad sticks to its edge. On a pad 200 high, a mouse y of 50 gives 0.75, and
    // one of 250 gives 0.
    panel->knob ("c")->knob.setValue (1.0f - juce::jlimit (0.0f, 1.0f, mousePos.y / (float) getHeight()),
                                      juce::sendNotificationSync);
}

//==============================================================================
const PanelContent& Mod_XyPanel::table()
{
    static const PanelContent content {
        ::modKnob ("b", 0, "X", 0.5f, {}, "Sets the X value."),
        ::modKnob ("c", 1, "Y", 0.5f, {}, "Sets the Y value."),
    };
    return content;
}

Mod_XyPanel::Mod_XyPanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo, MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->xyColour, table(),
                        ToggleLook::icon),
      pad (id, m),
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
    addAndMakeVisible (pad);
    for (auto* k : { knob ("b"), knob ("c") })
        k->knob.getProperties().set ("cent", 1);
    addAndMakeVisible (xHandle);
    addAndMakeVisible (yHandle);
    // Each call goes beneath the one before, so the panel background ends lowest, with the display
    // background, crosshair and letters above it in that order.
    letters.toBack();
    crosshair.toBack();
    displayBackground.toBack();
    getBackground().toBack();
    applyAccentToButtons();

    afterConstruction ([] (Mod_ContentPanel& p) { p.updatePowerState(); });
}

Mod_XyPanel::~Mod_XyPanel() { handleTimer.stopTimer(); }

void Mod_XyPanel::setAttaches (juce::ValueTree& tree)
{
    // The two outputs are told apart by an offset of 1000: unit 7 gives "MA7" for X and "MA1007"
    // for Y.
    xHandle.setDragDescription ("MA" + juce::String (unitId));
    yHandle.setDragDescription ("MA" + juce::String (unitId + 1000));
    bindContent (tree);
    // Emptied after bindContent, since the outputs are dragged by xHandle and yHandle and not by
    // the title.
    titleBar.setDragDescription ({});
    for (auto* k : { knob ("b"), knob ("c") })
    {
        k->knob.textFromValueFunction = [] (double v) { return valuetext::xyText (v); };
        // The handle follows the base value the engine publishes meanwhile.
        k->knob.onValueChange = [this] { handleTimer.startTimer (3); };
    }
    // Binding also needs a first placement of the handle, with a longer wait than after a knob
    // change.
    handleTimer.startTimer (300);
}

void Mod_XyPanel::initialize() { resetContent(); }

void Mod_XyPanel::updatePowerState()
{
    const bool on = isPowerButtonOn();
    pad.setEnabled (on);
    enableContent (on);
    xHandle.setEnabled (on);
    yHandle.setEnabled (on);
    letters.setVisible (on);
    titleBar.dragHandle.setVisible (false);
}

void Mod_XyPanel::refreshAfterSync()
{
    pad.updateHandle();
    pad.updateHandle();
    updatePowerState();
}

void Mod_XyPanel::resized()
{
    layoutFrame();
    // The same power rule as in updatePowerState, with folding added. When folded, the children
    // keep their old bounds.
    pad.setEnabled (! isFolded() && isPowerButtonOn());
    if (isFolded())
        return;

    const auto A = getBodyArea().reduced (theme->unitMargin);
    // Pad and output strip share a square. With an area of 140 by 200, s is 140, the strip takes
    // 24 and the pad 116; side tabs of 12 each make the pad 116 wide too.
    const int s = juce::jmin (A.getWidth(), A.getHeight());
    const int Sh = juce::jmin (24, s), Uh = s - Sh, Sy = A.getY() + Uh;
    const int tab = juce::jmin (12, A.getWidth() / 2);
    const juce::Rectangle<int> G (A.getX() + tab, A.getY(), juce::jmax (0, A.getWidth() - 2 * tab), Uh);
    pad.setBounds (G);

    // X gets up to 58 pixels and Y the rest. Each part gives its left half to the letter and its
    // right half to the handle: for 140 pixels, h1 is 29 and h2 is 41.
    const int c1 = juce::jmin (58, A.getWidth()), c2 = A.getWidth() - c1;
    const int h1 = (int) (c1 * 0.5), h2 = (int) (c2 * 0.5);
    const int sh = juce::jmax (0, Sh - 1);
    letterBoxes[0] = { A.getX(), Sy + 1, h1, sh };
    letterBoxes[1] = { A.getX() + c1, Sy + 1, h2, sh };
    xHandle.setBounds (A.getX() + h1 + 3, Sy + 4, juce::jmax (0, c1 - h1 - 6), juce::jmax (0, Sh - 7));
    yHandle.setBounds (A.getX() + c1 + h2 + 3, Sy + 4, juce::jmax (0, c2 - h2 - 6), juce::jmax (0, Sh - 7));

    const float r0 = theme->displayCornerRadius;
    auto corner = [r0] (juce::Path& p, float rx, float ry, float rw, float rh, bool tl, bool tr, bool bl, bool br)
    {
        // Drops fields without area, such as a side tab whose width of tab - 1 is 0 or less on a
        // very narrow panel.
        if (rw <= 0.0f || rh <= 0.0f)
            return;
        p.addRoundedRectangle (rx, ry, rw, rh, juce::jmin (r0, rw * 0.5f), juce::jmin (r0, rh * 0.5f), tl, tr, bl, br);
    };
    const float ax = (float) A.getX(), sy = (float) (Sy + 1), shf = (float) sh;
    juce::Path bg;
    // Five fields with 1 pixel gaps between them: the pad, the two output parts and the two side
    // tabs. Just the outer corners of the whole group are rounded.
    corner (bg, (float) G.getX(), (float) G.getY(), (float) G.getWidth(), (float) G.getHeight(), false, false, false, false);
    corner (bg, ax, sy, (float) c1 - 0.5f, shf, false, false, true, false);
    corner (bg, ax + (float) c1 + 0.5f, sy, (float) c2 - 0.5f, shf, false, false, false, true);
    corner (bg, ax, (float) A.getY(), (float) (tab - 1), (float) Uh, true, false, false, false);
    corner (bg, (float) (G.getRight() + 1), (float) A.getY(), (float) (tab - 1), (float) Uh, false, true, false, false);
    setDisplayBackground (bg);

    // A fifth of the pad's width stays clear around the crosshair: on a pad 116 wide the margin is
    // 23.2 and the arm 69.6 long.
    const float i = 0.2f * (float) G.getWidth();
    const float cw = juce::jmax (0.0f, (float) G.getWidth() - 2.0f * i), ch = juce::jmax (0.0f, (float) Uh - 2.0f * i);
    juce::Path cross;
    cross.addRectangle ((float) G.getX() + i, (float) G.getY() + i + ch / 2.0f - 0.5f, cw, 1.0f);
    cross.addRectangle ((float) G.getX() + i + cw / 2.0f - 0.25f, (float) G.getY() + i, 0.5f, ch);
    crosshair.setPath (cross);

    juce::GlyphArrangement glyphs;
    const auto font = zvFont ("Medium", 16.0f);
    for (int n = 0; n < 2; ++n)
    {
        const auto b = letterBoxes[n].toFloat();
        glyphs.addFittedText (font, n == 0 ? "X" : "Y", b.getX(), b.getY(), b.getWidth(), b.getHeight(),
                              juce::Justification::centred, 1, 0.9f);
    }
    juce::Path text;
    glyphs.createPath (text);
    letters.setPath (text);

    // The knobs sit at the bottom of what the square leaves, at most 52 high. With a width of 140
    // each is 68 wide, with 4 pixels between them.
    const auto B = A.withTrimmedTop (s);
    const int K = juce::jmin (52, B.getHeight()), ky = B.getBottom() - K, half = (int) (A.getWidth() * 0.5);
    knob ("b")->setBounds (A.getX(), ky, juce::jmax (0, half - 2), K);
    knob ("c")->setBounds (A.getX() + half + 2, ky, juce::jmax (0, A.getWidth() - half - 2), K);
}
