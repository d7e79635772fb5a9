// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/SeqCores.h"

#include <algorithm>
#include <cmath>

using namespace zvsrc;

namespace
{
// Two 16-step sequencers driven by one kind of clock, whose phase covers 16 steps per cycle. For
// each block a core updates the rate, aligns to the host if needed, renders the clock and compares
// the slot of the last sample with the one before. A changed slot is mapped to a step, and the
// output is split at the change: the old step finishes and the new one begins. StepSeqCore plays
// shaped, linkable steps through a smoother and a level ramp, while GateSeqCore writes plain 0 or
// 1. At most one step starts per block.
float safeRate (double sampleRate) noexcept
{
    const float sr = juce::jmax ((float) sampleRate, 1000.0f);
    return std::isfinite (sr) ? sr : 1000.0f;
}

// The block keeps the address of p, not a copy of it, so p is taken by reference and must outlive
// the view.
juce::dsp::AudioBlock<float> viewOf (float*& p, int n) noexcept
{
    return juce::dsp::AudioBlock<float> (&p, 1, (size_t) n);
}

} // namespace

// Steps per second for a free-running rate knob, not limited here; updateRate() limits the result,
// align() uses it as it is.
float freeStepRate (const SharedTable& table, float x) noexcept
{
    return table.curve (2).processSample (x);
}

//==============================================================================
void StepShapeGen::prepare (float sampleRate, int maxBlock)
{
    sampleRateF = sampleRate;
    phasor.prepare ({ (double) sampleRate, (juce::uint32) juce::jmax (maxBlock, 1), 1 });
    // The phase runs through once and does not wrap, so a step's shape is not repeated.
    phasor.oneShot = true;
    phasor.increment.reset (0); // increment changes take effect at once
    phases.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
    reset();
}

void StepShapeGen::reset() noexcept
{
    phasor.reset();
    closed = false;
}

// linkCount, gate and stepRate have to be set before this call, because the increment is fixed
// here for the whole step or group.
void StepShapeGen::start() noexcept
{
    phasor.reset();
    // Length in steps: a gate of 0 gives half of the linked length and 1 all of it. One link and
    // gate 0.5 give 2 x 0.75 = 1.5 steps, or 0.1875 s at 8 steps per second.
    const float span = (float) (linkCount + 1) * (0.5f + 0.5f * gate);
    phasor.increment.setCurrentAndTargetValue (std::abs (stepRate / span) / sampleRateF);
    closed = false;
}

void StepShapeGen::render (float* o, int n) noexcept
{
    n = juce::jlimit (0, (int) phases.size(), n);
    if (n == 0)
        return;

    // Once the gate has cut the step, it stays silent until start() or reset().
    if (closed)
    {
        std::fill (o, o + n, 0.0f);
        return;
    }

    float* p = phases.data();
    phasor.render (viewOf (p, n), n);

    if (shape == 0)
    {
        fillWith (o, n, bipolar ? stepLevel - 0.5f : stepLevel);
    }
    else if (shape > 0 && shape < numShapes)
    {
        const auto& curve = sharedTable->curve (6 + shape);
        // Equals stepLevel - 0.5 when bipolar, so level 0.75 scales the curve by 0.25 and levels
        // below 0.5 turn it over.
        const float scale = bipolar ? (stepLevel - 0.5f) * 2.0f * 0.5f : stepLevel;
        for (int i = 0; i < n; ++i)
            o[i] = curve.processSample (p[i]) * scale;
    }
    else
    {
        std::fill (o, o + n, 0.0f);
    }

    // The jitter can push a step out of range, so the sum is clipped to the range of the polarity.
    if (offset != 0.0f)
    {
        juce::FloatVectorOperations::add (o, offset, n);
        if (bipolar)
            juce::FloatVectorOperations::clip (o, o, -0.5f, 0.5f, n);
        else
            juce::FloatVectorOperations::clip (o, o, 0.0f, 1.0f, n);
    }

    // The gate cut: from the first sample whose phase reached its end, the step is silent
    // until the next one starts. The block's first sample keeps its value.
    if (gate < 1.0f && p[n - 1] >= SmoothPhasor::oneShotLimit)
    {
        // Walks back over the finished samples at the block's end. If samples 5 to 7 of 8 are at
        // the limit, k stops at 5 and those three are cleared. This follows the offset, which
        // would otherwise lift the silence.
        int k = n - 1;
        while (k > 1 && p[k - 1] >= SmoothPhasor::oneShotLimit)
            --k;
        k = juce::jmax (k, 1);
        std::fill (o + k, o + n, 0.0f);
        closed = true;
    }
}

//==============================================================================
void SeqClock::prepare (float sampleRate, int maxBlock)
{
    sampleRateF = sampleRate;
    phasor.prepare ({ (double) sampleRate, (juce::uint32) juce::jmax (maxBlock, 1), 1 });
    phasor.oneShot = false;
    phasor.offset = 0.0f;
    phasor.samplesPerBeat = sampleRateF * 60.0f / phasor.bpm;
    work.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
}

// -1 matches no slot, so the next rendered block always counts as a step change.
void SeqClock::resetCounters() noexcept
{
    lastSlot = -1;
    previousPhase = 0.0f;
    cycles = 0;
}

void SeqClock::resetPhase() noexcept
{
    phasor.reset();
}

void SeqClock::updateRate (bool synced, float rateBase, float rateSum, float bpm) noexcept
{
    phasor.synced = synced;
    phasor.bpm = temposync::flooredTempo (bpm);
    phasor.samplesPerBeat = sampleRateF * 60.0f / phasor.bpm;

    const float x = rateBase + rateSum;
    // Steps per second in both branches; the phase runs 16 times slower.
    float hz;
    if (synced)
        hz = syncDivisionRate (juce::jlimit (0.0f, 1.0f, std::isnan (x) ? 0.0f : x), phasor.bpm);
    else
        hz = juce::jlimit (0.01f, 64.0f, freeStepRate (*sharedTable, clampKnob (x)));

    // 8 steps per second are 0.5 cycles per second, an increment of 0.5 / 48000 at 48 kHz.
    phasor.increment.setTargetValue (std::abs (hz * 0.0625f) / sampleRateF);
}

void SeqClock::align (bool synced, float rateBase, float ppq, bool force) noexcept
{
    // A restart only recomputes the increment, from the base rate without modulation; a pending
    // alignment also forces the phase to the host. Both requests are used up by this call.
    const bool recompute = force || restartPending || alignPending;
    if (recompute)
    {
        const float hz = synced ? syncDivisionRate (rateBase, phasor.bpm) : freeStepRate (*sharedTable, rateBase);
        phasor.increment.setTargetValue (std::abs (hz / 16.0f) / sampleRateF);
    }

    alignPhaseToHost (phasor, synced, ppq, force || alignPending, 0.0);

    restartPending = false;
    alignPending = false;
}

// Needs n of at least 1, since the last sample is read; the cores return early on empty blocks.
void SeqClock::render (int n) noexcept
{
    float* w = work.data();
    phasor.render (viewOf (w, n), n);
    const float last = w[n - 1];
    // Compares block ends only, so a block adds at most one cycle, and a backward jump of the
    // phase counts as one too.
    if (previousPhase > last)
        cycles = (cycles + 1) % cycleWrap;
    previousPhase = last;
}

int SeqClock::slotOf (float phase) noexcept
{
    // Phase 0.4 gives 6.4, slot 6; phase 1 gives 16, which is limited to 15. Capping before the
    // cast avoids converting a float too large for int.
    const float x = std::isfinite (phase) ? juce::jmax (phase, 0.0f) * 16.0f : 0.0f;
    return juce::jlimit (0, seqNumSteps - 1, (int) juce::jmin (x, 16.0f));
}

// Compares with lastSlot, so it must be called before lastSlot takes the new slot.
int SeqClock::firstChange (int n) const noexcept
{
    for (int i = 0; i < n; ++i)
        if (slotOf (work[(size_t) i]) != lastSlot)
            return i;
    return n - 1;
}

// Counting on across cycles lets spans that do not divide 16 run through: with span 12, slot 3 of
// cycle 1 is 19 % 12 = 7. The lower limit of 1 rules out a modulo by 0.
int SeqClock::position (int slot, int span) const noexcept
{
    span = juce::jlimit (1, seqNumSteps, span);
    return (slot + 16 * cycles) % span;
}

//==============================================================================
StepSeqCore::StepSeqCore()
{
    level.reset (levelRampSamples (48000.0));
}

void StepSeqCore::prepare (double sampleRate, int maxBlock)
{
    const float sr = safeRate (sampleRate);
    clock.prepare (sr, maxBlock);
    stepGen.prepare (sr, maxBlock);
    smoother.setSampleRate (sr); // the coefficient stays the fixed 200 Hz at 44.1 kHz one

    level.reset (levelRampSamples (sr));
    level.setCurrentAndTargetValue (0.0f); // a fresh source fades in

    out.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
    // Snaps the level to its target, which is 0 by now, so the fade-in is kept.
    reset();
}

void StepSeqCore::reset() noexcept
{
    current = -1;
    groupEnded = false;
    started = false;
    jitter = 0.0f;
    clock.resetCounters();
    clock.resetPhase();
    std::fill (clock.work.begin(), clock.work.end(), 0.0f);
    stepGen.reset();
    smoother.clear();
    level.setCurrentAndTargetValue (level.getTargetValue());
    std::fill (out.begin(), out.end(), 0.0f);
}

// Unlike reset(), this leaves the smoother, the level ramp and the output buffer alone, so the
// signal moves on from its present value.
void StepSeqCore::restart() noexcept
{
    current = -1;
    groupEnded = false;
    clock.resetCounters();
    clock.resetPhase();
    clock.restartPending = true;
    stepGen.reset();
}

void StepSeqCore::syncToHost (const StepSeqParams& params, float ppq, bool force) noexcept
{
    clock.align (params.synced, params.rate.value, ppq, force);
}

void StepSeqCore::startStep (const StepSeqParams& params, int step, float gate, bool bipolar) noexcept
{
    // Counted from the group's first step, not from the step being entered. With links 4 and 5 set
    // and current at 4 this gives 2, a shape three steps long.
    int links = 0;
    for (int k = juce::jmax (current, 0); k < seqNumSteps - 1 && params.link[k]; ++k)
        ++links;

    stepGen.linkCount = links;
    stepGen.stepLevel = params.stepLevel[step];
    stepGen.shape = params.stepShape[step];
    stepGen.bipolar = bipolar;
    stepGen.gate = gate;
    stepGen.stepRate = clock.stepsPerSecond();
    stepGen.offset = jitter;
    // Comes last, because it derives the increment from the fields above.
    stepGen.start();
}

float StepSeqCore::process (const StepSeqParams& params, const StepSeqModSums& sums, float bpm, float ppq,
                            bool isPlaying, int n) noexcept
{
    n = juce::jlimit (0, (int) out.size(), n);
    started = false;
    if (n == 0)
        return 0.0f;

    float* o = out.data();
    if (! params.on)
    {
        std::fill (o, o + n, 0.0f);
        return 0.0f;
    }

    // Every field is read once for the block; the step range as one consistent pair.
    const bool bipolar = params.bipolar;
    const auto range = params.range();
    const int first = juce::jlimit (0, seqNumSteps - 1, range.first);
    // Never below first, so the span is at least one step.
    const int last = juce::jlimit (first, seqNumSteps - 1, range.last);
    const float rateBase = params.rate.value;
    const bool rateModulated = params.rate.modulated;

    clock.updateRate (params.synced, rateBase, sums.rate, bpm);

    float j = params.jitter.value + sums.jitter;
    // NaN fails this test and gives no jitter. The squared amount makes 0.5 spread over +-0.125. A
    // value is drawn every block, but only a step that starts takes it over.
    if (j > 1.0e-6f)
    {
        j = juce::jmin (j, 0.9999999f);
        jitter = (juce::jmin (random.nextFloat(), 0.9999999f) - 0.5f) * j * j;
    }
    else
    {
        jitter = 0.0f;
    }
    const float gate = clampKnob (params.gate.value + sums.gate);
    level.setTargetValue (clampKnob (params.level.value + sums.level));

    // Must precede clock.render(), so that this block's phases already follow the host.
    if ((clock.phasor.synced && ! rateModulated && isPlaying) || clock.alignPending || clock.restartPending)
        clock.align (clock.phasor.synced, rateBase, ppq, false);

    clock.render (n);
    const int slot = SeqClock::slotOf (clock.work[(size_t) n - 1]);

    if (slot == clock.lastSlot)
    {
        stepGen.render (o, n);
    }
    else
    {
        // Found before lastSlot is updated, as the search compares against the old slot.
        const int w = clock.firstChange (n);
        clock.lastSlot = slot;
        const int step = first + clock.position (slot, last - first + 1);

        bool start = false;
        if (step > 0 && params.link[step - 1])
        {
            // Joined to the previous step: the group's shape keeps playing, unless the
            // group ended or nothing plays yet, when the group starts from its first step.
            if (groupEnded || current == -1)
            {
                // Walks back to the group's first step, so the group's full length is counted even
                // when play enters in its middle.
                int s0 = step;
                while (s0 > 0 && params.link[s0 - 1])
                    --s0;
                current = juce::jmax (s0, 0);
                start = true;
            }
            // The group goes on only if this step is linked to the next; the index is limited
            // because the last step has no link after it.
            groupEnded = step == seqNumSteps - 1 || ! params.link[juce::jmin (step, seqNumSteps - 2)];
        }
        else
        {
            current = step;
            start = true;
            groupEnded = false;
        }
        // The range ends the group here even if a link leads further, so the next linked step
        // starts a shape anew.
        if (step == last)
            groupEnded = true;

        if (start)
        {
            // The samples before the change finish the previous step.
            const int from = juce::jmax (w - 1, 0);
            // Rendered before startStep(), which overwrites the generator's fields. The new step
            // begins one sample before the change: w = 10 gives from = 9.
            stepGen.render (o, from);
            startStep (params, step, gate, bipolar);
            stepGen.render (o + from, n - from);
            started = true;
        }
        else
        {
            // Within a linked group the shape simply plays on across the step change.
            stepGen.render (o, n);
        }
    }

    smoother.process (o, n);
    applyLevel (o, n, level);
    wasBipolar = bipolar;
    return o[juce::jmin (n - 1, 35)];
}

//==============================================================================
GateSeqCore::GateSeqCore() : directions (getSharedGateSeqDirShapeHelper()) {}

void GateSeqCore::prepare (double sampleRate, int maxBlock)
{
    clock.prepare (safeRate (sampleRate), maxBlock);
    out.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
    reset();
}

void GateSeqCore::reset() noexcept
{
    current = -1;
    gateOpen = false;
    clock.resetCounters();
    clock.resetPhase();
    std::fill (clock.work.begin(), clock.work.end(), 0.0f);
    std::fill (out.begin(), out.end(), 0.0f);
}

void GateSeqCore::restart() noexcept
{
    current = -1;
    gateOpen = false;
    clock.resetCounters();
    clock.resetPhase();
    clock.restartPending = true;
}

void GateSeqCore::syncToHost (const GateSeqParams& params, float ppq, bool force) noexcept
{
    clock.align (params.synced, params.rate.value, ppq, force);
}

int GateSeqCore::cellOf (int order, int a) const noexcept
{
    a = juce::jlimit (0, seqNumSteps - 1, a);
    const int row = a / 4, column = a % 4;
    // Each row of eight runs 0 to 3, then 7 down to 4: b = 5 gives 11 - 5 = 6.
    const auto snake = [] (int b, int a8) { return (b < 4 ? b : 11 - b) + 8 * a8; };

    switch (juce::jlimit (0, GateSeqParams::numDirections - 1, order))
    {
        case 0: return a;
        case 1: return 4 * row + 3 - column;
        // Down the columns of the 4 x 4 grid: positions 0, 1, 2 give cells 0, 4, 8.
        case 2: return row + 4 * column;
        case 3: return 3 - row + 4 * column;
        case 4: return snake (a % 8, a / 8);
        case 5:
        {
            // Reverses each group of four before the snake, giving 3, 2, 1, 0, 4, 5, 6, 7.
            const int b = a % 8;
            return snake (4 * (b / 4) + 3 - (b % 4), a / 8);
        }
        default: return directions->cell (order - 6, a);
    }
}

float GateSeqCore::process (const GateSeqParams& params, const GateSeqModSums& sums, float bpm, float ppq,
                            bool isPlaying, int n) noexcept
{
    n = juce::jlimit (0, (int) out.size(), n);
    if (n == 0)
        return 0.0f;

    float* o = out.data();
    if (! params.on)
    {
        std::fill (o, o + n, 0.0f);
        // Forgets the step, so the gate counts as closed when the unit comes back on.
        current = -1;
        return 0.0f;
    }

    const int order = params.order();
    // The last step is an inclusive index, so 15 gives a span of 16.
    const int span = juce::jlimit (0, seqNumSteps - 1, (int) params.lastStepIndex) + 1;
    const float rateBase = params.rate.value;
    const bool rateModulated = params.rate.modulated;

    clock.updateRate (params.synced, rateBase, sums.rate, bpm);

    if ((clock.phasor.synced && ! rateModulated && isPlaying) || clock.alignPending || clock.restartPending)
        clock.align (clock.phasor.synced, rateBase, ppq, false);

    clock.render (n);
    const int slot = SeqClock::slotOf (clock.work[(size_t) n - 1]);
    // Taken before the step and gate change below, since it fills the samples ahead of the change.
    const float before = current >= 0 && gateOpen ? 1.0f : 0.0f;

    if (slot == clock.lastSlot)
    {
        fillWith (o, n, before);
        return o[juce::jmin (n - 1, 35)];
    }

    const int w = clock.firstChange (n);
    clock.lastSlot = slot;
    const int a = clock.position (slot, span);
    // Reseeded at every step change, so the probability results do not repeat between runs.
    random.setSeedRandomly();
    current = cellOf (order, a);

    const float p = juce::jlimit (0.0f, 1.0f, std::isnan (params.probability.value + sums.probability)
                                                  ? 0.0f : params.probability.value + sums.probability);
    // A probability of 1 always fires; 0 never does, as no draw is below 0.
    const bool fire = p >= 1.0f || p > juce::jmin (random.nextFloat(), 0.9999999f);
    gateOpen = params.gate[juce::jlimit (0, seqNumSteps - 1, current)] && fire;

    // The samples before the change keep the previous step's gate.
    const int from = juce::jmax (w - 1, 0);
    std::fill (o, o + from, before);
    std::fill (o + from, o + n, gateOpen ? 1.0f : 0.0f);
    return o[juce::jmin (n - 1, 35)];
}
