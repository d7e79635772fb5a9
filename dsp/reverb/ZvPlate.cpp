// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/reverb/ZvPlate.h"

#include "dsp/blocks/FastExp.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Needed ahead of jlimit, whose comparisons are false for NaN and so let it through.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }

// Rounds down, so 0.0007 s at 44100 Hz (30.87) gives 30, and a short time at a low rate can give
// 0. Callers raise that to 1 before setting up a ramp.
int steps (double seconds, float rate) noexcept { return juce::jmax (0, (int) std::floor (seconds * (double) rate)); }

// Coefficient of a trapezoidal one-pole low-pass. A cutoff at a quarter of the rate gives t = 1
// and so 0.5. The cutoff must stay below half the rate, where the tangent blows up; safeCutoff
// sees to that.
float onePoleG (float cutoff, float rate) noexcept
{
    const float t = (float) std::tan (juce::MathConstants<double>::pi * (double) cutoff / (double) rate);
    return t / (1.0f + t);
}
} // namespace

float plate::safeCutoff (float hz, float sampleRate) noexcept
{
    // The upper bound is itself held at 1 Hz or more, so the limits cannot cross at tiny rates. At
    // 48 kHz the ceiling is 23760 Hz, and a NaN or infinite cutoff becomes 1000 Hz.
    return juce::jlimit (1.0f, juce::jmax (1.0f, 0.495f * sampleRate), finiteOr (hz, 1000.0f));
}

//==============================================================================
void APF_For_Reverb::resize (float rate)
{
    sampleRate = rate;
    // The length comes from delaySeconds, so the delay time has to be set before this call. The
    // product is truncated, with a floor of one sample.
    length = juce::jmax (1, (int) (rate * delaySeconds));
    ring.resize (length);
}

void APF_For_Reverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The ring is resized only when the rate changes. A new delay time at the same rate needs its
    // own call to resize.
    if (! juce::approximatelyEqual ((float) spec.sampleRate, sampleRate))
        resize ((float) spec.sampleRate);
    reset();
}

void APF_For_Reverb::reset()
{
    ring.clear();
}

void APF_For_Reverb::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() == 0)
        return;
    // Only channel 0 is processed, in place; further channels are left as they are.
    processBlock (block.getChannelPointer (0), (int) block.getNumSamples());
}

//==============================================================================
ModulatedAPF_For_Reverb::ModulatedAPF_For_Reverb()
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    // The window rises from 0 at x = 0 (0.46 - 0.5 + 0.04) to 1 at x = 0.5 (0.46 + 0.5 + 0.04) and
    // falls back to 0 at x = 1, so the sweep has no jump where the phase wraps.
    window.initialise ([] (float x) { return 0.46f - 0.5f * std::cos (twoPi * x) + 0.04f * std::cos (2.0f * twoPi * x); },
                       0.0f, 1.0f);
}

void ModulatedAPF_For_Reverb::resize (float rate)
{
    sampleRate = rate;
    const float r = juce::jmax (sampleRate, 1000.0f);
    length = juce::jmax (2, (int) (r * delaySeconds));
    ring.resize (length);
    // One sweep takes ten seconds. Its depth is 16 samples below the nominal delay: 683 samples at
    // 48 kHz sweeps between about 667 and 683.
    phaseIncrement = 0.1f / r;
    depthSeconds = 16.0f / r;
    baseSeconds = delaySeconds - depthSeconds;
    // A zero countdown makes the next sample recompute the delay, so a whole and fraction worked
    // out for the old ring are not used on the new one.
    updateCountdown = 0;
}

void ModulatedAPF_For_Reverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    const float rate = (float) spec.sampleRate;
    if (! juce::approximatelyEqual (rate, sampleRate))
        resize (rate);
    reset();
}

void ModulatedAPF_For_Reverb::reset()
{
    ring.clear();
    phase = 0.0f;
    // With the phase back at 0 the sweep restarts at its shortest delay, and the first sample
    // takes an update.
    updateCountdown = 0;
}

void ModulatedAPF_For_Reverb::updateDelay() noexcept
{
    // The update sample is followed by 63 samples at a fixed delay, so updates fall 64 samples
    // apart.
    updateCountdown = 64;
    lfoValue = window (phase);
    const float delaySamples = (lfoValue * depthSeconds + baseSeconds) * juce::jmax (sampleRate, 1000.0f);
    // Both interpolation taps stay inside the ring.
    const float limited = juce::jlimit (1.0f, (float) (length - 1), delaySamples);
    // The limit of length - 1 leaves room for the second tap, which reads one sample further back
    // than delayInt.
    delayInt = (int) std::floor (limited);
    delayFrac = juce::jmin (limited - (float) delayInt, 1.0f);
}

void ModulatedAPF_For_Reverb::processBlock (const float* in, float* out, int n) noexcept
{
    // The single case is run with K = 1, so one and two allpasses share the same arithmetic. in
    // and out may be the same buffer.
    ModulatedAPF_For_Reverb* const apf[] { this };
    const float* const ins[] { in };
    float* const outs[] { out };
    run (apf, ins, outs, n);
}

void ModulatedAPF_For_Reverb::processPair (ModulatedAPF_For_Reverb& a, float* xa, ModulatedAPF_For_Reverb& b, float* xb,
                                           int n) noexcept
{
    // run follows one countdown for both allpasses, so it needs them in step. Otherwise they go
    // one after the other, which gives the same result because they share no state.
    if (a.updateCountdown != b.updateCountdown)
    {
        a.processBlock (xa, xa, n);
        b.processBlock (xb, xb, n);
        return;
    }
    ModulatedAPF_For_Reverb* const apf[] { &a, &b };
    const float* const ins[] { xa, xb };
    float* const outs[] { xa, xb };
    run (apf, ins, outs, n);
}

// K allpasses whose updates fall on the same samples.
template <int K>
void ModulatedAPF_For_Reverb::run (ModulatedAPF_For_Reverb* const (&apf)[K], const float* const (&in)[K],
                                   float* const (&out)[K], int n) noexcept
{
    // Between two updates the delay holds still: such a stretch runs as one piece, read as a
    // run of the ring, when it is no longer than the delay (so it reads only samples written
    // before it). The phase still steps sample by sample, as processSample steps it.
    constexpr int maxPiece = 64;
    // State is worked on in local copies and stored back after the loop. Until then the members
    // are stale, apart from what the update branch writes for updateDelay.
    plate::Ring::View r[K];
    float g[K], increment[K], ph[K], frac[K];
    int whole[K];
    for (int k = 0; k < K; ++k)
    {
        r[k] = apf[k]->ring.view();
        g[k] = apf[k]->gain;
        increment[k] = apf[k]->phaseIncrement;
        ph[k] = apf[k]->phase;
        whole[k] = apf[k]->delayInt;
        frac[k] = apf[k]->delayFrac;
    }
    int countdown = apf[0]->updateCountdown;
    // One entry more than a piece, because interpolation at the oldest sample also needs its older
    // neighbour.
    float e[maxPiece + 1], v[maxPiece];
    for (int i = 0; i < n;)
    {
        // Covers both a countdown that has run down to 1 and the 0 left by reset or resize.
        if (countdown <= 1)
        {
            // This sample takes the next update.
            for (int k = 0; k < K; ++k)
            {
                auto& a = *apf[k];
                ph[k] += increment[k];
                if (ph[k] >= 1.0f)
                    ph[k] -= 1.0f;
                // updateDelay reads the phase from the member, so the local one has to be stored
                // first.
                a.phase = ph[k];
                a.updateDelay();
                whole[k] = a.delayInt;
                frac[k] = a.delayFrac;
                const float x0 = r[k].back (whole[k]);
                const float x1 = r[k].back (whole[k] + 1);
                const float d = x0 + (x1 - x0) * frac[k];
                // The delayed value d is read before w is written. What goes into the ring is
                // input plus g times d, and the output is d minus g times w, which together pass
                // all frequencies at equal level.
                const float w = in[k][i] + g[k] * d;
                r[k].write (w);
                out[k][i] = d - g[k] * w;
            }
            countdown = apf[0]->updateCountdown;
            ++i;
            continue;
        }
        // Stops one sample short of the next update, which the branch above handles. With n = 100
        // and a long delay, an update at 0 is followed by 63 samples, an update at 64 and then 35
        // samples, leaving the countdown at 29.
        int m = std::min ({ n - i, countdown - 1, maxPiece });
        for (int k = 0; k < K; ++k)
            m = std::min (m, whole[k]);
        for (int j = 0; j < m; ++j)
            for (int k = 0; k < K; ++k)
            {
                ph[k] += increment[k];
                if (ph[k] >= 1.0f)
                    ph[k] -= 1.0f;
            }
        countdown -= m;
        for (int k = 0; k < K; ++k)
        {
            // e[j + 1] and e[j] are the samples whole and whole + 1 back at sample j.
            r[k].run (whole[k] - m, m + 1, e);
            const float* x = in[k] + i;
            float* y = out[k] + i;
            const float gk = g[k], fk = frac[k];
            for (int j = 0; j < m; ++j)
            {
                // a is the nearer tap and e[j] the one a sample older, so a larger fraction leans
                // towards the older sample. x[j] is read before y[j] is written, which keeps
                // in-place use correct.
                const float a = e[j + 1];
                const float d = a + (e[j] - a) * fk;
                v[j] = x[j] + gk * d;
                y[j] = d - gk * v[j];
            }
            // Written only after the whole piece is computed, which works because m does not
            // exceed the delay.
            r[k].writeRun (v, m);
        }
        i += m;
    }
    for (int k = 0; k < K; ++k)
    {
        apf[k]->phase = ph[k];
        // Each allpass gets the same countdown, so a pair that entered in step is still in step
        // for the next block.
        apf[k]->updateCountdown = countdown;
        apf[k]->ring.commit (r[k]);
    }
}

void ModulatedAPF_For_Reverb::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() == 0)
        return;
    float* x = block.getChannelPointer (0);
    processBlock (x, x, (int) block.getNumSamples());
}

//==============================================================================
void ZvNoFbMtapDelay::setSize (int n, int tap1, int tap2, int tap3, int tap4)
{
    length = juce::jmax (1, n);
    ring.resize (length);
    // Taps are distances back in samples, held within 1 and the ring length.
    taps = { juce::jlimit (1, length, tap1), juce::jlimit (1, length, tap2), juce::jlimit (1, length, tap3),
             juce::jlimit (1, length, tap4) };
}

void ZvModMtapDelay::setSize (int n, int tap1, int tap2, int tap3, int, float ratio)
{
    length = juce::jmax (1, n);
    ring.resize (length);
    // The fourth tap argument is ignored and its position set to 0. Positions are not limited
    // here, so callers must pass taps that fit the length.
    positions = { (float) tap1, (float) tap2, (float) tap3, 0.0f };
    // The excursion is one value for all taps, taken from the first: 3719 samples with a ratio of
    // 0.03 gives 111.57 samples.
    excursions.fill ((float) tap1 * ratio);
}

//==============================================================================
DattoroDiffuser::DattoroDiffuser()
{
    for (size_t k = 0; k < allpasses.size(); ++k)
    {
        allpasses[k].setGain (gains[k]);
        // The lengths are counts of samples. Dividing by the rate here and multiplying by it in
        // resize gives the same count at any rate, give or take the truncation.
        allpasses[k].setDelaySeconds ((float) lengths[k] / sampleRate);
        allpasses[k].resize (sampleRate);
    }
    inputLowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    preDelaySamples.setCurrentAndTargetValue (0.0f);
}

void DattoroDiffuser::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The left and right inputs are summed before these stages, so they need state for one channel
    // only.
    const juce::dsp::ProcessSpec mono { spec.sampleRate, spec.maximumBlockSize, 1 };
    inputLowPass.prepare (mono);
    sampleRate = (float) spec.sampleRate;
    // Holds just over half a second: 24960 samples at 48 kHz. The floor of 4 keeps the limit of
    // capacity - 2 used in run above zero.
    preDelayCapacity = juce::jmax (4, (int) (0.52 * spec.sampleRate));
    preDelay.prepare (mono);
    preDelay.setMaximumDelayInSamples (preDelayCapacity);
    preDelay.reset();
    // 12 kHz, or below half the rate where the rate is too low for it.
    inputCutoff = plate::safeCutoff (12000.0f, sampleRate);
    inputLowPass.setCutoffFrequency (inputCutoff);
    for (size_t k = 0; k < allpasses.size(); ++k)
    {
        allpasses[k].setDelaySeconds ((float) lengths[k] / sampleRate);
        allpasses[k].resize (sampleRate);
    }
    // The target in samples follows the rate.
    const float x = lastPreDelay;
    // A value outside 0 to 1 makes sure setPreDelay does not return early on an unchanged setting,
    // so the target is worked out again at the new rate.
    lastPreDelay = -1.0f;
    setPreDelay (x);
    prepared = true;
    reset();
}

void DattoroDiffuser::reset()
{
    inputLowPass.reset();
    for (auto& a : allpasses)
        a.reset();
    preDelaySamples.reset (juce::jmax (1, steps (0.03, sampleRate)));
    // The pre-delay starts at its target after a reset instead of gliding there over the 30 ms
    // ramp.
    preDelaySamples.setCurrentAndTargetValue (preDelaySamples.getTargetValue());
}

void DattoroDiffuser::setPreDelay (float x) noexcept
{
    x = juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.0f));
    if (juce::approximatelyEqual (x, lastPreDelay))
        return;
    lastPreDelay = x;
    // The target is in samples: a curve value of 0.2 at 48 kHz gives 0.2 x 0.5 x 48000 = 4800.
    preDelaySamples.setTargetValue (fastExpCurve20 (x) * 0.5f * sampleRate);
}

void DattoroDiffuser::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    run (context, nullptr, nullptr);
}

void DattoroDiffuser::process (const juce::dsp::ProcessContextReplacing<float>& context, TptOnePole& highPass,
                               TptOnePole& lowPass) noexcept
{
    run (context, &highPass, &lowPass);
}

void DattoroDiffuser::run (const juce::dsp::ProcessContextReplacing<float>& context, TptOnePole* highPass,
                           TptOnePole* lowPass) noexcept
{
    auto& block = context.getOutputBlock();
    const size_t channels = block.getNumChannels();
    const int n = (int) block.getNumSamples();
    const bool filters = highPass != nullptr && lowPass != nullptr;
    // The band filters run on their own here when the block is not stereo or the diffuser is not
    // prepared. Otherwise they run inside the loop below, so a block is not filtered twice.
    if (filters && (channels < 2 || ! prepared))
        TptOnePole::processCascade (*highPass, *lowPass, context);
    if (channels == 0 || n == 0 || ! prepared)
        return;

    // Per sample: the mono sum, the pre-delay and the input low-pass, whose recursion
    // overlaps the band filters' when they run in the same pass.
    float* x = block.getChannelPointer (0);
    const float* r = channels >= 2 ? block.getChannelPointer (1) : nullptr;
    // The ring and the low-pass state are local to the loop and must be committed after it, or the
    // next block would continue from old state.
    auto ring = preDelay.ring (0);
    auto smooth = inputLowPass.channel (0);
    const float maxDelay = (float) (preDelayCapacity - 2);
    // nextDelay is a callable so that a steady delay costs nothing per sample, while a gliding one
    // steps its smoother exactly once per sample.
    auto diffuse = [&] (auto nextDelay)
    {
        const auto step = [&] (int i, float mono)
        {
            ring.push (mono);
            // The mono value was taken from x[i] before this overwrites it, so the pass can work
            // in place. Two equal channels of 0.5 enter as 0.707.
            x[i] = smooth.step (ring.read (nextDelay()));
        };
        if (filters && r != nullptr)
            TptOnePole::processCascade (*highPass, *lowPass, x, r, n,
                                        [&] (int i, float left, float right) { step (i, (left + right) * 0.707f); });
        else if (r != nullptr)
            for (int i = 0; i < n; ++i)
                step (i, (x[i] + r[i]) * 0.707f);
        else
            for (int i = 0; i < n; ++i)
                step (i, x[i]);
    };
    if (! preDelaySamples.isSmoothing())
    {
        const float target = juce::jlimit (0.0f, maxDelay, preDelaySamples.getTargetValue());
        preDelay.setDelay (target);
        const float d = FastDelayLine::clampDelay (target, ring.maxDelay);
        diffuse ([d] { return d; });
    }
    else
    {
        float d = 0.0f;
        diffuse ([&]
        {
            d = juce::jlimit (0.0f, maxDelay, preDelaySamples.getNextValue());
            return FastDelayLine::clampDelay (d, ring.maxDelay);
        });
        // Leaves the delay line set to the last delay the glide reached.
        preDelay.setDelay (d);
    }
    preDelay.commit (0, ring);
    inputLowPass.commit (0, smooth);
    inputLowPass.snapToZero();

    // The allpasses run in series over the mono signal, each on the output of the one before.
    for (auto& a : allpasses)
        a.processBlock (x, n);

    if (channels >= 2)
        juce::FloatVectorOperations::copy (block.getChannelPointer (1), x, n);
}

//==============================================================================
namespace
{
// q = -(m[j] x excursion): base[j] = floor (q), frac[j] = q - base[j].
void lfoOffsets (const float* m, float excursion, int n, int* base, float* frac) noexcept
{
    // Truncation goes towards zero, so a negative q with a fraction needs one taken off. With m =
    // 0.5 and an excursion of 111.57, q = -55.785 truncates to -55, the base becomes -56 and the
    // fraction 0.215.
    int j = 0;
#if defined(__SSE2__)
    // Four at a time with the same operations: the truncation, and a compare whose mask
    // (-1 where true) takes one off.
    const __m128 e = _mm_set1_ps (excursion), sign = _mm_set1_ps (-0.0f);
    for (; j + 4 <= n; j += 4)
    {
        // Flipping the sign bit negates the product, as the minus does in the scalar loop.
        const __m128 q = _mm_xor_ps (_mm_mul_ps (_mm_loadu_ps (m + j), e), sign);
        const __m128i t = _mm_cvttps_epi32 (q);
        const __m128i b = _mm_add_epi32 (t, _mm_castps_si128 (_mm_cmplt_ps (q, _mm_cvtepi32_ps (t))));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (base + j), b);
        _mm_storeu_ps (frac + j, _mm_sub_ps (q, _mm_cvtepi32_ps (b)));
    }
#endif
    // Takes the last one to three samples after the vector loop, or all of them without SSE2.
    for (; j < n; ++j)
    {
        const float q = -(m[j] * excursion);
        const int t = (int) q;
        base[j] = q < (float) t ? t - 1 : t;
        frac[j] = q - (float) base[j];
    }
}
} // namespace

DattoroTank::DattoroTank()
{
    // The shape stays between 0 and 1, so the offsets made from it are zero or negative:
    // modulation only brings a tap nearer, never past its nominal distance.
    lfoShape.initialise ([] (float x) { return std::abs (std::cos (juce::MathConstants<float>::pi * x)); }, 0.0f, 1.0f, 128);
    decay.setCurrentAndTargetValue (std::sqrt (0.4f) * 0.699f + 0.3f);
    damping.setCurrentAndTargetValue (0.5f);
    modRate.setCurrentAndTargetValue (0.5f);
    modDepth.setCurrentAndTargetValue (0.1f);

    // These lengths hold until prepare, which sets its own for the modulated allpasses.
    modApfA.setDelaySeconds (688.0f / sampleRate);
    modApfB.setDelaySeconds (908.0f / sampleRate);
    modApfA.resize (sampleRate);
    modApfB.resize (sampleRate);
    apfA.setDelaySeconds (1801.0f / sampleRate);
    apfB.setDelaySeconds (2657.0f / sampleRate);
    apfA.resize (sampleRate);
    apfB.resize (sampleRate);
    delayA.setSize (4451, 4451, 353, 3623, 1987);
    delayB.setSize (4217, 4217, 263, 2971, 2111);
    delayC.setSize (3719, 3719, 1063, 2671, 0, 0.03f);
    delayD.setSize (3163, 3163, 127, 1997, 0, 0.03f);
    updateDampingFilter();
}

void DattoroTank::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    lfoScratch.setSize (2, maxBlock + 4, false, true, false);
    lfoScratch.clear();

    const float rate = juce::jmax (sampleRate, 1000.0f);
    const juce::dsp::ProcessSpec lfoSpec { (double) rate, (juce::uint32) maxBlock, 1 };
    for (auto* lfo : { &lfo1, &lfo2 })
    {
        lfo->bpm = 120.0f;
        lfo->prepare (lfoSpec);
        lfo->increment.reset (juce::jmax (1, steps (0.005, rate)));
        lfo->samplesPerBeat = rate * 60.0f / 120.0f;
    }
    // Starting speeds in cycles per sample, set after the ramp length. process gives both LFOs new
    // targets on each block.
    lfo1.increment.setCurrentAndTargetValue (1.08f / rate);
    lfo2.increment.setCurrentAndTargetValue (0.73f / rate);

    modApfA.setDelaySeconds (683.0f / sampleRate);
    modApfA.setGain (0.7f);
    apfA.setDelaySeconds (1801.0f / sampleRate);
    apfA.setGain (0.51f);
    modApfB.setDelaySeconds (929.0f / sampleRate);
    modApfB.setGain (0.7f);
    apfB.setDelaySeconds (2657.0f / sampleRate);
    apfB.setGain (0.51f);
    for (auto* a : { &modApfA, &modApfB })
    {
        // resize is called directly because the delay times were just set and prepare would skip
        // it at an unchanged rate. The prepare that follows finds the rate already stored and only
        // clears the state.
        a->resize (sampleRate);
        a->prepare (spec);
    }
    for (auto* a : { &apfA, &apfB })
    {
        a->resize (sampleRate);
        a->prepare (spec);
    }

    delayA.setSize (4451, 4451, 353, 3623, 1987);
    delayB.setSize (4217, 4217, 263, 2971, 2111);
    delayC.setSize (3719, 3719, 1063, 2671, 0, 0.03f);
    delayD.setSize (3163, 3163, 127, 1997, 0, 0.03f);

    // Decay, damping and modRate advance once per process call, so their ramps are counted in
    // blocks: at 48 kHz decay takes 33 blocks and damping 19. Only modDepth steps per sample.
    decay.reset (juce::jmax (1, steps (0.0007, sampleRate)));
    damping.reset (juce::jmax (1, steps (0.0004, sampleRate)));
    modRate.reset (juce::jmax (1, steps (0.0005, sampleRate)));
    modDepth.reset (juce::jmax (1, steps (0.005, sampleRate)));
    for (auto* r : { &decay, &damping, &modRate, &modDepth })
        r->setCurrentAndTargetValue (r->getTargetValue());
    // Reads the current damping value, so it has to follow the jump to the target above.
    updateDampingFilter();

    reset();
}

void DattoroTank::reset()
{
    // Clears the audio state only. LFO phases and parameter ramps carry on from where they were.
    feedbackToLeft = feedbackToRight = 0.0f;
    modApfA.reset();
    modApfB.reset();
    apfA.reset();
    apfB.reset();
    delayA.reset();
    delayB.reset();
    delayC.reset();
    delayD.reset();
    dampState.fill (0.0f);
}

void DattoroTank::setDamping (float x) noexcept
{
    x = juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.5f));
    constexpr float ln8 = 2.0794415f;
    // Maps 0 to 1, 0.5 to about 0.261 and 1 to 0, so a higher setting gives a lower cutoff and a
    // darker tail.
    damping.setTargetValue ((rationalExp (ln8 * (1.0f - x)) - 1.0f) / 7.0f);
}

void DattoroTank::setDecay (float x) noexcept
{
    x = juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.35f));
    // Runs from 0.11 at 0 to 0.9995 at 1. Staying below 1 makes the loop lose level on each pass.
    decay.setTargetValue (std::pow (x, 0.4f) * 0.8895f + 0.11f);
}

void DattoroTank::setModulation (float rate, float depth) noexcept
{
    modRate.setTargetValue (finiteOr (rate, 0.5f));
    modDepth.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (depth, 0.0f)));
}

void DattoroTank::updateDampingFilter() noexcept
{
    const float top = juce::jmin (0.5f * sampleRate, 14000.0f);
    // At 48 kHz top is 14000 Hz, so a damping value of 0.261 gives about 5130 Hz. At low rates top
    // falls with half the rate, and safeCutoff keeps the result usable.
    dampingCutoff = plate::safeCutoff (2000.0f + (top - 2000.0f) * damping.getCurrentValue(), sampleRate);
    dampG = onePoleG (dampingCutoff, sampleRate);
}

void DattoroTank::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;
    // The LFO scratch is sized for maxBlock, so no more samples than that are processed in one
    // call.
    const int n = juce::jmin ((int) block.getNumSamples(), maxBlock);
    if (n <= 0)
        return;

    if (damping.isSmoothing())
    {
        // One step per block: the coefficient is recomputed only while damping moves and is
        // constant within a block.
        damping.getNextValue();
        updateDampingFilter();
    }

    const float r = modRate.getNextValue();
    const float rate = juce::jmax (sampleRate, 1000.0f);
    lfo1.increment.setTargetValue (std::abs (r) / rate);
    // The second LFO runs at 0.7 of the first one's speed, so the two modulated delays drift
    // against each other. The absolute value lets a negative rate act as its positive one.
    lfo2.increment.setTargetValue (std::abs (0.7f * r) / rate);

    float* m1 = lfoScratch.getWritePointer (0);
    float* m2 = lfoScratch.getWritePointer (1);
    lfo1.render (juce::dsp::AudioBlock<float> (&m1, 1, (size_t) n), n);
    lfo2.render (juce::dsp::AudioBlock<float> (&m2, 1, (size_t) n), n);
    lfoShape.process (m1, m1, (size_t) n);
    lfoShape.process (m2, m2, (size_t) n);
    if (modDepth.isSmoothing())
        for (int i = 0; i < n; ++i)
        {
            // Taken once per sample and used for both LFOs; a call for each would run the ramp at
            // double speed.
            const float depth = modDepth.getNextValue();
            m1[i] *= depth;
            m2[i] *= depth;
        }
    else
    {
        const float depth = modDepth.getTargetValue();
        for (int i = 0; i < n; ++i)
        {
            m1[i] *= depth;
            m2[i] *= depth;
        }
    }

    const float h = decay.getNextValue();
    LoopState st { dampState[0], dampState[1], feedbackToLeft, feedbackToRight };
    float* inL = block.getChannelPointer (0);
    float* inR = block.getChannelPointer (1);
    // Pieces are kept short so that the cross-feed taps read only samples written before the
    // piece. st carries damping and feedback from one piece to the next.
    for (int start = 0; start < n; start += pieceLength)
        runPiece (inL + start, inR + start, m1 + start, m2 + start, juce::jmin (pieceLength, n - start), h, dampG, st);
    const float sL = st.sL, sR = st.sR, fbL = st.fbL, fbR = st.fbR;

    // Tiny values are set to zero so that a fading tail does not linger in slow denormal numbers.
    dampState[0] = std::abs (sL) < 1.0e-8f ? 0.0f : sL;
    dampState[1] = std::abs (sR) < 1.0e-8f ? 0.0f : sR;
    feedbackToLeft = std::abs (fbL) < 1.0e-8f ? 0.0f : fbL;
    feedbackToRight = std::abs (fbR) < 1.0e-8f ? 0.0f : fbR;
}

// One piece of the loop, stage by stage, with the arithmetic of a sample-by-sample loop
// in which sample j runs
//   aL = modApfA (inL + fbL), aR = modApfB (inR + fbR); delays A, B (taps read, then
//   written); damping of their ends; bL = apfA (h dL), bR = apfB (h dR); delays C, D
//   (taps read at the LFO's offset, then written); fbR = h c0, fbL = h d0; the outputs
//   from taps inside the tank.
// The cross-feed taps c0 and d0 and the ends of delays A and B lie further back than a
// piece is long: they are read before the piece is written, j writes short of where the
// ring ends up. Every other tap
// is read once its ring holds the whole piece, n - j writes back; no ring wraps onto a
// tap inside a piece.
void DattoroTank::runPiece (float* inL, float* inR, const float* m1, const float* m2, int n, float h, float g,
                            LoopState& st) noexcept
{
    jassert (n <= pieceLength);
    float fC[pieceLength], fD[pieceLength], yL[pieceLength], yR[pieceLength];
    float xL[pieceLength], xR[pieceLength], tL[pieceLength], tR[pieceLength];
    int baseC[pieceLength], baseD[pieceLength];
    const float excC = delayC.excursion (0), excD = delayD.excursion (0);
    auto A = delayA.getRing().view(), B = delayB.getRing().view();
    auto C = delayC.getRing().view(), D = delayD.getRing().view();
    // The positions are whole numbers held as floats, so the casts lose nothing.
    const int c0At = (int) delayC.position (0), c1At = (int) delayC.position (1), c2At = (int) delayC.position (2);
    const int d0At = (int) delayD.position (0), d1At = (int) delayD.position (1), d2At = (int) delayD.position (2);
    auto lerp = [] (const plate::Ring::View& r, int i, float f) noexcept
    {
        const float a = r.back (i);
        const float b = r.back (i + 1);
        return a + (b - a) * f;
    };

    // The LFO offsets' whole samples (floor) and fractions.
    lfoOffsets (m1, excC, n, baseC, fC);
    lfoOffsets (m2, excD, n, baseD, fD);

    // The damping runs in the loop of the cross-feed: its recursion is latency bound and
    // overlaps the feed's reads.
    A.run (delayA.tapDistance (0) - n, n, tL);
    // Reads the sample leaving each delay before the piece is written. With a tap of 4217 and n =
    // 4 the reads are 4217, 4216, 4215 and 4214 back.
    B.run (delayB.tapDistance (0) - n, n, tR);
    float fbL = st.fbL, fbR = st.fbR, sL = st.sL, sR = st.sR;
    for (int j = 0; j < n; ++j)
    {
        // The allpasses' inputs, fed back from the other branch's end.
        const float c0 = lerp (C, c0At + baseC[j] - j, fC[j]);
        // The base is zero or negative and shortens the distance. In C, a full LFO value gives an
        // offset of -111.57: base -112 and fraction 0.43, so the read lies between 3607 and 3608
        // back.
        const float d0 = lerp (D, d0At + baseD[j] - j, fD[j]);
        xL[j] = inL[j] + fbL;
        // Takes effect at the next sample, so the feedback has one extra sample of delay. Left is
        // fed from D and right from C, which crosses the branches.
        fbL = h * d0;
        xR[j] = inR[j] + fbR;
        fbR = h * c0;
        // Damping and decay of each branch's end, for its second allpass.
        float v = (tL[j] - sL) * g;
        const float dL = v + sL;
        // Trapezoidal one-pole step: from a state of 0, an input of 1 with g = 0.5 gives an output
        // of 0.5 and a state of 1.
        sL = dL + v;
        yL[j] = h * dL;
        v = (tR[j] - sR) * g;
        const float dR = v + sR;
        sR = dR + v;
        yR[j] = h * dR;
    }
    st.fbL = fbL;
    st.fbR = fbR;
    st.sL = sL;
    st.sR = sR;
    // Both allpasses are prepared and reset together, so they normally run as a pair. xL and xR
    // then hold what delays A and B store.
    ModulatedAPF_For_Reverb::processPair (modApfA, xL, modApfB, xR, n);
    A.writeRun (xL, n);
    B.writeRun (xR, n);
    apfA.processBlock (yL, n);
    apfB.processBlock (yR, n);
    C.writeRun (yL, n);
    D.writeRun (yR, n);

    // Left: b263 + b2971 + d1997 - a1987 - c1063, summed in that order; right: a353 +
    // a3623 + c2671 - b2111 - d127. One pass for both.
    B.run (delayB.tapDistance (1), n, tL);
    // xL, xR, yL and yR are already in the rings, so they serve as tap buffers from here on. The
    // rings now hold the piece, so with n = 4 this tap reads 2975 down to 2972 back.
    B.run (delayB.tapDistance (2), n, xL);
    A.run (delayA.tapDistance (3), n, yL);
    A.run (delayA.tapDistance (1), n, tR);
    A.run (delayA.tapDistance (2), n, xR);
    B.run (delayB.tapDistance (3), n, yR);
    // Sample j's offset tap k back in C (or D) is back (k + base[j] + n - j): a position
    // atC[j] less k, atC[j] found once per sample (in the place of the bases).
    int* const atC = baseC;
    int* const atD = baseD;
    for (int j = 0; j < n; ++j)
    {
        // With pos = 100, base = -3, n = 4 and j = 1 this gives 100, so a tap at 10 reads index
        // 90, the same as 10 samples back.
        atC[j] = C.pos - baseC[j] - n + j;
        atD[j] = D.pos - baseD[j] - n + j;
    }
    auto tap = [] (const plate::Ring::View& r, int at, int k, float f) noexcept
    {
        // at - k can go below zero; the mask wraps it into the ring.
        const float a = r.data[(at - k) & r.mask];
        const float b = r.data[(at - k - 1) & r.mask];
        return a + (b - a) * f;
    };
    for (int j = 0; j < n; ++j)
    {
        const float left = tL[j] + xL[j] + tap (D, atD[j], d2At, fD[j]) - yL[j];
        // The input was already taken into xL, so it can be overwritten, and the output holds no
        // direct signal. Each side adds taps from the opposite branch and subtracts taps from its
        // own.
        inL[j] = 0.6f * (left - tap (C, atC[j], c1At, fC[j]));
        const float right = tR[j] + xR[j] + tap (C, atC[j], c2At, fC[j]) - yR[j];
        inR[j] = 0.6f * (right - tap (D, atD[j], d1At, fD[j]));
    }

    // Stores the advanced write positions; without this the next piece would write over this one.
    delayA.getRing().commit (A);
    delayB.getRing().commit (B);
    delayC.getRing().commit (C);
    delayD.getRing().commit (D);
}
