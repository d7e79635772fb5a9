// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/QuadratureSplitter.h"

#include "dsp/blocks/CoreCommon.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// Runs second-order recursive sections and uses two cascades of two to turn one block into two
// phase-shifted branches. Samples pass through the first section of a branch and straight on into
// the second, while the section states, one pair per channel, carry over from call to call, so
// consecutive blocks must arrive in order. The splitter does not call the single-section loop
// below but repeats its recursion inline, four lanes at a time with SSE2 and channel by channel
// otherwise. States live in locals while the samples run and are stored back flushed at the end.
void AllpassSection::process (float* x, int n, int channel) noexcept
{
    float z1 = s1[(size_t) channel], z2 = s2[(size_t) channel];
    for (int i = 0; i < n; ++i)
    {
        const float in = x[i];
        const float y = b0 * in + z1;
        // The old z2 goes into z1, so z1 must be updated first. With section 0 of the splitter (a1
        // = -1.9463201, a2 = 0.94657), cleared states and an input of 1, y is 0.94657, z1 becomes
        // about -0.104 and z2 about 0.104.
        z1 = b1 * in - a1 * y + z2;
        z2 = b2 * in - a2 * y;
        x[i] = y;
    }
    s1[(size_t) channel] = dspcore::flushTiny (z1);
    s2[(size_t) channel] = dspcore::flushTiny (z2);
}

// The smallest of the three sizes counts, so samples beyond it stay untouched, and with zero
// channels neither buffers nor states change. Each input sample is read before branch B replaces
// it, which lets the block serve as input and output.
void splitQuadrature (QuadratureSplitter& splitter, juce::dsp::AudioBlock<float> block,
                      juce::dsp::AudioBlock<float> branchA, juce::dsp::AudioBlock<float> branchB) noexcept
{
    const int channels = (int) juce::jmin ((size_t) 2, block.getNumChannels(), branchA.getNumChannels(), branchB.getNumChannels());
    const int n = (int) juce::jmin (block.getNumSamples(), branchA.getNumSamples(), branchB.getNumSamples());
    auto& sec = splitter.sections;
#if defined(__SSE2__)
    if (channels > 0)
    {
        // Both branches of both channels in four lanes (A left, B left, A right, B right):
        // lane by lane the arithmetic of the scalar loop below. A missing second channel
        // runs on zeros and keeps its states.
        const auto pair = [&] (int p, int q, float AllpassSection::*c) { return _mm_setr_ps (sec[(size_t) p].*c, sec[(size_t) q].*c, sec[(size_t) p].*c, sec[(size_t) q].*c); };
        // Unlike the coefficients, which both channels share, the states differ per channel: index
        // 0 fills the lower two lanes and index 1 the upper two.
        const auto states = [&] (int p, int q, std::array<float, 2> AllpassSection::*z) {
            return _mm_setr_ps ((sec[(size_t) p].*z)[0], (sec[(size_t) q].*z)[0], (sec[(size_t) p].*z)[1], (sec[(size_t) q].*z)[1]);
        };
        // Suffix f marks the first sections of the branches (0 and 2), suffix s the second ones (1
        // and 3).
        const __m128 b0f = pair (0, 2, &AllpassSection::b0), b1f = pair (0, 2, &AllpassSection::b1), b2f = pair (0, 2, &AllpassSection::b2);
        const __m128 a1f = pair (0, 2, &AllpassSection::a1), a2f = pair (0, 2, &AllpassSection::a2);
        const __m128 b0s = pair (1, 3, &AllpassSection::b0), b1s = pair (1, 3, &AllpassSection::b1), b2s = pair (1, 3, &AllpassSection::b2);
        const __m128 a1s = pair (1, 3, &AllpassSection::a1), a2s = pair (1, 3, &AllpassSection::a2);
        __m128 f1 = states (0, 2, &AllpassSection::s1), f2 = states (0, 2, &AllpassSection::s2);
        __m128 t1 = states (1, 3, &AllpassSection::s1), t2 = states (1, 3, &AllpassSection::s2);

        const bool stereo = channels > 1;
        float* io0 = block.getChannelPointer (0);
        float* a0 = branchA.getChannelPointer (0);
        float* bb0 = branchB.getChannelPointer (0);
        float* io1 = stereo ? block.getChannelPointer (1) : nullptr;
        float* a1 = stereo ? branchA.getChannelPointer (1) : nullptr;
        float* bb1 = stereo ? branchB.getChannelPointer (1) : nullptr;
        for (int i = 0; i < n; ++i)
        {
            const __m128 l = _mm_set1_ps (io0[i]);
            const __m128 r = _mm_set1_ps (stereo ? io1[i] : 0.0f);
            // Joins the lower halves to l, l, r, r, so both branches get the same input sample.
            const __m128 x = _mm_movelh_ps (l, r);
            const __m128 u = _mm_add_ps (_mm_mul_ps (b0f, x), f1);
            // u has already used the old f1, and f1 needs the old f2, so these lines must keep
            // their order.
            f1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1f, x), _mm_mul_ps (a1f, u)), f2);
            f2 = _mm_sub_ps (_mm_mul_ps (b2f, x), _mm_mul_ps (a2f, u));
            const __m128 y = _mm_add_ps (_mm_mul_ps (b0s, u), t1);
            t1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1s, u), _mm_mul_ps (a1s, y)), t2);
            t2 = _mm_sub_ps (_mm_mul_ps (b2s, u), _mm_mul_ps (a2s, y));
            alignas (16) float out[4];
            _mm_store_ps (out, y);
            a0[i] = out[0];
            bb0[i] = out[1];
            io0[i] = out[1];
            if (stereo)
            {
                a1[i] = out[2];
                bb1[i] = out[3];
                io1[i] = out[3];
            }
        }

        alignas (16) float z[4][4];
        _mm_store_ps (z[0], f1);
        _mm_store_ps (z[1], f2);
        _mm_store_ps (z[2], t1);
        _mm_store_ps (z[3], t2);
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto c = (size_t) ch;
            // Branch A sits in the even lanes and B in the odd ones: channel 1 reads lanes 2 and
            // 3.
            const int lane = 2 * ch;
            sec[0].s1[c] = dspcore::flushTiny (z[0][lane]);
            sec[0].s2[c] = dspcore::flushTiny (z[1][lane]);
            sec[2].s1[c] = dspcore::flushTiny (z[0][lane + 1]);
            sec[2].s2[c] = dspcore::flushTiny (z[1][lane + 1]);
            sec[1].s1[c] = dspcore::flushTiny (z[2][lane]);
            sec[1].s2[c] = dspcore::flushTiny (z[3][lane]);
            sec[3].s1[c] = dspcore::flushTiny (z[2][lane + 1]);
            sec[3].s2[c] = dspcore::flushTiny (z[3][lane + 1]);
        }
        // Without this return the scalar loop would filter the block a second time, which by now
        // holds branch B.
        return;
    }
#endif
    for (int ch = 0; ch < channels; ++ch)
    {
        float* io = block.getChannelPointer ((size_t) ch);
        float* a = branchA.getChannelPointer ((size_t) ch);
        float* b = branchB.getChannelPointer ((size_t) ch);
        const auto c = (size_t) ch;
        // The first digit is the section, the second the state: s12 is s2 of section 1.
        float s01 = sec[0].s1[c], s02 = sec[0].s2[c], s11 = sec[1].s1[c], s12 = sec[1].s2[c];
        float s21 = sec[2].s1[c], s22 = sec[2].s2[c], s31 = sec[3].s1[c], s32 = sec[3].s2[c];
        // The two branches' sections in one pass: the chains are independent, so their
        // recursions overlap. Same arithmetic as running the sections one after another.
        // Coefficients in locals: the stores to the buffers might otherwise reach them,
        // and they would be read again for every sample.
        struct Coefficients
        {
            float b0, b1, b2, a1, a2;
        };
        const auto coefficients = [] (const AllpassSection& q) { return Coefficients { q.b0, q.b1, q.b2, q.a1, q.a2 }; };
        const Coefficients q0 = coefficients (sec[0]), q1 = coefficients (sec[1]), q2 = coefficients (sec[2]),
                           q3 = coefficients (sec[3]);
        const auto step = [] (const Coefficients& q, float x, float& z1, float& z2) noexcept
        {
            const float y = q.b0 * x + z1;
            z1 = q.b1 * x - q.a1 * y + z2;
            z2 = q.b2 * x - q.a2 * y;
            return y;
        };
        for (int i = 0; i < n; ++i)
        {
            const float x = io[i];
            // The inner call runs first, as its result is the input of the outer one: section 0
            // feeds 1 within the same sample.
            const float ya = step (q1, step (q0, x, s01, s02), s11, s12);
            const float yb = step (q3, step (q2, x, s21, s22), s31, s32);
            a[i] = ya;
            b[i] = yb;
            io[i] = yb;
        }
        sec[0].s1[c] = dspcore::flushTiny (s01);
        sec[0].s2[c] = dspcore::flushTiny (s02);
        sec[1].s1[c] = dspcore::flushTiny (s11);
        sec[1].s2[c] = dspcore::flushTiny (s12);
        sec[2].s1[c] = dspcore::flushTiny (s21);
        sec[2].s2[c] = dspcore::flushTiny (s22);
        sec[3].s1[c] = dspcore::flushTiny (s31);
        sec[3].s2[c] = dspcore::flushTiny (s32);
    }
}
