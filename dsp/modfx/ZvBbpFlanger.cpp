// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvBbpFlanger.h"

#include "dsp/blocks/FastTanh.h"
#include "dsp/blocks/CoreCommon.h"

#include <cmath>

// Sums three swept delay voices spaced a third of a cycle apart, each with its own saturated echo,
// then filters the sum, applies the output gain and mixes in the dry signal. Most setters store a
// target and pass it to the ramps through updateParameters. process cuts the input into pieces
// that fit the buffers sized by prepare, so prepare must run first. Within a piece, processChunk
// works out windows and delays for the voices, and runVoices then handles one channel at a time.
ZvBbpFlanger::ZvBbpFlanger()
{
    // A triangle that is 0 at both ends of the phase and 1 in the middle, so a voice is silent
    // while its delay jumps at the wrap. Together the three windows add up to between 4/3 and 5/3.
    windowTable.initialise ([] (float p) { return 1.0f - std::abs (2.0f * p - 1.0f); }, 0.0f, 1.0f);
    feedbackTable.initialise (
        [] (float x)
        {
            // The lower half of the knob gives negative feedback, the upper half positive. The
            // size runs from 0.1 at the centre to 0.95 at either end, so this formula never yields
            // zero; 0.75 gives about 0.66.
            const float s = x < 0.5f ? -1.0f : 1.0f;
            return s * (std::pow (std::abs (2.0f * x - 1.0f), 0.6f) * 0.85f + 0.1f);
        },
        0.0f, 1.0f);
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::squareRoot3dB);
}

void ZvBbpFlanger::setRate (float hz, bool sync) noexcept
{
    rate = hz;
    synced = sync;
    updateParameters();
}

void ZvBbpFlanger::setDepth (float x) noexcept
{
    depth = 0.95f * x + 0.05f;
    updateParameters();
}

void ZvBbpFlanger::setFeedback (float x) noexcept
{
    feedback = feedbackTable (x);
    updateParameters();
}

// At most half a cycle between the channels. Nothing is passed on here; the next updateParameters
// picks the target up.
void ZvBbpFlanger::setStereo (float x) noexcept { stereoTarget = 0.5f * x; }

void ZvBbpFlanger::setGain (float x) noexcept
{
    const float dB = 24.0f * x - 12.0f;
    gain.setGainLinear (dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f));
}

void ZvBbpFlanger::setMix (float x) noexcept
{
    wet = x;
    updateParameters();
}

void ZvBbpFlanger::setDirection (int d) noexcept { direction = d; }

void ZvBbpFlanger::setHighPass (float hz) noexcept
{
    highPass.setCutoffFrequency (dspcore::safeCutoff (hz, sampleRate));
}

void ZvBbpFlanger::setLowPass (float hz) noexcept
{
    lowPass.setCutoffFrequency (dspcore::safeCutoff (hz, sampleRate));
}

void ZvBbpFlanger::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Set before the cutoffs and ramp lengths below, which are worked out from it.
    sampleRate = spec.sampleRate;
    samplesPerMs = (float) (sampleRate / 1000.0);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    numChannels = juce::jlimit (1, maxChannels, (int) spec.numChannels);
    const juce::dsp::ProcessSpec own { sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    phasor.prepare (own);
    highPass.prepare (own);
    lowPass.prepare (own);
    setHighPass (180.0f);
    setLowPass (12000.0f);
    gain.prepare (own);
    gain.setRampDurationSeconds (0.04);
    mixer.prepare (own);

    for (auto& v : voices)
    {
        v.line.prepare (own);
        // Room for 0.1 s of delay, 4410 samples at 44100 Hz, and never under 64.
        v.line.setMaximumDelayInSamples (juce::jmax (64, (int) (0.1 * sampleRate)));
        // Sized for maxChannels even in mono, because processChunk fills the buffers of both
        // channels regardless.
        v.phase.setSize (maxChannels, maxBlock);
        v.window.setSize (maxChannels, maxBlock);
        // The step count is passed as the rate with a length of one second, so the ramp lasts
        // exactly that many samples: 2205 at 44100 Hz.
        v.depthRamp.reset ((double) std::floor (0.05 * sampleRate), 1.0);
        v.depthRamp.setCurrentAndTargetValue (v.depthRamp.getTargetValue());
    }

    // Sets the targets first, so that reset can settle the ramps on them and playback starts
    // without a glide.
    updateParameters();
    reset();
}

void ZvBbpFlanger::reset()
{
    for (auto& v : voices)
    {
        v.line.reset();
        v.memory.fill (0.0f);
        v.phase.clear();
        v.window.clear();
        v.depthRamp.setCurrentAndTargetValue (v.depthRamp.getTargetValue());
    }
    mixer.reset();
    // Advanced once per updateParameters call rather than per sample, so the 4 steps at 44100 Hz
    // are four calls.
    stereoRamp.reset ((double) std::floor (0.0001 * sampleRate), 1.0);
    for (auto& r : feedbackRamp)
        r.reset ((double) std::floor (0.05 * sampleRate), 1.0);
    highPass.reset();
    lowPass.reset();
    gain.reset();
}

void ZvBbpFlanger::updateParameters() noexcept
{
    for (auto& v : voices)
        v.depthRamp.setTargetValue (depth);
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, wet));
    // Cycles per sample. The sign of the rate is dropped; the sweep direction is applied in
    // processChunk.
    phasor.increment.setTargetValue (std::abs (rate) / (float) sampleRate);
    stereoRamp.setTargetValue (stereoTarget);
    // Every call moves the stereo offset one step, including calls made by setters for unrelated
    // values.
    phasor.stereoOffset.setTargetValue (stereoRamp.getNextValue());
    for (auto& r : feedbackRamp)
        r.setTargetValue (feedback);
}

void ZvBbpFlanger::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! dspcore::processInPieces (context, numChannels, maxBlock, [this] (const juce::dsp::AudioBlock<float>& b) { processChunk (b); }))
        return;

    for (auto& v : voices)
        for (auto& m : v.memory)
            m = dspcore::flushTiny (m);
    highPass.snapToZero();
    lowPass.snapToZero();
}

// The voices over one channel: each pushes the input plus its own saturated echo and
// reads back at its delay; the windowed reads sum to the output. The rings, echoes
// and feedback ramp are held in locals for the loop.
void ZvBbpFlanger::runVoices (float* data, int n, int ch) noexcept
{
    // Each channel has its own copy of the feedback ramp, so both follow the same glide although
    // they are processed one after the other.
    Ramp fbRamp = feedbackRamp[(size_t) ch];
    FastDelayLine::Ring ring[numVoices];
    const float* d[numVoices];
    const float* w[numVoices];
    float memory[numVoices];
    for (int k = 0; k < numVoices; ++k)
    {
        auto& v = voices[(size_t) k];
        ring[k] = v.line.ring (ch);
        d[k] = v.phase.getReadPointer (ch);
        w[k] = v.window.getReadPointer (ch);
        memory[k] = v.memory[(size_t) ch];
    }

#if defined(__SSE2__)
    // The three voices in three lanes of one register for the delay arithmetic and the
    // saturation: lane by lane the same operations as the scalar loop below.
    static_assert (numVoices == 3);
    const __m128 zero = _mm_setzero_ps();
    // The fourth lane is held at zero throughout and never read back into the sound.
    const __m128 top = _mm_setr_ps (ring[0].maxDelay, ring[1].maxDelay, ring[2].maxDelay, 0.0f);
    __m128 echo = _mm_setr_ps (memory[0], memory[1], memory[2], 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const float x = data[i];
        alignas (16) float in[4];
        _mm_store_ps (in, _mm_add_ps (_mm_set1_ps (x), echo));
        for (int k = 0; k < numVoices; ++k)
            ring[k].push (in[k]);

        // The line's clamp: a delay that is not above 0 (or no number) reads as 0.
        __m128 delay = _mm_setr_ps (d[0][i], d[1][i], d[2][i], 0.0f);
        delay = _mm_and_ps (_mm_cmpgt_ps (delay, zero), _mm_min_ps (top, delay));
        // The delay is not negative here, so truncation equals floor. A delay of 10.25 reads the
        // values 10 and 11 places back and moves a quarter of the way from the first to the
        // second.
        const __m128i whole = _mm_cvttps_epi32 (delay);
        const __m128 frac = _mm_sub_ps (delay, _mm_cvtepi32_ps (whole));
        alignas (16) int at[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), whole);
        float v1[numVoices], v2[numVoices];
        for (int k = 0; k < numVoices; ++k)
        {
            auto& r = ring[k];
            v1[k] = r.data[(r.write - at[k]) & r.mask];
            v2[k] = r.data[(r.write - at[k] - 1) & r.mask];
            // Moves on after both reads, since their offsets count back from write. The mask wraps
            // negative indices too.
            r.write = (r.write + 1) & r.mask;
        }
        // Built from registers: a vector load over separate scalar stores would stall.
        const __m128 a = _mm_setr_ps (v1[0], v1[1], v1[2], 0.0f);
        const __m128 y = _mm_add_ps (a, _mm_mul_ps (frac, _mm_sub_ps (_mm_setr_ps (v2[0], v2[1], v2[2], 0.0f), a)));

        alignas (16) float p[4];
        _mm_store_ps (p, _mm_mul_ps (y, _mm_setr_ps (w[0][i], w[1][i], w[2][i], 0.0f)));
        // Added in the order of the scalar loop, because float sums depend on order; starting from
        // 0 also matches it.
        data[i] = ((0.0f + p[0]) + p[1]) + p[2];
        // The echo comes from the read before windowing, so a voice faded out by its window keeps
        // feeding itself. One ramp value serves the three voices of a sample.
        echo = fastTanh4 (_mm_mul_ps (y, _mm_set1_ps (fbRamp.getNextValue())));
    }
    alignas (16) float last[4];
    _mm_store_ps (last, echo);
    for (int k = 0; k < numVoices; ++k)
        memory[k] = last[k];
#else
    for (int i = 0; i < n; ++i)
    {
        const float x = data[i];
        float y[numVoices];
        float out = 0.0f;
        for (int k = 0; k < numVoices; ++k)
        {
            ring[k].push (x + memory[k]);
            y[k] = ring[k].pop (d[k][i]);
            out += y[k] * w[k][i];
        }
        data[i] = out;
        const float g = fbRamp.getNextValue();
        for (int k = 0; k < numVoices; ++k)
            memory[k] = fastTanh (y[k] * g);
    }
#endif

    for (int k = 0; k < numVoices; ++k)
    {
        auto& v = voices[(size_t) k];
        // The loop worked on copies; without writing them back, the next piece would restart from
        // old positions and echoes.
        v.line.commit (ch, ring[k]);
        v.memory[(size_t) ch] = memory[k];
    }
    feedbackRamp[(size_t) ch] = fbRamp;
}

void ZvBbpFlanger::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();

    // Taken before the voices overwrite the block in place.
    mixer.pushDrySamples (block);

    auto& a = voices[0];
    juce::dsp::AudioBlock<float> phases (a.phase);
    phasor.render (phases.getSubBlock (0, (size_t) n), n);

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        float* pa = a.phase.getWritePointer (ch);
        float* pb = voices[1].phase.getWritePointer (ch);
        float* pc = voices[2].phase.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            // Direction 0 runs the sweep downwards.
            const float p = direction == 0 ? 1.0f - pa[i] : pa[i];
            // The flip comes before the offsets, so the voices keep their spacing in either
            // direction. With p = 0.5 the other two sit at about 0.167 and 0.833.
            pa[i] = p;
            // p is in 0..1, so q is below 2: one subtraction wraps it (as q - floor (q) would).
            float q = p + 2.0f / 3.0f;
            pb[i] = q >= 1.0f ? q - 1.0f : q;
            q = p + 1.0f / 3.0f;
            pc[i] = q >= 1.0f ? q - 1.0f : q;
        }
    }

    for (auto& v : voices)
    {
        // The windows need the phase, so they are looked up before the same buffers are
        // overwritten with delays in samples.
        for (int ch = 0; ch < maxChannels; ++ch)
            windowTable.process (v.phase.getReadPointer (ch), v.window.getWritePointer (ch), (size_t) n);

        float* p0 = v.phase.getWritePointer (0);
        float* p1 = v.phase.getWritePointer (1);
        const auto toDelay = [this] (float phase, float d) { return juce::jmax (sweepMs * phase * d, 0.0f) * samplesPerMs; };
        // One depth value per sample goes to both channels. Stepping the ramp in a separate loop
        // per channel would give them different depths.
        if (v.depthRamp.isSmoothing())
            for (int i = 0; i < n; ++i)
            {
                const float d = v.depthRamp.getNextValue();
                p0[i] = toDelay (p0[i], d);
                p1[i] = toDelay (p1[i], d);
            }
        else
        {
            const float d = v.depthRamp.getTargetValue();
            for (int i = 0; i < n; ++i)
            {
                p0[i] = toDelay (p0[i], d);
                p1[i] = toDelay (p1[i], d);
            }
        }
    }

    // From here on only the channels present in the block are handled, unlike the buffers above.
    for (int ch = 0; ch < channels; ++ch)
        runVoices (block.getChannelPointer ((size_t) ch), n, ch);

    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = block.getChannelPointer ((size_t) ch);
        auto hp = highPass.channel (ch), lp = lowPass.channel (ch);
        for (int i = 0; i < n; ++i)
            data[i] = lp.step (hp.step (data[i]));
        highPass.commit (ch, hp);
        lowPass.commit (ch, lp);
    }
    // A copy is needed because the context takes a non-const block; it refers to the same samples,
    // so the gain works in place on the wet signal only.
    auto wetBlock = block;
    gain.process (juce::dsp::ProcessContextReplacing<float> (wetBlock));

    mixer.mixWetSamples (block);
}
