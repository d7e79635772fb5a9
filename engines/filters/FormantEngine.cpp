// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/filters/FormantEngine.h"

int FormantEngine::vowelIndex (float x) noexcept
{
    if (! (x >= 0.0f))
        return 0;
    return juce::jmin (4, (int) (juce::jmin (x, 1.0f) * 4.5f));
}

void FormantEngine::applyParameters() noexcept
{
    const int vowel = vowelIndex (params.vowel.value + knobs.sum (0));
    // The table has three voices; a stored value outside them is held at the nearest.
    core.setVowel (vowel, juce::jlimit (0, FormantTable::numVoices - 1, params.voice.load()));
    masterData->fxValues.publish (displayKeyBase + 51, (float) vowel);

    core.setSmoothing (ZvFormant::glideSeconds (params.vowelSmoothing.value + knobs.sum (1)));
    core.setGainDb (20.0f * knob (2, params.outputGain) - 10.0f);
    core.setMix (knob (3, params.mix));
}
