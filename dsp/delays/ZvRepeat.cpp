// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvRepeat.h"

#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/FastExp.h"
#include "dsp/tables/SharedTable.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr int lowPassCurve = 37;  // 50 Hz .. 20 kHz
constexpr int highPassCurve = 30; // 20 Hz .. 5 kHz
} // namespace

ZvRepeat::ZvRepeat (bool reverse) : reversed (reverse)
{
    durationCurve.initialise ([] (float x) { return fastExpCurve20 (x) * 0.995f + 0.005f; }, 0.0f, 1.0f, 128);
    // The small exponent keeps the window near full level for most of a pass, about 0.9 at a
    // quarter, while it still falls to 0 at both ends to hide the loop's seam.
    loopWindow.initialise ([] (float x)
                           { return std::pow ((1.0f - std::cos (juce::MathConstants<float>::twoPi * x)) * 0.5f, 0.15f); },
                           0.0f, 1.0f, 256);
    // The factor is 1 / 127, so the last of the 128 entries reaches 1.
    for (int j = 0; j < fadeInLength; ++j)
        fadeIn[(size_t) j] = (float) j * 0.007874016f;
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    panner.setRule (juce::dsp::PannerRule::balanced);
    crossfade.setMixingRule (BlockDryWetMixer::MixingRule::balanced);
    crossfade.setRampLengthSeconds (0.01);
    mix.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
    lowPassRamp.setCurrentAndTargetValue (0.0f);
    highPassRamp.setCurrentAndTargetValue (0.0f);
    volume.setGainLinear (1.0f);
}

float ZvRepeat::maxSliceSecondsAt (float bpm) noexcept
{
    // 720 / tempo is twelve beats in seconds: 200 bpm gives 3.6 s, 120 bpm gives 6 s and is held
    // at 5 s.
    const float tempo = std::isfinite (bpm) && bpm > 0.0f ? bpm : 120.0f;
    return juce::jlimit (2.0f, longestSliceSeconds, 720.0f / tempo);
}

void ZvRepeat::setMaxSliceSeconds (float s) noexcept
{
    // Read when a slice is started, so a change leaves a running slice at its length.
    maxDuration = juce::jlimit (0.005f, longestSliceSeconds, std::isfinite (s) ? s : longestSliceSeconds);
}

float ZvRepeat::speedFactor (float s) noexcept
{
    if (! std::isfinite (s))
        return 1.0f;
    s = juce::jlimit (0.0f, 1.0f, s);
    if (s == 0.5f)
        return 1.0f;
    // Two straight lines meet at 1 in the middle: 0.25 gives 0.625 and 0.75 gives 2.5.
    return s > 0.5f ? 1.0f + (s - 0.5f) * 3.0f * 2.0f : 0.25f + s * 0.75f * 2.0f;
}

void ZvRepeat::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    crossfade.prepare (own);
    crossfadeDry.setSize (numChannels, maxBlock, false, true, false);
    crossfade.setDryBlock (juce::dsp::AudioBlock<float> (crossfadeDry));
    mix.prepare (own);
    mixDry.setSize (numChannels, maxBlock, false, true, false);
    mix.setDryBlock (juce::dsp::AudioBlock<float> (mixDry));

    phaseBlock.setSize (1, maxBlock + 4, false, true, false);
    phasor.rampSeconds = 0.01f;
    phasor.prepare ({ juce::jmax (1000.0, spec.sampleRate), (juce::uint32) maxBlock, 1 });

    lowPass.prepare (own);
    highPass.prepare (own);
    volume.prepare (own);
    volume.setRampDurationSeconds (0.01);
    panner.prepare ({ spec.sampleRate, (juce::uint32) maxBlock, 2 });

    // One step is taken per setCutoffs call: at 44.1 kHz a cutoff change takes 17 calls.
    const int steps = juce::jmax (1, (int) std::floor (0.0004 * spec.sampleRate));
    lowPassRamp.reset (steps);
    highPassRamp.reset (steps);

    // Sized here, on the message thread, for the slowest tempo: a tempo change later only
    // moves the limit, never the memory.
    capture.setSize (2, (int) (longestSliceSeconds * sampleRate) + 512, false, true, false);
    prepared = true;
    reset();
}

void ZvRepeat::reset()
{
    crossfade.reset();
    crossfade.setWetMixProportion (0.0f);
    crossfade.update();
    crossfade.reset();
    mix.reset();
    panner.reset();
    volume.reset();

    phasor.reset();
    phaseBlock.clear();
    capture.clear();
    remaining = 0;
    // triggerOn is left as it is; with armed false, a trigger still held starts a fresh capture at
    // the next setTrigger call.
    armed = playing = false;

    lowPass.reset();
    highPass.reset();
    lowPassRamp.setCurrentAndTargetValue (lowPassRamp.getTargetValue());
    highPassRamp.setCurrentAndTargetValue (highPassRamp.getTargetValue());
}

void ZvRepeat::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // A block too small for a full piece is ignored, and the dry block set earlier stays in use.
    if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
        crossfade.setDryBlock (block);
}

// Starts a capture when the trigger is on and nothing is armed; repeated calls while it is held
// change nothing. A release takes effect in runBlock, which clears armed, so off and on again
// between two blocks does not restart the slice.
void ZvRepeat::setTrigger (bool on, float d) noexcept
{
    triggerOn = on;
    if (armed || ! on || ! prepared)
        return;

    // One cell of the range 0 .. lengthSamples is never recorded, the last one forwards and the
    // first one in reverse. Clearing makes it read as silence instead of a leftover of an earlier
    // slice.
    capture.clear();
    d = std::isfinite (d) ? d : 0.005f;
    d = d < 0.005f ? 0.005f : juce::jmin (d, maxDuration);
    // Playback reads up to index lengthSamples itself, so the slice must end short of the buffer's
    // size.
    const int maxLength = capture.getNumSamples() - 2;
    // The minimum also keeps the slice longer than the fade-in table: 5 ms at 44.1 kHz is 220
    // samples and becomes 1024.
    lengthSamples = juce::jlimit (minimumLength, juce::jmax (minimumLength, maxLength), (int) (d * sampleRate));
    remaining = lengthSamples;
    written = 0;
    armed = true;
    playing = false;
    phasor.reset();
    inverseDuration = 1.0f / d;
}

void ZvRepeat::setSpeed (float factor) noexcept
{
    // Uses the duration stored by setTrigger, so call it after that one. Speed 2 on a 0.5 s slice
    // asks for 4 passes per second; the sign of the factor is dropped.
    phasor.increment.setTargetValue (std::abs (factor * inverseDuration) * phasor.inverseRate);
}

void ZvRepeat::setCutoffs (float lowPassPosition, float highPassPosition) noexcept
{
    const auto& table = *getSharedTable();
    // A non-finite position opens the filter: the top of the range here, the bottom for the
    // high-pass below.
    lowPassRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, std::isfinite (lowPassPosition) ? lowPassPosition : 1.0f));
    lowPassHz = dspcore::safeCutoff (table.curve (lowPassCurve) (lowPassRamp.getNextValue()), sampleRate);
    lowPass.setCutoffFrequency (lowPassHz);
    highPassRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, std::isfinite (highPassPosition) ? highPassPosition : 0.0f));
    highPassHz = dspcore::safeCutoff (table.curve (highPassCurve) (highPassRamp.getNextValue()), sampleRate);
    highPass.setCutoffFrequency (highPassHz);
}

void ZvRepeat::record (const juce::dsp::AudioBlock<float>& block, int c) noexcept
{
    const int channels = juce::jmin ((int) block.getNumChannels(), capture.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = block.getChannelPointer ((size_t) ch);
        float* out = capture.getWritePointer (ch);
        // With a length of 1024 and blocks of 512, reverse fills 1024 down to 513 and then 512
        // down to 1, while forwards fills 0 to 511 and then 512 to 1023.
        if (reversed)
            for (int i = 0; i < c; ++i)
                out[remaining - i] = in[i];
        else
            juce::FloatVectorOperations::copy (out + written, in, c);
    }
    // Moved on after the channel loop, so that both channels are written at the same positions.
    remaining -= c;
    written += c;
}

void ZvRepeat::runBlock (juce::dsp::AudioBlock<float> block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();
    // Both mixers take the input now, because the block is cleared and reused for the loop further
    // down.
    crossfade.pushDrySamples (block);
    mix.pushDrySamples (block);

    juce::dsp::AudioBlock<float> phases (phaseBlock);
    if (playing)
        phasor.render (phases, n);
    else
        phaseBlock.clear();

    int startOffset = 0;
    if (armed && remaining > 0)
    {
        // The slice may end inside this block; just the part still missing is recorded.
        const int c = juce::jmin (remaining, n);
        record (block, c);
        if (remaining <= 0 && ! playing)
        {
            // The loop starts right after the last recorded sample: with 100 samples remaining in
            // a block of 512, it fills the 412 samples from index 100 on.
            startOffset = c;
            // Softens the start of the slice. It works on the capture itself, so it must run once
            // per slice, which the test of playing ensures.
            for (int ch = 0; ch < capture.getNumChannels(); ++ch)
                juce::FloatVectorOperations::multiply (capture.getWritePointer (ch), fadeIn.data(), fadeInLength);
            // Jumps to the wanted speed, so the first pass does not glide there from an earlier
            // one.
            phasor.increment.setCurrentAndTargetValue (phasor.increment.getTargetValue());
            phasor.reset();
            phaseBlock.clear();
            if (n - c > 0)
                phasor.render (phases, n - c);
            playing = true;
            crossfade.setWetMixProportion (1.0f);
            crossfade.update();
        }
    }

    // Must follow record, which reads the input from this block. What the loop does not fill stays
    // silent in the wet signal.
    block.clear();
    if (playing)
    {
        // Where a sample reads and its window are the same for both channels: worked out
        // once per sample (four at a time where SSE2 is there), then read from each
        // channel's capture. Every lane takes the scalar steps below.
        const float* phi = phaseBlock.getReadPointer (0);
        const int L = lengthSamples;
        const float* cap[2] = { capture.getReadPointer (0), capture.getReadPointer (juce::jmin (1, capture.getNumChannels() - 1)) };
        float* out[2] = { block.getChannelPointer (0) + startOffset, block.getChannelPointer ((size_t) (channels - 1)) + startOffset };
        const int m = n - startOffset;
        int i = 0;
#if defined(__SSE2__)
        const __m128 length = _mm_set1_ps ((float) L), one = _mm_set1_ps (1.0f);
        const __m128i last = _mm_set1_epi32 (L), zero = _mm_setzero_si128(), step = _mm_set1_epi32 (1);
        for (; i + 4 <= m; i += 4)
        {
            const __m128 pos = _mm_mul_ps (length, _mm_loadu_ps (phi + i));
            const __m128i whole = _mm_cvttps_epi32 (pos);
            // Negative indices become 0 here, and the two lines below hold the others at L, as
            // jlimit does in the scalar loop.
            __m128i i0 = _mm_andnot_si128 (_mm_cmplt_epi32 (whole, zero), whole);
            const __m128i over = _mm_cmpgt_epi32 (i0, last);
            i0 = _mm_or_si128 (_mm_and_si128 (over, last), _mm_andnot_si128 (over, i0));
            __m128i i1 = _mm_add_epi32 (i0, step);
            // An index past L wraps to 0.
            i1 = _mm_andnot_si128 (_mm_cmpgt_epi32 (i1, last), i1);
            const __m128 below = _mm_cvtepi32_ps (whole);
            // Truncation rounds towards zero, so 1 is taken off where pos lies below the truncated
            // value, which gives the floor.
            const __m128 frac = _mm_sub_ps (pos, _mm_sub_ps (below, _mm_and_ps (_mm_cmplt_ps (pos, below), one)));
            const __m128 window = _mm_setr_ps (loopWindow.processSample (phi[i]), loopWindow.processSample (phi[i + 1]),
                                               loopWindow.processSample (phi[i + 2]), loopWindow.processSample (phi[i + 3]));
            alignas (16) int a[4], b[4];
            _mm_store_si128 ((__m128i*) a, i0);
            _mm_store_si128 ((__m128i*) b, i1);
            for (int ch = 0; ch < channels; ++ch)
            {
                const float* c = cap[ch];
                const __m128 x0 = _mm_setr_ps (c[a[0]], c[a[1]], c[a[2]], c[a[3]]);
                const __m128 x1 = _mm_setr_ps (c[b[0]], c[b[1]], c[b[2]], c[b[3]]);
                _mm_storeu_ps (out[ch] + i, _mm_mul_ps (_mm_add_ps (x0, _mm_mul_ps (_mm_sub_ps (x1, x0), frac)), window));
            }
        }
#endif
        // Takes the up to three samples left over by the vector loop, or the whole block without
        // SSE2.
        for (; i < m; ++i)
        {
            // For L = 1024 and a phase of 0.9995, pos is 1023.488: cells 1023 and 1024 are blended
            // with a fraction of 0.488.
            const float pos = (float) L * phi[i];
            const int whole = (int) pos;
            const int i0 = juce::jlimit (0, L, whole);
            const int i1 = i0 + 1 > L ? 0 : i0 + 1;
            // floor (pos) from the truncation: pos stays far inside an int's range.
            const float below = (float) whole;
            const float frac = pos - (pos < below ? below - 1.0f : below);
            const float window = loopWindow.processSample (phi[i]);
            for (int ch = 0; ch < channels; ++ch)
                out[ch][i] = (cap[ch][i0] + (cap[ch][i1] - cap[ch][i0]) * frac) * window;
        }
    }

    juce::dsp::ProcessContextReplacing<float> context (block);
    lowPass.process (context);
    highPass.process (context);
    // The panner is prepared for two channels, so mono skips it.
    if (channels == 2)
        panner.process (context);
    volume.process (context);

    // The order matters: the crossfade's result, live input or loop, is the wet side of the Mix
    // stage.
    crossfade.mixWetSamples (block);
    mix.mixWetSamples (block);

    if (! triggerOn)
    {
        crossfade.setWetMixProportion (0.0f);
        crossfade.update();
        // Also stops an unfinished recording, since record runs only while armed; the next trigger
        // starts over from an empty capture.
        armed = false;
        // The loop keeps playing until the crossfade has finished, otherwise the release would cut
        // it off abruptly.
        if (! crossfade.isDryGainGliding())
            playing = false;
    }
}

void ZvRepeat::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;
    // The phase and dry buffers hold maxBlock samples, so longer blocks are split. The trigger and
    // the other settings stay the same for all pieces of one call.
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block) { runBlock (block); });
}
