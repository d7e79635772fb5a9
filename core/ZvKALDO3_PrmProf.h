// The table of the 29 host parameters: ids, names, ranges, defaults and texts.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

class ZvKALDO3_PrmProf
{
public:
    static constexpr int numParams = 29;

    using ValueToText = std::function<juce::String (float, int)>;

    void makeMyParamProfiles();

    int getNumParams() const { return ids.size(); }
    juce::String getParamId (int row) const { return ids[row]; }
    juce::String getParamName (int row) const { return names[row]; }
    juce::String getParamLabel (int row) const { return labels[row]; }
    juce::NormalisableRange<float> getParamRange (int row) const { return ranges[(size_t) row]; }
    float getParamDefault (int row) const { return defaults[(size_t) row]; }
    const ValueToText& getValueToText (int row) const { return valueToText[(size_t) row]; }
    bool isDiscrete (int row) const { return discrete.contains (row); }
    bool isAutomatable (int row) const { return ! nonAutomatable.contains (row); }

    // First row whose id equals id exactly, or -1.
    int getParamIndex (const juce::String& id) const { return ids.indexOf (id); }

    // The text functions, shared with anything that shows these values.
    static juce::String crossoverText (float v);
    static juce::String switchText (float v);
    static juce::String bandGainText (float v);
    static juce::String levelText (float v);
    static juce::String macroText (float v);
    static juce::String percentText (float v);

private:
    juce::StringArray ids, names, labels;
    std::vector<juce::NormalisableRange<float>> ranges;
    std::vector<float> defaults;
    std::vector<ValueToText> valueToText;
    juce::Array<int> nonAutomatable, discrete;
};
