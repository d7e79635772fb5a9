// The form the five delay units share: a CoreEngine over a delay core whose common
// knobs (time, fine factor, left/right ratio, feedback, loop filters, gain, mix) and
// switches (sync, note character, ping-pong, reversed input) are read here once per
// block. A delay type derives as
//     class XEngine final : public DelayEngine<XEngine, XParams, &setXParam, XCore>
// and writes applyOwn() for its own knobs (knob indices 8 and up).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/delays/DelayTime.h"
#include "dsp/tables/TempoSync.h"
#include "engines/CoreEngine.h"

template <typename Derived, typename Record, void (*Setter) (Record&, const juce::Identifier&, float), typename Core>
class DelayEngine : public CoreEngine<Derived, Record, Setter, Core>
{
    using Base = CoreEngine<Derived, Record, Setter, Core>;

public:
    using Base::Base;

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { this->core.setDryBlock (block); }

    void applyParameters() noexcept
    {
        updateTimes();
        const auto& p = this->params;
        auto& core = this->core;
        core.setFeedback (p.feedback.value + this->knobs.sum (3));
        core.setFilters (p.highPass.value + this->knobs.sum (4), p.lowPass.value + this->knobs.sum (5));
        core.setMix (p.mix.value + this->knobs.sum (7));
        core.setGain (p.gain.value + this->knobs.sum (6));
        core.setPingPong (p.pingPong);
        core.setReverse (p.reverse);
        core.setDucking (p.duckAmount, p.duckRelease);
        static_cast<Derived&> (*this).applyOwn();
    }

    // Off: the times still follow the knobs and the tempo, the loop runs on, the wet part is 0.
    void applyPowerOff() noexcept
    {
        this->knobs.update (this->params, *this->masterData, this->displayKeyBase);
        updateTimes();
        this->core.muteWet();
        this->reloadTaken();
    }

    void applyOwn() noexcept {}

protected:
    void updateTimes() noexcept
    {
        const auto& p = this->params;
        auto& core = this->core;
        const float tempo = temposync::flooredTempo (this->masterData->bpm);
        core.setOffline (this->masterData->nonRealtime);
        core.setTempo (tempo);

        const float m0 = this->knobs.sum (0), m1 = this->knobs.sum (1), m2 = this->knobs.sum (2);
        float left;
        if (p.sync)
            left = syncedNoteSeconds (juce::jlimit (0.00001f, 0.999999f, p.time.value + m0), p.syncMode, 1.0f / tempo);
        else
            left = delaytime::freeSeconds (p.time.value, m0, core.getMaxSeconds());

        const float curved = this->sharedTable->curve (22) (juce::jlimit (-0.999999f, 0.999999f, m1));
        left *= delaytime::factor (juce::jlimit (0.00001f, 0.999999f, curved + p.timeFactor.value));
        const float right = delaytime::ratio (p.stereoRatio.value, m2) * left;
        core.setTimes (left, right, this->parametersReloaded.load());
    }
};
