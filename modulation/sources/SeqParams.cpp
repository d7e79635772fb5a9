// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/SeqParams.h"
#include "modulation/sources/SourceSetters.h"

#include "model/ModSrcData.h"

#include <cmath>

namespace
{
using namespace sourcesetters;

// Element index of an indexed property ("h10" is 0, "h25" is 15), or -1 when the id
// does not end in two digits or the element is outside 0..size - 1.
int elementIndex (const juce::String& id, int size) noexcept
{
    const int len = id.length();
    if (len < 3)
        return -1;
    const auto tens = id[len - 2], units = id[len - 1];
    if (! juce::CharacterFunctions::isDigit (tens) || ! juce::CharacterFunctions::isDigit (units))
        return -1;
    const int index = (int) (tens - '0') * 10 + (int) (units - '0') - 10;
    return index >= 0 && index < size ? index : -1;
}
} // namespace

void setStepSeqParam (StepSeqParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': p.synced = toBool (v, true); break;
        case 'c':
            p.bipolar = toBool (v, false);
            raiseBipolarChanged (p.rack); // also when the value did not change
            break;
        case 'd': setKnob (p.rate, id, v, 0.5f); break;
        case 'e': setKnob (p.jitter, id, v, 0.0f); break;
        case 'f': setKnob (p.gate, id, v, 1.0f); break;
        case 'g': setKnob (p.level, id, v, 1.0f); break;
        case 'h':
            if (const int k = elementIndex (id, seqNumSteps); k >= 0)
                p.stepLevel[k] = finiteOr (v, 0.0f);
            break;
        case 'i':
            // Shapes beyond 0..6 play silence; the limits only keep the cast defined.
            if (const int k = elementIndex (id, seqNumSteps); k >= 0)
                p.stepShape[k] = toIndex (v, 0, -1, 7);
            break;
        case 'j':
            if (const int k = elementIndex (id, seqNumSteps - 1); k >= 0)
                p.link[k] = toBool (v, false);
            break;
        case 'k':
        {
            // The first step drags the last one up with it.
            const auto r = p.range();
            const int first = toIndex (v, 0, 0, seqNumSteps - 1);
            p.stepRange = StepRange::pack (first, juce::jmax (first, r.last));
            break;
        }
        case 'l':
        {
            // The last step drags the first one down with it.
            const auto r = p.range();
            const int last = toIndex (v, seqNumSteps - 1, 0, seqNumSteps - 1);
            p.stepRange = StepRange::pack (juce::jmin (r.first, last), last);
            break;
        }
        default: break;
    }
}

void setGateSeqParam (GateSeqParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': p.synced = toBool (v, true); break;
        case 'c': p.flag = toBool (v, false); break;
        case 'd': p.direction = toIndex (v, 0, 0, GateSeqParams::numDirections); break;
        case 'e': setKnob (p.rate, id, v, 0.5f); break;
        case 'f': setKnob (p.probability, id, v, 1.0f); break;
        case 'g':
            if (const int k = elementIndex (id, seqNumSteps); k >= 0)
                p.gate[k] = toBool (v, false);
            break;
        case 'h': p.lastStepIndex = toIndex (v, seqNumSteps - 1, 0, seqNumSteps - 1); break;
        default: break;
    }
}
