// Settings records of the step sequencer (type 17) and gate sequencer (type 18) units,
// and the setters that fill them from unit properties. The setters run on the thread
// that changed the unit's tree; the audio thread reads each field once per block, so
// every field is a single relaxed atomic word.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModParam.h"
#include "model/Relaxed.h"

#include <juce_core/juce_core.h>

class ModSrcData;

constexpr int seqNumSteps = 16;

// First and last step of the step sequencer, packed into one word so that a setter that
// moves both at once can never be seen half done: the engine reads the pair once per block.
struct StepRange
{
    int first = 0;
    int last = seqNumSteps - 1;

    static constexpr int pack (int first, int last) noexcept { return (first & 0xff) | ((last & 0xff) << 8); }
    static constexpr StepRange unpack (int word) noexcept { return { word & 0xff, (word >> 8) & 0xff }; }
};

// Step sequencer unit (type 17).
struct StepSeqParams
{
    StepSeqParams() = default;
    explicit StepSeqParams (ModSrcData& rackModel) : rack (&rackModel) {}

    Relaxed<bool> on { true };            // "a"
    Relaxed<bool> synced { true };        // "b"
    Relaxed<bool> bipolar { false };      // "c"
    ModParam rate { 0.5f };               // "d", step rate
    ModParam jitter { 0.0f };             // "e"
    ModParam gate { 1.0f };               // "f"
    ModParam level { 1.0f };              // "g"
    Relaxed<float> stepLevel[seqNumSteps];      // "h10".."h25", 0..1
    Relaxed<int> stepShape[seqNumSteps];        // "i10".."i25", 0..6; others play silence
    Relaxed<bool> link[seqNumSteps - 1];        // "j10".."j24", link[k] joins step k + 1 to step k
    Relaxed<int> stepRange { StepRange::pack (0, seqNumSteps - 1) }; // "k" first, "l" last, both 0..15

    StepRange range() const noexcept { return StepRange::unpack (stepRange); }
    int firstStep() const noexcept { return range().first; }
    int lastStep() const noexcept { return range().last; }

    ModSrcData* rack = nullptr;           // its bipolar-changed flag is raised on "c"
};

// Gate sequencer unit (type 18): a 4 x 4 grid of gates, no polarity, no level.
struct GateSeqParams
{
    static constexpr int numDirections = 10;

    Relaxed<bool> on { true };            // "a"
    Relaxed<bool> synced { true };        // "b"
    Relaxed<bool> flag { false };         // "c", stored only
    Relaxed<int> direction { 0 };         // "d", the panel writes 1..10; kept within 0..10
    ModParam rate { 0.5f };               // "e"
    ModParam probability { 1.0f };        // "f"
    Relaxed<bool> gate[seqNumSteps];      // "g10".."g25", row-major grid cells
    Relaxed<int> lastStepIndex { seqNumSteps - 1 }; // "h", 0..15; the pattern has this + 1 steps

    // Traversal order 0..9 (the panel's 1..10; 0 reads as 1).
    int order() const noexcept { return juce::jlimit (0, numDirections - 1, direction - 1); }
};

// Select the field by the property's first character; unknown letters do nothing.
// Indexed fields take the element from the id's last two digits minus 10; an id that
// does not end in two digits, or names an element outside the array, changes nothing.
// A non-finite value reads as the field's default; steps and counts are kept in range.
void setStepSeqParam (StepSeqParams& p, const juce::String& propertyId, float value);
void setGateSeqParam (GateSeqParams& p, const juce::String& propertyId, float value);
