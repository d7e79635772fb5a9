// The live picture of the dynamics units (gate and compressor): the static transfer curve
// of the current threshold and ratio with dashed lines through the threshold point, a dot
// riding the curve at the unit's recent input level, and a gain-reduction bar hanging in a
// meter at the right. One piece; the two units differ only in the curve, the level scale,
// how a new level list is read, the bar's top and how often the values are read.
//
// The engine hands over its recent levels as a list under its unit id (the display copies
// it whole or keeps what it had) and its gain reduction at unit id * 100 + 50.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxDisplayBase.h"

#include <array>

class DynamicsDispPanel : public FxDisplayBase
{
public:
    static constexpr int gainReductionKey = 50;
    // Room for every list the engines can publish, so copying never allocates.
    static constexpr int maxLevels = 1024;

    ~DynamicsDispPanel() override;

    // Both normalised 0..1 (the owner's Thresh and Ratio knob values); rebuilds the curve
    // and the threshold lines before it returns.
    void setThreshAndRatio (float threshold, float ratio);

    // Forgets the level and the gain reduction, so the next frame draws them afresh.
    void resetLevels();
    // The next frame draws the dot and the bar afresh from the values it holds.
    void requestRedraw() noexcept { redrawPending = true; }

    // Reads the engine's values and redraws the dot and the bar when they changed.
    void update() { getTicker().tick(); }

    // The list the last frame copied whole from the engine (count 0: none).
    int getCopiedCount() const noexcept { return copiedCount; }
    double getCopied (int i) const noexcept { return levelCopy[(size_t) juce::jlimit (0, maxLevels - 1, i)]; }

    float getLevel() const noexcept { return level; }
    float getGainReduction() const noexcept { return gainReduction; }
    float getSlope() const noexcept { return slope; }
    float getThreshold() const noexcept { return threshold; }
    float getLineWidth() const noexcept { return lineWidth; }
    juce::Rectangle<float> getPlot() const noexcept { return plot; }
    juce::Rectangle<float> getMeter() const noexcept { return meter; }
    juce::Rectangle<float> getBarArea() const noexcept { return barArea; }
    float getDotSize() const noexcept { return dotSize; }
    // The threshold point (X, Y) of the last setThreshAndRatio.
    juce::Point<float> getThresholdPoint() const noexcept { return thresholdPoint; }

    juce::DrawablePath& getGrid() noexcept { return grid; }
    juce::DrawablePath& getCurve() noexcept { return curve; }
    juce::DrawablePath& getBar() noexcept { return bar; }
    juce::DrawablePath& getThresholdLines() noexcept { return thresholdLines; }
    juce::DrawablePath& getDot() noexcept { return dot; }

    void resized() override;

protected:
    struct Shape
    {
        float meterFraction;   // of the plot's width, taken off its right for the meter
        float barTopFraction;  // of the meter's height, left above the bar
        int frameIntervalMs;   // 0: every display frame
    };
    DynamicsDispPanel (MasterData& model, int unitId, Shape shape);

    // The curve's two segments from the threshold point (X, Y) for ratio knob value r; stores
    // the slope.
    virtual void addCurve (juce::Path& path, float X, float Y, float r) = 0;
    // The level a new list gives (count > 0), given the last one.
    virtual float levelFromList (const double* levels, int count, float last) const = 0;
    // The dot's centre for a level above -60 dB.
    virtual juce::Point<float> dotCentre (float dB) const = 0;

    juce::DrawablePath grid, curve, bar, thresholdLines, dot;
    juce::Rectangle<float> plot, meter, barArea;
    juce::Point<float> thresholdPoint;
    float dotSize = 0.0f, lineWidth = 1.0f, threshold = 1.0f, slope = 1.0f;

private:
    void frame() override;
    void updateGridPath();
    void updateLevelPaths();

    const Shape shape;
    float level = 0.0f, gainReduction = 0.0f;
    bool redrawPending = false;
    int copiedCount = 0;
    std::array<double, maxLevels> levelCopy {};
};

// Downward expander: unity above the threshold, slope 1 / R below it (vertical once R > 9.9);
// the dot at the smallest level of the list, on a -60 .. 0 dB scale; values read every 60 ms.
class GateDispPanel : public DynamicsDispPanel
{
public:
    GateDispPanel (MasterData& model, int unitId);

protected:
    void enablementChanged() override;

private:
    void addCurve (juce::Path&, float X, float Y, float r) override;
    float levelFromList (const double* levels, int count, float last) const override;
    juce::Point<float> dotCentre (float dB) const override;
};

// Compressor: unity below the threshold, slope 1 / R above it; the dot at the largest
// level of the list (rising at once, falling by a tenth of the way per frame) on a
// -60 .. +6 dB scale; values read every display frame.
class CompDispPanel : public DynamicsDispPanel
{
public:
    CompDispPanel (MasterData& model, int unitId);

private:
    void addCurve (juce::Path&, float X, float Y, float r) override;
    float levelFromList (const double* levels, int count, float last) const override;
    juce::Point<float> dotCentre (float dB) const override;
};
