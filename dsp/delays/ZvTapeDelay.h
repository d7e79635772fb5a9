// The tape delay: the echo engine followed by wow and flutter on the wet signal. The
// wobble acts on the echoes as heard, outside the feedback loop, so every echo is
// wobbled once.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/delays/ZvDelayCore.h"
#include "dsp/modfx/ZvWowFlutter.h"

class ZvTapeDelay : public ZvDelayCore
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void setWobbleRates (float wowHz, float flutterHz) noexcept { wowFlutter.setRates (wowHz, flutterHz); }
    void setWobbleAmounts (float wow, float flutter) noexcept { wowFlutter.setModAmounts (wow, flutter); }

    const ZvWowFlutter& getWowFlutter() const noexcept { return wowFlutter; }

private:
    ZvWowFlutter wowFlutter;
};
