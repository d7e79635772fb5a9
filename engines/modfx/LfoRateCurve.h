// The free-rate curve of the swept modulation effects: (64^u - 1) / 63 x span + lowest.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/CurveTable.h"

#include <cmath>

inline void initLfoRateCurve (CurveTable<float>& curve, float span, float lowest)
{
    curve.initialise ([span, lowest] (float u) { return (std::pow (64.0f, u) - 1.0f) / 63.0f * span + lowest; },
                      0.0f, 1.0f);
}
