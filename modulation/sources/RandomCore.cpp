// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/RandomCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace zvsrc;

namespace
{
// Renders a phase ramp, looks for the sample where it wraps, and draws a new random value there.
// The ramp is written into the output buffer first and then overwritten by the held or gliding
// value, which is shifted, smoothed and levelled in place. The held value, the previous phase and
// the hold-off count carry over between blocks, so a wrap on a block boundary is still seen.
// prepare must run before process, since an empty buffer limits every block to 0 samples.
float draw (juce::Random& r) noexcept
{
    return juce::jmin (r.nextFloat(), 0.9999999f);
}
} // namespace

RandomCore::RandomCore() : sharedTable (getSharedTable())
{
    level.reset (levelRampSamples (48000.0));
}

RandomCore::RandomCore (juce::int64 seed) : RandomCore()
{
    random.setSeed (seed);
}

void RandomCore::prepare (double sampleRate, int maxBlock)
{
    sampleRateF = juce::jmax ((float) sampleRate, 1000.0f);
    // NaN passes through jmax, because its comparison is false, and infinity does too; both end up
    // as 1000.
    if (! std::isfinite (sampleRateF))
        sampleRateF = 1000.0f;

    juce::dsp::ProcessSpec spec { (double) sampleRateF, (juce::uint32) juce::jmax (maxBlock, 1), 1 };
    phasor.prepare (spec);
    smoother.setSampleRate (sampleRateF);

    glideSamples = (int) std::floor (sampleRateF * 0.001f);
    glide.reset (glideSamples);

    level.reset (levelRampSamples (sampleRateF));
    // Starting from 0 makes a freshly prepared source fade in.
    level.setCurrentAndTargetValue (0.0f);

    out.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
}

void RandomCore::reset() noexcept
{
    displayPhase = 0.0f;
    displayValue = 0.0f;
    smoother.clear();
    phasor.reset();
    glide.setCurrentAndTargetValue (glide.getTargetValue());
    level.setCurrentAndTargetValue (level.getTargetValue());
    std::fill (out.begin(), out.end(), 0.0f);
}

float RandomCore::rateFromKnob (bool synced, float x, bool clampRange) const noexcept
{
    // NaN would pass through jlimit, so it is replaced by 0 first.
    if (synced)
        return syncDivisionRate (clampRange ? juce::jlimit (0.0f, 1.0f, std::isnan (x) ? 0.0f : x) : x,
                                 phasor.bpm);
    if (! clampRange)
        return sharedTable->curve (0).processSample (x);
    return juce::jlimit (0.01f, 20.0f, sharedTable->curve (0).processSample (clampKnob (x)));
}

void RandomCore::syncToHost (const RndParams& params, float ppq, bool force) noexcept
{
    align (params.synced, params.rate.value, ppq, force);
}

void RandomCore::align (bool synced, float rateBase, float ppq, bool force) noexcept
{
    if (force || alignPending)
    {
        const float f = rateFromKnob (synced, rateBase, false);
        phasor.increment.setTargetValue (std::abs (f) / sampleRateF);
    }

    alignPhaseToHost (phasor, synced, ppq, force, 0.0);
}

void RandomCore::fill (float* o, int from, int to, bool glideOn) noexcept
{
    // The glide moves on only while it is being read; with glide off the ramp stands still and the
    // held value is written flat.
    if (glideOn)
        for (int i = from; i < to; ++i)
            o[i] = glide.getNextValue();
    else
        fillWith (o + from, to - from, heldValue);
}

float RandomCore::process (const RndParams& params, const RndModSums& sums, float bpm, float ppq,
                           bool isPlaying, int n) noexcept
{
    n = juce::jlimit (0, (int) out.size(), n);
    drawIndex = -1;

    // Floored so that hours with the unit off cannot overflow the count.
    holdOff = juce::jmax (holdOff - n, 0);

    if (n == 0)
        return 0.0f;

    float* o = out.data();
    if (! params.on)
    {
        std::fill (o, o + n, 0.0f);
        return 0.0f;
    }

    const bool synced = params.synced;
    const bool bipolar = params.bipolar;
    const bool glideOn = params.glide;
    wasBipolar = bipolar;

    phasor.synced = synced;
    // A non-finite tempo counts as 120, and the floor of 10 keeps the division below finite.
    phasor.bpm = juce::jmax (std::isfinite (bpm) ? bpm : 120.0f, 10.0f);
    phasor.samplesPerBeat = sampleRateF * 60.0f / phasor.bpm;
    const float rateBase = params.rate.value;
    hz = rateFromKnob (synced, rateBase + sums.rate, true);
    phasor.increment.setTargetValue (std::abs (hz) / sampleRateF);

    // The phase follows the host only while the rate is unmodulated; a modulated rate runs freely.
    if (synced && ! params.rate.modulated && isPlaying)
        align (synced, rateBase, ppq, false);

    if (phasor.offset > 0.0f)
        phasor.offset = 0.0f;

    const float maxStep = largestStep (phasor);
    // The buffer holds phases from here until fill() overwrites them, so the wrap search must come
    // first.
    juce::dsp::AudioBlock<float> block (&o, 1, (size_t) n);
    phasor.render (block, n);
    const float phase = phasor.phase;

    // The sample at which the phase wrapped: the new value starts exactly there. Most
    // blocks do not wrap, which the first and last phases show.
    int wrapAt = -1;
    // A wrap during the hold-off is dropped, not postponed. After a draw, blocks of 128 count 384,
    // 256, 128, 0, so the fourth block may draw again.
    if (holdOff <= 0 && ! (o[0] >= previousPhase && neverFalls (o, n, maxStep)))
    {
        const int i = firstBreak (o, n, previousPhase, std::numeric_limits<float>::infinity());
        wrapAt = i < n ? i : -1;
    }

    if (wrapAt >= 0)
    {
        fill (o, 0, wrapAt, glideOn);
        heldValue = draw (random);

        // Glide from the previous target to the new value over one period.
        const double period = std::nearbyint ((double) sampleRateF / (double) std::abs (hz));
        // At 48 kHz and 4 Hz the glide lasts 12000 samples. A rate of 0 gives an infinite period,
        // which becomes length 0.
        glideSamples = (int) juce::jlimit (0.0, (double) (std::numeric_limits<int>::max() / 2),
                                           std::isfinite (period) ? period : 0.0);
        // Jumps to the end of the old glide, so the new one starts from the previous target even
        // if that was not reached.
        glide.setCurrentAndTargetValue (glide.getTargetValue());
        glide.reset (glideSamples);
        glide.setTargetValue (heldValue);

        fill (o, wrapAt, n, glideOn);
        holdOff = holdOffSamples;
        drawIndex = wrapAt;
    }
    else
    {
        fill (o, 0, n, glideOn);
    }

    previousPhase = phase;

    // Shifted before the level is applied, so the level scales around 0.
    if (bipolar)
        juce::FloatVectorOperations::add (o, -0.5f, n);

    const float sx = clampKnob (params.smooth.value + sums.smooth);
    if (sx > 1.0e-5f)
        smoother.setTime (sharedTable->curve (20).processSample (sx));
    else
        smoother.setOff();

    level.setTargetValue (clampKnob (params.level.value + sums.level));

    // An inactive smoother has a = b = 0 and would write silence, so it must be skipped.
    if (smoother.isActive())
        smoother.process (o, n);

    applyLevel (o, n, level);

    // Undoes the bipolar shift for the display. The draw also advances the generator once per
    // rendered block, so a seeded sequence depends on the block sizes.
    displayValue = o[n - 1] + (bipolar ? 0.5f : 0.0f) + draw (random) * 1.0e-7f;
    displayPhase = phase;
    return o[juce::jmin (n - 1, 35)];
}
