// Resonant four-stage transistor-ladder filter with input drive (ZvLadderFilter), and the
// ladder core that runs it at twice the host rate with a gliding cutoff and mixes the
// result with its dry input delayed by the oversampler's latency (ZvLadder).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"
#include "dsp/blocks/Oversampler2x.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

class ZvLadderFilter
{
public:
    static constexpr int maxChannels = 2;

    ZvLadderFilter();

    void prepare (double rate, int channels);
    // State cleared, resonance ramp snapped.
    void reset() noexcept;

    // 0 low-pass, 1 band-pass, 2 high-pass (24 dB/oct). Another value changes nothing
    // and returns false; a new valid mode clears the state.
    bool setMode (int newMode) noexcept;
    int getMode() const noexcept { return mode; }

    void setDrive (float d) noexcept;          // 1 .. 10
    void setCutoff (float hz) noexcept;        // replaced at once
    void setResonance (float r) noexcept;      // 0 .. 1, glides over 0.05 s

    // In place on up to two channels: the resonance ramp steps once per sample.
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    float getCutoff() const noexcept { return cutoff; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    float drive = 1.0f, drive2 = 1.0f, gain = 1.0f, gain2 = 1.0f, comp = 0.5f;
    std::array<std::array<float, 5>, maxChannels> state {};
    std::array<float, 5> weights { 0.0f, 0.0f, 0.0f, 0.0f, 1.2f };
    int mode = 0;
    float a1 = 1.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> resonanceRamp { 0.1f };
    float cutoff = 200.0f, resonance = 0.0f, scaler = -1.0f;
    double sampleRate = 44100.0;
    int numChannels = 2;

    // tanh over -5..5 in 128 points, read with linear interpolation (no number reads -5).
    static constexpr int tablePoints = 128;
    std::array<float, tablePoints + 1> tanhTable {};
    float saturate (float x) const noexcept
    {
        x = x > -5.0f ? (x < 5.0f ? x : 5.0f) : -5.0f;
        const float p = (x + 5.0f) * ((float) (tablePoints - 1) / 10.0f);
        const int i = juce::jmin ((int) p, tablePoints - 2);
        const float f = p - (float) i;
        return tanhTable[(size_t) i] + f * (tanhTable[(size_t) i + 1] - tanhTable[(size_t) i]);
    }
#if defined(__SSE2__)
    // saturate() on the two low lanes, the same operations in the same order; the high
    // lanes come out 0.
    __m128 saturatePair (__m128 x) const noexcept
    {
        x = _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (-5.0f)), _mm_set1_ps (5.0f));
        const __m128 p = _mm_mul_ps (_mm_add_ps (x, _mm_set1_ps (5.0f)), _mm_set1_ps ((float) (tablePoints - 1) / 10.0f));
        const int i0 = juce::jmin (_mm_cvttss_si32 (p), tablePoints - 2);
        const int i1 = juce::jmin (_mm_cvttss_si32 (_mm_shuffle_ps (p, p, _MM_SHUFFLE (1, 1, 1, 1))), tablePoints - 2);
        const __m128 at = _mm_unpacklo_ps (_mm_load_ss (&tanhTable[(size_t) i0]), _mm_load_ss (&tanhTable[(size_t) i1]));
        const __m128 next = _mm_unpacklo_ps (_mm_load_ss (&tanhTable[(size_t) i0 + 1]), _mm_load_ss (&tanhTable[(size_t) i1 + 1]));
        const __m128 f = _mm_sub_ps (p, _mm_cvtepi32_ps (_mm_unpacklo_epi32 (_mm_cvtsi32_si128 (i0), _mm_cvtsi32_si128 (i1))));
        return _mm_add_ps (at, _mm_mul_ps (f, _mm_sub_ps (next, at)));
    }
#endif
};

class ZvLadder
{
public:
    ZvLadder();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    // Filter state cleared, ramps snapped, mixer reset; the cutoff glide and the dry delay
    // keep their place.
    void reset() noexcept;
    void muteWet() noexcept { dryWet.setWet (0.0f); }

    // Once per block, from the owner.
    void setCutoffTarget (float normalised) noexcept; // 0.00001 .. 0.999999
    void setResonance (float r) noexcept;             // shaped, 0 .. 1
    void setDrive (float normalised) noexcept;        // 0 .. 1 -> drive 1 .. 10
    void setMode (int m) noexcept { filter.setMode (m); }
    void setSmoothing (float s) noexcept;             // glide time 0 .. 1
    void setWet (float proportion) noexcept { dryWet.setWet (proportion); }

    // Whole samples the output lags the input (0 when run without oversampling).
    int getLatencySamples() const noexcept { return latency; }
    int getOversamplingFactor() const noexcept { return oversampler.factor(); }
    double getFilterRate() const noexcept { return filterRate; }
    float cutoffHz (float normalised) const noexcept;
    float getGlideCoefficient() const noexcept { return glideK; }
    float getGlideState() const noexcept { return glide; }
    const ZvLadderFilter& getFilter() const noexcept { return filter; }

    static constexpr int subBlock = 64;

private:
    void runFilter (const juce::dsp::AudioBlock<float>& block) noexcept;
    void pushDelayedDry (const juce::dsp::AudioBlock<float>& block) noexcept;

    ZvLadderFilter filter;
    Oversampler2x oversampler;
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    // The dry input delayed by the whole-sample latency (no interpolation needed): the
    // last `latency` samples of each channel ahead of the block.
    juce::AudioBuffer<float> dryDelay;
    juce::dsp::LookupTableTransform<float> cutoffTable;

    int latency = 0, maxBlock = 0, numChannels = 2;
    double filterRate = 88200.0;
    float glide = 0.0f, glideTarget = 0.7f, glideK = 0.1f, smoothing = 0.3f;
    float resonanceValue = 0.5f, driveValue = 1.0f;
};
