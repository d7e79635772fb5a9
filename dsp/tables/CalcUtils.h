// Calculation helpers embedded by the engines, the dry path and the processor, and
// shared process-wide by the effect panels.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/Scurve.h"
#include "dsp/tables/SharedFuncs.h"

// Takes the shared Scurve, then the shared SharedFuncs; members are released in the
// reverse order (SharedFuncs first). Copying takes further references to the same two.
struct CalcUtils
{
    ScurvePtr scurve = getSharedScurve();
    SharedFuncsPtr sharedFuncs = getSharedFuncs();
};

using CalcUtilsPtr = juce::SharedResourcePointer<CalcUtils>;

inline CalcUtilsPtr getSharedCalcUtils() { return {}; }
