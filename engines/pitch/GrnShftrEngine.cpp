// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/pitch/GrnShftrEngine.h"

#include <cmath>

// Turns the tune knob into whole semitones, to which applyParameters adds a fine offset before
// setting the pitch shifter. The cast drops the fraction towards zero: 0.75 gives 12.25 and so 12,
// and the ends give -24 and +24. A non-finite tune counts as the centre, 0.
float GrnShftrEngine::coarseSemitones (float tune) noexcept
{
    const float t = std::isfinite (tune) ? juce::jlimit (0.0f, 1.0f, tune) : 0.5f;
    return (float) (int) (t * 49.0f - 24.5f);
}

void GrnShftrEngine::applyParameters() noexcept
{
    const float semis = coarseSemitones (params.tune.value + knobs.sum (0));
    const float fine = juce::jlimit (0.00001f, 0.999999f, params.fine.value + knobs.sum (1));
    // Fine adds just under half a semitone either way: a tune of 1 with fine at 0.75 gives 24.25.
    // A non-finite fine is left out.
    const float total = std::isfinite (fine) ? fine - 0.5f + semis : semis;
    core.setSemitones (total);
    masterData->fxValues.publish (displayKeyBase + totalKey, total);

    core.setGrainSize (juce::jlimit (0.00001f, 0.999999f, params.grain.value + knobs.sum (2)));

    const float mix = params.mix.value + knobs.sum (3);
    // A non-finite mix gives fully wet.
    core.setWet (std::isfinite (mix) ? juce::jlimit (0.0f, 1.0f, std::pow (juce::jlimit (0.0f, 1.0f, mix), 1.5f)) : 1.0f);
}
