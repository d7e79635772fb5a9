// Engine of the shaper modulation unit (type 19): plays the unit's drawn shape at a free
// or tempo-synced rate, adds a per-block jitter offset, smooths, applies polarity and
// level, clips and publishes. Knob sums under unit id x 100 + 0 rate, 1 jitter,
// 2 smooth, 3 level; display + 50 the phase.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/Phasors.h"
#include "modulation/ZvModEngineBase.h"
#include "modulation/sources/OnePoleSmoother.h"
#include "modulation/sources/ShaperParams.h"

#include <array>

class ZvShaperEngine : public ZvModEngineBase
{
public:
    ZvShaperEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;
    void publishDisplayValues() override;
    void syncToHost (float ppq, bool force) override;
    void setParam (const juce::String& propertyId, float value) override;

    const ShaperParams& getParams() const noexcept { return params; }
    float getDisplayPhase() const noexcept { return displayPhase; }
    // Renders repeatable from here on (tests).
    void seedRandom (juce::int64 s) noexcept { random.setSeed (s); }

private:
    float freeRate (float x) const noexcept;
    void takeNewPoints() noexcept;
    void shapeBlock (float* x, int n) noexcept;

    float displayPhase = 0.0f;
    float sampleRateF = 48000.0f;
    SmoothPhasor phasor;
    OnePoleSmoother smoother;
    juce::Random random;
    ShaperParams params;
    std::array<float, ShaperParams::maxPoints * 3> incoming {};
};
