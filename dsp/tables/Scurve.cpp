// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/Scurve.h"

#include <cmath>

namespace
{
// Builds the lookup curves over 0..1 once, at construction; each runs from 0 to 1, the S-shapes
// because 3 - 2 = 1 at the top.
float sShape (float x, float a, float b) noexcept
{
    return 3.0f * std::pow (x, a) - 2.0f * std::pow (x, b);
}
} // namespace

Scurve::Scurve()
{
    curves[0].initialise ([] (float x) { return sShape (x, 2.3f, 3.3f); }, 0.0f, 1.0f);
    curves[1].initialise ([] (float x) { return x * x * x; }, 0.0f, 1.0f);
    curves[2].initialise ([] (float x) { return x * x * x * x; }, 0.0f, 1.0f);
    curves[3].initialise ([] (float x) { return sShape (x, 1.6f, 2.4f); }, 0.0f, 1.0f);
    curves[4].initialise ([] (float x) { return sShape (x, 3.2f, 4.8f); }, 0.0f, 1.0f);
    // Exponential rise: 0.5 gives (16 - 1) / 255, about 0.059.
    curves[5].initialise ([] (float x) { return (std::pow (256.0f, x) - 1.0f) / 255.0f; }, 0.0f, 1.0f);
    // Same exponents as curves[0], in double precision.
    sCurveDouble.initialise ([] (double x) { return 3.0 * std::pow (x, 2.3) - 2.0 * std::pow (x, 3.3); }, 0.0, 1.0);
}
