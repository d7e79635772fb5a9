// Reading numbers from the tree for display: whatever a state file holds, the result is
// finite and inside the range the widget draws.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace zvread
{
// A number within lo..hi; non-numeric text and non-finite values read as fallback.
inline double finiteVar (const juce::var& v, double lo, double hi, double fallback = 0.0) noexcept
{
    double x = fallback;
    if (v.isString())
        x = v.toString().trim().getDoubleValue();
    else if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        x = (double) v;
    if (! std::isfinite (x))
        x = fallback;
    return juce::jlimit (lo, hi, x);
}

template <typename T>
inline T finiteIn (T x, T lo, T hi, T fallback = T (0)) noexcept
{
    return juce::jlimit (lo, hi, std::isfinite (x) ? x : fallback);
}

// A modulation source id: a whole number, 0 when absent, not numeric or out of range
// (beyond 2e9, as the engines read it).
inline int sourceId (const juce::var& v) noexcept
{
    const double x = finiteVar (v, -1.0, 2.1e9);
    return x < 1.0 || x > 2.0e9 ? 0 : (int) x;
}
} // namespace zvread
