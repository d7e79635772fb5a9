// The modulation sum of one knob: its three slots (depth x source value) added and
// clamped to -1..1. Effect and modulation engines call it once per block per knob.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LockFreeMaps.h"
#include "model/ModParam.h"

// The sum of a modulated knob's slots (modulationSum below).
float modulationSumOfSlots (float& out, const zv::AtomicValueMap<float>& sourceValues, const ModParam& p) noexcept;

// Stores the sum into out and returns it. 0 when the knob is not modulated. A slot whose
// depth or source value is not finite adds nothing, and a sum that still is not finite
// reads 0, so a broken value never reaches a parameter. A missing source value counts as 0.
// Most knobs are not modulated: that test inline, the slots out of line.
inline float modulationSum (float& out, const zv::AtomicValueMap<float>& sourceValues, const ModParam& p) noexcept
{
    if (! p.modulated)
    {
        out = 0.0f;
        return 0.0f;
    }
    return modulationSumOfSlots (out, sourceValues, p);
}

inline float modulationSum (const zv::AtomicValueMap<float>& sourceValues, const ModParam& p) noexcept
{
    float out = 0.0f;
    return modulationSum (out, sourceValues, p);
}
