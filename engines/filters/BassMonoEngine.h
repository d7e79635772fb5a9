// The bass mono unit (type 50).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/filters/ZvBassMono.h"
#include "engines/CoreEngine.h"

class BassMonoEngine final : public CoreEngine<BassMonoEngine, BassMonoParams, &setBassMonoParam, ZvBassMono>
{
public:
    BassMonoEngine (int id, juce::ValueTree& masterTree, MasterData& data) : CoreEngine (id, masterTree, data)
    {
        keepStateOnResume = true; // power only fades the wet part; the core ran on unheard
    }

    void applyParameters() noexcept;
};
