// First-order TPT filter (low-, high- or all-pass), the same filter and the same values
// as JUCE's FirstOrderTPTFilter, written inline so the per-sample loop has no call and
// no switch in it. Up to two channels.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

class TptOnePole
{
public:
    using Type = juce::dsp::FirstOrderTPTFilterType;
    static constexpr int maxChannels = 2;

    void setType (Type t) noexcept { type = t; }
    // Owners set the cutoff every block; the tangent is worked out only when it moves.
    void setCutoffFrequency (float hz) noexcept
    {
        if (hz == cutoff && coefficientSet)
            return;
        cutoff = hz;
        update();
    }
    float getCutoffFrequency() const noexcept { return cutoff; }

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        sampleRate = spec.sampleRate;
        update();
        reset();
    }
    void reset() noexcept { s.fill (0.0f); }

    // One channel's state with the coefficient and type, for a per-sample loop that keeps
    // them in locals; commit() hands the state back.
    struct Channel
    {
        float z, G;
        Type type;

        float step (float x) noexcept
        {
            const float v = G * (x - z);
            const float y = v + z;
            z = y + v;
            return type == Type::lowpass ? y : (type == Type::highpass ? x - y : 2.0f * y - x);
        }
    };

    Channel channel (int ch) const noexcept { return { s[(size_t) ch], G, type }; }
    void commit (int ch, const Channel& c) noexcept { s[(size_t) ch] = c.z; }

    float processSample (int ch, float x) noexcept
    {
        auto c = channel (ch);
        const float y = c.step (x);
        commit (ch, c);
        return y;
    }

    // In place over the first two channels of the block; small states flushed after.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        auto& block = context.getOutputBlock();
        const int n = (int) block.getNumSamples();
        const int channels = juce::jmin (maxChannels, (int) block.getNumChannels());
#if defined(__SSE2__)
        if (channels == 2)
        {
            processPair (block.getChannelPointer (0), block.getChannelPointer (1), n);
            snapToZero();
            return;
        }
#endif
        for (int ch = 0; ch < channels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            float z = s[(size_t) ch];
            const float g = G;
            if (type == Type::lowpass)
                for (int i = 0; i < n; ++i)
                {
                    const float v = g * (x[i] - z);
                    const float y = v + z;
                    z = y + v;
                    x[i] = y;
                }
            else if (type == Type::highpass)
                for (int i = 0; i < n; ++i)
                {
                    const float v = g * (x[i] - z);
                    const float y = v + z;
                    z = y + v;
                    x[i] = x[i] - y;
                }
            else
                for (int i = 0; i < n; ++i)
                {
                    const float v = g * (x[i] - z);
                    const float y = v + z;
                    z = y + v;
                    x[i] = 2.0f * y - x[i];
                }
            s[(size_t) ch] = z;
        }
        snapToZero();
    }

    // first.process then second.process over the block, in one pass: the two recursions
    // are latency bound and overlap when their steps alternate. The same values.
    static void processCascade (TptOnePole& first, TptOnePole& second,
                                const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        auto& block = context.getOutputBlock();
        if (block.getNumChannels() < 2)
        {
            first.process (context);
            second.process (context);
            return;
        }
        float* left = block.getChannelPointer (0);
        float* right = block.getChannelPointer (1);
        processCascade (first, second, left, right, (int) block.getNumSamples(), [left, right] (int i, float l, float r)
        {
            left[i] = l;
            right[i] = r;
        });
    }

    // The same over two channels, each sample's outputs handed to sink (i, left, right) in
    // turn instead of stored, so a caller's own per-sample work overlaps the recursions too.
    // A high-pass then a low-pass (a band limit) takes the fast path.
    template <typename Sink>
    static void processCascade (TptOnePole& first, TptOnePole& second, const float* left, const float* right, int n,
                                Sink&& sink) noexcept
    {
#if defined(__SSE2__)
        if (first.type == Type::highpass && second.type == Type::lowpass)
        {
            Pair p (first), q (second);
            for (int i = 0; i < n; ++i)
            {
                const __m128 x = loadPair (left, right, i);
                const __m128 out = q.step (p.step (x, highpassOutput), lowpassOutput);
                sink (i, _mm_cvtss_f32 (out), _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1))));
            }
            p.commit (first);
            q.commit (second);
        }
        else
#endif
        {
            auto l1 = first.channel (0), r1 = first.channel (1), l2 = second.channel (0), r2 = second.channel (1);
            for (int i = 0; i < n; ++i)
            {
                const float l = l2.step (l1.step (left[i]));
                sink (i, l, r2.step (r1.step (right[i])));
            }
            first.commit (0, l1);
            first.commit (1, r1);
            second.commit (0, l2);
            second.commit (1, r2);
        }
        first.snapToZero();
        second.snapToZero();
    }

    void snapToZero() noexcept
    {
        for (auto& z : s)
            if (! (z < -1.0e-8f || z > 1.0e-8f))
                z = 0.0f;
    }

private:
#if defined(__SSE2__)
    // Both channels in the two low lanes of SSE registers: the same operations in the
    // same order as the loops of process(), so the same values, in about half the steps.
    // A filter's state with its coefficient, a step at a time.
    struct Pair
    {
        __m128 g, z;

        explicit Pair (const TptOnePole& f) noexcept
            : g (_mm_set1_ps (f.G)), z (_mm_unpacklo_ps (_mm_set_ss (f.s[0]), _mm_set_ss (f.s[1])))
        {
        }
        template <typename Output>
        __m128 step (__m128 x, Output output) noexcept
        {
            const __m128 v = _mm_mul_ps (g, _mm_sub_ps (x, z));
            const __m128 y = _mm_add_ps (v, z);
            z = _mm_add_ps (y, v);
            return output (x, y);
        }
        void commit (TptOnePole& f) const noexcept
        {
            f.s[0] = _mm_cvtss_f32 (z);
            f.s[1] = _mm_cvtss_f32 (_mm_shuffle_ps (z, z, _MM_SHUFFLE (1, 1, 1, 1)));
        }
    };

    // The outputs of the three types from a step's input x and lowpass y.
    static __m128 lowpassOutput (__m128, __m128 y) noexcept { return y; }
    static __m128 highpassOutput (__m128 x, __m128 y) noexcept { return _mm_sub_ps (x, y); }
    static __m128 allpassOutput (__m128 x, __m128 y) noexcept { return _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.0f), y), x); }

    // f called with the output of this filter's type.
    template <typename F>
    void withOutput (F&& f) const noexcept
    {
        if (type == Type::lowpass)
            f (lowpassOutput);
        else if (type == Type::highpass)
            f (highpassOutput);
        else
            f (allpassOutput);
    }

    static __m128 loadPair (const float* left, const float* right, int i) noexcept
    {
        return _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
    }
    static void storePair (float* left, float* right, int i, __m128 out) noexcept
    {
        _mm_store_ss (left + i, out);
        _mm_store_ss (right + i, _mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    void processPair (float* left, float* right, int n) noexcept
    {
        Pair p (*this);
        withOutput ([&] (auto output)
        {
            for (int i = 0; i < n; ++i)
                storePair (left, right, i, p.step (loadPair (left, right, i), output));
        });
        p.commit (*this);
    }

    template <typename Out1, typename Out2>
    static void runPairs (TptOnePole& first, Out1 out1, TptOnePole& second, Out2 out2, float* left, float* right,
                          int n) noexcept
    {
        Pair p (first), q (second);
        for (int i = 0; i < n; ++i)
            storePair (left, right, i, q.step (p.step (loadPair (left, right, i), out1), out2));
        p.commit (first);
        q.commit (second);
    }
#endif

    void update() noexcept
    {
        const auto g = (float) std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
        G = g / (1.0f + g);
        coefficientSet = true;
    }

    std::array<float, maxChannels> s {};
    Type type = Type::lowpass;
    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    float G = 0.0f;
    bool coefficientSet = false; // G is that of cutoff at sampleRate
};
