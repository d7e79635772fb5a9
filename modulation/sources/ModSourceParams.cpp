// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ModSourceParams.h"

#include "core/ModSrcData.h"

#include <cmath>

namespace
{
float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

bool toBool (float v, bool fallback) noexcept
{
    return std::isfinite (v) ? v > 0.5f : fallback;
}

// Truncates toward zero after limiting in float, so no value can overflow the cast.
int toIndex (float v, int fallback, int lo, int hi) noexcept
{
    if (! std::isfinite (v))
        return fallback;
    return (int) juce::jlimit ((float) lo, (float) hi, v);
}

// A knob's base value falls back to the knob's default; a slot field to 0 (no source,
// no depth), which ModParam::setField then stores as usual.
void setKnob (ModParam& p, const juce::String& id, float v, float knobDefault)
{
    if (! std::isfinite (v))
    {
        const auto last = id.getLastCharacters (1);
        const bool isBase = id.length() < 2 || ! juce::CharacterFunctions::isDigit (last[0]) || last[0] == '0';
        v = isBase ? knobDefault : 0.0f;
    }
    ModParam::setField (p, id, v);
}

void raiseBipolarChanged (ModSrcData* rack) noexcept
{
    if (rack != nullptr)
        rack->bipolarChanged.store (true);
}
} // namespace

void setLfoParam (LfoParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': p.synced = toBool (v, false); break;
        case 'c':
            p.bipolar = toBool (v, false);
            raiseBipolarChanged (p.rack); // also when the value did not change
            break;
        case 'd': p.wave1 = toIndex (v, 0, 0, LfoParams::maxWave); break;
        case 'e': p.wave2 = toIndex (v, 0, 0, LfoParams::maxWave); break;
        case 'f': setKnob (p.rate, id, v, 0.3f); break;
        case 'g': setKnob (p.morph, id, v, 0.0f); break;
        case 'h': setKnob (p.level, id, v, 1.0f); break;
        case 'i': p.phase1 = finiteOr (v, 0.0f); break;
        case 'j': p.phase2 = finiteOr (v, 0.0f); break;
        default: break;
    }
}

void setRndParam (RndParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': p.synced = toBool (v, false); break;
        case 'c':
            p.bipolar = toBool (v, false);
            raiseBipolarChanged (p.rack);
            break;
        case 'd': p.glide = toBool (v, false); break;
        case 'e': setKnob (p.rate, id, v, 0.3f); break;
        case 'f': setKnob (p.smooth, id, v, 0.0f); break;
        case 'g': setKnob (p.level, id, v, 1.0f); break;
        default: break;
    }
}

void setXyParam (XyParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': setKnob (p.x, id, v, 0.5f); break;
        case 'c': setKnob (p.y, id, v, 0.5f); break;
        default: break;
    }
}
