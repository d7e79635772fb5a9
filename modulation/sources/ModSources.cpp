// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ModSources.h"

// Each engine turns its knob sums into a core run for the block, then publishes polarity and the
// core's output buffer. With the unit off, the LFO and random cores still run, but with zero sums,
// before the base class does its own off handling. Display values are published separately, from
// what the cores kept of their last block.
void ZvLfoEngine::render (const Context&, int n) noexcept
{
    playCore (knobSums<LfoModSums>(), n);
    publishPolarity (core.isBipolar());
    publishCore (n, core.output());
}

void ZvLfoEngine::renderOff (int n) noexcept
{
    // The core sees every block, off too: it clears its own block.
    playCore (LfoModSums {}, n);
    SourceEngine::renderOff (n);
}

void ZvLfoEngine::publishDisplayValues()
{
    publishDisplay (0, core.phase());
    publishDisplay (1, core.lastOutput());
    publishDisplay (2, core.bipolarDisplay());
}

//==============================================================================
void ZvRndEngine::render (const Context&, int n) noexcept
{
    // RandomCore stores the polarity while it processes, so the core must play before isBipolar()
    // is read.
    playCore (knobSums<RndModSums>(), n);
    publishPolarity (core.isBipolar());
    publishCore (n, core.output());
}

void ZvRndEngine::renderOff (int n) noexcept
{
    // Still counts the hold-off down.
    playCore (RndModSums {}, n);
    SourceEngine::renderOff (n);
}

void ZvRndEngine::publishDisplayValues()
{
    publishDisplay (0, core.phase());
    publishDisplay (1, core.display());
}

//==============================================================================
void ZvXyEngine::publishPolarities() noexcept
{
    publishPolarity (true);
    publishPolarity (true, secondKey());
}

void ZvXyEngine::render (const Context&, int n) noexcept
{
    // The knobs' base positions, without the sums that the core adds below.
    publishDisplay (2, params.x.value);
    publishDisplay (3, params.y.value);
    core.process (params, knobSums<XyModSums>(), n);
    publishCore (n, core.xOutput(), core.yOutput());
}

void ZvXyEngine::publishDisplayValues()
{
    publishDisplay (0, core.xDisplay());
    publishDisplay (1, core.yDisplay());
}
