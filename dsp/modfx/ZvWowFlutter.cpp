// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvWowFlutter.h"

#include "dsp/blocks/FastSine.h"

#include <cmath>

namespace
{
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

// Both amounts end at 0 here, so setModAmounts has to follow for any modulation to be heard. Rates
// are left to setRates.
void WowFltrWaveGen::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    const double rate = spec.sampleRate;
    const int smoothing = (int) std::floor (0.005 * rate);
    for (auto* p : { &wow, &flutter })
    {
        p->oneShot = false;
        p->prepare (spec);
        p->increment.reset (smoothing);
    }

    const double r = juce::jmax (rate, 1.0);
    // From 8 kHz up the inner value is 500 samples, a coefficient of 0.002. Below that it shrinks
    // with the rate, 250 samples and 0.004 at 4 kHz, and the floor of 10 samples holds the
    // coefficient to 0.1 at most.
    followerCoefficient = (float) (1.0 / juce::jmax (500.0 * r / juce::jmax (r, 8000.0), 10.0));

    const int steps = (int) std::floor (0.05 * rate);
    wowAmount.reset (steps);
    flutterIndex.reset (steps);
    wowAmount.setCurrentAndTargetValue (0.0f);
    flutterIndex.setCurrentAndTargetValue (0.0f);
}

void WowFltrWaveGen::reset() noexcept
{
    wow.reset();
    flutter.reset();
    follower.fill (0.0f);
    // A glide in progress is dropped: both amounts jump to their targets, while the cleared
    // follower makes the delay grow again from 0.
    wowAmount.setCurrentAndTargetValue (wowAmount.getTargetValue());
    flutterIndex.setCurrentAndTargetValue (flutterIndex.getTargetValue());
    lastWowPhase = 0.0f;
}

void WowFltrWaveGen::Scratch::prepare (int maxBlock)
{
    // Rounded up to a multiple of four because follow works out whole groups, reading and writing
    // past n in the last one. A block of 10 gets 12 entries, and a block of 0 gets 4.
    const size_t size = (size_t) (juce::jmax (1, maxBlock) + 3) / 4 * 4;
    for (auto* b : { &wowPhase, &flutterPhase, &index, &amount, &bend, &modulation })
        b->assign (size, 0.0f);
}

namespace
{
// The flutter index is in cycles of the wow phase here: g rad = g / 2 pi cycles.
constexpr float perRadian = 1.0f / juce::MathConstants<float>::twoPi;

// A ramp's values from sample i on, or its one fixed value.
struct Values
{
    // Read only when the caller passes ramped as true; otherwise the fixed value stands for every
    // sample.
    const float* values;
    float fixed;

    Values from (int i) const noexcept { return { values + i, fixed }; }
#if defined(__SSE2__)
    // An unaligned load, as a vector's storage is not promised to suit a stricter one.
    __m128 four (bool ramped) const noexcept { return ramped ? _mm_loadu_ps (values) : _mm_set1_ps (fixed); }
#endif
    float at (int j, bool ramped) const noexcept { return ramped ? values[j] : fixed; }
};

// The phase bend of four samples: g sin (2 pi flutter).
inline void bendFour (const float* flutter, const Values& g, bool ramped, float* out) noexcept
{
#if defined(__SSE2__)
    _mm_storeu_ps (out, _mm_mul_ps (g.four (ramped), fastSin2Pi4 (_mm_loadu_ps (flutter))));
#else
    for (int j = 0; j < 4; ++j)
        out[j] = g.at (j, ramped) * fastSin2Pi (flutter[j]);
#endif
}

// Their modulation: (0.5 + 0.5 sin (2 pi (wow + bend))) x the wow amount.
inline void modulationFour (const float* wow, const float* bend, const Values& a, bool ramped, float* out) noexcept
{
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps (0.5f);
    // The bend is added in cycles, the unit of the phase, before the sine. Halving and adding 0.5
    // turns -1..1 into 0..1, so the delay never has to be negative.
    const __m128 raised = _mm_add_ps (half, _mm_mul_ps (half, fastSin2Pi4 (_mm_add_ps (_mm_loadu_ps (wow), _mm_loadu_ps (bend)))));
    _mm_storeu_ps (out, _mm_mul_ps (raised, a.four (ramped)));
#else
    for (int j = 0; j < 4; ++j)
        out[j] = (0.5f + 0.5f * fastSin2Pi (wow[j] + bend[j])) * a.at (j, ramped);
#endif
}
} // namespace

// The follower's serial chain sets the pace. The sines of a group of four samples are
// worked out a few groups ahead of it, each in its own step, so that their long chains
// of operations run beside it rather than hold it up.
template <bool ramped, typename Sink>
void WowFltrWaveGen::follow (Scratch& s, int n, Sink& sink) noexcept
{
    constexpr int bendAhead = 4, modulationAhead = 2; // in groups
    // Rounded up, so 10 samples make 3 groups. The last two lanes of the third are computed but
    // never reach the sink.
    const int groups = (n + 3) / 4;
    float* bend = s.bend.data();
    float* modulation = s.modulation.data();
    // The steady index needs the same conversion to cycles that render applies to each ramped one.
    const Values g { s.index.data(), flutterIndex.getTargetValue() * perRadian };
    const Values a { s.amount.data(), wowAmount.getTargetValue() };
    const auto bendGroup = [&] (int k) noexcept
    { bendFour (s.flutterPhase.data() + 4 * k, g.from (4 * k), ramped, bend + 4 * k); };
    const auto modulationGroup = [&] (int k) noexcept
    { modulationFour (s.wowPhase.data() + 4 * k, bend + 4 * k, a.from (4 * k), ramped, modulation + 4 * k); };

    // Fills the lead before the serial loop starts. Bends come first because a modulation group
    // reads the bend group of the same number.
    for (int k = 0; k < juce::jmin (bendAhead, groups); ++k)
        bendGroup (k);
    for (int k = 0; k < juce::jmin (modulationAhead, groups); ++k)
        modulationGroup (k);

    const float c = followerCoefficient;
    float y = follower[0];
    for (int k = 0; k < groups; ++k)
    {
        if (k + bendAhead < groups)
            bendGroup (k + bendAhead);
        // Group k + 2 needs its bends, which were made two rounds earlier or in the opening loop.
        // Keep bendAhead at least as large as modulationAhead, or stale bends would be read.
        if (k + modulationAhead < groups)
            modulationGroup (k + modulationAhead);
        const int end = juce::jmin (4 * k + 4, n);
        for (int i = 4 * k; i < end; ++i)
        {
            // Each step moves a fixed share of the way to the input: from 0 towards a steady 1
            // with c = 0.002 it gives 0.002, then 0.003996. With c between 0 and 1 the result
            // stays within the input's range.
            y += (modulation[i] - y) * c;
            sink (i, y);
        }
    }
    follower[0] = dspcore::flushTiny (y);
}

template <typename Sink>
void WowFltrWaveGen::render (Scratch& s, int n, Sink&& sink) noexcept
{
    // The last phase is read at n - 1, so an empty block has to leave before that.
    if (n <= 0)
        return;

    float* wowPhase = s.wowPhase.data();
    float* flutterPhase = s.flutterPhase.data();
    wow.render (juce::dsp::AudioBlock<float> (&wowPhase, 1, (size_t) n), n);
    flutter.render (juce::dsp::AudioBlock<float> (&flutterPhase, 1, (size_t) n), n);
    lastWowPhase = wowPhase[n - 1];

    // One moving ramp is enough to take the per-sample path for both. Advancing both ramps there
    // by n steps keeps them in time with the audio.
    if (flutterIndex.isSmoothing() || wowAmount.isSmoothing())
    {
        // At rest a ramp gives its target, which the steady path uses.
        for (int i = 0; i < n; ++i)
        {
            s.index[(size_t) i] = flutterIndex.getNextValue() * perRadian;
            s.amount[(size_t) i] = wowAmount.getNextValue();
        }
        follow<true> (s, n, sink);
    }
    else
    {
        follow<false> (s, n, sink);
    }
}

//==============================================================================
void ZvWowFlutter::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jmax (1, (int) spec.numChannels);
    maxBlock = (int) spec.maximumBlockSize;

    const juce::dsp::ProcessSpec own { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numChannels };
    delayLine.prepare (own);
    gen.prepare (own);
    // At 44.1 kHz this is 0.1 x 2205 = 220.5 samples, or 5 ms. The cap takes over above 200 kHz
    // and holds it at 1000 samples, well inside the line.
    depthSamples = (float) (0.1 * juce::jmin (0.05 * spec.sampleRate, (double) maxDelaySamples));
    scratch.prepare (maxBlock);
    wholeDelays.assign ((size_t) juce::jmax (1, maxBlock), 0);
    fractions.assign ((size_t) juce::jmax (1, maxBlock), 0.0f);

    prepared = true;
    reset();
}

void ZvWowFlutter::reset()
{
    gen.reset();
    lastDelay = 0.0f;
}

// A rate that is not finite becomes 0 Hz, so a bad value cannot enter the phase.
void ZvWowFlutter::setRates (float wowHz, float flutterHz) noexcept
{
    gen.wow.setRate (finiteOr (wowHz, 0.0f));
    gen.flutter.setRate (finiteOr (flutterHz, 0.0f));
}

void ZvWowFlutter::setModAmounts (float wowAmount, float flutterAmount) noexcept
{
    // Not finite counts as 0, and the clamp bounds the delay by depthSamples, since the follower
    // cannot exceed its input's range.
    gen.wowAmount.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (wowAmount, 0.0f)));
    gen.flutterIndex.setTargetValue (0.9f * juce::jlimit (0.0f, 1.0f, finiteOr (flutterAmount, 0.0f)));
}

namespace
{
// A delay as the line holds one (a NaN reads as 0), split into whole samples and a fraction.
struct HeldDelay
{
    int whole;
    float fraction;

    HeldDelay (float d, float limit) noexcept
    {
        // The order of the comparisons matters: a NaN fails both, and the second then picks 0.
        // Converting a NaN to int would be undefined. A delay of 220.5 gives 220 and 0.5, -3 gives
        // 0, and 20000 is held to 10000.
        const float below = limit < d ? limit : d;
        const float held = 0.0f < below ? below : 0.0f;
        whole = (int) held; // held >= 0: truncation is floor
        fraction = held - (float) whole;
    }

    float samples() const noexcept { return (float) whole + fraction; }
};
} // namespace

void ZvWowFlutter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;

    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block)
    {
        const int n = (int) block.getNumSamples();
        const float limit = (float) maxDelaySamples, depth = depthSamples;
        HeldDelay last { 0.0f, limit };

        // Every channel follows the same delay, so the image does not wander.
        if (block.getNumChannels() == 2 && delayLine.inStep())
        {
            // Both channels pushed and read as each delay comes.
            auto ring = delayLine.stereoRing();
            float* left = block.getChannelPointer (0);
            float* right = block.getChannelPointer (1);
            // render advances the phases, ramps and follower, so it runs once per piece and not
            // once per channel. The sink is called in sample order, which leaves the final
            // sample's delay in last.
            gen.render (scratch, n, [&] (int i, float m) noexcept
            {
                last = HeldDelay (m * depth, limit);
                ring.pushAndRead (left[i], right[i], last.whole, last.fraction);
            });
            delayLine.commit (ring);
        }
        else
        {
            int* whole = wholeDelays.data();
            float* fraction = fractions.data();
            // The delays are stored first, so that the line can apply the same list to each
            // channel without running the generator again.
            gen.render (scratch, n, [&] (int i, float m) noexcept
            {
                last = HeldDelay (m * depth, limit);
                whole[i] = last.whole;
                fraction[i] = last.fraction;
            });
            delayLine.pushAndRead (block, whole, fraction);
        }
        lastDelay = last.samples();
    });
}
