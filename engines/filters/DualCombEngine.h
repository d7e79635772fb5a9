// The dual comb unit (type 21).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/filters/ZvDualComb.h"
#include "engines/CoreEngine.h"

class DualCombEngine final : public CoreEngine<DualCombEngine, DualCombParams, &setDualCombParam, ZvDualComb>
{
public:
    using CoreEngine::CoreEngine;

    void applyParameters() noexcept;
};
