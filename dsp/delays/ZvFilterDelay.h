// The filter delay: the echo engine with a resonant band-pass in the feedback loop, so
// every repeat narrows further towards the band. The band's centre glides by 1 % of the
// distance per block and its Q over 10 ms worth of blocks.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/CoreCommon.h"
#include "dsp/delays/ZvDelayCore.h"
#include "dsp/tables/CurveTable.h"

// Bilinear band-pass with 0 dB at its centre, transposed direct form II, two channels.
struct BandpassBiquad
{
    float sampleRate = 44100.0f;
    float inverseRate = 1.0f / 44100.0f;
    float targetFrequency = 500.0f;
    float smoothedFrequency = 0.0f;
    float glide = 0.0001f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> q { 0.707f };
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1[2] {}, s2[2] {};

    // Steps the Q ramp once and designs the band at f Hz (held between 20 Hz and
    // just below half the sample rate).
    void setFrequency (float hz) noexcept;

    // One channel's filter with its state and coefficients in itself while a loop runs;
    // the state goes back to the band when the step ends.
    class Step
    {
    public:
        Step (BandpassBiquad& owner, int channel) noexcept
            : band (owner), c (channel), z1 (owner.s1[channel]), z2 (owner.s2[channel]), c0 (owner.b0),
              c1 (owner.b1), c2 (owner.b2), d1 (owner.a1), d2 (owner.a2)
        {
        }
        ~Step()
        {
            band.s1[c] = dspcore::flushTiny (z1);
            band.s2[c] = dspcore::flushTiny (z2);
        }
        Step (const Step&) = delete;
        Step& operator= (const Step&) = delete;

        float operator() (float y) noexcept
        {
            const float out = c0 * y + z1;
            z1 = c1 * y - d1 * out + z2;
            z2 = c2 * y - d2 * out;
            return out;
        }

    private:
        BandpassBiquad& band;
        int c;
        float z1, z2, c0, c1, c2, d1, d2;
    };
};

class ZvFilterDelay : public ZvDelayCore
{
public:
    ZvFilterDelay();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // 0..1: centre 50 .. 12000 Hz (50 x 240^x).
    void setFrequency (float x) noexcept;
    // 0..1: Q 1.6 (narrow) .. 0.05 (wide).
    void setWidth (float x) noexcept;

    static float centreHz (float x) noexcept;
    static float qForWidth (float x) noexcept;

    const BandpassBiquad& getBand() const noexcept { return band; }

private:
    BandpassBiquad band;
    CurveTable<float> widthCurve;
};
