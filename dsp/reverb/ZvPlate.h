// The plate reverberation network the three reverbs share: an input diffuser (pre-delay,
// band limit, four allpasses on the mono sum) feeding a figure-of-eight tank of two
// cross-fed branches (modulated allpass, delay, damping, decay, allpass, modulated delay,
// decay) whose stereo output is summed from taps inside the tank.
// Every delay is a fixed number of samples at any rate, so the reverberation time and the
// density scale with the sample rate. Rings are sized in prepare only.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/FastDelayLine.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/blocks/TptOnePole.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace plate
{
// A delay memory on a power-of-two ring: a sample k back (0 < k < the ring) costs one
// mask, so a delay of exactly n samples needs no wrap test.
struct Ring
{
    std::vector<float> data = std::vector<float> (2, 0.0f);
    int mask = 1;
    int pos = 0;

    // Message thread: room for at least n + 2 samples, zeroed.
    void resize (int n)
    {
        int size = 2;
        while (size < n + 2)
            size <<= 1;
        data.assign ((size_t) size, 0.0f);
        mask = size - 1;
        pos = 0;
    }
    void clear() noexcept
    {
        std::fill (data.begin(), data.end(), 0.0f);
        pos = 0;
    }
    float back (int k) const noexcept { return data[(size_t) ((pos - k) & mask)]; }
    void write (float x) noexcept
    {
        data[(size_t) pos] = x;
        pos = (pos + 1) & mask;
    }

    // The ring in locals for a loop: stores to sample arrays cannot make the compiler
    // reload them. Hand it back with commit when the loop is done.
    struct View
    {
        float* data;
        int mask, pos;
        float back (int k) const noexcept { return data[(pos - k) & mask]; }
        void write (float x) noexcept
        {
            data[pos] = x;
            pos = (pos + 1) & mask;
        }
        // out[j] = back (k + n - j) for j = 0 .. n - 1: the n samples that end k back,
        // oldest first.
        void run (int k, int n, float* out) const noexcept
        {
            const int start = (pos - k - n) & mask;
            const int first = std::min (n, mask + 1 - start);
            std::memcpy (out, data + start, (size_t) first * sizeof (float));
            if (first < n)
                std::memcpy (out + first, data, (size_t) (n - first) * sizeof (float));
        }
        // write (in[j]) for j = 0 .. n - 1.
        void writeRun (const float* in, int n) noexcept
        {
            const int first = std::min (n, mask + 1 - pos);
            std::memcpy (data + pos, in, (size_t) first * sizeof (float));
            if (first < n)
                std::memcpy (data, in + first, (size_t) (n - first) * sizeof (float));
            pos = (pos + n) & mask;
        }
    };
    View view() noexcept { return { data.data(), mask, pos }; }
    void commit (const View& v) noexcept { pos = v.pos; }
};

// A first-order cutoff the coefficient formula can take: at most 0.495 of the rate.
float safeCutoff (float hz, float sampleRate) noexcept;
} // namespace plate

// Schroeder allpass on channel 0: (g + z^-N) / (1 + g z^-N).
class APF_For_Reverb : public juce::dsp::ProcessorBase
{
public:
    // Delay time n / rate for a ring of n samples (which can come out one sample short).
    void setDelaySeconds (float seconds) noexcept { delaySeconds = seconds; }
    void setGain (float g) noexcept { gain = g; }
    // Message thread: the ring for the stored delay at this rate, zeroed.
    void resize (float rate);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    float processSample (float x) noexcept
    {
        const float d = ring.back (length);
        const float v = x - gain * d;
        ring.write (v);
        return gain * v + d;
    }

    // processSample over n samples in place, a piece at a time: a piece no longer than
    // the delay reads only samples written before it.
    void processBlock (float* x, int n) noexcept
    {
        constexpr int maxPiece = 128;
        auto r = ring.view();
        const float g = gain;
        float d[maxPiece], v[maxPiece];
        for (int done = 0; done < n;)
        {
            const int m = std::min ({ n - done, length, maxPiece });
            float* y = x + done;
            r.run (length - m, m, d);
            for (int i = 0; i < m; ++i)
                v[i] = y[i] - g * d[i];
            r.writeRun (v, m);
            for (int i = 0; i < m; ++i)
                y[i] = g * v[i] + d[i];
            done += m;
        }
        ring.commit (r);
    }

    int getLength() const noexcept { return length; }
    float getGain() const noexcept { return gain; }

private:
    float sampleRate = 0.0f;
    float delaySeconds = 0.001f;
    float gain = 0.5f;
    int length = 100;
    plate::Ring ring;
};

// Allpass whose delay a slow window-shaped LFO sweeps by 16 samples at 0.1 Hz; the
// decay-diffusion sign convention (z^-D - g) / (1 - g z^-D).
class ModulatedAPF_For_Reverb : public juce::dsp::ProcessorBase
{
public:
    ModulatedAPF_For_Reverb();

    void setDelaySeconds (float seconds) noexcept { delaySeconds = seconds; }
    void setGain (float g) noexcept { gain = g; }
    void resize (float rate);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    float processSample (float x) noexcept
    {
        phase += phaseIncrement;
        if (phase >= 1.0f)
            phase -= 1.0f;
        if (--updateCountdown <= 0)
            updateDelay();
        const float a = ring.back (delayInt);
        const float b = ring.back (delayInt + 1);
        const float d = a + (b - a) * delayFrac;
        const float v = x + gain * d;
        ring.write (v);
        return d - gain * v;
    }
    // processSample over n samples from in to out.
    void processBlock (const float* in, float* out, int n) noexcept;
    // processBlock of a over xa and of b over xb, in place: while the two step in time,
    // their phases advance in one loop, where the latency-bound additions overlap.
    static void processPair (ModulatedAPF_For_Reverb& a, float* xa, ModulatedAPF_For_Reverb& b, float* xb,
                             int n) noexcept;

    int getLength() const noexcept { return length; }

private:
    void updateDelay() noexcept;
    template <int K>
    static void run (ModulatedAPF_For_Reverb* const (&apf)[K], const float* const (&in)[K], float* const (&out)[K],
                     int n) noexcept;

    CurveTable<float> window;
    float sampleRate = 1000.0f;
    float delaySeconds = 0.0f;
    float gain = 0.5f;
    int length = 1024;
    plate::Ring ring;
    float phase = 0.0f, phaseIncrement = 0.0001f;
    int updateCountdown = 0;
    float depthSeconds = 0.016f, baseSeconds = 0.0f;
    int delayInt = 1;
    float delayFrac = 0.0f, lfoValue = 0.0f;
};

// Plain multi-tap delay: a ring of N and four integer tap distances (the first is N).
class ZvNoFbMtapDelay : public juce::dsp::ProcessorBase
{
public:
    void setSize (int n, int tap1, int tap2, int tap3, int tap4);

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    float tap (int k) const noexcept { return ring.back (taps[(size_t) k]); }
    int tapDistance (int k) const noexcept { return taps[(size_t) k]; }
    plate::Ring& getRing() noexcept { return ring; }
    void write (float x) noexcept { ring.write (x); }
    void reset() override { ring.clear(); }

private:
    plate::Ring ring;
    std::array<int, 4> taps { 1, 1, 1, 1 };
    int length = 1;
};

// Multi-tap delay read at fractional distances (linear interpolation).
class ZvModMtapDelay : public juce::dsp::ProcessorBase
{
public:
    // Taps at tap1, tap2, tap3 (tap4 is ignored: the fourth position is 0, no tap);
    // every excursion is tap1 x ratio samples.
    void setSize (int n, int tap1, int tap2, int tap3, int tap4, float ratio);

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void reset() override { ring.clear(); }
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    float readTap (float position) const noexcept
    {
        const int i = (int) std::floor (position);
        const float f = position - (float) i;
        const float a = ring.back (i);
        const float b = ring.back (i + 1);
        return a + (b - a) * f;
    }
    // The three taps at their nominal positions less one shared offset (0 .. the
    // excursion): one floor and one fraction for all three.
    void readTaps (float offset, float& t0, float& t1, float& t2) const noexcept
    {
        const float q = -offset;
        const int base = (int) std::floor (q);
        const float f = q - (float) base;
        auto at = [&] (int nominal)
        {
            const int i = nominal + base;
            const float a = ring.back (i);
            const float b = ring.back (i + 1);
            return a + (b - a) * f;
        };
        t0 = at ((int) positions[0]);
        t1 = at ((int) positions[1]);
        t2 = at ((int) positions[2]);
    }

    void write (float x) noexcept { ring.write (x); }
    plate::Ring& getRing() noexcept { return ring; }

    float position (int k) const noexcept { return positions[(size_t) k]; }
    float excursion (int k) const noexcept { return excursions[(size_t) k]; }
    int getLength() const noexcept { return length; }

private:
    plate::Ring ring;
    std::array<float, 4> positions {}, excursions {};
    int length = 1;
};

// Pre-delay, 12 kHz band limit and four allpasses on the mono sum of the input; two
// channels come out as two copies of the diffused signal.
class DattoroDiffuser : public juce::dsp::ProcessorBase
{
public:
    static constexpr std::array<int, 4> lengths { 139, 107, 379, 277 };
    static constexpr std::array<float, 4> gains { 0.75f, 0.75f, 0.625f, 0.625f };

    DattoroDiffuser();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    // The block through highPass, lowPass and then the diffuser, in one pass: what
    // TptOnePole::processCascade and process give in turn.
    void process (const juce::dsp::ProcessContextReplacing<float>& context, TptOnePole& highPass,
                  TptOnePole& lowPass) noexcept;

    // x 0..1: 0 .. 0.5 s on the (20^x - 1) / 19 curve, gliding over 30 ms.
    void setPreDelay (float x) noexcept;

    float getPreDelayTargetSamples() const noexcept { return preDelaySamples.getTargetValue(); }
    float getInputCutoff() const noexcept { return inputCutoff; }
    const APF_For_Reverb& getAllpass (int k) const noexcept { return allpasses[(size_t) k]; }

private:
    void run (const juce::dsp::ProcessContextReplacing<float>& context, TptOnePole* highPass,
              TptOnePole* lowPass) noexcept;

    std::array<APF_For_Reverb, 4> allpasses;
    TptOnePole inputLowPass;
    FastDelayLine preDelay;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> preDelaySamples;
    float sampleRate = 44100.0f;
    float lastPreDelay = 0.01f;
    float inputCutoff = 12000.0f;
    int preDelayCapacity = 0;
    bool prepared = false;
};

// The figure-of-eight tank. Needs a two-channel block: channel 0 feeds the left branch
// and receives the left output, channel 1 the right.
class DattoroTank : public juce::dsp::ProcessorBase
{
public:
    DattoroTank();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // x 0..1, 1 darkest: damping cutoff 14 kHz (or below half the rate) down to 2 kHz.
    void setDamping (float x) noexcept;
    // x 0..1: decay gain x^0.4 x 0.8895 + 0.11.
    void setDecay (float x) noexcept;
    // Sweep of the two modulated delays: rate in Hz, depth 0..1.
    void setModulation (float rate, float depth) noexcept;

    float getDampingCutoff() const noexcept { return dampingCutoff; }
    float getDecayTarget() const noexcept { return decay.getTargetValue(); }
    float getDecay() const noexcept { return decay.getCurrentValue(); }
    float getModDepthTarget() const noexcept { return modDepth.getTargetValue(); }
    float getModRateTarget() const noexcept { return modRate.getTargetValue(); }
    float getCrossFeed (int k) const noexcept { return k == 0 ? feedbackToLeft : feedbackToRight; }
    const ZvModMtapDelay& getDelayC() const noexcept { return delayC; }
    const ZvModMtapDelay& getDelayD() const noexcept { return delayD; }

    // The loop runs stage by stage over pieces of at most this many samples: every path
    // by which a sample comes back into the loop is longer, so within a piece each stage
    // reads only what earlier samples or earlier stages wrote.
    static constexpr int pieceLength = 128;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    struct LoopState
    {
        float sL, sR, fbL, fbR;
    };
    void updateDampingFilter() noexcept;
    void runPiece (float* inL, float* inR, const float* m1, const float* m2, int n, float h, float g,
                   LoopState& st) noexcept;

    ModulatedAPF_For_Reverb modApfA, modApfB;
    ZvNoFbMtapDelay delayA, delayB;
    APF_For_Reverb apfA, apfB;
    ZvModMtapDelay delayC, delayD;
    CurveTable<float> lfoShape;
    SmoothPhasor lfo1, lfo2;
    juce::AudioBuffer<float> lfoScratch;
    Ramp decay, damping, modRate, modDepth;
    std::array<float, 2> dampState {};
    float dampG = 0.0f, dampingCutoff = 14000.0f;
    float feedbackToRight = 0.0f, feedbackToLeft = 0.0f;
    float sampleRate = 44100.0f;
    int maxBlock = 10;
};
