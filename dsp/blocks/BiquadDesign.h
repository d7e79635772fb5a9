// Second- and first-order filter designs computed in place (no heap, safe on the audio
// thread), with the formulas of JUCE's IIR coefficient makers, plus the magnitude of a
// design at a frequency and a stereo filter that runs a normalised design.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/CoreCommon.h"

#include <cmath>
#include <complex>

namespace biquad
{
// b0, b1, b2, a0, a1, a2 as designed (a0 not divided out). A first-order design has
// b2 = a2 = 0. Defaults pass the signal unchanged.
struct Coefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
};

enum Type
{
    lowPass = 0,
    bandPass,
    highPass,
    notch,
    lowShelf,
    peak,
    highShelf,
    numTypes
};

// A corner the bilinear designs can take: tan (pi f / fs) runs away at Nyquist, so
// corners stay below 0.499 fs (and at least 1 Hz); no number reads as 1 kHz.
inline double safeCorner (double hz, double rate) noexcept
{
    const double top = juce::jmax (1.0, 0.499 * rate);
    return std::isfinite (hz) ? juce::jlimit (1.0, top, hz) : juce::jmin (1000.0, top);
}

inline double safeQ (double q) noexcept { return std::isfinite (q) ? juce::jlimit (0.01, 100.0, q) : 0.7071; }

// Linear gain factor; no number or below 0 reads as 0 (the shelves then cut fully).
inline double safeGain (double g) noexcept { return std::isfinite (g) ? juce::jlimit (0.0, 1000.0, g) : 1.0; }

// The design of a type at a rate. A type outside 0..6 returns false and leaves out alone.
inline bool design (Coefficients& out, int type, double rate, double hz, double q, double gain = 1.0) noexcept
{
    if (type < 0 || type >= numTypes || ! (rate > 0.0))
        return false;

    constexpr double pi = juce::MathConstants<double>::pi;
    const double f = safeCorner (hz, rate);
    const double invQ = 1.0 / safeQ (q);

    if (type <= notch)
    {
        const double t = std::tan (pi * f / rate);
        const double n = type == highPass ? t : 1.0 / t;
        const double nSq = n * n;
        const double c1 = 1.0 / (1.0 + invQ * n + nSq);
        const double a2 = c1 * (1.0 - invQ * n + nSq);
        switch (type)
        {
            case lowPass:  out = { c1, 2.0 * c1, c1, 1.0, 2.0 * c1 * (1.0 - nSq), a2 }; break;
            case highPass: out = { c1, -2.0 * c1, c1, 1.0, 2.0 * c1 * (nSq - 1.0), a2 }; break;
            case bandPass: out = { c1 * n * invQ, 0.0, -c1 * n * invQ, 1.0, 2.0 * c1 * (1.0 - nSq), a2 }; break;
            default:
            {
                const double b0 = c1 * (1.0 + nSq), b1 = 2.0 * c1 * (1.0 - nSq);
                out = { b0, b1, b0, 1.0, b1, a2 };
                break;
            }
        }
        return true;
    }

    const double A = std::sqrt (safeGain (gain));
    const double omega = 2.0 * pi * juce::jmax (f, 2.0) / rate;
    const double cosO = std::cos (omega), sinO = std::sin (omega);

    if (type == peak)
    {
        // A peak of gain 0 has no design; it is held at -120 dB.
        const double a = juce::jmax (A, 1.0e-3);
        const double alpha = sinO * 0.5 * invQ;
        const double c2 = -2.0 * cosO;
        out = { 1.0 + alpha * a, c2, 1.0 - alpha * a, 1.0 + alpha / a, c2, 1.0 - alpha / a };
        return true;
    }

    const double am1 = A - 1.0, ap1 = A + 1.0;
    const double beta = sinO * std::sqrt (A) * invQ;
    const double am1Cos = am1 * cosO;
    if (type == lowShelf)
        out = { A * (ap1 - am1Cos + beta), A * 2.0 * (am1 - ap1 * cosO), A * (ap1 - am1Cos - beta),
                ap1 + am1Cos + beta, -2.0 * (am1 + ap1 * cosO), ap1 + am1Cos - beta };
    else
        out = { A * (ap1 + am1Cos + beta), A * -2.0 * (am1 + ap1 * cosO), A * (ap1 + am1Cos - beta),
                ap1 - am1Cos + beta, 2.0 * (am1 - ap1 * cosO), ap1 - am1Cos - beta };
    return true;
}

inline Coefficients firstOrderLowPass (double rate, double hz) noexcept
{
    const double k = std::tan (juce::MathConstants<double>::pi * safeCorner (hz, rate) / rate);
    return { k, k, 0.0, k + 1.0, k - 1.0, 0.0 };
}

inline Coefficients firstOrderHighPass (double rate, double hz) noexcept
{
    const double k = std::tan (juce::MathConstants<double>::pi * safeCorner (hz, rate) / rate);
    return { 1.0, -1.0, 0.0, k + 1.0, k - 1.0, 0.0 };
}

// |H| at hz for a design run at rate (hz held inside 0 .. rate / 2).
inline double magnitude (const Coefficients& c, double hz, double rate) noexcept
{
    if (! (rate > 0.0))
        return 1.0;
    const double w = 2.0 * juce::MathConstants<double>::pi * juce::jlimit (0.0, 0.5 * rate, hz) / rate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    const auto num = c.b0 + c.b1 * z1 + c.b2 * z2;
    const auto den = c.a0 + c.a1 * z1 + c.a2 * z2;
    const double d = std::abs (den);
    return d > 0.0 ? std::abs (num) / d : 0.0;
}

// One normalised design run on up to two channels (transposed direct form II).
struct StereoFilter
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1[2] {}, z2[2] {};

    void set (const Coefficients& c) noexcept
    {
        if (! (std::abs (c.a0) > 0.0) || ! std::isfinite (c.a0))
            return;
        const double inv = 1.0 / c.a0;
        const float n[5] { (float) (c.b0 * inv), (float) (c.b1 * inv), (float) (c.b2 * inv), (float) (c.a1 * inv),
                           (float) (c.a2 * inv) };
        for (float v : n)
            if (! std::isfinite (v))
                return; // keep the last good design
        b0 = n[0]; b1 = n[1]; b2 = n[2]; a1 = n[3]; a2 = n[4];
    }

    void reset() noexcept { z1[0] = z1[1] = z2[0] = z2[1] = 0.0f; }

    // A design that is the identity (a peak or shelf at 0 dB) with nothing left in its
    // states: process() would give every finite sample back as it came.
    bool passesUnchanged() const noexcept
    {
        return b0 == 1.0f && b1 == a1 && b2 == a2 && z1[0] == 0.0f && z1[1] == 0.0f && z2[0] == 0.0f && z2[1] == 0.0f;
    }

    // In place on channels 0 and 1 of block; states that decayed to nothing, or that a
    // bad input made no number, are cleared after the block.
    void process (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        const auto channels = juce::jmin<size_t> (block.getNumChannels(), 2);
        const auto n = block.getNumSamples();
        for (size_t c = 0; c < channels; ++c)
        {
            float* x = block.getChannelPointer (c);
            float s1 = z1[c], s2 = z2[c];
            for (size_t i = 0; i < n; ++i)
            {
                const float in = x[i];
                const float y = b0 * in + s1;
                s1 = b1 * in - a1 * y + s2;
                s2 = b2 * in - a2 * y;
                x[i] = y;
            }
            z1[c] = std::isfinite (s1) ? dspcore::flushTiny (s1) : 0.0f;
            z2[c] = std::isfinite (s2) ? dspcore::flushTiny (s2) : 0.0f;
        }
    }
};
} // namespace biquad
