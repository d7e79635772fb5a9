// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/LfoCore.h"

#include <algorithm>
#include <cmath>

using namespace zvsrc;

// Renders a block of low-frequency oscillation by writing running phases into out and then
// replacing them in place with wave values. The process() call sets the rate, aligns the phase to
// the host where needed, renders the phases, reads two waves, and mixes them by the morph while
// the level ramp is applied. The phasor and the level ramp carry over between blocks. The
// prepare() call must come first, since its buffer size caps the block length.
LfoCore::LfoCore() : sharedTable (getSharedTable()), waveTables (getSharedWaveTables())
{
    level.reset (levelRampSamples (48000.0));
}

void LfoCore::prepare (double sampleRate, int maxBlock)
{
    sampleRateF = juce::jmax ((float) sampleRate, 1000.0f);
    // Catches infinity as well as NaN, which the maximum above lets through.
    if (! std::isfinite (sampleRateF))
        sampleRateF = 1000.0f;

    juce::dsp::ProcessSpec spec { (double) sampleRateF, (juce::uint32) juce::jmax (maxBlock, 1), 1 };
    phasor.prepare (spec);

    level.reset (levelRampSamples (sampleRateF));
    level.setCurrentAndTargetValue (0.0f); // a fresh source fades in

    out.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
    scratch.assign (out.size(), 0.0f);
    last = 0.0f;
    lastBlock = 0;
}

void LfoCore::reset() noexcept
{
    phasor.reset();
    // Jumps to the level already aimed for, so unlike after prepare() there is no fade-in.
    level.setCurrentAndTargetValue (level.getTargetValue());
    std::fill (out.begin(), out.end(), 0.0f);
}

void LfoCore::updateRate (bool synced, float rateBase, float rateSum, float bpm) noexcept
{
    setCycleRate (phasor, sampleRateF, sharedTable->curve (0), synced, rateBase + rateSum, bpm);
}

void LfoCore::syncToHost (const LfoParams& params, float ppq, bool force) noexcept
{
    align (params.synced, params.rate.value, ppq, force);
}

void LfoCore::align (bool synced, float rateBase, float ppq, bool force) noexcept
{
    // A pending first alignment is forced even when the caller did not ask for it, and whichever
    // call comes first uses it up.
    alignCycle (phasor, sampleRateF, sharedTable->curve (0), synced, rateBase, ppq, force || alignPending);
    alignPending = false;
}

float LfoCore::process (const LfoParams& params, const LfoModSums& sums, float bpm, float ppq,
                        bool isPlaying, int n) noexcept
{
    n = juce::jlimit (0, (int) out.size(), n);
    if (n == 0)
        return 0.0f;
    lastBlock = n;

    float* o = out.data();

    // An off unit returns before the phasor runs, so its phase stands still and a pending
    // alignment stays pending.
    if (! params.on)
    {
        std::fill (o, o + n, 0.0f);
        return 0.0f;
    }

    // Every field is read once for the whole block.
    const bool bipolar = params.bipolar;
    const int w1 = juce::jlimit (0, WaveTables::numWaves - 1, params.wave1 - 1);
    const int w2 = juce::jlimit (0, WaveTables::numWaves - 1, params.wave2 - 1);
    const float phase1 = params.phase1;
    const float phase2 = params.phase2;

    const float rateBase = params.rate.value;
    const bool rateModulated = params.rate.modulated;
    updateRate (params.synced, rateBase, sums.rate, bpm);
    const float morph = clampKnob (params.morph.value + sums.morph);
    level.setTargetValue (clampKnob (params.level.value + sums.level));

    // Alignment works from the base rate alone, so a synced phase is tied to the host position
    // only while nothing modulates the rate.
    if ((phasor.synced && ! rateModulated && isPlaying) || alignPending)
        align (phasor.synced, rateBase, ppq, false);

    juce::dsp::AudioBlock<float> block (&o, 1, (size_t) n);
    phasor.render (block, n);

    // Both waves read the same phases when the offsets match; a same wave then gives the
    // same values, read once.
    const float a = 1.0f - morph;
    // The first wave is read in the pass that finishes the output (four at a time where the
    // table reads are), the reads as CurveTable::process makes them.
    const auto wave1 = waveTables->wave (w1).reader();
    // Multiplying v by both weights, rather than using v itself, keeps the arithmetic and rounding
    // of the two-wave branch.
    if (w1 == w2 && phase1 == phase2)
    {
        if (phase1 != 0.0f)
            for (int i = 0; i < n; ++i)
                o[i] = fracToward0 (o[i] + phase1);
        const auto value = [o, wave1, a, morph] (int i) noexcept
        {
            const float v = wave1 (o[i]);
            return v * a + v * morph;
        };
#if JUCE_USE_SSE_INTRINSICS && defined(__SSE2__)
        const __m128 va = _mm_set1_ps (a), vm = _mm_set1_ps (morph);
        finishOutputOfFours (o, n, bipolar, level, [o, wave1, va, vm] (int i) noexcept
        {
            const __m128 v = wave1.four (o + i);
            return _mm_add_ps (_mm_mul_ps (v, va), _mm_mul_ps (v, vm));
        }, value);
#else
        finishOutputOf (o, n, bipolar, level, value);
#endif
    }
    else
    {
        float* s = scratch.data();
        // The copy must come before either offset is added, as both count from the unshifted
        // phase. A phase of 0.2 with offsets 0.25 and 0.5 gives 0.45 in o and 0.7 in s.
        std::copy (o, o + n, s);
        if (phase2 != 0.0f)
            for (int i = 0; i < n; ++i)
                s[i] = fracToward0 (s[i] + phase2);
        if (phase1 != 0.0f)
            for (int i = 0; i < n; ++i)
                o[i] = fracToward0 (o[i] + phase1);

        waveTables->wave (w2).process (s, s, (size_t) n);
        const auto value = [o, s, wave1, a, morph] (int i) noexcept { return wave1 (o[i]) * a + s[i] * morph; };
#if JUCE_USE_SSE_INTRINSICS && defined(__SSE2__)
        const __m128 va = _mm_set1_ps (a), vm = _mm_set1_ps (morph);
        // The vector and scalar versions are both handed over and have to compute the same mix, so
        // a change to one belongs in the other too. The unaligned load is used because s + i has
        // no guaranteed 16-byte alignment.
        finishOutputOfFours (o, n, bipolar, level, [o, s, wave1, va, vm] (int i) noexcept
        {
            return _mm_add_ps (_mm_mul_ps (wave1.four (o + i), va), _mm_mul_ps (_mm_loadu_ps (s + i), vm));
        }, value);
#else
        finishOutputOf (o, n, bipolar, level, value);
#endif
    }

    wasBipolar = bipolar;
    // Adding 0.5 undoes the bipolar shift for the display only; the returned value keeps it.
    last = o[n - 1] + (bipolar ? 0.5f : 0.0f);
    return o[juce::jmin (n - 1, 35)];
}
