// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/dynamics/ZvLimiter.h"

#include "dsp/blocks/CoreCommon.h"

#include <cmath>

// Holds peaks at the threshold by delaying the signal and lowering the gain ahead of them. For
// each sample processChunk finds the window maximum, releases it, averages it and turns the
// average into a gain, while the audio passes through the ring; the gains are multiplied in
// afterwards. All indices, sums and envelopes persist between chunks, so chunk size does not alter
// the detection. prepare must run first, and setParameters moves threshold and release one step
// per call.
ZvLimiter::ZvLimiter()
{
    release.recompute();
}

double ZvLimiter::releaseSeconds (float v) noexcept
{
    // Gives 0.1 ms at 0 and 3.001 s at 1; the middle is 0.1 + 3000.9 * 15 / 255 = 176.6 ms.
    return (0.1 + 3000.9 * (std::pow (256.0, (double) v) - 1.0) / 255.0) / 1000.0;
}

void ZvLimiter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate > 0.0 ? spec.sampleRate : 44100.0;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    release.setSampleRate ((float) sampleRate);
    for (auto& r : ring)
        r.assign ((size_t) ringSize, 0.0f);
    detector.assign ((size_t) maxBlock, 0.0f);
    gain.assign ((size_t) maxBlock, 1.0f);
    // Needs the new sample rate, and must precede the dry delay and clear(), which both use the
    // sample count; 44.1 kHz gives 88.
    setLookahead (lookaheadSeconds);
    dryWet.prepare (spec);
    dryWet.setDryDelay ((float) lookahead);
    inputGain.reset (sampleRate, 0.01);
    clear();
    reset();
}

void ZvLimiter::clear() noexcept
{
    for (auto& r : ring)
        std::fill (r.begin(), r.end(), 0.0f);
    writeIndex = 0;
    envelope = threshold;
    queueFront = queueLength = 0;
    sampleCount = 0;
    released = threshold;
    releasedRing.fill (threshold);
    // The sum must match the L + 1 ring entries just filled, so the average starts at the
    // threshold and the gain at 1.
    releasedSum = (double) threshold * (lookahead + 1);
    untilResum = lookahead + 1;
}

void ZvLimiter::reset()
{
    const int steps = (int) std::floor (0.0008 * sampleRate);
    thresholdRamp.reset (steps);
    releaseRamp.reset (steps);
    inputGain.setCurrentAndTargetValue (inputGain.getTargetValue());
    dryWet.reset();
    dryWet.setDryDelay ((float) lookahead);
}

void ZvLimiter::setThreshold (float db) noexcept
{
    thresholdDb = db;
    threshold = db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

void ZvLimiter::setLookahead (double seconds) noexcept
{
    lookahead = juce::jlimit (0, ringSize - 1, (int) std::floor (seconds * sampleRate));
}

void ZvLimiter::setParameters (float thresholdV, float releaseV) noexcept
{
    thresholdRamp.setTargetValue (std::isfinite (thresholdV) ? juce::jlimit (0.0f, 1.0f, thresholdV) : 0.84f);
    releaseRamp.setTargetValue (std::isfinite (releaseV) ? juce::jlimit (0.0f, 1.0f, releaseV) : 0.5f);
    setThreshold (6.0f * thresholdRamp.getNextValue() - 6.0f);
    release.setTime ((float) releaseSeconds (releaseRamp.getNextValue()));
}

void ZvLimiter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvLimiter::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();
    // The dry signal is taken before the input gain, which therefore acts on the limited path.
    dryWet.push (block);
    applyGainRamp (inputGain, block);

    float* det = detector.data();
    for (int i = 0; i < n; ++i)
    {
        float d = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float x = block.getChannelPointer ((size_t) ch)[i];
            // A sample that is no number reads as a full-scale peak, not as a stuck envelope.
            d = juce::jmax (d, std::isfinite (x) ? std::abs (x) : 1.0f);
        }
        det[i] = d;
    }

    constexpr int mask = ringSize - 1;
    const float t = threshold, r = release.coefficient;
    const int window = lookahead + 1;
    float g = envelope, e = released;
    double sum = releasedSum;
    int w = writeIndex;
    for (int i = 0; i < n; ++i)
    {
        // With the threshold as floor, quiet input averages to the threshold itself and leaves the
        // gain at 1.
        const float c = juce::jmax (t, det[i]);
        const std::uint32_t now = sampleCount++;
        // The unsigned difference stays right when the counter wraps. Counts rise by one per
        // sample, so at most the front entry can expire each time.
        if (queueLength > 0 && now - queueAt[(size_t) queueFront] > (std::uint32_t) lookahead)
        {
            queueFront = (queueFront + 1) & mask;
            --queueLength;
        }
        // Smaller or equal levels can no longer become the maximum. A queue of 3, 1 that receives
        // 2 becomes 3, 2.
        while (queueLength > 0 && queueLevel[(size_t) ((queueFront + queueLength - 1) & mask)] <= c)
            --queueLength;
        queueLevel[(size_t) ((queueFront + queueLength) & mask)] = c;
        queueAt[(size_t) ((queueFront + queueLength) & mask)] = now;
        ++queueLength;
        const float peak = queueLevel[(size_t) queueFront];

        // Rises at once, falls with the release; the window's average of it then rises
        // over the look-ahead and never stands below any level still in the window.
        e = peak >= e ? peak : (e - peak) * r + peak;
        // The leaving value must be read before the write below: with a window of 1024 both use
        // the same slot.
        sum += (double) e - (double) releasedRing[(size_t) ((w - window) & mask)];
        releasedRing[(size_t) w] = e;
        if (--untilResum <= 0)
        {
            sum = 0.0;
            for (int k = 0; k < window; ++k)
                sum += releasedRing[(size_t) ((w - k) & mask)];
            untilResum = window;
        }
        // With threshold 0.5, L = 88 and a lone peak of 1, the average climbs by 0.5 / 89 per
        // sample and reaches 1 as the peak leaves the ring, where the gain is 0.5.
        g = (float) (sum / window);
        // The equality test also covers threshold and average both at 0, which would otherwise
        // divide 0 by 0.
        gain[(size_t) i] = (t == g) ? 1.0f : t / juce::jmax (t, g);

        const int readAt = (w - lookahead) & mask;
        for (int ch = 0; ch < channels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            auto& line = ring[(size_t) ch];
            const float in = std::isfinite (x[i]) ? x[i] : 0.0f;
            x[i] = line[(size_t) readAt];
            line[(size_t) w] = in;
        }
        w = (w + 1) & mask;
    }
    // A value that is not finite falls back to the threshold, so it cannot persist into the next
    // chunk.
    envelope = std::isfinite (g) ? dspcore::flushTiny (g) : t;
    released = std::isfinite (e) ? e : t;
    releasedSum = sum;
    writeIndex = w;

    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::multiply (block.getChannelPointer ((size_t) ch), gain.data(), n);
    dryWet.mix (block);
}
