// The live displays of the modulation unit panels. Each reads only what its engine
// publishes in MasterData's unit value map (unit id * 100 + 50 ...) and the polarity map,
// never inserts a key there, and updates only while it is showing and enabled: the LFO
// dot, the envelope trace and the 2-D LFO point once per display frame, the random trace
// and the MIDI bar on a fast timer. A slow timer re-checks the activity once a second for
// the changes that send no callback. The drawing is done by DrawablePath children whose
// paths are rebuilt here, never in paint.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/WaveTables.h"
#include "gui/widgets/ZvFrameTicker.h"
#include "gui/widgets/ZvGuiBase.h"

#include <functional>
#include <memory>

class MasterData;

namespace moddisplay
{
// Per-channel c -> 255 - (255 - c) * k, truncated, alpha kept.
juce::Colour lighten (juce::Colour c, float k) noexcept;
// Per-channel c -> c * k, truncated, alpha kept.
juce::Colour darken (juce::Colour c, float k) noexcept;
} // namespace moddisplay

// Base of the displays: the activity flag and a count of display updates (for probes).
class ModDisplayBase : public ZvGuiBase, protected juce::MultiTimer
{
public:
    ModDisplayBase (MasterData& data, int unitId);
    ~ModDisplayBase() override;

    bool isActive() const noexcept { return active; }
    // How many live updates (frames or fast ticks) have run since construction.
    int getUpdateCount() const noexcept { return updates; }
    // Showing on screen and enabled (its own and its parents' enablement).
    bool computeActive() const { return isShowing() && isEnabled(); }

protected:
    float readValue (int offset) const;
    void stopTimers();

    MasterData& masterData;
    const int unitId, keyBase;
    bool active = false;
    int updates = 0;
};

// The LFO's cycle (the two waves mixed as the engine mixes them, for the knobs' base
// values) with a dot riding on the running output.
class LfoWaveDispPanel : public ModDisplayBase
{
public:
    struct Controls
    {
        bool bipolar = false;
        float level = 1.0f, morph = 0.0f, phase1 = 0.0f, phase2 = 0.0f;
        int wave1Id = 1, wave2Id = 17;
    };

    LfoWaveDispPanel (MasterData& data, int unitId, std::function<Controls()> readControls);
    ~LfoWaveDispPanel() override;

    void updateWavePath();
    void updatePosPath();
    void updateAnimationState();

    const juce::Path& getWavePath() const { return wave.getPath(); }
    const juce::Path& getDotPath() const { return dot.getPath(); }
    bool isDotVisible() const { return dot.isVisible(); }
    bool isAnimating() const noexcept { return frames.isRunning(); }
    juce::Rectangle<float> getDrawingArea() const noexcept { return area; }
    float getDotRadius() const noexcept { return dotRadius; }
    juce::Colour getWaveFill() const;

    void visibilityChanged() override { updateAnimationState(); }
    void parentHierarchyChanged() override { updateAnimationState(); }
    void enablementChanged() override;
    void resized() override;

private:
    void timerCallback (int id) override;

    std::function<Controls()> readControls;
    WaveTablesPtr waves;
    ZvFrameTicker frames;
    juce::Rectangle<float> area;
    float dotRadius = 1.0f, lastPhase = 0.0f;
    juce::Colour waveColour;
    juce::DrawablePath wave, dot;
};

// The random unit's sample-and-hold trace: one step of 1/128 of the width every 55 ms.
class SahDispPanel : public ModDisplayBase
{
public:
    static constexpr int tickMs = 55;

    SahDispPanel (MasterData& data, int unitId);
    ~SahDispPanel() override;

    void updatePath();
    void updateActivity();

    const juce::Path& getTracePath() const noexcept { return trace; }
    const juce::Path& getTraceOutline() const { return shape.getPath(); }
    bool isTraceVisible() const { return shape.isVisible(); }
    bool isTicking() const { return isTimerRunning (0); }
    juce::Rectangle<float> getPlotArea() const noexcept { return plot; }
    float getTraceX() const noexcept { return x; }

    void visibilityChanged() override { updateActivity(); }
    void parentHierarchyChanged() override { updateActivity(); }
    void enablementChanged() override { updateActivity(); }
    void resized() override;

private:
    void timerCallback (int id) override;

    juce::Path trace;
    juce::DrawablePath shape;
    juce::Colour traceColour;
    juce::Rectangle<float> plot;
    float lastPhase = 0.0f, value = 1.0f, x = 0.0f;
    bool started = false, restart = false;
};

// The envelope follower's output, written left to right one step of 1/256 per frame.
class EnvfDispPanel : public ModDisplayBase
{
public:
    EnvfDispPanel (MasterData& data, int unitId);
    ~EnvfDispPanel() override;

    void updateTrace();
    void updateActivity();

    const juce::Path& getTracePath() const noexcept { return trace; }
    bool isTraceVisible() const { return shape.isVisible(); }
    bool isAnimating() const noexcept { return frames.isRunning(); }
    juce::Rectangle<float> getPlotArea() const noexcept { return plot; }
    float getTraceX() const noexcept { return x; }

    void visibilityChanged() override { updateActivity(); }
    void parentHierarchyChanged() override { updateActivity(); }
    void enablementChanged() override { updateActivity(); }
    void resized() override;

private:
    void timerCallback (int id) override;

    ZvFrameTicker frames;
    juce::Path trace;
    juce::DrawablePath shape;
    juce::Colour traceColour;
    juce::Rectangle<float> plot;
    float x = 0.0f;
    bool restart = false, traceStarted = false;
};

// The 2-D LFO's figure and its moving point.
class TdLfoDispPanel : public ModDisplayBase
{
public:
    struct Controls
    {
        int shapeId = 1;
        float phase = 0.0f, size = 1.0f;
    };

    TdLfoDispPanel (MasterData& data, int unitId, std::function<Controls()> readControls);
    ~TdLfoDispPanel() override;

    void updateShapePath();
    void updateCirclePath();
    void updateActivity();

    const juce::Path& getFigurePath() const { return figure.getPath(); }
    const juce::Path& getPointPath() const { return point.getPath(); }
    bool isAnimating() const noexcept { return frames.isRunning(); }
    juce::Rectangle<float> getInnerBox() const noexcept { return box; }
    float getMargin() const noexcept { return margin; }

    void visibilityChanged() override { updateActivity(); }
    void parentHierarchyChanged() override { updateActivity(); }
    void enablementChanged() override;
    void resized() override;

private:
    void timerCallback (int id) override;

    std::function<Controls()> readControls;
    ZvFrameTicker frames;
    juce::Rectangle<float> box;
    float margin = 1.0f;
    juce::Colour figureColour;
    juce::DrawablePath figure, point;
};

// The live bar of a MIDI source: from the bottom when unipolar, from the centre when bipolar.
class MidiValPanel : public ModDisplayBase
{
public:
    static constexpr int tickMs = 55;

    MidiValPanel (int unitId, MasterData& data);
    ~MidiValPanel() override;

    void updateValue();
    void updateActivity();

    const juce::Path& getBarPath() const { return bar.getPath(); }
    const juce::Path& getLinePath() const { return line.getPath(); }
    bool isBarVisible() const { return bar.isVisible(); }
    bool isTicking() const { return isTimerRunning (0); }
    juce::Rectangle<float> getDrawingArea() const noexcept { return area; }

    void visibilityChanged() override { updateActivity(); }
    void parentHierarchyChanged() override { updateActivity(); }
    void enablementChanged() override { updateActivity(); }
    void resized() override;

private:
    void timerCallback (int id) override;

    juce::Rectangle<float> area;
    float lastValue = 0.0f;
    juce::DrawablePath bar, line;
};
