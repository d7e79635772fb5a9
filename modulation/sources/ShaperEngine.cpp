// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ShaperEngine.h"

#include "modulation/sources/ShaperShape.h"

ZvShaperEngine::ZvShaperEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : SourceEngine (id, masterTree, data)
{
    // A list published before this engine existed is taken on the first block.
    params.pointsChanged = true;
}

void ZvShaperEngine::takeNewPoints() noexcept
{
    // A write caught in progress (or no list yet) keeps the flag up for the next block.
    int count = 0;
    if (! master->shaperPoints.read (unitId, incoming.data(), count))
        return;
    params.pointsChanged = false;

    const int n = juce::jlimit (0, ShaperParams::maxPoints, count / 3);
    for (int i = 0; i < n; ++i)
        params.points[(size_t) i] = { incoming[(size_t) (3 * i)], incoming[(size_t) (3 * i + 1)],
                                      incoming[(size_t) (3 * i + 2)] };
    // Whoever wrote the list, the engine only plays a checked one.
    params.numPoints = sanitizeShaperPoints (params.points.data(), n);
}

void ZvShaperEngine::render (const Context&, int n) noexcept
{
    n = juce::jmin (n, (int) output.getNumSamples());
    if (n <= 0)
        return;
    if (params.pointsChanged)
        takeNewPoints();
    playCore (knobSums<ShaperModSums>(), n);
    publishCore (n, core.output());
}
