// The triggered time effects: tape stop (type 44), reverse (45) and repeat (46). Their
// triggers are modulatable buttons (held while value + modulation >= 0.5). The tempo
// sets how long a stop or a slice may be; it is read again at prepare and reset, and
// moves only that limit (the buffers are sized for the slowest tempo in prepare).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/delays/ZvRepeat.h"
#include "dsp/delays/ZvTapeStop.h"
#include "engines/CoreEngine.h"

class TapeStpEngine final : public CoreEngine<TapeStpEngine, TapeStpParams, &setTapeStpParam, ZvTapeStop>
{
public:
    using CoreEngine::CoreEngine;

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void reset() override;
    void applyParameters() noexcept;
    // Stop time in seconds for a Time value at the current tempo and sync setting.
    float stopSeconds (float x) const noexcept;

private:
    float tempoUsed = -1.0f;
};

// The repeat and the reverse: one engine, the reverse recording its slice backwards.
template <typename Derived, void (*Setter) (RepeatParams&, const juce::Identifier&, float), typename Core>
class SliceEngine : public CoreEngine<Derived, RepeatParams, Setter, Core>
{
public:
    SliceEngine (int id, juce::ValueTree& masterTree, MasterData& data)
        : CoreEngine<Derived, RepeatParams, Setter, Core> (id, masterTree, data)
    {
        // Switched on again, the loop that ran on unheard comes back as it is.
        this->keepStateOnResume = true;
    }

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { this->core.setDryBlock (block); }

    void reset() override
    {
        const float tempo = temposyncTempo();
        if (! juce::approximatelyEqual (tempo, allocationTempo))
        {
            allocationTempo = tempo;
            this->core.setMaxSliceSeconds (ZvRepeat::maxSliceSecondsAt (tempo));
        }
        CoreEngine<Derived, RepeatParams, Setter, Core>::reset();
    }

    // Knobs by letter: c duration, d speed, e volume, f mix, g pan, j trigger.
    void applyParameters() noexcept
    {
        const auto& p = this->params;
        auto& core = this->core;
        const bool trigger = this->knob (5, p.trigger, 0.0000001f, 0.9999999f) >= 0.5f;
        core.setTrigger (trigger, sliceSeconds (this->knob (0, p.duration, 0.00001f, 0.999999f)));
        core.setSpeed (ZvRepeat::speedFactor (this->knob (1, p.speed, 0.0f, 1.0f)));
        core.setCutoffs (p.lowPass, p.highPass);
        core.setVolume (this->knob (2, p.volume, 0.0f, 1.0f) * 2.0f);
        core.setMix (juce::jlimit (0.0000001f, 0.9999999f, std::pow (this->knob (3, p.mix, 0.0f, 1.0f), 2.1f)));
        core.setPan (juce::jlimit (-1.0f, 1.0f, this->knob (4, p.pan, 0.00001f, 0.999999f) * 2.0f - 1.0f));
    }

    // Slice length in seconds for a Duration value at the current tempo and sync setting.
    float sliceSeconds (float x) const noexcept;

private:
    float temposyncTempo() const noexcept;
    float allocationTempo = -1.0f;
};

struct ZvReverseRepeat : ZvRepeat
{
    ZvReverseRepeat() : ZvRepeat (true) {}
};

class RepeatEngine final : public SliceEngine<RepeatEngine, &setRepeatParam, ZvRepeat>
{
public:
    using SliceEngine::SliceEngine;
};

class ReverseEngine final : public SliceEngine<ReverseEngine, &setReverseParam, ZvReverseRepeat>
{
public:
    using SliceEngine::SliceEngine;
};

extern template class SliceEngine<RepeatEngine, &setRepeatParam, ZvRepeat>;
extern template class SliceEngine<ReverseEngine, &setReverseParam, ZvReverseRepeat>;
