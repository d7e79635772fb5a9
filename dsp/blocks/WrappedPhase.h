// A phase in 0..1 advanced by a scaled increment: the read head of the grain shifter.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

struct WrappedPhase
{
    float factor = 0.0f;    // per-sample factor the control value is scaled by
    float phase = 0.0f;
    float increment = 0.0f;

    // increment = x * factor, added to the phase, which then wraps into 0..1 (exactly 1
    // stays 1). A jump of many cycles wraps in one step rather than looping.
    float advance (float x) noexcept
    {
        increment = x * factor;
        phase += increment;
        if (! std::isfinite (phase))
            phase = 0.0f;
        else if (phase > 1.0f)
        {
            phase -= 1.0f;
            if (phase > 1.0f)
                phase -= std::floor (phase);
        }
        else if (phase < 0.0f)
        {
            phase += 1.0f;
            if (phase < 0.0f)
                phase -= std::floor (phase);
        }
        return phase;
    }
};
