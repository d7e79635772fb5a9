// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ShaperParams.h"
#include "modulation/sources/SourceSetters.h"

#include "model/ModSrcData.h"

#include <cmath>

using namespace sourcesetters;

// Turns property changes of the unit into fields of its settings record, and computes the level
// along one curved segment. The property's first character picks the field; "Z" carries no points,
// it only flags that a list is waiting.
void setShaperParam (ShaperParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': p.synced = toBool (v, false); break;
        case 'c':
            p.bipolar = toBool (v, false);
            if (p.rack != nullptr)
                p.rack->bipolarChanged.store (true); // also when the value did not change
            break;
        case 'd': setKnob (p.rate, id, v, 0.5f); break;
        case 'e': setKnob (p.jitter, id, v, 0.0f); break;
        case 'f': setKnob (p.smooth, id, v, 0.0f); break;
        case 'g': setKnob (p.level, id, v, 1.0f); break;
        case 'Z': p.pointsChanged = true; break;
        default: break;
    }
}

float shaperCurveValue (float x, float x0, float y0, float x1, float y1, float curve) noexcept
{
    const float width = juce::jmax (x1 - x0, 1.0f);
    const float height = y1 - y0;
    const float c = std::abs (curve);

    // Needed for curve 0: there exp (k) - 1 rounds to 0 in float and the formula below would
    // divide 0 by 0.
    if (c < 0.001f)
        return y0 + (x - x0) / width * height;

    // k0 must stay below 1; at full curvature it is about 0.981, giving k near 50.6, and exp (k)
    // still fits a float.
    const double k0 = 0.91 * std::pow (((double) c + 1.0e-20) * 1.2, 0.41);
    const float k = (float) (k0 / (1.0 - k0));
    const float denom = std::exp (k) - 1.0f;

    if (curve > 0.0f)
        return y0 + (std::exp (k * (x - x0) / width) - 1.0f) / denom * height;
    return y1 - (std::exp (k * (x1 - x) / width) - 1.0f) / denom * height;
}
