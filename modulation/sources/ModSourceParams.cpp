// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ModSourceParams.h"
#include "modulation/sources/SourceSetters.h"

#include "model/ModSrcData.h"

#include <cmath>

using namespace sourcesetters;

// Stores one changed unit property in the settings record that the audio code reads. The first
// character of the id picks the field, while knobs also receive the whole id. Each conversion is
// given a fallback for its field, and a bipolar change is also signalled through the rack.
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

// Letters belong to their unit and do not carry over: 'e' is the rate here but the second wave in
// setLfoParam().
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

// Here 'c' is the y position rather than a bipolar switch, so nothing is signalled. Both axes fall
// back to 0.5, the middle of the pad.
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
