// Engine of the shaper modulation unit (type 19): takes the unit's breakpoint list when it
// changes and plays it through its core. Knob sums under unit id x 100 + 0 rate,
// 1 jitter, 2 smooth, 3 level; display + 50 the phase.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/sources/ShaperCore.h"
#include "modulation/sources/ShaperParams.h"
#include "modulation/sources/SourceEngine.h"

#include <array>

class ZvShaperEngine final : public SourceEngine<ZvShaperEngine, ShaperParams, &setShaperParam, ShaperCore>
{
public:
    ZvShaperEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    static constexpr SourceKnob<ShaperParams, ShaperModSums> knobs[] {
        { &ShaperParams::rate, &ShaperModSums::rate },
        { &ShaperParams::jitter, &ShaperModSums::jitter },
        { &ShaperParams::smooth, &ShaperModSums::smooth },
        { &ShaperParams::level, &ShaperModSums::level },
    };

    void publishPolarities() noexcept { publishPolarity (params.bipolar); }
    void render (const Context&, int n) noexcept;
    void publishDisplayValues() override { publishDisplay (0, core.phase()); }

    float getDisplayPhase() const noexcept { return core.phase(); }
    // Renders repeatable from here on (tests).
    void seedRandom (juce::int64 s) noexcept { core.seed (s); }

private:
    void takeNewPoints() noexcept;

    std::array<float, ShaperParams::maxPoints * 3> incoming {};
};
