// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ModDisplays.h"

#include "dsp/utility/NearlyEqual.h"
#include "model/MasterData.h"
#include "modulation/sources/TwodLfoCore.h"

#include <cmath>
#include <limits>

namespace moddisplay
{
static juce::uint8 lightenChannel (juce::uint8 c, float k) noexcept
{
    // k is the share of the distance to white that is kept, so 1 changes nothing and 0 gives
    // white. Channel 55 with k 0.5 becomes 255 - 100 = 155. A k from 0 to 1 keeps the result
    // within a byte; fractions are cut off.
    return (juce::uint8) (int) (255.0f - (255.0f - (float) c) * k);
}

juce::Colour lighten (juce::Colour c, float k) noexcept
{
    return juce::Colour (lightenChannel (c.getRed(), k), lightenChannel (c.getGreen(), k),
                         lightenChannel (c.getBlue(), k), c.getAlpha());
}

juce::Colour darken (juce::Colour c, float k) noexcept
{
    return juce::Colour ((juce::uint8) (int) ((float) c.getRed() * k), (juce::uint8) (int) ((float) c.getGreen() * k),
                         (juce::uint8) (int) ((float) c.getBlue() * k), c.getAlpha());
}

} // namespace moddisplay

using moddisplay::lighten;

namespace
{
// A value read from the map for drawing: NaN reads 0, the rest is kept within a range
// that the path code handles (the display's bounds clip what lies outside).
float drawable (float v) noexcept { return std::isfinite (v) ? juce::jlimit (-1000.0f, 1000.0f, v) : 0.0f; }

juce::Path strokeOutline (const juce::Path& p)
{
    // The panels show their paths by fill, so a line has to be turned into a filled outline, 1.5
    // pixels wide, before it goes to setPath.
    juce::Path out;
    juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (out, p);
    return out;
}
} // namespace

//==============================================================================
ModDisplayBase::ModDisplayBase (MasterData& data, int id) : masterData (data), unitId (id), keyBase (id * 100)
{
    setInterceptsMouseClicks (false, false);
}

ModDisplayBase::~ModDisplayBase() = default;

void ModDisplayBase::stopTimers()
{
    // Ids 0 to 2 cover the timers started by the panels. Destructors call this while the panel's
    // members still exist, so no later tick can reach them.
    for (int id = 0; id < 3; ++id)
        stopTimer (id);
}

// Unit 3 with offset 50 reads key 350.
float ModDisplayBase::readValue (int offset) const { return drawable (masterData.unitValues.read (keyBase + offset)); }

//==============================================================================
LfoWaveDispPanel::LfoWaveDispPanel (MasterData& data, int id, std::function<Controls()> read)
    : ModDisplayBase (data, id), readControls (std::move (read)), frames (*this, [this] { updatePosPath(); })
{
    waveColour = theme->lfoColour;
    wave.setFill (theme->lfoWaveColour);
    dot.setFill (juce::Colours::white);
    addAndMakeVisible (wave);
    addAndMakeVisible (dot);
    for (auto* d : { &wave, &dot })
        d->setInterceptsMouseClicks (false, false);
    // Timer 2 polls for activity; the dot itself is moved by frames, through updatePosPath.
    startTimer (2, 1000);
}

LfoWaveDispPanel::~LfoWaveDispPanel()
{
    stopTimer (2);
    frames.stop();
}

juce::Colour LfoWaveDispPanel::getWaveFill() const { return wave.getFill().colour; }

void LfoWaveDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Two pixels are taken off the width without going below 0. A 102 by 50 panel gives wd 100,
    // margins of 2 and 6, an area of 96 by 38 and a dot radius of 3.8.
    const float wd = w - juce::jmin (w, 2.0f);
    const float dx = juce::jmax (wd * 0.02f, 1.0f), dy = juce::jmax (h * 0.12f, 1.0f);
    area = { dx, dy, juce::jmax (0.0f, wd - 2.0f * dx), juce::jmax (0.0f, h - 2.0f * dy) };
    dotRadius = juce::jlimit (1.0f, 20.0f, area.getHeight() * 0.1f);
    updateWavePath();
}

void LfoWaveDispPanel::updateWavePath()
{
    juce::Path p;
    // If this fails, p stays empty and the setPath below clears the old curve.
    if (area.getWidth() > 0.0f && isEnabled() && readControls != nullptr)
    {
        const auto c = readControls();
        const float level = drawable (c.level), morph = drawable (c.morph);
        const float ph1 = drawable (c.phase1), ph2 = drawable (c.phase2);
        // Wave ids count from 1; an id of 0 or less falls back to the first table.
        const auto& t1 = waves->wave (juce::jmax (0, c.wave1Id - 1));
        const auto& t2 = waves->wave (juce::jmax (0, c.wave2Id - 1));
        // Level scales a bipolar wave about the middle and a unipolar one up from the bottom.
        // Bipolar level 0.5 gives offset 0.25, so a wave from 0 to 1 fills 0.25 to 0.75.
        const float offset = c.bipolar ? (1.0f - level) * 0.5f : 0.0f;
        p.preallocateSpace (3 * 128 + 4);
        float a = 0.0f;
        // The step is about 1 / 127, so the last of the 128 points lands on the right edge. fmod
        // wraps a phase that runs past 1 back to the table's start.
        for (int i = 0; i < 128; ++i)
        {
            const float u1 = t1 (std::fmod (ph1 + a, 1.0f));
            const float u2 = t2 (std::fmod (ph2 + a, 1.0f));
            const float y = juce::jlimit (0.0f, 1.0f, ((1.0f - morph) * u1 + morph * u2) * level + offset);
            const juce::Point<float> pt (area.getX() + area.getWidth() * a, area.getY() + (1.0f - y) * area.getHeight());
            if (i == 0)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
            a = juce::jmin (1.0f, a + 0.007874f);
        }
        p = strokeOutline (p);
    }
    wave.setPath (p);
    wave.setFill (lighten (waveColour, 0.9090909f));
}

void LfoWaveDispPanel::updatePosPath()
{
    ++updates;
    // An unchanged phase returns early, so a new value alone does not move the dot. A negative
    // phase sets an empty path, which hides it. In an area at (2, 6) of 96 by 38, phase 0.25 and
    // value 0.5 put the centre at (26, 25).
    const float phase = readValue (50), value = readValue (51);
    if (nearlyEqual (phase, lastPhase))
        return;
    lastPhase = phase;
    juce::Path p;
    if (phase >= 0.0f)
    {
        const float cx = area.getX() + phase * area.getWidth();
        const float cy = area.getY() + (1.0f - value) * area.getHeight();
        p.addCentredArc (cx, cy, dotRadius, dotRadius, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
        p.closeSubPath();
    }
    dot.setPath (p);
}

void LfoWaveDispPanel::updateAnimationState()
{
    active = computeActive();
    dot.setVisible (active);
    if (active)
        frames.start();
    else
        frames.stop();
}

void LfoWaveDispPanel::enablementChanged()
{
    // Starting id 2 again shortens its poll from a second to 50 ms, so frames follows the change
    // sooner.
    startTimer (2, 50);
    dot.setVisible (isEnabled());
}

void LfoWaveDispPanel::timerCallback (int id)
{
    if (id != 2)
        return;
    // Acts when activity and frames disagree, so a running animation is not started again at each
    // poll.
    active = computeActive();
    if (active && ! frames.isRunning())
    {
        frames.start();
        dot.setVisible (true);
    }
    else if (! active && frames.isRunning())
    {
        frames.stop();
        dot.setVisible (false);
    }
}

//==============================================================================
SahDispPanel::SahDispPanel (MasterData& data, int id) : ModDisplayBase (data, id)
{
    // Lightening twice takes a channel of 55 to 73 and then to 89.
    traceColour = lighten (lighten (theme->randomColour, 0.9090909f), 0.9090909f);
    shape.setFill (traceColour);
    shape.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (shape);
    startTimer (1, 1000);
}

SahDispPanel::~SahDispPanel() { stopTimers(); }

void SahDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float dx = juce::jmax (w * 0.02f, 1.0f), dy = juce::jmax (h * 0.12f, 1.0f);
    plot = { dx, dy, juce::jmax (0.0f, w - 2.0f * dx), juce::jmax (0.0f, h - 2.0f * dy) };
    // updatePath runs before restart is set, so the trace in the new size begins with the next
    // tick.
    updatePath();
    restart = true;
}

void SahDispPanel::updatePath()
{
    ++updates;
    const float phase = readValue (50);
    // The value is taken when the phase changes and held in between, which gives the trace its
    // steps.
    if (! nearlyEqual (phase, lastPhase))
    {
        value = readValue (51);
        lastPhase = juce::jlimit (1.0e-8f, 1.0f, phase);
        started = true;
    }
    if (restart)
    {
        // An x past 0.99 makes the next drawn point open a new trace. The return for ! started
        // comes before x moves, so x waits at 2 and the first point still starts a subpath.
        x = 2.0f;
        restart = false;
    }
    if (! started)
        return;

    // A sweep starts at 0 and wraps at the 127th step (127 / 128 = 0.992), so it holds 127 points,
    // within the room reserved for 130.
    x += 1.0f / 128.0f;
    const float y = plot.getY() + (1.0f - value) * plot.getHeight();
    if (x > 0.99f)
    {
        x = 0.0f;
        trace.clear();
        trace.preallocateSpace (3 * 130);
        trace.startNewSubPath (plot.getX(), y);
    }
    else
    {
        trace.lineTo (plot.getX() + x * plot.getWidth(), y);
    }
    shape.setFill (traceColour);
    shape.setPath (strokeOutline (trace));
}

void SahDispPanel::updateActivity()
{
    active = computeActive();
    shape.setVisible (active);
    if (active)
    {
        // Putting x past 0.99 makes a panel that has just become active open a fresh trace at the
        // left edge.
        if (! isTimerRunning (0))
        {
            startTimer (0, tickMs);
            x = 1.1f;
        }
        if (! isTimerRunning (1))
            startTimer (1, 1000);
    }
    else if (isTimerRunning (0))
    {
        stopTimer (0);
    }
}

void SahDispPanel::timerCallback (int id)
{
    if (id == 0)
    {
        updatePath();
        return;
    }
    // Timer 1 goes on while the panel is inactive, so this poll can start timer 0 again.
    active = computeActive();
    shape.setVisible (active);
    if (active && ! isTimerRunning (0))
        startTimer (0, tickMs);
    else if (! active && isTimerRunning (0))
        stopTimer (0);
}

//==============================================================================
EnvfDispPanel::EnvfDispPanel (MasterData& data, int id)
    : ModDisplayBase (data, id), frames (*this, [this] { updateTrace(); })
{
    traceColour = lighten (lighten (theme->envFollowerColour, 0.9090909f), 0.9090909f);
    shape.setFill (traceColour);
    shape.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (shape);
    startTimer (1, 1000);
}

EnvfDispPanel::~EnvfDispPanel()
{
    stopTimers();
    frames.stop();
}

void EnvfDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float dx = juce::jmax (w * 0.02f, 1.0f), dy = juce::jmax (h * 0.12f, 1.0f);
    plot = { dx, dy, juce::jmax (0.0f, w - 2.0f * dx), juce::jmax (0.0f, h - 2.0f * dy) };
    updateTrace();
    restart = true;
}

void EnvfDispPanel::updateTrace()
{
    ++updates;
    // Unlike SahDispPanel, this adds a point on each call, whether or not the value has moved.
    const float v = readValue (50);
    if (restart)
    {
        x = 2.0f;
        restart = false;
    }
    // The sweep wraps at 254 / 256 = 0.992 and so holds 254 points, within the room reserved for
    // 260.
    x += 1.0f / 256.0f;
    const float y = plot.getY() + (1.0f - v) * plot.getHeight();
    if (x > 0.99f)
    {
        x = 0.0f;
        trace.clear();
        trace.preallocateSpace (3 * 260);
        trace.startNewSubPath (plot.getX(), y);
    }
    else if (! traceStarted)
    {
        // The first point ever (before any wrap) starts the trace where it is.
        trace.startNewSubPath (plot.getX() + x * plot.getWidth(), y);
    }
    else
    {
        trace.lineTo (plot.getX() + x * plot.getWidth(), y);
    }
    traceStarted = true;
    shape.setPath (strokeOutline (trace));
}

void EnvfDispPanel::updateActivity()
{
    active = computeActive();
    shape.setVisible (active);
    if (active)
        frames.start();
    else
        frames.stop();
}

void EnvfDispPanel::timerCallback (int id)
{
    if (id == 1)
        updateActivity();
}

//==============================================================================
TdLfoDispPanel::TdLfoDispPanel (MasterData& data, int id, std::function<Controls()> read)
    : ModDisplayBase (data, id), readControls (std::move (read)), frames (*this, [this]
    {
        ++updates;
        updateCirclePath();
    })
{
    figureColour = lighten (theme->lfo2dColour, 0.9090909f);
    figure.setFill (juce::Colour (0xffd0d0d0));
    point.setFill (theme->lfoWaveColour);
    for (auto* d : { &figure, &point })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    startTimer (1, 1000);
}

TdLfoDispPanel::~TdLfoDispPanel()
{
    stopTimers();
    frames.stop();
}

void TdLfoDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The margin doubles as the point's radius, so the point still fits in the panel when its
    // centre lies on the edge of box. A height of 100 gives 5.
    margin = juce::jlimit (1.0f, 20.0f, h * 0.05f);
    box = { margin, margin, juce::jmax (0.0f, w - 2.0f * margin), juce::jmax (0.0f, h - 2.0f * margin) };
    updateShapePath();
}

void TdLfoDispPanel::updateShapePath()
{
    juce::Path p;
    if (isEnabled() && readControls != nullptr)
    {
        const auto c = readControls();
        // No figure for an id outside the six (0: nothing selected).
        if (c.shapeId >= 1 && c.shapeId <= 6)
        {
            // Shape ids count from 1 in the controls and from 0 in this call.
            addTwodLfoShapeToPath (p, c.shapeId - 1, box, margin, drawable (c.phase), drawable (c.size));
            p = strokeOutline (p);
        }
    }
    figure.setFill (figureColour);
    figure.setPath (p);
}

void TdLfoDispPanel::updateCirclePath()
{
    juce::Path p;
    if (isEnabled())
    {
        const float px = readValue (50), py = readValue (51);
        const float d2 = 2.0f * margin;
        // px and py run from -1 to 1, with py upwards. addEllipse takes the top left corner, and
        // the offset of box is left out because the radius equals it: with margin 5 and a box 90
        // wide, px 0 gives a left edge of 45 and a centre of 50, the middle of a panel 100 wide.
        p.addEllipse (box.getWidth() * (0.5f + 0.5f * px), box.getHeight() * (0.5f - 0.5f * py), d2, d2);
    }
    point.setPath (p);
}

void TdLfoDispPanel::updateActivity()
{
    active = computeActive();
    if (active)
    {
        if (! isTimerRunning (1))
            startTimer (1, 1000);
        frames.start();
    }
    else
    {
        frames.stop();
    }
}

void TdLfoDispPanel::enablementChanged()
{
    startTimer (1, 50);
    // Both calls set an empty path when disabled, so the panel goes blank at once instead of
    // waiting for a poll.
    updateShapePath();
    updateCirclePath();
}

void TdLfoDispPanel::timerCallback (int id)
{
    if (id != 1)
        return;
    active = computeActive();
    if (active)
        frames.start();
    else
        frames.stop();
}

//==============================================================================
MidiValPanel::MidiValPanel (int id, MasterData& data) : ModDisplayBase (data, id)
{
    const auto colour = theme->midiColour;
    bar.setFill (colour.withAlpha ((juce::uint8) 0x40));
    line.setFill (lighten (colour, 0.7692308f));
    for (auto* d : { &bar, &line })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    startTimer (1, 1000);
}

MidiValPanel::~MidiValPanel() { stopTimers(); }

void MidiValPanel::resized()
{
    area = { 1.0f, 1.0f, juce::jmax (0.0f, (float) getWidth() - 2.0f), juce::jmax (0.0f, (float) getHeight() - 2.0f) };
}

void MidiValPanel::updateValue()
{
    ++updates;
    const int key = keyBase + 50;
    // Without an entry for the key, the last drawing stays as it is.
    if (! masterData.unitValues.contains (key))
        return;
    const float v = drawable (masterData.unitValues.read (key));
    if (nearlyEqual (v, lastValue))
        return;
    lastValue = v;

    const bool bipolar = masterData.sourcePolarity.read (unitId) > 0;
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Rectangle<float> barRect, lineRect;
    if (! bipolar)
    {
        // With y 1 and h 40, v 0.25 gives top 31 and a bar of 10 pixels down to 41.
        const float top = y + (1.0f - v) * h;
        barRect = { x, top, w, juce::jmax (0.0f, y + h - top) };
        lineRect = { x, top, w, 1.0f };
    }
    else
    {
        // Bipolar values reach full height at 0.5 and -0.5. With e 20 and centre 21, v 0.25 gives
        // m 10 and a bar from 11 to 21; v -0.25 gives d 10 and a bar from 21 to 31, with the line
        // on its last row at 30. A v of 0 draws the centre line without a bar.
        const float e = h * 0.5f, centre = y + h * 0.5f;
        if (v > 0.0f)
        {
            const float m = juce::jmin (e, (1.0f - 2.0f * v) * e);
            barRect = { x, y + m, w, e - m };
            lineRect = { x, y + m, w, 1.0f };
        }
        else if (v < 0.0f)
        {
            const float d = e - juce::jmin (e, (2.0f * v + 1.0f) * e);
            barRect = { x, centre, w, d };
            lineRect = { x, centre + d - 1.0f, w, 1.0f };
        }
        else
        {
            lineRect = { x, centre - 0.5f, w, 1.0f };
        }
    }
    juce::Path b, l;
    // An empty b is still passed to setPath, which removes the bar of the previous value.
    if (! barRect.isEmpty())
        b.addRectangle (barRect);
    l.addRectangle (lineRect);
    bar.setPath (b);
    line.setPath (l);
}

void MidiValPanel::updateActivity()
{
    active = computeActive();
    // Checked against the timer's state, so a running tick is not started again at each poll.
    if (active && ! isTimerRunning (0))
        startTimer (0, tickMs);
    else if (! active && isTimerRunning (0))
        stopTimer (0);
}

void MidiValPanel::timerCallback (int id)
{
    if (id == 0)
    {
        updateValue();
        return;
    }
    updateActivity();
    // Inactivity hides the bar, while the line stays at its last position.
    bar.setVisible (active);
}
