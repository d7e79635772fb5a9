// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/MoreSourceParams.h"

#include <cmath>

namespace
{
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
} // namespace

void setTwodLfoParam (TwodLfoParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': p.synced = toBool (v, false); break;
        case 'c': p.figure = toIndex (v, 0, 0, TwodLfoParams::numFigures); break;
        case 'd': setKnob (p.rate, id, v, 0.3f); break;
        case 'e': setKnob (p.shape, id, v, 0.0f); break;
        case 'f': setKnob (p.size, id, v, 1.0f); break;
        default: break;
    }
}

void setEnvfParam (EnvfParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': p.sidechain = toBool (v, false); break;
        case 'g': p.dynamic = toBool (v, false); break;
        // Values above 3 keep the filter on with its previous response.
        case 'i': p.filterType = toIndex (v, 0, -1, 1000); break;
        case 'c': setKnob (p.inGain, id, v, 0.5f); break;
        case 'd': setKnob (p.freq, id, v, 0.5f); break;
        case 'e': setKnob (p.rise, id, v, 0.0f); break;
        case 'f': setKnob (p.fall, id, v, 0.3f); break;
        case 'h': setKnob (p.thresh, id, v, 0.8728f); break;
        default: break;
    }
}
