// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/pitch/ZvFreqShifter.h"

#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/FastExp.h"

#include <cmath>
#include <complex>

namespace
{
// One complex residue and one complex pole of a partial fraction. The poles in the table have
// negative real parts, so each section decays, and positive imaginary parts, so the bank favours
// positive frequencies.
struct Section
{
    float resRe, resIm, poleRe, poleIm;
};

// Residues and poles of the analytic filter at unit scale.
constexpr Section sections[FreqShifterChannel::numSections] = {
    { -0.000224f, 0.005434f, -0.004953f, 0.009257f },      { 0.01075f, -0.017389f, -0.017859f, 0.027349f },
    { -0.04567959f, 0.02291669f, -0.041371f, 0.074475f }, { 0.112825f, 0.002784f, -0.088214f, 0.178349f },
    { -0.208067f, -0.104628f, -0.179229f, 0.396013f },    { 0.287178f, 0.3361924f, -0.338261f, 0.829229f },
    { -0.2546753f, -0.683033f, -0.557688f, 1.612985f },   { 0.048108f, 0.954061f, -0.735157f, 2.799873f },
    { 0.227861f, -0.891273f, -0.719057f, 4.163961f },     { -0.365411f, 0.525088f, -0.517871f, 5.297248f },
    { 0.280729f, -0.155131f, -0.280197f, 5.995986f },     { -0.093506f, 0.005122f, -0.085275f, 6.304849f },
};

float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

// Turns each continuous pole p into the discrete pole exp (scale x p) and scales its residue to
// match. The gain goes into the residues and the direct term alone, so it changes the level and
// not the response's shape. The states are cleared, since they belong to the old coefficients.
void FreqShifterChannel::prepare (const juce::dsp::ProcessSpec& spec, float gain) noexcept
{
    // The cap applies below about 43.5 kHz. The highest pole then sits at 0.46 x 6.305 = 2.90 rad,
    // under pi. At 32 kHz the uncapped 0.625 would give 3.94 rad, which wraps round to a negative
    // frequency.
    const float scale = juce::jmin (20000.0f / (float) spec.sampleRate, 0.46f);
    for (int k = 0; k < numSections; ++k)
    {
        const auto& s = sections[k];
        rr[(size_t) k] = gain * scale * s.resRe;
        ri[(size_t) k] = gain * scale * s.resIm;
        // The real part is negative, so m is below 1 and the section is stable. For the last
        // section at 44.1 kHz, m is about 0.96 and the angle about 2.86 rad.
        const float m = std::exp (scale * s.poleRe);
        zr[(size_t) k] = m * std::cos (scale * s.poleIm);
        zi[(size_t) k] = m * std::sin (scale * s.poleIm);
    }
    direct = gain * 0.000524f * scale;
    reset();
}

void FreqShifterChannel::reset() noexcept
{
    for (auto& c : sr)
        c.fill (0.0f);
    for (auto& c : si)
        c.fill (0.0f);
}

namespace
{
// Sum of 12 in three four-lane partial sums, which the compiler keeps in vector lanes.
inline float sum12 (const float* v) noexcept
{
    const float l0 = v[0] + v[4] + v[8], l1 = v[1] + v[5] + v[9];
    const float l2 = v[2] + v[6] + v[10], l3 = v[3] + v[7] + v[11];
    // Keep this grouping in step with the SSE overload: float addition depends on order, and
    // another grouping could round differently.
    return (l0 + l1) + (l2 + l3);
}
} // namespace

// Each section is a complex one-pole, state = z x state + r x input, and the output sums the
// updated states. The input is real, so the direct term adds to the real part only. The pair
// returned is the analytic signal.
std::pair<float, float> FreqShifterChannel::processReal (float x, int channel) noexcept
{
    float* a = sr[(size_t) channel].data();
    float* b = si[(size_t) channel].data();
    // New states go to temporaries because both lines need the old real and imaginary parts.
    alignas (16) float nr[numSections], ni[numSections];
    for (int k = 0; k < numSections; ++k)
    {
        nr[k] = zr[(size_t) k] * a[k] - zi[(size_t) k] * b[k] + rr[(size_t) k] * x;
        ni[k] = zr[(size_t) k] * b[k] + zi[(size_t) k] * a[k] + ri[(size_t) k] * x;
    }
    std::copy (nr, nr + numSections, a);
    std::copy (ni, ni + numSections, b);
    return { direct * x + sum12 (nr), sum12 (ni) };
}

// As processReal, but the residue multiplies a complex input: (rr + j ri)(ure + j uim) gives the
// two extra products, and the direct term now reaches both parts.
std::pair<float, float> FreqShifterChannel::processComplex (float ure, float uim, int channel) noexcept
{
    float* a = sr[(size_t) channel].data();
    float* b = si[(size_t) channel].data();
    alignas (16) float nr[numSections], ni[numSections];
    for (int k = 0; k < numSections; ++k)
    {
        nr[k] = zr[(size_t) k] * a[k] - zi[(size_t) k] * b[k] + rr[(size_t) k] * ure - ri[(size_t) k] * uim;
        ni[k] = zr[(size_t) k] * b[k] + zi[(size_t) k] * a[k] + rr[(size_t) k] * uim + ri[(size_t) k] * ure;
    }
    std::copy (nr, nr + numSections, a);
    std::copy (ni, ni + numSections, b);
    return { direct * ure + sum12 (nr), direct * uim + sum12 (ni) };
}

#if defined(__SSE2__)
namespace
{
// sum12 of three registers holding v[0..3], v[4..7], v[8..11]: the lane sums first,
// then (l0 + l1) + (l2 + l3), as sum12 adds them.
inline float sum12 (__m128 a, __m128 b, __m128 c) noexcept
{
    const __m128 l = _mm_add_ps (_mm_add_ps (a, b), c);
    // Lane sums of 1, 2, 3, 4 become 3, 3, 7, 7 here. The next line brings the upper 7 down and
    // adds it to the lower 3, giving 10.
    const __m128 pairs = _mm_add_ps (l, _mm_shuffle_ps (l, l, _MM_SHUFFLE (2, 3, 0, 1))); // l0+l1, ., l2+l3, .
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
}
} // namespace

// Takes a copy of the channel's state for a loop to hold in registers. The steps change just that
// copy, so keep has to store it afterwards or the filter forgets the block. The aligned loads need
// the state arrays on 16-byte boundaries.
FreqShifterChannel::Lanes FreqShifterChannel::lanes (int channel) const noexcept
{
    Lanes l;
    for (int j = 0; j < 3; ++j)
    {
        l.re[j] = _mm_load_ps (sr[(size_t) channel].data() + 4 * j);
        l.im[j] = _mm_load_ps (si[(size_t) channel].data() + 4 * j);
    }
    return l;
}

void FreqShifterChannel::keep (int channel, const Lanes& l) noexcept
{
    for (int j = 0; j < 3; ++j)
    {
        _mm_store_ps (sr[(size_t) channel].data() + 4 * j, l.re[j]);
        _mm_store_ps (si[(size_t) channel].data() + 4 * j, l.im[j]);
    }
}

inline std::pair<float, float> FreqShifterChannel::stepReal (Lanes& l, float x) const noexcept
{
    const __m128 vx = _mm_set1_ps (x);
    for (int j = 0; j < 3; ++j)
    {
        // Both old parts are held before l.re is overwritten, since the imaginary update still
        // needs the old real part.
        const __m128 a = l.re[j], b = l.im[j];
        const __m128 pr = _mm_load_ps (zr.data() + 4 * j), pi = _mm_load_ps (zi.data() + 4 * j);
        l.re[j] = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (pr, a), _mm_mul_ps (pi, b)), _mm_mul_ps (_mm_load_ps (rr.data() + 4 * j), vx));
        l.im[j] = _mm_add_ps (_mm_add_ps (_mm_mul_ps (pr, b), _mm_mul_ps (pi, a)), _mm_mul_ps (_mm_load_ps (ri.data() + 4 * j), vx));
    }
    return { direct * x + sum12 (l.re[0], l.re[1], l.re[2]), sum12 (l.im[0], l.im[1], l.im[2]) };
}

// Returns the real part alone and saves one sum. The imaginary states must still be updated,
// because the rotation by the pole feeds them into the real states at the next sample.
inline float FreqShifterChannel::stepComplexReal (Lanes& l, float ure, float uim) const noexcept
{
    const __m128 vre = _mm_set1_ps (ure), vim = _mm_set1_ps (uim);
    for (int j = 0; j < 3; ++j)
    {
        const __m128 a = l.re[j], b = l.im[j];
        const __m128 pr = _mm_load_ps (zr.data() + 4 * j), pi = _mm_load_ps (zi.data() + 4 * j);
        const __m128 qr = _mm_load_ps (rr.data() + 4 * j), qi = _mm_load_ps (ri.data() + 4 * j);
        l.re[j] = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (pr, a), _mm_mul_ps (pi, b)), _mm_mul_ps (qr, vre)),
                              _mm_mul_ps (qi, vim));
        l.im[j] = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (pr, b), _mm_mul_ps (pi, a)), _mm_mul_ps (qr, vim)),
                              _mm_mul_ps (qi, vre));
    }
    return direct * ure + sum12 (l.re[0], l.re[1], l.re[2]);
}
#endif

// Uses the coefficients as prepared, gain included, and leaves the state alone. The poles have no
// conjugate partners, so a negative hz gives a different answer from the positive one.
float FreqShifterChannel::magnitudeAt (double hz, double sampleRate) const noexcept
{
    // H(w) = direct + sum r_k / (1 - z_k e^-jw)
    const std::complex<double> e = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / sampleRate);
    std::complex<double> h (direct, 0.0);
    for (size_t k = 0; k < (size_t) numSections; ++k)
        h += std::complex<double> (rr[k], ri[k]) / (1.0 - std::complex<double> (zr[k], zi[k]) * e);
    return (float) std::abs (h);
}

//==============================================================================
FreqShifterCore::FreqShifterCore()
{
    outputGain.setGainLinear (1.0f);
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
    // 0.5 is the centre of both controls and means no shift.
    coarse.setCurrentAndTargetValue (0.5f);
    fine.setCurrentAndTargetValue (0.5f);
}

// The coarse half mirrors about 0.5, with 1 Hz added to its size on either side and exactly 0 at
// the centre. The fine control is linear over -50..50 Hz, so 0.75 adds 25 Hz. The two simply add,
// and a negative sum shifts downwards.
float FreqShifterCore::shiftHz (float c, float e) noexcept
{
    float coarseHz = 0.0f;
    if (c > 0.5f)
        coarseHz = 1000.0f * fastExpCurve20 (2.0f * c - 1.0f) + 1.0f;
    else if (c < 0.5f)
        coarseHz = -(1000.0f * fastExpCurve20 (1.00003f - 2.0f * c) + 1.0f);
    const float fineHz = e == 0.5f ? 0.0f : 100.0f * e - 50.0f;
    return coarseHz + fineHz;
}

void FreqShifterCore::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = juce::jlimit (1, FreqShifterChannel::maxChannels, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    mixer.prepare (own);
    dryStore.setSize (numChannels, maxBlock, false, true, false);
    // The mixer's own store is the default dry block. It is set after setSize, which may move the
    // memory, and it replaces a block given earlier through setDryBlock.
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));
    // A real sine splits its amplitude equally between positive and negative frequency. The
    // analyser keeps one side, so a gain of 2 restores the level; the resynthesis needs no such
    // factor.
    analyser.prepare (own, 2.0f);
    resynth.prepare (own, 1.0f);
    // Radians per sample for each Hz of shift: at 48 kHz, 100 Hz makes a step of about 0.0131.
    phaseStep = juce::MathConstants<double>::twoPi / spec.sampleRate;
    const int steps = juce::jmax (1, (int) std::floor (0.0003 * spec.sampleRate));
    coarse.reset (steps);
    fine.reset (steps);
    coarse.setCurrentAndTargetValue (0.5f);
    fine.setCurrentAndTargetValue (0.5f);
    outputGain.prepare (own);
    outputGain.setRampDurationSeconds (0.02);
    prepared = true;
    reset();
}

void FreqShifterCore::reset()
{
    analyser.reset();
    resynth.reset();
    outputGain.reset();
    // Ends any glide at its target, so the first block after a reset already has the requested
    // shift.
    coarse.setCurrentAndTargetValue (coarse.getTargetValue());
    fine.setCurrentAndTargetValue (fine.getTargetValue());
    phase = 0.0;
    mixer.reset();
}

void FreqShifterCore::setControls (float c, float e) noexcept
{
    coarse.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (c, 0.5f)));
    fine.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (e, 0.5f)));
}

void FreqShifterCore::setGainDecibels (float dB) noexcept
{
    dB = finiteOr (dB, 0.0f);
    // At -100 dB and below the gain is a true 0 and not 0.00001. For comparison, -6 dB gives about
    // 0.5.
    outputGain.setGainLinear (dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f));
}

void FreqShifterCore::setWetProportion (float w) noexcept
{
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, finiteOr (w, 0.0f)));
    mixer.update();
}

// A block with too few channels or samples for a full piece is ignored, as is a call before
// prepare, and the mixer keeps the block it had. An AudioBlock does not own its samples.
void FreqShifterCore::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
        mixer.setDryBlock (block);
}

void FreqShifterCore::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;
    // Each ramp moves one step per call, and the shift holds for the whole call, however many
    // pieces it is cut into.
    shift = shiftHz (coarse.getNextValue(), fine.getNextValue());
    const double step = (double) shift * phaseStep;

    dspcore::processInPieces (context, numChannels, maxBlock, [this, step] (juce::dsp::AudioBlock<float> block)
    {
        const int n = (int) block.getNumSamples();
        // The dry signal is taken before the loops below overwrite the block with the wet one.
        mixer.pushDrySamples (block);
        // Every channel starts from the same phase; the rotation runs as a recurrence
        // (cos, sin of the phase) re-anchored from the exact phase once per block.
        const float stepCos = (float) std::cos (step), stepSin = (float) std::sin (step);
        // The advance is kept aside until the channels are done. Moving phase itself inside the
        // loop would start the second channel at a later angle than the first.
        double endPhase = phase;
        for (int ch = 0; ch < (int) block.getNumChannels(); ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            float c = (float) std::cos (phase), s = (float) std::sin (phase);
#if defined(__SSE2__)
            auto in = analyser.lanes (ch), out = resynth.lanes (ch);
            for (int i = 0; i < n; ++i)
            {
                const auto [a, b] = analyser.stepReal (in, x[i]);
                // Multiplying by cos + j sin moves every frequency by the shift: 1000 Hz with +100
                // Hz becomes 1100 Hz. With -1500 Hz it becomes -500 Hz, which the second filter
                // suppresses instead of letting it fold back to 500 Hz.
                const float ure = a * c - b * s;
                const float uim = a * s + b * c;
                x[i] = resynth.stepComplexReal (out, ure, uim);
                // The new cosine waits in nc because the sine update still needs the old one.
                const float nc = c * stepCos - s * stepSin;
                s = c * stepSin + s * stepCos;
                c = nc;
            }
            // Both filters' states go back for the next piece; without this each piece would start
            // from the old state and click.
            analyser.keep (ch, in);
            resynth.keep (ch, out);
#else
            for (int i = 0; i < n; ++i)
            {
                const auto [a, b] = analyser.processReal (x[i], ch);
                const float ure = a * c - b * s;
                const float uim = a * s + b * c;
                // The real part is the output sample; the imaginary one is dropped.
                x[i] = resynth.processComplex (ure, uim, ch).first;
                const float nc = c * stepCos - s * stepSin;
                s = c * stepSin + s * stepCos;
                c = nc;
            }
#endif
            endPhase = phase + step * n;
        }
        // Wrapping by whole turns leaves the angle unchanged and stops it growing until precision
        // suffers. fmod keeps the sign, so a downward shift may leave a negative phase.
        phase = std::fmod (endPhase, juce::MathConstants<double>::twoPi);
        juce::dsp::ProcessContextReplacing<float> ctx (block);
        // The gain comes before the mix, so it acts on the wet signal and leaves the dry level
        // alone.
        outputGain.process (ctx);
        mixer.mixWetSamples (block);
    });
}
