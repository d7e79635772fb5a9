// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/ZvBassMono.h"
#include "dsp/blocks/CoreCommon.h"

#include <cmath>

// Splits the signal into two bands with one Linkwitz-Riley filter, applies the gain to the low
// band, averages its two channels and adds the high band back before the dry/wet mix. prepare
// sizes the work buffer and ends in reset, so it has to run before process. The crossover glides
// one ramp step per setCrossover call, not per sample.
ZvBassMono::ZvBassMono()
{
    split.setCutoffFrequency (158.0f);
    gain.setGainLinear (1.0f);
}

float ZvBassMono::crossoverHz (float v) noexcept
{
    // 0 gives 50 Hz, 0.5 about 158 Hz and 1 gives 500 Hz; NaN or infinity counts as 0.5.
    return 50.0f * std::pow (10.0f, juce::jlimit (0.0f, 1.0f, std::isfinite (v) ? v : 0.5f));
}

void ZvBassMono::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) juce::jmax (1u, spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };
    work.setSize (4, maxBlock, false, false, true);
    split.prepare (own);
    gain.prepare (own);
    gain.setRampDurationSeconds (0.04);
    dryWet.prepare (own);
    reset();
}

void ZvBassMono::reset() noexcept
{
    split.reset();
    gain.reset();
    work.clear();
    // Steps are counted in calls of setCrossover: at 44.1 kHz 0.0004 * 44100 = 17.64 gives 17
    // calls for a full glide.
    crossover.reset ((int) std::floor (0.0004 * sampleRate));
    crossover.setCurrentAndTargetValue (crossover.getTargetValue());
    dryWet.reset();
}

void ZvBassMono::setCrossover (float v) noexcept
{
    crossover.setTargetValue (juce::jlimit (0.0f, 1.0f, std::isfinite (v) ? v : 0.5f));
    // The crossover sits far below Nyquist at every supported rate; held there all the same.
    const float hz = dspcore::safeCutoff (crossoverHz (crossover.getNextValue()), sampleRate);
    split.setCutoffFrequency (hz);
}

void ZvBassMono::setBassGainDb (float db) noexcept { gain.setGainLinear (db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f)); }

void ZvBassMono::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block) {
        const auto n = block.getNumSamples();
        const auto channels = block.getNumChannels();
        dryWet.push (block);

        float* lowPtr[2] { work.getWritePointer (0), work.getWritePointer (1) };
        float* highPtr[2] { work.getWritePointer (2), work.getWritePointer (3) };
        for (size_t c = 0; c < channels; ++c)
        {
            const float* x = block.getChannelPointer (c);
            for (size_t i = 0; i < n; ++i)
                split.processSample ((int) c, x[i], lowPtr[c][i], highPtr[c][i]);
        }
        split.snapToZero();

        juce::dsp::AudioBlock<float> low (lowPtr, channels, n), high (highPtr, channels, n);
        gain.process (juce::dsp::ProcessContextReplacing<float> (low));
        // Halving the sum keeps a low band that is equal in both channels at its level, while 1
        // and -1 cancel to 0. A single channel has nothing to sum.
        if (channels == 2)
        {
            float* l = lowPtr[0];
            float* r = lowPtr[1];
            for (size_t i = 0; i < n; ++i)
                l[i] = r[i] = 0.5f * (l[i] + r[i]);
        }
        // low and high live in work, so the block can be overwritten here.
        block.copyFrom (low);
        block.add (high);
        dryWet.mix (block);
    });
}
