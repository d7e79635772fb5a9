// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvReverse.h"

#include <algorithm>
#include <cmath>

// Plays recent input backwards by writing a circular history forwards while reading it from the
// far end towards the start. prepare sizes and clears the history; process stores a whole block,
// then reads it back through the window table built here, and writePosition carries both positions
// from one call to the next. The table is zero at 0, 0.5 and 1, the places where the two positions
// meet or wrap.
ZvReverse::ZvReverse()
{
    window.initialise ([] (float x) { return windowShape (x); }, 0.0f, 1.0f, 256);
}

float ZvReverse::windowShape (float x) noexcept
{
    // x = 0 gives a = 0 and tri = -1, so 0; x = 0.25 gives tri = 0, so a full 1.
    const float a = 2.0f * std::fmod (x + 0.5f, 1.0f) - 1.0f;
    const float tri = 2.0f * (juce::jlimit (0.0f, 1.0f, a) + juce::jlimit (0.0f, 1.0f, -a)) - 1.0f;
    return 1.0f - std::pow (std::abs (tri), 25.0f);
}

void ZvReverse::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    inverseRate = 1.0f / juce::jmax (sampleRate, 8000.0f);
    historyLength = juce::jmax (1, (int) spec.sampleRate);
    channels = juce::jlimit (1, 2, (int) spec.numChannels);
    history.assign ((size_t) channels * (size_t) (historyLength + spare), 0.0f);
    written = false;
    reset();
}

void ZvReverse::reset() noexcept
{
    writePosition = 0;
    // Only a history that holds something needs clearing (resets are frequent: every
    // transport start; the reversed input is rarely on).
    if (written)
        std::fill (history.begin(), history.end(), 0.0f);
    written = false;
}

void ZvReverse::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const int n = (int) block.getNumSamples();
    const int numCh = juce::jmin (channels, (int) block.getNumChannels());
    const int L = historyLength;
    if (n <= 0 || numCh <= 0 || history.empty())
        return;

    written = true;
    for (int c = 0; c < numCh; ++c)
    {
        float* h = history.data() + (size_t) c * (size_t) (L + spare);
        float* x = block.getChannelPointer ((size_t) c);
        int p = writePosition;
        for (int j = 0; j < n; ++j)
        {
            h[p] = x[j];
            if (++p >= L)
                p = 0;
        }
        for (int j = 0; j < n; ++j)
        {
            // Past the end of the history the read lands in the spare samples, which stay 0.
            int k = L - writePosition - j;
            // With L = 44100 and writePosition = 44000, j = 150 gives k = -50, which becomes L:
            // silence for the rest of the block.
            if (k < 0 || k > L)
                k = L;
            x[j] = window.processSample (juce::jlimit (0.0f, 1.0f, (float) k * inverseRate)) * h[k];
        }
    }

    writePosition += n;
    while (writePosition >= L)
        writePosition -= L;
}
