// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/ZvDualComb.h"
#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/FastExp.h"

#include <cmath>

namespace
{
// Runs two delay lines per channel in one feedback loop: the first line's output is saturated,
// filtered and sent through an all-pass built around the second line, and the result returns with
// the input into the first. pendingA and pendingB hold what the lines take in on a later pass.
// process works sample by sample on glided delay times but steps tone and feedback once per piece.
// prepare ends in reset, which mutes the loop for a while.
constexpr double pi = 3.14159265358979323846;

// The delay glide's base coefficient: 1 Hz, computed for 44.1 kHz whatever the host rate.
float smootherBase()
{
    const double t = std::tan (pi * 1.0 / 44100.0);
    return (float) (2.0 * t / (1.0 + t));
}
// tanh within 1e-4 (Pade form inside -5..5, where tanh is within 1e-4 of its limit).
inline float fastTanh (float x) noexcept
{
    x = x > -5.0f ? (x < 5.0f ? x : 5.0f) : -5.0f;
    // At 5 the approximation slightly overshoots to about 1.00001, hence the final limit.
    return juce::jlimit (-1.0f, 1.0f, juce::dsp::FastMathApproximations::tanh (x));
}
} // namespace

void ZvDualComb::OnePole::setCorner (float hz, double rate) noexcept
{
    // Held below Nyquist: tan runs away there and the loop would blow up.
    const double t = std::tan (pi * (double) dspcore::safeCutoff (hz, rate) / rate);
    // Maps the positive t into 0..1: 120 Hz at 44.1 kHz gives t of about 0.00855 and G of about
    // 0.00848.
    G = (float) (t / (1.0 + t));
}

ZvDualComb::ZvDualComb()
{
    gain.setGainLinear (1.0f);
    smoother.base = smootherBase();
    smoother.k = 8.0f;
}

float ZvDualComb::delaySeconds (float v, bool longRange) noexcept
{
    const float* r = longRange ? ZvDualComb::longRange : ZvDualComb::shortRange;
    return r[0] + (r[1] - r[0]) * fastExpCurve20 (juce::jlimit (0.0f, 1.0f, std::isfinite (v) ? v : 0.0f));
}

void ZvDualComb::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = juce::jmax (1000.0, spec.sampleRate);
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) juce::jmax (1u, spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    delayTimes.setSize (2, 2 * maxBlock, false, false, true);
    // One step is taken per piece in process, not per sample: 44 pieces at 44.1 kHz.
    const int steps = (int) std::floor (0.001 * sampleRate);
    feedbackRamp.reset (steps);
    toneRamp.reset (steps);
    toneRamp.setCurrentAndTargetValue (toneRamp.getTargetValue());
    line1.prepare (sampleRate);
    line2.prepare (sampleRate);
    gain.prepare (own);
    gain.setRampDurationSeconds (0.04);
    dryWet.prepare (own);
    highPassCorner = 120.0f;
    lowPassCorner = 13000.0f;
    setCorners (highPassCorner, lowPassCorner);

    smoother = {};
    smoother.base = smootherBase();
    smoother.k = 8.0f;
    reset();
}

void ZvDualComb::reset() noexcept
{
    line1.reset();
    line2.reset();
    toneRamp.setCurrentAndTargetValue (toneRamp.getTargetValue());
    // Current value and target both become 0, so the feedback stays at 0 until setFeedback is
    // called again.
    feedbackRamp.setCurrentAndTargetValue (0.0f);
    delayTimes.clear();
    gain.reset();
    dryWet.reset();
    for (auto* f : { &highPass, &lowPass })
        f->s[0] = f->s[1] = 0.0f;
    pendingA[0] = pendingA[1] = pendingB[0] = pendingB[1] = 0.0f;
    muteCountdown = muteSamples;
}

void ZvDualComb::setCorners (float highPassHz, float lowPassHz) noexcept
{
    highPass.setCorner (highPassHz, sampleRate);
    lowPass.setCorner (lowPassHz, sampleRate);
}

// Reads the line through a first-order all-pass interpolator, with state holding its last output.
// A delay of 10.25 samples gives delayWhole 10 and coefficient 0.75, so y is 0.75 times the sample
// 10 back plus the one 11 back minus 0.75 times the previous output. These values are cached until
// the time changes.
forcedinline float ZvDualComb::readLine (CombLine& line, int c, float seconds) noexcept
{
    if (seconds != line.lastDelay)
    {
        // At least one sample: the line is read before it is written, and a coefficient
        // above 1 would make the interpolator unstable (the glided time starts at 0).
        const int length = (int) line.buffer.getNumSamples();
        // The upper limit keeps p2 at most length - 1 behind the write position, so one wrap is
        // enough: with length 100 and position 0, a delay of 98 reads slots 2 and 1.
        const float d = juce::jlimit (1.0f, (float) (length - 2), seconds * line.sampleRate);
        line.delayWhole = (int) d; // d >= 1: the cast is its floor
        line.coefficient = 1.0f - (d - (float) line.delayWhole);
        line.lastDelay = seconds;
    }
    const int length = (int) line.buffer.getNumSamples();
    int p1 = line.writePosition[c] - line.delayWhole;
    if (p1 < 0)
        p1 += length;
    int p2 = p1 - 1;
    if (p2 < 0)
        p2 += length;
    const float* buf = line.buffer.getChannelPointer ((size_t) c);
    const float a = line.coefficient;
    const float y = a * buf[p1] + buf[p2] - a * line.state[c];
    line.state[c] = y;
    return y;
}

forcedinline void ZvDualComb::writeLine (CombLine& line, int c, float value) noexcept
{
    line.buffer.getChannelPointer ((size_t) c)[line.writePosition[c]] = value;
    if (++line.writePosition[c] >= (int) line.buffer.getNumSamples())
        line.writePosition[c] = 0;
}

void ZvDualComb::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block) {
        const int n = (int) block.getNumSamples();
        const int channels = (int) block.getNumChannels();
        dryWet.push (block);

        const float t1 = delaySeconds (delay1, long1), t2 = delaySeconds (delay2, long2);
        juce::FloatVectorOperations::fill (delayTimes.getWritePointer (0), t1, n);
        juce::FloatVectorOperations::fill (delayTimes.getWritePointer (1), t2, n);
        float* times[2] { delayTimes.getWritePointer (0), delayTimes.getWritePointer (1) };
        smoothTwoPoleAdaptive (smoother, juce::dsp::AudioBlock<float> (times, 2, (size_t) n));

        const float g = toneRamp.getNextValue();
        float drive = 0.0f;
        // A drive of 0 makes the saturated signal 0, so nothing from the first line enters the
        // loop again. At 512 samples per piece the mute lasts five pieces, and the feedback ramp
        // waits meanwhile. After that feedback 0 gives a drive of 0.3 and 1 gives 0.999.
        if (muteCountdown > 0)
            muteCountdown -= n;
        else
            drive = std::pow (juce::jmax (0.0f, feedbackRamp.getNextValue()), 0.3f) * 0.699f + 0.3f;

        for (int i = 0; i < n; ++i)
        {
            const float d1 = times[0][i], d2 = times[1][i];
            for (int c = 0; c < channels; ++c)
            {
                const int other = channels > 1 ? 1 - c : c;
                const bool crossed = cross && c == 1;
                // In cross mode channel 0 takes what channel 1 left on the previous sample, while
                // channel 1 takes what channel 0 has just stored, so the channel order matters.
                const float in1 = cross ? pendingA[other] : pendingA[c];
                const float y1 = readLine (line1, c, crossed ? d1 * 1.1f : d1);
                writeLine (line1, c, in1);

                const float sat = fastTanh (drive * y1);
                const float lp = lowPass.lowPass (sat - highPass.lowPass (sat, c), c);

                const float in2 = cross ? pendingB[other] : pendingB[c];
                const float y2 = readLine (line2, c, crossed ? d2 * 0.9f : d2);
                writeLine (line2, c, in2);

                // All-pass around line2: g feeds back with minus and forward with plus. setTone
                // keeps its target within 0.01..0.9, below the 1 at which this inner loop would
                // stop decaying.
                pendingB[c] = lp - g * y2;
                const float w = g * pendingB[c] + y2;
                const float x = block.getChannelPointer ((size_t) c)[i];
                // A sample that is no number would otherwise circulate in the lines for good.
                pendingA[c] = (std::isfinite (x) ? x : 0.0f) + w;
                // pendingA already contains w, so for finite input this is 0.3 * x + 1.3 * w.
                block.getChannelPointer ((size_t) c)[i] = 0.3f * pendingA[c] + w;
            }
        }

        gain.process (juce::dsp::ProcessContextReplacing<float> (block));
        dryWet.mix (block);

        for (auto* line : { &line1, &line2 })
            for (auto& s : line->state)
                s = std::isfinite (s) ? dspcore::flushTiny (s) : 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            for (auto* v : { &pendingA[c], &pendingB[c], &highPass.s[c], &lowPass.s[c] })
                if (! std::isfinite (*v))
                    *v = 0.0f;
        }
    });
}
