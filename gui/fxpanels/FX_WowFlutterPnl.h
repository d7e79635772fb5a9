// The wow/flutter display (one wow cycle wiggled by flutter, with a dot riding it at the
// phase the engine publishes) and the wow/flutter panel that owns it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxDisplayBase.h"

#include <array>
#include <functional>

class WowFlutterDispPanel : public FxDisplayBase
{
public:
    static constexpr int retryMs = 200;
    static constexpr int numSamples = 128;

    WowFlutterDispPanel (MasterData& model, int unitId);
    ~WowFlutterDispPanel() override;

    // The owner's "Wow Dep", "Fltr Dep" and "Fltr Spd" values (0..1); all 0 when unset.
    std::function<std::array<float, 3>()> knobValues;

    // Rebuilds the curve from the owner's knobs; while it cannot (no width, disabled) the
    // curve is empty and one retry waits 200 ms.
    void updateWavePath();

    juce::DrawablePath& getCurve() noexcept { return curve; }
    juce::DrawablePath& getDot() noexcept { return dot; }
    float getSample (int i) const noexcept { return samples[(size_t) juce::jlimit (0, numSamples - 1, i)]; }
    juce::Rectangle<float> getCurveArea() const noexcept { return area; }
    bool isRetryPending() const noexcept { return retry.isTimerRunning(); }
    int getDotBuilds() const noexcept { return dotBuilds; }

    void resized() override;

private:
    void frame() override; // places the dot

    struct Retry : juce::Timer
    {
        std::function<void()> run;
        void timerCallback() override { stopTimer(); run(); }
    };

    juce::DrawablePath curve, dot;
    juce::Rectangle<float> area;
    float dotRadius = 1.0f;
    std::array<float, numSamples> samples {};
    float lastPhase = 0.0f;
    int dotBuilds = 0;
    Retry retry;
};

class FX_WowFlutterPnl : public FX_TablePnl
{
public:
    FX_WowFlutterPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void updatePowerState() override;
    void powerToggled() override;
    WowFlutterDispPanel& getDisplay() noexcept { return display; }

protected:
    void layoutExtras() override;

private:
    WowFlutterDispPanel display;
};
