// The lo-fi panel and its display: one period of a sine sampled and held at the rate, and
// quantised to the levels, that the unit's engine really uses (modulation included), as a
// staircase over a fine grid.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxDisplayBase.h"

#include <array>
#include <juce_dsp/juce_dsp.h>
#include <utility>
#include <vector>

class LofiDispPanel : public FxDisplayBase
{
public:
    static constexpr int numSteps = 512;
    static constexpr int firstPictureMs = 1800;
    static constexpr int defaultRate = 44100;
    static constexpr int defaultLevels = 65535;

    LofiDispPanel (MasterData& model, int unitId);
    ~LofiDispPanel() override;

    // What the staircase holds at each of its 512 steps (0..1, before the fit) and the steps
    // at which a new sample is taken (1-based), for a rate in Hz and a level count.
    struct Steps
    {
        std::array<float, numSteps> held {};
        std::vector<int> sampleSteps;
    };
    static Steps computeSteps (int rate, int levels);
    // The stroked staircase for a display of w x h and a line thickness.
    static juce::Path staircasePath (int rate, int levels, float width, float height, float thickness);

    // Draws the staircase of a rate and a level count; nothing while the display is disabled.
    void createImg (std::pair<int, int> rateAndLevels);

    juce::DrawablePath& getStaircase() noexcept { return staircase; }
    juce::DrawablePath& getGrid() noexcept { return grid; }
    // The rate and levels of the last picture, and how many were drawn.
    std::pair<int, int> getLastValues() const noexcept { return { lastRate, lastLevels }; }
    int getPictureCount() const noexcept { return pictures; }
    bool isDirty() const noexcept { return dirty; }
    float getLineThickness() const noexcept { return thickness; }

    void resized() override;

private:
    void frame() override;
    void enablementChanged() override;

    struct FirstPicture : juce::Timer
    {
        std::function<void()> run;
        void timerCallback() override { stopTimer(); run(); }
    };

    juce::DrawablePath grid, staircase;
    float thickness = 1.0f;
    bool dirty = false, force = false;
    int lastRate = defaultRate, lastLevels = defaultLevels;
    int pictures = 0;
    FirstPicture firstPicture;
};

class FX_LofiPnl : public FX_TablePnl
{
public:
    FX_LofiPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void updatePowerState() override;
    LofiDispPanel& getDisplay() noexcept { return display; }
    juce::Rectangle<float> getDisplayArea() const noexcept { return displayArea; }

protected:
    void layoutExtras() override;

private:
    LofiDispPanel display;
    juce::Rectangle<float> displayArea;
};
