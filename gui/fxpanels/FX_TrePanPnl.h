// The tremolo/pan panel (the modulation-effect layout with a four-way wave selector) and
// its wave display: two periods of the selected wave as the engine reports the knobs'
// base values, once with the left/right offset (grey) and once without (light).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxDisplayBase.h"

#include <array>

class TrePanWaveDispPanel : public FxDisplayBase
{
public:
    static constexpr int numPoints = 128;
    // Published by the engine at unit id * 100 + these.
    static constexpr int waveKey = 51, offsetKey = 52, startKey = 53, shapeKey = 54, depthKey = 55;

    TrePanWaveDispPanel (MasterData& model, int unitId);

    // Reads the published wave, offset, start phase, shape and depth and rebuilds both paths
    // when one of them changed since the last build; true when it rebuilt. Nothing while
    // disabled or without width.
    bool rebuildWavePaths();

    // Wave 0 sine, 1 triangle, 2 falling and 3 rising ramp at x in 0..1: 128 table points,
    // linear between them.
    static float waveAt (int wave, float x) noexcept;

    // 0 with the left/right offset, 1 without.
    const juce::Path& getPath (int i) const noexcept { return paths[(size_t) juce::jlimit (0, 1, i)]; }
    juce::Rectangle<float> getDrawingArea() const noexcept { return area; }
    int getBuilds() const noexcept { return builds; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void enablementChanged() override;

private:
    void frame() override;

    struct Values
    {
        int wave = -1;
        float offset = -1.0f, start = -1.0f, shape = -1.0f, depth = -1.0f;
        bool operator== (const Values& o) const noexcept
        {
            return wave == o.wave && offset == o.offset && start == o.start && shape == o.shape && depth == o.depth;
        }
    };

    juce::Rectangle<float> area;
    Values built;
    std::array<juce::Path, 2> paths;
    int builds = 0;
};

class FX_TrePanPnl : public FX_TablePnl
{
public:
    FX_TrePanPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void initialize() override;
    void updatePowerState() override;
    void powerToggled() override { updatePowerState(); }
    void visibilityChanged() override;

    TrePanWaveDispPanel& getDisplay() noexcept { return display; }

protected:
    void layoutExtras() override;

private:
    TrePanWaveDispPanel display;
};
