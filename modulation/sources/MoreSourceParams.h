// Settings records of the 2-D LFO, envelope follower and MIDI modulation units, and the
// setters that fill them from unit properties. The setters run on the thread that
// changed the unit's tree; the audio thread reads each field once per block, so every
// field is a single relaxed atomic word.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModParam.h"
#include "model/Relaxed.h"

#include <juce_core/juce_core.h>

class ModSrcData;

// 2-D LFO unit (type 11); always bipolar, so it never raises the bipolar-changed flag.
struct TwodLfoParams
{
    static constexpr int numFigures = 6; // property values 1..6 select figures 0..5; 0 reads as 1

    Relaxed<bool> on { true };          // "a"
    Relaxed<bool> synced { false };     // "b"
    Relaxed<int> figure { 0 };          // "c"
    ModParam rate { 0.3f };             // "d"
    ModParam shape { 0.0f };            // "e"
    ModParam size { 1.0f };             // "f"
};

// Envelope follower unit (type 14); it has no polarity switch.
struct EnvfParams
{
    Relaxed<bool> on { true };          // "a"
    Relaxed<bool> sidechain { false };  // "b", read the side-chain instead of the main input
    Relaxed<bool> dynamic { false };    // "g", fire an envelope at the threshold
    Relaxed<int> filterType { 0 };      // "i", 0 or below none, 1 low-pass, 2 band-pass, 3 high-pass
    ModParam inGain { 0.5f };           // "c", (x x 48 - 24) dB
    ModParam freq { 0.5f };             // "d", filter cutoff
    ModParam rise { 0.0f };             // "e"
    ModParam fall { 0.3f };             // "f"
    ModParam spare { 0.0f };            // no property reaches it
    ModParam thresh { 0.8728f };        // "h"
};

// MIDI note unit (type 21): the last note's distance from the root.
struct MidiNoteParams
{
    static constexpr int maxRangeOctaves = 10;

    explicit MidiNoteParams (ModSrcData& rackModel) : rack (&rackModel) {}

    Relaxed<bool> on { true };          // "a"
    Relaxed<bool> bipolar { false };    // "b"
    Relaxed<int> rootNote { 60 };       // "c", 0..127
    Relaxed<int> rangeOctaves { 2 };    // "d", 0..maxRangeOctaves

    ModSrcData* rack = nullptr;         // its bipolar-changed flag is raised on "b"
};

// MIDI controller unit (type 23).
struct MidiCcParams
{
    explicit MidiCcParams (ModSrcData& rackModel) : rack (&rackModel) {}

    Relaxed<bool> on { true };          // "a"
    Relaxed<bool> bipolar { false };    // "b"
    Relaxed<int> controller { 0 };      // "c", 0..127

    ModSrcData* rack = nullptr;         // its bipolar-changed flag is raised on "b"
};

// MIDI velocity (type 22) and mod wheel (type 24) units: a power switch only.
struct MidiSwitchParams
{
    Relaxed<bool> on { true };          // "a"
};

// Selects the field by the property's first character; unknown letters do nothing.
// A non-finite value reads as the field's default; integers are kept in a small range.
void setTwodLfoParam (TwodLfoParams& p, const juce::String& propertyId, float value);
void setEnvfParam (EnvfParams& p, const juce::String& propertyId, float value);
void setMidiNoteParam (MidiNoteParams& p, const juce::String& propertyId, float value);
void setMidiCcParam (MidiCcParams& p, const juce::String& propertyId, float value);
void setMidiSwitchParam (MidiSwitchParams& p, const juce::String& propertyId, float value);
