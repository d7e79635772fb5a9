// The bass mono unit (type 50).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/filters/ZvBassMono.h"
#include "engines/CoreEngine.h"

class BassMonoEngine final : public CoreEngine<BassMonoEngine, BassMonoParams, &setBassMonoParam, ZvBassMono>
{
public:
    using CoreEngine::CoreEngine;

    void applyParameters() noexcept;
};
