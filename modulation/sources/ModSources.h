// Engines of the LFO (type 10), random (type 13) and XY pad (type 15) modulation units:
// each keeps its unit's settings record, runs its signal core once per block and
// publishes the value, its polarity, its knob sums and its display values.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/sources/LfoCore.h"
#include "modulation/sources/ModSourceParams.h"
#include "modulation/sources/RandomCore.h"
#include "modulation/sources/SourceEngine.h"
#include "modulation/sources/XyCore.h"

// Knob sums under unit id x 100 + 0 rate, 1 morph, 2 level; display + 50 phase,
// + 51 last output (0..1), + 52 1 when bipolar.
class ZvLfoEngine final : public SourceEngine<ZvLfoEngine, LfoParams, &setLfoParam, LfoCore>
{
public:
    using SourceEngine::SourceEngine;

    static constexpr SourceKnob<LfoParams, LfoModSums> knobs[] {
        { &LfoParams::rate, &LfoModSums::rate },
        { &LfoParams::morph, &LfoModSums::morph },
        { &LfoParams::level, &LfoModSums::level },
    };

    void render (const Context&, int n) noexcept;
    void renderOff (int n) noexcept;
    void publishDisplayValues() override;
};

// Knob sums under + 0 rate, + 1 smooth, + 2 level; display + 50 phase, + 51 value.
class ZvRndEngine final : public SourceEngine<ZvRndEngine, RndParams, &setRndParam, RandomCore>
{
public:
    using SourceEngine::SourceEngine;

    static constexpr SourceKnob<RndParams, RndModSums> knobs[] {
        { &RndParams::rate, &RndModSums::rate },
        { &RndParams::smooth, &RndModSums::smooth },
        { &RndParams::level, &RndModSums::level },
    };

    void render (const Context&, int n) noexcept;
    void renderOff (int n) noexcept;
    void publishDisplayValues() override;

    // Renders repeatable from here on (tests).
    void seedRandom (juce::int64 s) noexcept { core.seed (s); }
};

// X under the unit id, Y under unit id + 1000, both always bipolar. Knob sums under
// + 0 X and + 1 Y; + 52 and + 53 the base positions; display + 50 and + 51 the ramped
// positions in 0..1.
class ZvXyEngine final : public SourceEngine<ZvXyEngine, XyParams, &setXyParam, XyCore, 2>
{
public:
    using SourceEngine::SourceEngine;

    static constexpr SourceKnob<XyParams, XyModSums> knobs[] {
        { &XyParams::x, &XyModSums::x },
        { &XyParams::y, &XyModSums::y },
    };

    void publishPolarities() noexcept;
    void render (const Context&, int n) noexcept;
    void publishDisplayValues() override;
};
