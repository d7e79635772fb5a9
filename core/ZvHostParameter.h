// A host parameter of the table: a float in plain units with its range, default and
// text. A non-finite value from a host or a state reads as the default, so it never
// reaches the model, the DSP or another host query.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

class ZvHostParameter final : public juce::RangedAudioParameter
{
public:
    using ValueToText = std::function<juce::String (float, int)>;

    ZvHostParameter (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range,
                     float defaultPlain, ValueToText text, bool discrete, bool automatable, const juce::String& label);

    float getValue() const override { return range.convertTo0to1 (plain.load (std::memory_order_relaxed)); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return range.convertTo0to1 (defaultPlain); }
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isDiscrete() const override { return discrete; }
    bool isBoolean() const override { return false; }
    bool isAutomatable() const override { return automatable; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getPlain() const { return plain.load (std::memory_order_relaxed); }

private:
    const juce::NormalisableRange<float> range;
    const float defaultPlain;
    const ValueToText text;
    const bool discrete, automatable;
    std::atomic<float> plain;
};
