// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_TrePanPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxSelector.h"

#include <cmath>

namespace
{
using Table = std::array<float, TrePanWaveDispPanel::numPoints>;

// Rounds down rather than towards zero, so negative input wraps into the cycle too: -0.25 gives
// 0.75.
double fraction (double a) noexcept { return a - std::floor (a); }

// The four waves at x_i = i / 127, computed in double precision so that the ramps' jumps
// fall inside the first (falling) and the last (rising) interval.
std::array<Table, 4> makeTables()
{
    std::array<Table, 4> t {};
    const double pi = juce::MathConstants<double>::pi;
    for (int i = 0; i < TrePanWaveDispPanel::numPoints; ++i)
    {
        const double x = (double) i / (double) (TrePanWaveDispPanel::numPoints - 1);
        // A sine that starts at 0 and rises: 1 at x = 0.25 and -1 at x = 0.75.
        t[0][(size_t) i] = (float) -std::sin (2.0 * pi * (x - 0.5));
        // A triangle from -1 at both ends to 1 in the middle.
        t[1][(size_t) i] = (float) (1.0 - 4.0 * std::abs (x - 0.5));
        // At i = 0 this is about -0.984. At i = 1 the sum just passes 1, the fraction wraps to
        // nearly 0 and the value jumps to 1, then falls to about -0.984 at the end.
        t[2][(size_t) i] = (float) (1.0 - 2.0 * fraction (x + 0.992126));
        // The mirror image: it rises from about -0.984 to 1 at i = 126 and drops back at i = 127.
        t[3][(size_t) i] = (float) (1.0 - 2.0 * fraction (1.0 - x + 0.992126));
    }
    return t;
}
} // namespace

TrePanWaveDispPanel::TrePanWaveDispPanel (MasterData& m, int id) : FxDisplayBase (m, id)
{
    setInterceptsMouseClicks (false, false);
}

// Reads the table with linear interpolation. The tables are built once, on the first call, and an
// out-of-range wave or x is held to the nearest valid one.
float TrePanWaveDispPanel::waveAt (int wave, float x) noexcept
{
    static const auto tables = makeTables();
    const auto& t = tables[(size_t) juce::jlimit (0, 3, wave)];
    const float pos = juce::jlimit (0.0f, 1.0f, x) * (float) (numPoints - 1);
    // Stopping at numPoints - 2 keeps i + 1 inside the table. At x = 1 the position is 127, so i
    // is 126 and f is 1, which yields the last point exactly.
    const int i = juce::jlimit (0, numPoints - 2, (int) pos);
    const float f = pos - (float) i;
    return t[(size_t) i] + (t[(size_t) i + 1] - t[(size_t) i]) * f;
}

void TrePanWaveDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The waves get the middle 76 % of the height: 12 to 88 for a height of 100.
    area = { 2.0f, 0.12f * h, juce::jmax (w - 4.0f, 0.0f), juce::jmax (0.76f * h, 0.0f) };
    // The paths are fitted to the old size: a new size rebuilds them whatever the values.
    built = {};
    rebuildWavePaths();
    repaint();
}

void TrePanWaveDispPanel::enablementChanged()
{
    updateRunning();
    // Nothing is rebuilt while disabled, so values that changed in the meantime are picked up
    // here.
    if (isEnabled() && rebuildWavePaths())
        repaint();
}

void TrePanWaveDispPanel::frame()
{
    // The flag comes first, so a frame without a publication reads no values; a publication that
    // changes none of the five causes no repaint.
    if (takeReadyFlag() && rebuildWavePaths())
        repaint();
}

// Returns true when both paths were rebuilt and a repaint is due. It refuses while disabled, when
// the values equal those last drawn, and when there is no width to draw in.
bool TrePanWaveDispPanel::rebuildWavePaths()
{
    if (! isEnabled())
        return false;

    Values v;
    v.depth = readValue (depthKey);
    v.shape = readValue (shapeKey);
    v.start = readValue (startKey);
    v.offset = readValue (offsetKey);
    // Held to the range before the cast, because converting a float that does not fit an int is
    // undefined. 2.7 selects wave 2.
    v.wave = (int) juce::jlimit (0.0f, 3.0f, readValue (waveKey));
    if (v == built)
        return false;

    const auto inner = area.reduced (1.0f);
    if (inner.getWidth() <= 0.0f)
        return false; // kept for the next try
    built = v;

    // Knob values are 0..1; anything else in the map is held to it, so the bend's
    // denominator (at least 0.01) never reaches 0.
    const float depth = juce::jlimit (0.01f, 1.0f, v.depth);
    // Depth shrinks the box around its middle: with an inner height of 80 and depth 0.5, 20 px go
    // from the top and from the bottom, leaving 40.
    const auto box = inner.reduced (0.0f, (1.0f - depth) * 0.5f * inner.getHeight());
    const float k = -0.99f * juce::jlimit (0.0f, 1.0f, v.shape);
    const float W = (float) getWidth(), H = (float) getHeight();

    for (int p = 0; p < 2; ++p)
    {
        // The first path carries the offset and the second does not. paint draws them in this
        // order, so the brighter one without offset lies on top.
        const float offset = p == 0 ? v.offset : 0.0f;
        juce::Path wave;
        wave.preallocateSpace (640);
        for (int n = 0; n < numPoints; ++n)
        {
            // The factor is 1 / 127, so t runs from 0 to 1 over the points.
            const float t = (float) n * 0.007874016f;
            // Two cycles across the width: a start of 0.25 without offset runs from 0.25 to 2.25,
            // and the floor below wraps it into one cycle.
            const float a = 2.0f * t + v.start + offset;
            const float value = waveAt (v.wave, a - std::floor (a));
            // Bends the wave towards a square while keeping -1, 0 and 1 fixed. With k = 0 the
            // value is unchanged; with k = -0.99 a value of 0.5 becomes 0.995.
            const float b = (value - value * k) / (k - 2.0f * std::abs (value) * k + 1.0f);
            const juce::Point<float> point { W * t, -H * b };
            if (n == 0)
                wave.startNewSubPath (point);
            else
                wave.lineTo (point);
        }
        // The path's own extremes go to the box's edges, so every wave fills its height.
        const auto bounds = wave.getBounds();
        const float sx = bounds.getWidth() > 0.0f ? box.getWidth() / bounds.getWidth() : 0.0f;
        const float sy = bounds.getHeight() > 0.0f ? box.getHeight() / bounds.getHeight() : 0.0f;
        // A flat wave has no height to stretch, so it is drawn through the middle of the box
        // instead of along its top.
        const float ty = bounds.getHeight() > 0.0f ? box.getY() : box.getCentreY();
        // The wave moves to the origin before scaling, since scaling about the origin would
        // otherwise shift it as well.
        wave.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                 .scaled (sx, sy)
                                 .translated (box.getX(), ty));
        paths[(size_t) p] = std::move (wave);
    }
    ++builds;
    return true;
}

void TrePanWaveDispPanel::paint (juce::Graphics& g)
{
    if (! isEnabled())
        return;
    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const juce::Colour colours[] = { juce::Colour (0xff909090), juce::Colour (0xffe0e0e0) };
    for (int p = 0; p < 2; ++p)
    {
        // A path is empty until the first successful rebuild.
        if (paths[(size_t) p].isEmpty())
            continue;
        g.setColour (colours[p]);
        g.strokePath (paths[(size_t) p], stroke);
    }
}

//==============================================================================
namespace
{
using Place = PanelControl::Place;

// A knob placed by a named slot of the layout kit, which is why its rectangle is empty.
PanelControl knob (const char* p, int k, const char* name, float def, TextRule rule, const char* tip, Place where)
{
    return modKnob (p, k, name, def, {}, tip).withText (rule).at (where);
}

PanelContent trePanTable()
{
    return {
        // Initialize turns sync off although a new unit starts synced.
        syncToggle ("b", true, "0010").at (Place::stripLeft).stripWidthShare (0.3f).noInitReset(),
        knob ("c", 0, "Rate", 0.5f, TextRule::tremoloRate, "Sets the modulation speed.", Place::upperRow)
            .withText (TextRule::tremoloRate, 2),
        knob ("d", 1, "Depth", 1.0f, TextRule::percent, "Sets the modulation depth.", Place::upperRow),
        knob ("e", 2, "Shape", 0.0f, TextRule::plainAmount, "Controls the shape of the modulation signal.",
              Place::upperRow),
        knob ("f", 3, "StartPos", 0.0f, TextRule::plainAmount, "Controls the start phase of the modulation signal.",
              Place::lowerRow),
        knob ("g", 4, "LR Ofst", 0.0f, TextRule::plainAmount,
              "Controls the offset of modulation signal between left and right.", Place::lowerRow),
        knob ("h", 5, "Gain", 0.5f, TextRule::gain, "Sets output gain.", Place::lowerRow).withProperty ("cent", 1),
        selectorRow<TpWaveBtn> ("i", 0).at (Place::strip).insetVertically (2).withPower (PanelControl::Power::enable),
    };
}
} // namespace

FX_TrePanPnl::FX_TrePanPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, trePanTable()), display (m, id)
{
    addAndMakeVisible (display);
}

void FX_TrePanPnl::initialize()
{
    FX_TablePnl::initialize();
    if (auto* sync = dynamic_cast<juce::Button*> (findControl ("b")))
        sync->setToggleState (false, juce::sendNotificationSync);
}

void FX_TrePanPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    // A change here reaches the display's enablementChanged, which rebuilds the waves when power
    // comes on.
    display.setEnabled (isPowerOn());
}

void FX_TrePanPnl::visibilityChanged()
{
    // Hiding the panel stops the display's frames at once, not at the next watch.
    display.setVisible (isVisible() && ! isFolded());
    display.updateRunning();
}

void FX_TrePanPnl::layoutExtras()
{
    if (isFolded())
    {
        display.setVisible (false);
        return;
    }
    // Follows the panel's own visibility, as visibilityChanged does, so a layout of a hidden panel
    // does not mark the display visible.
    display.setVisible (isVisible());
    const auto a = fxlayout::modFxAreas (getBodyArea(), theme->unitMargin, theme->unitRowHeight);
    // Keeps the display 4 px inside the card at the sides and 2 px at the top and bottom.
    display.setBounds (a.card.toFloat().reduced (4.0f, 2.0f).toNearestInt());
}
