// Settings records of the LFO, random and XY pad modulation units, and the setters
// that fill them from unit properties. The setters run on the thread that changed
// the unit's tree; the audio thread reads each field once per block, so every
// field is a single relaxed atomic word.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModParam.h"
#include "model/Relaxed.h"

#include <juce_core/juce_core.h>

class ModSrcData;

// LFO unit (type 10).
struct LfoParams
{
    static constexpr int maxWave = 40; // property values 1..40 select shapes 0..39; 0 reads as 1

    LfoParams() = default;
    explicit LfoParams (ModSrcData& rackModel) : rack (&rackModel) {}

    Relaxed<bool> on { true };          // "a"
    Relaxed<bool> synced { false };     // "b"
    Relaxed<bool> bipolar { false };    // "c"
    Relaxed<int> wave1 { 0 };           // "d"
    Relaxed<int> wave2 { 0 };           // "e"
    ModParam rate { 0.3f };             // "f"
    ModParam morph { 0.0f };            // "g"
    ModParam level { 1.0f };            // "h"
    Relaxed<float> phase1 { 0.0f };     // "i", cycles added to the running phase
    Relaxed<float> phase2 { 0.0f };     // "j"

    ModSrcData* rack = nullptr;         // its bipolar-changed flag is raised on "c"
};

// Random unit (type 13).
struct RndParams
{
    RndParams() = default;
    explicit RndParams (ModSrcData& rackModel) : rack (&rackModel) {}

    Relaxed<bool> on { true };          // "a"
    Relaxed<bool> synced { false };     // "b"
    Relaxed<bool> bipolar { false };    // "c"
    Relaxed<bool> glide { false };      // "d"
    ModParam rate { 0.3f };             // "e"
    ModParam smooth { 0.0f };           // "f"
    ModParam level { 1.0f };            // "g"

    ModSrcData* rack = nullptr;
};

// XY pad unit (type 15); always bipolar, so it never raises the flag.
struct XyParams
{
    Relaxed<bool> on { true };          // "a"
    ModParam x { 0.5f };                // "b", position 0..1
    ModParam y { 0.5f };                // "c"
};

// Selects the field by the property's first character; unknown letters do nothing.
// A non-finite value reads as the field's default; wave numbers are kept in 0..40.
void setLfoParam (LfoParams& p, const juce::String& propertyId, float value);
void setRndParam (RndParams& p, const juce::String& propertyId, float value);
void setXyParam (XyParams& p, const juce::String& propertyId, float value);
