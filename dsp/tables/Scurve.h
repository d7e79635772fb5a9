// Seven fixed rising curves over 0..1 (S-shapes and powers), shared process-wide.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/CurveTable.h"

// Every curve rises from 0 at 0 to 1 at 1; inputs are clamped to 0..1.
//   0: 3 x^2.3 - 2 x^3.3      3: 3 x^1.6 - 2 x^2.4      5: (256^x - 1) / 255
//   1: x^3                    4: 3 x^3.2 - 2 x^4.8
//   2: x^4                    6: as 0, in double precision (curveDouble)
class Scurve
{
public:
    static constexpr int numFloatCurves = 6;

    Scurve();

    // Curves 0..5; an index outside that range is clamped into it.
    const CurveTable<float>& curve (int index) const noexcept
    {
        return curves[(size_t) juce::jlimit (0, numFloatCurves - 1, index)];
    }

    // Curve 6.
    const CurveTable<double>& curveDouble() const noexcept { return sCurveDouble; }

private:
    std::array<CurveTable<float>, numFloatCurves> curves;
    CurveTable<double> sCurveDouble;

    JUCE_DECLARE_NON_COPYABLE (Scurve)
};

using ScurvePtr = juce::SharedResourcePointer<Scurve>;

inline ScurvePtr getSharedScurve() { return {}; }
