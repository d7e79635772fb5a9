// Signal cores of the step sequencer and the gate sequencer. Each runs a main phase of
// 16 slots per cycle at a free or tempo-synced step rate and turns slot changes into
// steps; one call renders one block. The engines wrap them and publish.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/Phasors.h"
#include "dsp/tables/SharedTable.h"
#include "modulation/sources/GateSeqDirShapeHelper.h"
#include "modulation/sources/OnePoleSmoother.h"
#include "modulation/sources/SeqParams.h"
#include "modulation/sources/SourceCycle.h"

#include <vector>

// Renders the playing step: one of seven shapes over the step's own one-shot phase,
// scaled by the step level, offset by the jitter, and cut short by the gate.
class StepShapeGen
{
public:
    static constexpr int numShapes = 7;

    void prepare (float sampleRate, int maxBlock);
    // Phase 0, step open.
    void reset() noexcept;
    // Starts a step: phase 0, open, and the increment that stretches one shape over
    // linkCount + 1 steps squeezed by the gate to between half and all of that length.
    void start() noexcept;
    void render (float* out, int n) noexcept;

    bool bipolar = false;
    int shape = 0;
    float stepRate = 1.0f;  // steps per second
    float stepLevel = 0.0f;
    float gate = 1.0f;
    int linkCount = 0;
    float offset = 0.0f;

    float phase() const noexcept { return phasor.phase; }
    bool isClosed() const noexcept { return closed; }

private:
    SharedTablePtr sharedTable = getSharedTable();
    SmoothPhasor phasor;
    std::vector<float> phases;
    float sampleRateF = 48000.0f;
    bool closed = false;
};

// Counters and main phase that both sequencers share.
struct SeqClock
{
    // cycles wraps at this count: a multiple of every span 1..16, so the step a slot
    // maps to never jumps when it wraps, and slot + 16 x cycles cannot overflow.
    static constexpr int cycleWrap = 720720;

    void prepare (float sampleRate, int maxBlock);
    void resetCounters() noexcept;
    // Phase 0, lanes cleared, increment snapped.
    void resetPhase() noexcept;
    void updateRate (bool synced, float rateBase, float rateSum, float bpm) noexcept;
    // Re-aligns the phase to the host position ppq (quarter notes).
    void align (bool synced, float rateBase, float ppq, bool force) noexcept;
    // Renders n phases into work and counts completed cycles.
    void render (int n) noexcept;
    static int slotOf (float phase) noexcept;
    // First sample whose slot differs from lastSlot (n - 1 when none does).
    int firstChange (int n) const noexcept;
    // Position of slot in a pattern of span steps, counting the completed cycles.
    int position (int slot, int span) const noexcept;
    float stepsPerSecond() const noexcept { return phasor.increment.getTargetValue() * sampleRateF * 16.0f; }

    SharedTablePtr sharedTable = getSharedTable();
    SmoothPhasor phasor;
    std::vector<float> work;
    float sampleRateF = 48000.0f;
    int lastSlot = -1;
    float previousPhase = 0.0f;
    int cycles = 0;
    bool alignPending = true;
    bool restartPending = false;
};

struct StepSeqModSums
{
    float rate = 0.0f, jitter = 0.0f, gate = 0.0f, level = 0.0f;
};

class StepSeqCore
{
public:
    StepSeqCore();

    void prepare (double sampleRate, int maxBlock);
    void reset() noexcept;
    // Back before the first step, counters and phase cleared; the next block aligns anew.
    void restart() noexcept;

    // Renders n samples (at most maxBlock) and returns output[min(n - 1, 35)];
    // with the unit off, an all-zero block and 0, and the state kept.
    float process (const StepSeqParams& params, const StepSeqModSums& sums, float bpm, float ppq,
                   bool isPlaying, int n) noexcept;
    void syncToHost (const StepSeqParams& params, float ppq, bool force) noexcept;

    const float* output() const noexcept { return out.data(); }
    float* output() noexcept { return out.data(); } // the engine's output views it
    int currentStep() const noexcept { return current; }
    bool stepStarted() const noexcept { return started; } // in the latest block
    bool isBipolar() const noexcept { return wasBipolar; }
    float phase() const noexcept { return clock.phasor.phase; }
    float jitterOffset() const noexcept { return jitter; }
    // Jitter repeatable from here on (tests).
    void seed (juce::int64 s) noexcept { random.setSeed (s); }
    float levelValue() const noexcept { return level.getCurrentValue(); }
    const StepShapeGen& shapeGen() const noexcept { return stepGen; }

private:
    void startStep (const StepSeqParams& params, int step, float gate, bool bipolar) noexcept;

    SeqClock clock;
    StepShapeGen stepGen;
    OnePoleSmoother smoother;
    zvsrc::LinearRamp level;
    juce::Random random;
    std::vector<float> out;
    int current = -1;
    bool groupEnded = false;
    bool started = false;
    bool wasBipolar = false;
    float jitter = 0.0f;
};

// The sequencers' free step rate: SharedTable curve 2, 0.01..64 steps per second. The
// panels print it from the same function so the text matches what runs.
float freeStepRate (const SharedTable& table, float x) noexcept;

struct GateSeqModSums
{
    float rate = 0.0f, probability = 0.0f;
};

class GateSeqCore
{
public:
    GateSeqCore();

    void prepare (double sampleRate, int maxBlock);
    void reset() noexcept;
    void restart() noexcept;
    // The unit is off: no step plays.
    void switchOff() noexcept { current = -1; }

    // Renders n samples of 0 or 1 and returns output[min(n - 1, 35)]; with the unit off,
    // an all-zero block, no playing step, and 0.
    float process (const GateSeqParams& params, const GateSeqModSums& sums, float bpm, float ppq,
                   bool isPlaying, int n) noexcept;
    void syncToHost (const GateSeqParams& params, float ppq, bool force) noexcept;

    // Grid cell of step a (0..15) in traversal order 0..9; both limited to their range.
    int cellOf (int order, int a) const noexcept;

    const float* output() const noexcept { return out.data(); }
    float* output() noexcept { return out.data(); } // the engine's output views it
    int currentStep() const noexcept { return current; }
    bool isGateOpen() const noexcept { return gateOpen; }
    float phase() const noexcept { return clock.phasor.phase; }

private:
    SeqClock clock;
    std::shared_ptr<const GateSeqDirShapeHelper> directions;
    juce::Random random;
    std::vector<float> out;
    int current = -1;
    bool gateOpen = false;
};
