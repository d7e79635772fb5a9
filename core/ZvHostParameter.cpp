// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ZvHostParameter.h"

#include <cmath>

// Holds one host parameter as an atomic float in plain units and converts to and from the host's 0
// to 1 scale on every call. The value starts at the default, and setValue is the one place that
// changes it afterwards, so a reader on any thread sees a finite value within the range, provided
// the default is one.
ZvHostParameter::ZvHostParameter (const juce::ParameterID& id, const juce::String& name,
                                  juce::NormalisableRange<float> r, float def, ValueToText t, bool isDiscreteParam,
                                  bool isAutomatableParam, const juce::String& label)
    : RangedAudioParameter (id, name, juce::AudioProcessorParameterWithIDAttributes().withLabel (label)),
      range (r), defaultPlain (def), text (std::move (t)), discrete (isDiscreteParam),
      automatable (isAutomatableParam), plain (def)
{
}

void ZvHostParameter::setValue (float newValue)
{
    // On a range of -60 to 6 with a step of 0.125, 0.9 converts to -0.6 and snaps to -0.625.
    const float plainValue = std::isfinite (newValue)
                                 ? range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue)))
                                 : defaultPlain;
    plain.store (plainValue, std::memory_order_relaxed);
}

juce::String ZvHostParameter::getText (float normalised, int maximumLength) const
{
    const float v = std::isfinite (normalised) ? range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised))
                                               : defaultPlain;
    return text != nullptr ? text (v, maximumLength) : juce::String (v, 2);
}

float ZvHostParameter::getValueForText (const juce::String& t) const
{
    // The leading number of the text in plain units (0 when there is none), clamped.
    const float v = t.getFloatValue();
    // For the same range "3dB" reads as 3 and returns 63/66, about 0.955; "20" is first clamped to
    // 6 and returns 1.
    return range.convertTo0to1 (range.snapToLegalValue (std::isfinite (v) ? juce::jlimit (range.start, range.end, v)
                                                                           : defaultPlain));
}
