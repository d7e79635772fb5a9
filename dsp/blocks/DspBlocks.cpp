// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/DspBlocks.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Below this a recursive state is inaudible; zeroing it keeps decaying tails out
// of the denormal range.
constexpr float flushLevel = 1.0e-8f;

// Works in place on one state value. A magnitude of exactly 1.0e-8 is zeroed too, and anything
// larger passes unchanged.
inline void flush (float& v) noexcept
{
    if (std::abs (v) <= flushLevel)
        v = 0.0f;
}
} // namespace

// Filters in place with two states per channel, which carry over from block to block, so splitting
// a signal into blocks leaves no seam. Channels past the second stay unfiltered.
void MultiChannelBiquad::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    const auto channels = juce::jmin<size_t> (block.getNumChannels(), 2);
    const auto n = block.getNumSamples();

    for (size_t c = 0; c < channels; ++c)
    {
        float* x = block.getChannelPointer (c);
        float z1 = s1[c], z2 = s2[c];
        for (size_t i = 0; i < n; ++i)
        {
            // The input is copied first because x[i] is overwritten below while both state updates
            // still need it. From zero states, an input of 1 then 0 gives b0, then b1 - a1 * b0.
            const float in = x[i];
            const float y = b0 * in + z1;
            z1 = b1 * in - a1 * y + z2;
            z2 = b2 * in - a2 * y;
            x[i] = y;
        }
        // Flushing once per block is enough to stop a decayed tail from lingering, and keeps the
        // test out of the sample loop.
        flush (z1);
        flush (z2);
        s1[c] = z1;
        s2[c] = z2;
    }
}

// Replaces channel 0 with its running RMS level and leaves other channels alone. The state y holds
// the mean square, not the root: with b = 0.25 and y = 0, an input of 1 makes y 0.25 and the
// output 0.5.
void RmsDetector::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (block.getNumChannels() == 0)
        return;

    float* x = block.getChannelPointer (0);
    const auto n = block.getNumSamples();
    for (size_t i = 0; i < n; ++i)
    {
        y = b * x[i] * x[i] + (1.0f - b) * y;
        x[i] = std::sqrt (y);
    }
    // As y is a squared level, the flush threshold corresponds to an output of 1.0e-4.
    flush (y);
}

void CombLine::prepare (double rate)
{
    // A rate of 1000 or less, or NaN, which fails the comparison, counts as 1000, so the line
    // holds at least 500 samples per channel. At 44100 it holds 22050, half a second.
    sampleRate = rate > 1000.0 ? static_cast<float> (rate) : 1000.0f;
    const auto length = static_cast<size_t> (std::floor (0.5 * static_cast<double> (sampleRate)));
    buffer = juce::dsp::AudioBlock<float> (storage, numChannels, length);
    buffer.clear();
    std::fill (std::begin (writePosition), std::end (writePosition), 0);
    std::fill (std::begin (state), std::end (state), 0.0f);
}

// Silences the line but, unlike prepare, keeps its length and write positions.
void CombLine::reset() noexcept
{
    buffer.clear();
    std::fill (std::begin (state), std::end (state), 0.0f);
}

// Two one-pole stages in series share a coefficient g that grows with the gap between them, so
// large moves are followed faster. With base 0.1, k 2, a 0.5, b 0.2 and input 1, g is 0.7, a
// becomes 0.85 and b 0.655.
void smoothTwoPoleAdaptive (SmoothTwoPoleAdaptiveState& st, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = juce::jmin<size_t> (block.getNumChannels(), 2);
    const auto n = block.getNumSamples();

#if defined(__SSE2__)
    if (channels == 2)
    {
        // Both channels in the two low lanes of SSE registers: the same operations in the
        // same order as the loop below, so the same values.
        const __m128 base = _mm_set1_ps (st.base), k = _mm_set1_ps (st.k), zero = _mm_setzero_ps(),
                     one = _mm_set1_ps (1.0f), signBit = _mm_set1_ps (-0.0f);
        __m128 a = _mm_unpacklo_ps (_mm_set_ss (st.s1[0]), _mm_set_ss (st.s1[1]));
        __m128 b = _mm_unpacklo_ps (_mm_set_ss (st.s2[0]), _mm_set_ss (st.s2[1]));
        float* left = block.getChannelPointer (0);
        float* right = block.getChannelPointer (1);
        for (size_t i = 0; i < n; ++i)
        {
            const __m128 x = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
            __m128 g = _mm_add_ps (base, _mm_mul_ps (k, _mm_andnot_ps (signBit, _mm_sub_ps (a, b))));
            // The operand order matters: min and max return their second operand when one is NaN,
            // so a NaN passes through here as it does through jlimit.
            g = _mm_max_ps (zero, _mm_min_ps (one, g)); // as jlimit (0, 1, g)
            a = _mm_add_ps (a, _mm_mul_ps (g, _mm_sub_ps (x, a)));
            // Uses the a just updated, while g still comes from the gap before this sample.
            b = _mm_add_ps (b, _mm_mul_ps (g, _mm_sub_ps (a, b)));
            _mm_store_ss (left + i, b);
            _mm_store_ss (right + i, _mm_shuffle_ps (b, b, _MM_SHUFFLE (1, 1, 1, 1)));
        }
        st.s1[0] = _mm_cvtss_f32 (a);
        st.s1[1] = _mm_cvtss_f32 (_mm_shuffle_ps (a, a, _MM_SHUFFLE (1, 1, 1, 1)));
        st.s2[0] = _mm_cvtss_f32 (b);
        st.s2[1] = _mm_cvtss_f32 (_mm_shuffle_ps (b, b, _MM_SHUFFLE (1, 1, 1, 1)));
        return;
    }
#endif
    for (size_t c = 0; c < channels; ++c)
    {
        float* x = block.getChannelPointer (c);
        float a = st.s1[c], b = st.s2[c];
        for (size_t i = 0; i < n; ++i)
        {
            // Kept within 0..1 so that no setting can make the stages diverge.
            const float g = juce::jlimit (0.0f, 1.0f, st.base + st.k * std::abs (a - b));
            a += g * (x[i] - a);
            b += g * (a - b);
            x[i] = b;
        }
        st.s1[c] = a;
        st.s2[c] = b;
    }
}

// Rows 0..2 of a vowel: formant frequencies (Hz) for voices 0..2; row 3: the
// vowel's formant gains (linear).
const float FormantTable::rows[numVowels * 4][3] = {
    { 730.0f, 1090.0f, 2440.0f }, { 850.0f, 1220.0f, 2810.0f }, { 1030.0f, 1370.0f, 3170.0f }, { 0.891251f, 0.562341f, 0.039811f },
    { 530.0f, 1840.0f, 2480.0f }, { 610.0f, 2330.0f, 2990.0f }, { 690.0f, 2610.0f, 3570.0f }, { 0.841395f, 0.149624f, 0.066834f },
    { 390.0f, 1990.0f, 2550.0f }, { 430.0f, 2480.0f, 3070.0f }, { 530.0f, 2730.0f, 3600.0f }, { 0.841395f, 0.08414f, 0.053088f },
    { 570.0f, 840.0f, 2410.0f },  { 590.0f, 920.0f, 2710.0f },  { 680.0f, 1060.0f, 3180.0f }, { 1.0f, 0.446684f, 0.019953f },
    { 440.0f, 1020.0f, 2240.0f }, { 470.0f, 1160.0f, 2680.0f }, { 560.0f, 1410.0f, 3310.0f }, { 0.891251f, 0.251189f, 0.019953f },
};

// An index out of range falls back to 0. Vowel 2 with voice 1 reads row 9 for the frequencies and
// row 11 for the gains, which all voices of a vowel share.
void FormantTable::getFormants (int vowel, int voice, float frequencies[3], float gains[3]) noexcept
{
    if (vowel < 0 || vowel >= numVowels)
        vowel = 0;
    if (voice < 0 || voice >= numVoices)
        voice = 0;

    const float* f = rows[vowel * 4 + voice];
    const float* g = rows[vowel * 4 + 3];
    for (int i = 0; i < 3; ++i)
    {
        frequencies[i] = f[i];
        gains[i] = g[i];
    }
}
