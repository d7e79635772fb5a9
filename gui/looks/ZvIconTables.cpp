// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvIconTables.h"
#include "dsp/tables/WaveTables.h"
#include "modulation/sources/SeqCores.h"
#include "modulation/sources/TwodLfoCore.h"

namespace
{
// Every icon spans its whole box, whatever its own extent, so icons fit alike.
void keepBox (juce::Path& p)
{
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (100.0f, 100.0f);
}
} // namespace

ZvStepWaveData::ZvStepWaveData()
{
    WaveTablesPtr waves;
    for (int i = 0; i < numIcons; ++i)
    {
        juce::Path p;
        for (int k = 0; k <= 100; ++k)
        {
            const float x = (float) k, y = 100.0f * (1.0f - waves->wave (i) ((float) k / 100.0f));
            if (k == 0)
                p.startNewSubPath (x, y);
            else
                p.lineTo (x, y);
        }
        keepBox (p);
        paths.push_back (std::move (p));
    }
}

ZvTdWaveData::ZvTdWaveData()
{
    for (int i = 0; i < numIcons; ++i)
    {
        juce::Path p;
        addTwodLfoShapeToPath (p, i, { 0.0f, 0.0f, 100.0f, 100.0f }, 0.0f, 0.0f, 1.0f);
        keepBox (p);
        paths.push_back (std::move (p));
    }
}

ZvGateDirData::ZvGateDirData()
{
    const GateSeqCore grid;
    auto centre = [] (int cell) { return juce::Point<float> (12.5f + 25.0f * (float) (cell % 4), 12.5f + 25.0f * (float) (cell / 4)); };
    for (int i = 0; i < numIcons; ++i)
    {
        juce::Path p;
        const auto first = centre (grid.cellOf (i, 0));
        p.addEllipse (first.x - 5.0f, first.y - 5.0f, 10.0f, 10.0f);
        p.startNewSubPath (first);
        for (int step = 1; step < 16; ++step)
            p.lineTo (centre (grid.cellOf (i, step)));
        keepBox (p);
        paths.push_back (std::move (p));
    }
}
