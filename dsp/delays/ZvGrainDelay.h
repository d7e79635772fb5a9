// The grain delay: the echo engine with a grain pitch shifter either inside the
// feedback loop (every repeat is shifted again, so the echoes climb or fall) or before
// the delay (the input is shifted once and every echo keeps that pitch).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/delays/ZvDelayCore.h"
#include "dsp/pitch/ZvGrainShifter5.h"

class ZvGrainDelay : public ZvDelayCore
{
public:
    // The grain delay shifts at most this far either way.
    static constexpr float maxSemitones = 12.5f;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void setPitchInLoop (bool inLoop) noexcept { pitchInLoop = inLoop; }
    // Held inside +-maxSemitones.
    void setSemitones (float s) noexcept;
    void setGrainSize (float x) noexcept { shifter.setGrainSize (x); }

    const ZvGrainShifter5& getShifter() const noexcept { return shifter; }

private:
    ZvGrainShifter5 shifter;
    bool pitchInLoop = true;
};
