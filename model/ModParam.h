// The record of one modulatable knob: base value and three modulation slots.
// Written on the thread that changes the unit's tree, read by the audio thread once
// per block; every field is a single atomic word.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Relaxed.h"

#include <juce_core/juce_core.h>

struct ModParam
{
    explicit ModParam (float initial = 0.0f) : value (initial) {}

    Relaxed<float> value;      // base value 0..1
    Relaxed<float> depth[3];   // slot depths as fractions -1..1
    Relaxed<int> source[3];    // slot source unit ids, 0 = none
    Relaxed<bool> modulated;   // a slot has a source and a non-zero depth

    // Takes one property of the letter-and-digit scheme: digit 0 the base value,
    // 1/3/5 a slot's source id, 2/4/6 a slot's depth in percent.
    static void setField (ModParam& p, const juce::String& propertyName, float value);
    static void updateModulated (ModParam& p);
};
