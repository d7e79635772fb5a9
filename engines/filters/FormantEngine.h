// The formant filter unit (type 27).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/filters/ZvFormant.h"
#include "engines/CoreEngine.h"

class FormantEngine final : public CoreEngine<FormantEngine, FormantParams, &setFormantParam, ZvFormant>
{
public:
    using CoreEngine::CoreEngine;

    void applyParameters() noexcept;

    // The vowel 0..4 of a modulated Vowel value x.
    static int vowelIndex (float x) noexcept;
};
