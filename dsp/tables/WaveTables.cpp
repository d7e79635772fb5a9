// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/WaveTables.h"

#include <cmath>

namespace
{
// Builds forty one-cycle waveforms at construction and keeps each as a lookup table. Most start
// from a base shape defined over 0..1 (bell, triangle or arch), which a helper places once or
// twice in the cycle, with one of the two copies at half height where wanted. The rest are written
// directly as ramps, steps or powers of a cosine. The constructor lists them in index order and
// samples each over a phase of 0..1.
constexpr float pi = 3.1415927f;
constexpr double piD = 3.14159265358979323846;

// Two cycles per period.
float doubled (float x) noexcept { return x < 0.5f ? 2.0f * x : 2.0f * x - 1.0f; }

// Blackman window, 0 at the ends and 1 in the middle.
float blackman (float t) noexcept
{
    // The weights give 0.46 - 0.5 + 0.04 = 0 at the ends and 0.46 + 0.5 + 0.04 = 1 in the middle;
    // the clamp removes rounding just outside that range.
    return juce::jlimit (0.0f, 1.0f, 0.46f - 0.5f * std::cos (2.0f * pi * t) + 0.04f * std::cos (4.0f * pi * t));
}

float triangle (float t) noexcept
{
    const double d = 2.0 * (double) t;
    return (float) (d <= 1.0 ? d : 2.0 - d);
}

// In single precision the sine at t = 1 comes out slightly below zero; the even power makes it
// positive again. At t = 0.25 the result is 0.125.
float narrowBell (float t) noexcept { return std::pow (std::sin (pi * t), 6.0f); }

float wideBell (float t) noexcept
{
    const double d = t;
    // The weights again sum to 0 at the ends and 1 in the middle. At t = 0.25 this gives 0.32,
    // between narrowBell's 0.125 and blackman's 0.42.
    return (float) (0.41 - 0.5 * std::cos (2.0 * piD * d) + 0.09 * std::cos (4.0 * piD * d));
}

float arch (float t) noexcept { return std::sin (pi * t); }

float sineOfCosPower (float x, int n) noexcept
{
    // The phase is used directly as radians, so the cosine runs from 1 down to 0.54, not through a
    // full turn. The wave starts near 0 and peaks where the power equals 0.5; for n = 2 it ends at
    // about 0.79, for n = 16 close to 0.
    float c = std::cos (x);
    float p = 1.0f;
    for (int i = 0; i < n; ++i)
        p *= c;
    return std::sin (pi * p);
}

using Shape = float (*) (float) noexcept;

// The four arrangements of one shape over a cycle.
float once (Shape s, float x) noexcept { return s (x); }
float twice (Shape s, float x) noexcept { return s (doubled (x)); }
// The change of height at x = 0.5 makes no jump as long as the shape is about 0 at both of its
// ends. With the triangle, x = 0.25 gives 0.5 and x = 0.75 gives 1.
float firstHalfLow (Shape s, float x) noexcept { return x < 0.5f ? 0.5f * s (2.0f * x) : s (2.0f * x - 1.0f); }
float secondHalfLow (Shape s, float x) noexcept { return x < 0.5f ? s (2.0f * x) : 0.5f * s (2.0f * x - 1.0f); }

constexpr float third = 0.333333f;
constexpr float twoThirds = 0.666666f;
// This is 0.65 / 0.35, so the three pieces join: 1.85714 * 0.35 = 0.65 = 1 - 0.35, and 1.85714 *
// 0.65 - 0.85714 = 0.35 = 1 - 0.65. Change these four constants together.
constexpr float slope = 1.85714f;
constexpr float slopeOffset = 0.85714f;
constexpr float riseEnd = 0.35f;
constexpr float fallEnd = 0.65f;
} // namespace

WaveTables::WaveTables()
{
    using F = std::function<float (float)>;
    // The position in this list is the waveform's index, so removing one of the repeated entries
    // would renumber those after it.
    const F shapes[numWaves] = {
        [] (float x) { return once (blackman, x); },
        [] (float x) { return twice (blackman, x); },
        [] (float x) { return firstHalfLow (blackman, x); },
        [] (float x) { return secondHalfLow (blackman, x); },
        [] (float x) { return once (triangle, x); },
        [] (float x) { return twice (triangle, x); },
        [] (float x) { return firstHalfLow (triangle, x); },
        [] (float x) { return secondHalfLow (triangle, x); },
        [] (float x) { return once (narrowBell, x); },
        [] (float x) { return twice (narrowBell, x); },
        [] (float x) { return firstHalfLow (narrowBell, x); },
        [] (float x) { return secondHalfLow (narrowBell, x); },
        [] (float x) { return x; },
        [] (float x) { return 1.0f - x; },
        [] (float x) { return x < riseEnd ? slope * x : (x < fallEnd ? 1.0f - x : slope * x - slopeOffset); },
        [] (float x) {
            // One minus the previous waveform, piece by piece: it falls from 1 to 0.35, rises to
            // 0.65, then falls to 0.
            const double d = x, a = slope, b = slopeOffset;
            return (float) (x < riseEnd ? 1.0 - a * d : (x < fallEnd ? d : 1.0 - (a * d - b)));
        },
        [] (float x) { return x < 0.5f ? 0.0f : 1.0f; },
        [] (float x) { return x < 0.5f ? 1.0f : 0.0f; },
        [] (float x) { return x < third ? 0.0f : (x < twoThirds ? 0.5f : 1.0f); },
        [] (float x) { return x < third ? 1.0f : (x < twoThirds ? 0.5f : 0.0f); },
        [] (float x) { return x < 0.25f ? 0.0f : (x < 0.5f ? third : (x < 0.75f ? twoThirds : 1.0f)); },
        [] (float x) { return x < 0.25f ? 1.0f : (x < 0.5f ? twoThirds : (x < 0.75f ? third : 0.0f)); },
        [] (float x) { return x < third ? 0.0f : (x < twoThirds ? (x - third) / third : 1.0f); },
        [] (float x) { return x < third ? 1.0f : (x < twoThirds ? 1.0f - (x - third) / third : 0.0f); },
        [] (float x) { return firstHalfLow (arch, x); },
        [] (float x) { return twice (arch, x); },
        [] (float x) { return twice (arch, x); },
        [] (float x) { return twice (arch, x); },
        [] (float x) { return twice (arch, x); },
        [] (float x) { return 0.5f * twice (wideBell, x); },
        [] (float x) { return firstHalfLow (wideBell, x); },
        [] (float x) { return twice (wideBell, x); },
        [] (float x) { return 0.5f * twice (narrowBell, x); },
        [] (float x) { return firstHalfLow (narrowBell, x); },
        [] (float x) { return twice (narrowBell, x); },
        [] (float x) { return sineOfCosPower (x, 2); },
        [] (float x) { return sineOfCosPower (x, 4); },
        [] (float x) { return sineOfCosPower (x, 8); },
        [] (float x) { return sineOfCosPower (x, 16); },
        [] (float x) { return x; },
    };

    for (int k = 0; k < numWaves; ++k)
        waves[(size_t) k].initialise (shapes[k], 0.0f, 1.0f);
}
