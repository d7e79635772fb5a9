// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ShaperEngine.h"

#include "modulation/sources/ShaperShape.h"
#include "modulation/sources/SourceCycle.h"

#include <cmath>

using namespace zvsrc;

namespace
{
// One segment of the shape with its curve constants worked out once, so a sample costs
// one exponential. Gives the same values as shaperCurveValue.
struct Segment
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 1000.0f, y1 = 0.0f;
    float curve = 0.0f, k = 0.0f, inverseDenom = 0.0f;
    float endPhase = 1.0f;

    void set (const ShaperPoint& start, float endX, float endY) noexcept
    {
        x0 = start.x * 1000.0f;
        y0 = start.y;
        endPhase = endX;
        x1 = endX * 1000.0f;
        y1 = endY;
        // Softens the curvature near 0 and keeps its sign.
        const float c = std::abs (start.curve);
        const float soft = 3.0f * c * c - 2.0f * c * c * c;
        curve = start.curve < 0.0f ? -soft : soft;
        const float a = std::abs (curve);
        if (a >= 0.001f)
        {
            const double k0 = 0.91 * std::pow (((double) a + 1.0e-20) * 1.2, 0.41);
            k = (float) (k0 / (1.0 - k0));
            inverseDenom = 1.0f / (std::exp (k) - 1.0f);
        }
    }

    float value (float t) const noexcept
    {
        const float x = t * 1000.0f;
        const float end = juce::jmax (x1, x);
        const float width = juce::jmax (end - x0, 1.0f);
        const float height = y1 - y0;
        if (std::abs (curve) < 0.001f)
            return y0 + (x - x0) / width * height;
        if (curve > 0.0f)
            return y0 + (std::exp (k * (x - x0) / width) - 1.0f) * inverseDenom * height;
        return y1 - (std::exp (k * (end - x) / width) - 1.0f) * inverseDenom * height;
    }
};
} // namespace

ZvShaperEngine::ZvShaperEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data), params (data.modSources)
{
    // A list published before this engine existed is taken on the first block.
    params.pointsChanged = true;
    applyAllProperties (unitTree);
}

void ZvShaperEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
    sampleRateF = juce::jmax ((float) s.sampleRate, 1000.0f);
    if (! std::isfinite (sampleRateF))
        sampleRateF = 1000.0f;
    phasor.prepare ({ (double) sampleRateF, juce::jmax (s.maximumBlockSize, (juce::uint32) 1), 1 });
    phasor.samplesPerBeat = sampleRateF * 60.0f / phasor.bpm;
    smoother.setSampleRate (sampleRateF);
    allocateOutputBuffer ((int) s.maximumBlockSize, 1);
    reset();
}

void ZvShaperEngine::reset()
{
    phasor.reset();
    smoother.clear();
    resetCommon();
    output.clear();
    displayPhase = 0.0f;
}

float ZvShaperEngine::freeRate (float x) const noexcept
{
    return sharedTable->curve (1).processSample (x);
}

void ZvShaperEngine::syncToHost (float ppq, bool force)
{
    const bool synced = params.synced;
    const bool recompute = force || alignPending;
    if (recompute)
    {
        const float base = params.rate.value;
        const float hz = synced ? syncDivisionRate (base, phasor.bpm) : freeRate (base);
        phasor.increment.setTargetValue (std::abs (hz) / sampleRateF);
    }

    alignPhaseToHost (phasor, synced, ppq, recompute, 0.05);
    alignPending = false;
}

void ZvShaperEngine::setParam (const juce::String& propertyId, float value)
{
    setShaperParam (params, propertyId, value);
}

void ZvShaperEngine::publishDisplayValues()
{
    publishDisplay (0, displayPhase);
}

void ZvShaperEngine::takeNewPoints() noexcept
{
    // A write caught in progress (or no list yet) keeps the flag up for the next block.
    int count = 0;
    if (! master->shaperPoints.read (unitId, incoming.data(), count))
        return;
    params.pointsChanged = false;

    const int n = juce::jlimit (0, ShaperParams::maxPoints, count / 3);
    for (int i = 0; i < n; ++i)
        params.points[(size_t) i] = { incoming[(size_t) (3 * i)], incoming[(size_t) (3 * i + 1)],
                                      incoming[(size_t) (3 * i + 2)] };
    // Whoever wrote the list, the engine only plays a checked one.
    params.numPoints = sanitizeShaperPoints (params.points.data(), n);
}

void ZvShaperEngine::shapeBlock (float* x, int n) noexcept
{
    if (params.pointsChanged)
        takeNewPoints();

    const int count = juce::jlimit (0, ShaperParams::maxPoints, params.numPoints);
    if (count < 2)
        return; // the phases stay as they are
    const auto* pts = params.points.data();

    if (count == 2 && pts[0].y == pts[1].y)
    {
        juce::FloatVectorOperations::fill (x, juce::jlimit (0.0f, 1.0f, pts[0].y), n);
        return;
    }

    const int last = count - 1;
    Segment seg;
    int k = -1;
    auto choose = [&] (int index) noexcept
    {
        k = index;
        if (k == last)
            seg.set (pts[k], 1.0f, pts[0].y); // the shape wraps to the first level
        else
            seg.set (pts[k], pts[k + 1].x, pts[k + 1].y);
    };
    auto search = [&] (float t) noexcept
    {
        int found = 0; // a phase before the first point uses the first segment
        for (int i = last; i >= 0; --i)
            if (pts[i].x <= t)
            {
                found = i;
                break;
            }
        choose (found);
    };

    float previous = 2.0f;
    for (int i = 0; i < n; ++i)
    {
        const float t = x[i];
        if (k < 0)
            search (t);
        else if (t < previous)
        {
            choose (0); // the cycle wrapped
            if (t > seg.endPhase || t < pts[0].x)
                search (t);
        }
        else if (t > seg.endPhase)
            search (t);
        previous = t;
        x[i] = juce::jlimit (0.0f, 1.0f, seg.value (t));
    }
}

void ZvShaperEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const int n = juce::jmin ((int) context.getOutputBlock().getNumSamples(), (int) output.getNumSamples());
    const bool bipolar = params.bipolar;
    publishPolarity (bipolar);

    if (! params.on)
    {
        clearOutput (n);
        publishValue (0.0f);
        return;
    }
    if (n <= 0)
        return;

    // Rate.
    const bool synced = params.synced;
    phasor.synced = synced;
    const float bpm = master->bpm;
    phasor.bpm = juce::jmax (std::isfinite (bpm) ? bpm : 120.0f, 10.0f);
    phasor.samplesPerBeat = sampleRateF * 60.0f / phasor.bpm;
    const float rateSum = knobSum (0, params.rate);
    const float rx = params.rate.value + rateSum;
    const float hz = synced ? syncDivisionRate (juce::jlimit (0.0f, 1.0f, std::isnan (rx) ? 0.0f : rx), phasor.bpm)
                            : juce::jlimit (0.01f, 10.0f, freeRate (clampKnob (rx)));
    phasor.increment.setTargetValue (std::abs (hz) / sampleRateF);

    // Jitter, smoothing, level.
    const float j = clampKnob (params.jitter.value + knobSum (1, params.jitter));
    const float sx = params.smooth.value + knobSum (2, params.smooth);
    const float smooth = juce::jlimit (0.0f, 0.9999999f, std::isnan (sx) ? 0.0f : sx);
    if (smooth > 1.0e-5f)
        smoother.setTime (sharedTable->curve (20).processSample (smooth));
    else
        smoother.setOff();
    setOutputLevelTarget (params.level.value + knobSum (3, params.level));

    if ((synced && ! params.rate.modulated && master->isPlaying) || alignPending)
        syncToHost (master->ppqPosition, false);

    float* o = output.getChannelPointer (0);
    juce::dsp::AudioBlock<float> block (&o, 1, (size_t) n);
    phasor.render (block, n);
    displayPhase = o[n - 1];

    shapeBlock (o, n);

    const float offset = (juce::jmin (random.nextFloat(), 0.9999999f) - 0.5f) * j * j;
    juce::FloatVectorOperations::add (o, offset, n);

    if (smoother.isActive())
        smoother.process (o, n);

    if (bipolar)
        juce::FloatVectorOperations::add (o, -0.5f, n);

    applyOutputLevel (n);

    if (bipolar)
        juce::FloatVectorOperations::clip (o, o, -0.5f, 0.5f, n);
    else
        juce::FloatVectorOperations::clip (o, o, 0.0f, 1.0f, n);

    publishOutput (n);
}
