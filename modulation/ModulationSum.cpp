// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/ModulationSum.h"

#include <cmath>

float modulationSumOfSlots (float& out, const zv::AtomicValueMap<float>& sourceValues, const ModParam& p) noexcept
{
    out = 0.0f;
    if (! p.modulated)
        return 0.0f;

    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        const int source = p.source[k];
        const float depth = p.depth[k];
        // A source id of 0 or below marks a slot that adds nothing.
        if (source <= 0 || depth == 0.0f || ! std::isfinite (depth))
            continue;
        const float value = sourceValues.read (source);
        if (std::isfinite (value))
            sum += depth * value;
    }

    // Finite products can still overflow. This must precede the clamp, which would turn infinity
    // into 1 and let NaN through, as both its comparisons are false.
    if (! std::isfinite (sum))
        sum = 0.0f;
    out = sum < -1.0f ? -1.0f : (sum > 1.0f ? 1.0f : sum);
    return out;
}
