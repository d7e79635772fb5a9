// Phaser core: per channel a chain of 4 to 12 first-order all-pass stages whose common
// cutoff an LFO sweeps on a logarithmic scale, with saturated negative feedback from
// the chain's output to its input. Cutoffs move every fourth sample.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvPhaser
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxStages = 12;
    static constexpr int minStages = 4;
    static constexpr int numShapes = 2;
    static constexpr int controlInterval = 4;

    ZvPhaser();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void reset() noexcept;

    void updateParameters() noexcept;
    // Power off: the core keeps running with its wet part at 0.
    void muteWet() noexcept
    {
        wet = 0.0f;
        updateParameters();
    }

    void setRate (float hz, bool sync) noexcept;
    void setCentre (float x) noexcept;
    void setDepth (float x) noexcept;
    void setFeedback (float x) noexcept;
    void setStereo (float x) noexcept;
    void setMix (float x) noexcept;
    void setStages (int count) noexcept; // held inside 4..12

    // Cutoff in Hz of sweep position s (held inside 0..1).
    float cutoffAt (float s) const noexcept;

    float rate = 1.0f;
    float depthSetting = 0.5f;
    float feedbackSetting = 0.0f;
    float wet = 0.5f;
    int stages = 6;
    int shape = 0; // written by the owner; held inside 0..numShapes-1 when read
    float stereoTarget = 0.0f;
    bool synced = false;

    StereoLfoPhasor phasor;

    int getControlCounter() const noexcept { return counter; }
    float getStageCutoff (int channel, int stage) const noexcept
    {
        return chains[(size_t) juce::jlimit (0, maxChannels - 1, channel)][(size_t) juce::jlimit (0, maxStages - 1, stage)].cutoff;
    }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block) noexcept;
    void runStereo (float* left, float* right, int n, int used) noexcept;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // One-pole TPT all-pass; G recomputed only when the cutoff changes.
    struct Stage
    {
        float cutoff = 1000.0f;
        float G = 0.0f;
        float state = 0.0f;
    };

    void setStageCutoff (Stage& s, float hz) const noexcept;
    float coefficientFor (float cutoff) const noexcept;

    std::array<CurveTable<float>, numShapes> shapeTables;
    std::array<std::array<Stage, maxStages>, maxChannels> chains;
    juce::AudioBuffer<float> control;
    BlockDryWetMixer mixer { 0 };
    juce::AudioBuffer<float> dryStore;
    std::array<Ramp, maxChannels> centreRamp, feedbackRamp;
    std::array<float, maxChannels> feedbackMemory {};
    Ramp depthRamp, stereoRamp;

    double sampleRate = 44100.0;
    float fMin = 100.0f, fMax = 12000.0f, nyquistGuard = 22000.0f;
    int maxBlock = 0;
    int controlLength = 0;
    int numChannels = 0;
    int counter = 0;
};
