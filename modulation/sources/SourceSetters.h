// What every modulation source's setter does with an incoming property value: a
// non-finite value never reaches a record, and whole numbers that index tables stay in range.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModParam.h"
#include "model/ModSrcData.h"

#include <cmath>

namespace sourcesetters
{
inline float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

inline bool toBool (float v, bool fallback) noexcept { return std::isfinite (v) ? v > 0.5f : fallback; }

// Truncates toward zero after limiting in float, so no value can overflow the cast.
inline int toIndex (float v, int fallback, int lo, int hi) noexcept
{
    if (! std::isfinite (v))
        return fallback;
    return (int) juce::jlimit ((float) lo, (float) hi, v);
}

// A knob's base value falls back to the knob's default; a slot field to 0 (no source,
// no depth), which ModParam::setField then stores as usual.
inline void setKnob (ModParam& p, const juce::String& id, float v, float knobDefault)
{
    if (! std::isfinite (v))
    {
        const auto last = id.getLastCharacters (1);
        const bool isBase = id.length() < 2 || ! juce::CharacterFunctions::isDigit (last[0]) || last[0] == '0';
        v = isBase ? knobDefault : 0.0f;
    }
    ModParam::setField (p, id, v);
}

inline void raiseBipolarChanged (ModSrcData* rack) noexcept
{
    if (rack != nullptr)
        rack->bipolarChanged.store (true);
}
} // namespace sourcesetters
