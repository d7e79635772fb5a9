// The echo engine the five delays share: a stereo delay line whose two times glide
// through a slow smoother, a feedback path with a high- and a low-pass and a soft
// saturator, ping-pong routing, a reversed input, an output gain and a dry/wet mix.
// Each delay type derives from it and runs its own steps around the sample loop
// (runBlock's three hooks). Settings are plain numbers, taken once per block.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/CoreCommon.h"
#include "dsp/delays/DelayRing.h"
#include "dsp/delays/DelayTime.h"
#include "dsp/delays/ZvReverse.h"
#include "dsp/dynamics/ZvDucker.h"
#include "dsp/tables/SharedTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <type_traits>
#include <utility>
#include <vector>

class ZvDelayCore : public juce::dsp::ProcessorBase
{
public:
    static constexpr int maxChannels = 2;

    ZvDelayCore();

    // Message thread: sizes the line for the longest delay at 120 BPM, with a quarter more;
    // setTempo grows it (off the audio thread) when a slower tempo needs a longer one.
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    // Clears the echoes, the feedback memory and the reversed input; constant time.
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // ---- per-block settings (audio thread, before process)
    // The tempo bounds the longest delay: max (540 / tempo, 1.5) s. A slower tempo asks
    // for a longer line; until it arrives the times are held to what the line holds.
    void setTempo (float bpm) noexcept;
    // Offline rendering: a longer line is made at once, on the calling thread.
    void setOffline (bool on) noexcept { offline = on; }
    // Left and right delay times in seconds, each held inside the longest delay. With
    // snap the smoother jumps to them instead of gliding (after a reset or a reload).
    void setTimes (float leftSeconds, float rightSeconds, bool snap) noexcept;
    // 0..1 knob values: feedback gain, loop filter cutoffs (20..1200 Hz, 500..20000 Hz
    // curves), mix (wet = x^1.8), output gain (-12..+12 dB). Each glides.
    void setFeedback (float x) noexcept;
    void setFilters (float highPass, float lowPass) noexcept;
    void setMix (float x) noexcept;
    void setGain (float x) noexcept;
    void setPingPong (bool on) noexcept { pingPong = on; }
    void setReverse (bool on) noexcept { reverseOn = on; }
    // 0..1: amount 0 switches ducking off; above it the echoes dip while the input is loud.
    void setDucking (float amount, float release) noexcept;
    // Power off: the loop keeps running with the wet part at 0.
    void muteWet() noexcept;
    // Hands the mixer a shared dry store; one smaller than the prepared size is refused.
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    // ---- read-outs
    float getSampleRate() const noexcept { return sampleRate; }
    float getLeftSeconds() const noexcept { return timeLeft; }
    float getRightSeconds() const noexcept { return timeRight; }
    float getMaxSeconds() const noexcept { return maxTimeSeconds; }
    float getHighPassHz() const noexcept { return highPassHz; }
    float getLowPassHz() const noexcept { return lowPassHz; }
    float getWetProportion() const noexcept { return mixer.getWetMixProportion(); }
    // Heap memory of the echo line and the reversed input.
    std::size_t getDelayMemoryBytes() const noexcept { return line.getNumBytes() + reverse.getNumBytes(); }
    // The longest delay the echo line holds now, in samples.
    int getLineSamples() const noexcept { return line.getMaximumDelay(); }
    // For tests: waits (bounded) for a longer line asked for to be made; never the audio thread.
    bool waitForLine (int timeoutMs) const { return line.waitForWorker (timeoutMs); }

protected:
    // The in-loop step that leaves the delayed samples as they are.
    struct PassStep
    {
        float operator() (float y) const noexcept { return y; }
    };
    static PassStep passStep (int) noexcept { return {}; }
    // What a runBlock inLoop is called with to make a step for both channels at once, if
    // it can: step (y0, y1) passes one delayed sample of each channel, in place.
    struct BothChannels
    {
    };
    // Without it, a step per channel, side by side.
    template <typename Step>
    struct StepPair
    {
        Step a, b;
        void operator() (float& y0, float& y1) noexcept
        {
            y0 = a (y0);
            y1 = b (y1);
        }
    };

    // The step for both channels: inLoop's own where it makes one, else a pair of steps.
    template <typename InLoop>
    static auto stepForBoth (InLoop& inLoop) noexcept
    {
        if constexpr (std::is_invocable_v<InLoop&, BothChannels>)
            return inLoop (BothChannels {});
        else
            return StepPair<decltype (inLoop (0))> { inLoop (0), inLoop (1) };
    }

    // The line's own push and read on one channel, with the reach past the reset tested.
    struct CheckedRing
    {
        DelayRing& line;
        int ch;
        void push (float x) noexcept { line.push (ch, x); }
        float readAt (int whole, float frac) const noexcept { return line.readAt (ch, whole, frac); }
    };

    // One block of at most the prepared size on 1 or 2 channels: dry capture, reversed
    // input, then pre (block, n) after the times are smoothed (the times are in
    // timeBlock), the sample loop passing every delayed sample of channel c through a
    // step made by inLoop (c) before the loop filters (a step keeps its channel's state
    // in itself while the loop runs, and hands it back when destroyed), post (block, n) on
    // the wet block, then output gain and mix. Without ping-pong the loop runs channel by
    // channel in mono; in stereo both side by side, through inLoop (BothChannels {}) where
    // it makes a step for both; in ping-pong too, where every read lies before the block.
    template <typename Pre, typename InLoop, typename Post>
    void runBlock (juce::dsp::AudioBlock<float> block, Pre&& pre, InLoop&& inLoop, Post&& post) noexcept;

    template <typename InLoop, typename Pre, typename Post>
    void processWith (const juce::dsp::ProcessContextReplacing<float>& context, Pre&& pre, InLoop&& inLoop,
                      Post&& post) noexcept
    {
        updateLine();
        dspcore::processInPieces (context, numChannels, maxBlock, [&] (juce::dsp::AudioBlock<float> b)
                                  { runBlock (b, pre, inLoop, post); });
    }

    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlock = 0;
    juce::AudioBuffer<float> timeBlock; // per-sample delay times in samples, left and right

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void smoothTimes (int n) noexcept;
    // The times of the block as the line reads them: held inside what it holds, split
    // into whole samples and the fraction beyond.
    // Also the furthest whole delay each channel reads in the block.
    void placeReads (int n, int channels) noexcept;
    // Takes a longer line that has arrived (or asks for one) and holds the times to it.
    void updateLine() noexcept;
    void applyCutoffs() noexcept;
    // run (ring0, ring1) over both channels' lines: two DelayRing::Cursor where no read of
    // the block reaches past what the line holds and nothing passes the store's ends,
    // otherwise two CheckedRing.
    template <typename Run>
    void runBoth (int n, Run&& run) noexcept
    {
        DelayRing::Cursor c0, c1;
        if (straight (0, n, c0) && straight (1, n, c1))
        {
            const auto [ring0, ring1] = run (c0, c1);
            line.finish (0, ring0, n);
            line.finish (1, ring1, n);
        }
        else
            run (CheckedRing { line, 0 }, CheckedRing { line, 1 });
    }
    // A cursor for the block's n pushes and reads on channel c, where the line holds every
    // read and neither the pushes nor the reads pass the store's ends.
    bool straight (int c, int n, DelayRing::Cursor& cursor) const noexcept
    {
        return line.holds (c, furthest[(size_t) c])
            && line.straight (c, n, farthestRead[(size_t) c], nearestRead[(size_t) c], cursor);
    }
    // The same where also every read lies before the block's first push.
    bool readsBeforeBlock (int c, int n, DelayRing::Cursor& cursor) const noexcept
    {
        return nearestRead[(size_t) c] < 0 && straight (c, n, cursor);
    }
    // The block's n pushes through the cursor once its delayed samples went through the
    // loop into low: each input sample plus the saturated feedback of the loop's output a
    // sample before (memory before the first), held finite. Returns the feedback of the
    // block's last sample. With wetOut, x then takes low in the same pass (the block's wet part).
    float pushFed (DelayRing::Cursor& ring, float* x, const float* low, float memory, float fb, int n,
                   bool wetOut = false) noexcept;
    void endBlock (juce::dsp::AudioBlock<float> block) noexcept;
    // What a push into the line takes: whatever comes in, the line only ever holds bounded,
    // finite samples.
    static float bounded (float x) noexcept { return std::abs (x) < 1.0e6f ? x : 0.0f; }

    SharedTablePtr sharedTable;
    DelayRing line;
    ZvReverse reverse;
    ZvDucker_Engine ducker;
    BlockDryWetMixer mixer { 512 };
    juce::AudioBuffer<float> dryStore;
    std::vector<int> readWhole;         // per channel maxBlock
    std::array<int, maxChannels> furthest {};
    // Per channel, bounds of i - the whole delay at sample i over the block: at most the
    // least, at least the most.
    std::array<int, maxChannels> farthestRead {}, nearestRead {};
    juce::AudioBuffer<float> readFrac;
    juce::AudioBuffer<float> loopScratch; // two channels' loop outputs, the feedback of one
    juce::dsp::Gain<float> outputGain;

    Ramp feedbackRamp, highPassRamp, lowPassRamp;
    std::array<float, maxChannels> feedbackSample {};
    std::array<float, maxChannels> hpState {}, lpState {}, smootherState {};
    float hpCoefficient = 0.0f, lpCoefficient = 0.0f, smootherCoefficient = 0.0f;
    std::array<float, 2> appliedCutoffs { -1.0f, -1.0f }; // the high- and low-pass the coefficients are for
    float highPassHz = 20.0f, lowPassHz = 12000.0f;

    float timeLeft = 0.0f, timeRight = 0.0f;
    float maxTimeSeconds = 2.0f;
    float tempoSet = 0.0f;  // the tempo maxTimeSeconds is for
    float gainKnob = -1.0f; // the output gain knob last set
    float maxDelaySamples = 44100.0f;
    int reachSamples = 44100; // the longest delay the tempo allows
    bool offline = false;
    bool timeSnap = false;
    bool pingPong = false;
    bool duckingActive = false;
    bool duckerAtRest = false; // reset since it last ducked
    bool reverseOn = false, reverseActive = false;
    bool prepared = false;
};

template <typename Pre, typename InLoop, typename Post>
void ZvDelayCore::runBlock (juce::dsp::AudioBlock<float> block, Pre&& pre, InLoop&& inLoop, Post&& post) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();

    if (duckingActive)
        ducker.computeGain (block);
    // The dry signal is the input before reversal.
    mixer.pushDrySamples (block);
    if (reverseOn)
    {
        reverse.process (juce::dsp::ProcessContextReplacing<float> (block));
        reverseActive = true;
    }
    else if (reverseActive)
    {
        reverseActive = false;
        reverse.reset();
    }

    const float fb = feedbackRamp.getNextValue();
    smoothTimes (n);
    pre (block, n);
    placeReads (n, channels);

    const float gHp = hpCoefficient, gLp = lpCoefficient;
    // The loop's high- and low-pass on one channel, with their states.
    auto filters = [gHp, gLp] (float y, float& sh, float& sl) noexcept
    {
        const float vh = (y - sh) * gHp;
        const float lowH = sh + vh;
        sh = lowH + vh;
        const float vl = (y - lowH - sl) * gLp;
        const float low = sl + vl;
        sl = low + vl;
        return low;
    };
    auto loopFilters = [&] (float y, int c) noexcept { return filters (y, hpState[(size_t) c], lpState[(size_t) c]); };

    if (pingPong && channels >= 2)
    {
        float* a = block.getChannelPointer (0);
        float* b = block.getChannelPointer (1);
        const int* wA = readWhole.data();
        const int* wB = readWhole.data() + maxBlock;
        const float* fA = readFrac.getReadPointer (0);
        const float* fB = readFrac.getReadPointer (1);
        // What the left line takes before its feedback: the two inputs' mono sum.
        auto monoSum = [] (float l, float r) noexcept { return (l + r) * 0.707f; };
        DelayRing::Cursor c0, c1;
        if (readsBeforeBlock (0, n, c0) && readsBeforeBlock (1, n, c1))
        {
            // As in stereo below: the loop first, the pushes after. The left line takes the
            // mono sum (a's place holds it), the right line the left's output. No delayed
            // sample here depends on the other channel's, so one step runs both.
            float* lowA = loopScratch.getWritePointer (0);
            for (int i = 0; i < n; ++i)
                a[i] = monoSum (a[i], b[i]);
            float shA = hpState[0], slA = lpState[0], shB = hpState[1], slB = lpState[1];
            auto step = stepForBoth (inLoop);
            for (int i = 0; i < n; ++i)
            {
                float yA = c0.readAfter (i + 1, wA[i], fA[i]);
                float yB = c1.readAfter (i + 1, wB[i], fB[i]);
                step (yA, yB);
                lowA[i] = filters (yA, shA, slA);
                b[i] = filters (yB, shB, slB);
            }
            hpState = { shA, shB };
            lpState = { slA, slB };
            feedbackSample[1] = pushFed (c0, a, b, feedbackSample[1], fb, n);
            std::copy (lowA, lowA + n, c1.take (n));
            std::copy (lowA, lowA + n, a);
            line.finish (0, c0, n);
            line.finish (1, c1, n);
        }
        else
        {
            auto stepA = inLoop (0);
            auto stepB = inLoop (1);
            // ring0 and ring1: two DelayRing::Cursor, or two CheckedRing where a read may reach
            // past what was written since the reset or the block passes the store's ends.
            auto run = [&] (auto ring0, auto ring1) noexcept
            {
                for (int i = 0; i < n; ++i)
                {
                    ring0.push (bounded (monoSum (a[i], b[i]) + feedbackSample[1]));
                    float yA = ring0.readAt (wA[i], fA[i]);
                    yA = loopFilters (stepA (yA), 0);
                    a[i] = yA;
                    ring1.push (yA);
                    float yB = ring1.readAt (wB[i], fB[i]);
                    yB = loopFilters (stepB (yB), 1);
                    b[i] = yB;
                    feedbackSample[1] = delaytime::saturate (yB * fb);
                }
                return std::make_pair (ring0, ring1);
            };
            runBoth (n, run);
        }
    }
    else if (channels == 2)
    {
        // The channels are independent here, so they run side by side: the loop filters
        // and the saturator of both at once, and a step made for both shares what it works
        // out once per sample.
        float* x0 = block.getChannelPointer (0);
        float* x1 = block.getChannelPointer (1);
        const int* w0 = readWhole.data();
        const int* w1 = readWhole.data() + maxBlock;
        const float* f0 = readFrac.getReadPointer (0);
        const float* f1 = readFrac.getReadPointer (1);
        float m0 = feedbackSample[0], sh0 = hpState[0], sl0 = lpState[0];
        float m1 = feedbackSample[1], sh1 = hpState[1], sl1 = lpState[1];
        auto step = stepForBoth (inLoop);
        DelayRing::Cursor c0, c1;
        if (readsBeforeBlock (0, n, c0) && readsBeforeBlock (1, n, c1))
        {
            // Every read lies before the block's first push: the delayed samples go through
            // the step and the loop filters first, then the pushes take their saturated
            // feedback four samples at a time, off the per-sample chain. The same values.
            float* low0 = loopScratch.getWritePointer (0);
            float* low1 = loopScratch.getWritePointer (1);
            for (int i = 0; i < n; ++i)
            {
                float y0 = c0.readAfter (i + 1, w0[i], f0[i]);
                float y1 = c1.readAfter (i + 1, w1[i], f1[i]);
                step (y0, y1);
                low0[i] = filters (y0, sh0, sl0);
                low1[i] = filters (y1, sh1, sl1);
            }
            m0 = pushFed (c0, x0, low0, m0, fb, n, true);
            m1 = pushFed (c1, x1, low1, m1, fb, n, true);
            line.finish (0, c0, n);
            line.finish (1, c1, n);
        }
        else
        {
#if defined(__SSE2__)
            const __m128 fbV = _mm_set1_ps (fb);
#endif
            // ring0 and ring1 as in the ping-pong loop.
            auto run = [&] (auto ring0, auto ring1) noexcept
            {
                for (int i = 0; i < n; ++i)
                {
                    ring0.push (bounded (x0[i] + m0));
                    float y0 = ring0.readAt (w0[i], f0[i]);
                    ring1.push (bounded (x1[i] + m1));
                    float y1 = ring1.readAt (w1[i], f1[i]);
                    step (y0, y1);
                    const float low0 = filters (y0, sh0, sl0);
                    const float low1 = filters (y1, sh1, sl1);
                    x0[i] = low0;
                    x1[i] = low1;
#if defined(__SSE2__)
                    const __m128 m = delaytime::saturate (_mm_mul_ps (_mm_setr_ps (low0, low1, 0.0f, 0.0f), fbV));
                    m0 = _mm_cvtss_f32 (m);
                    m1 = _mm_cvtss_f32 (_mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 1, 1, 1)));
#else
                    m0 = delaytime::saturate (low0 * fb);
                    m1 = delaytime::saturate (low1 * fb);
#endif
                }
                return std::make_pair (ring0, ring1);
            };
            runBoth (n, run);
        }
        feedbackSample = { m0, m1 };
        hpState = { sh0, sh1 };
        lpState = { sl0, sl1 };
    }
    else
    {
        for (int c = 0; c < channels; ++c)
        {
            float* x = block.getChannelPointer ((size_t) c);
            const int* whole = readWhole.data() + (size_t) c * (size_t) maxBlock;
            const float* frac = readFrac.getReadPointer (c);
            // Filter and feedback states in locals: the stores to the block cannot touch them.
            float memory = feedbackSample[(size_t) c], sh = hpState[(size_t) c], sl = lpState[(size_t) c];
            auto step = inLoop (c);
            // ring: a DelayRing::Cursor, or a CheckedRing where a read may reach past what was
            // written since the reset or the block passes the store's ends.
            auto run = [&] (auto ring) noexcept
            {
                for (int i = 0; i < n; ++i)
                {
                    ring.push (bounded (x[i] + memory));
                    const float low = filters (step (ring.readAt (whole[i], frac[i])), sh, sl);
                    x[i] = low;
                    memory = delaytime::saturate (low * fb);
                }
                return ring;
            };
            // Where no read of the block reaches past what the line holds, nothing needs checking;
            // where they all lie before the block, the feedback waits for the loop (as above).
            if (DelayRing::Cursor cursor; readsBeforeBlock (c, n, cursor))
            {
                float* low = loopScratch.getWritePointer (0);
                for (int i = 0; i < n; ++i)
                    low[i] = filters (step (cursor.readAfter (i + 1, whole[i], frac[i])), sh, sl);
                memory = pushFed (cursor, x, low, memory, fb, n, true);
                line.finish (c, cursor, n);
            }
            else if (straight (c, n, cursor))
                line.finish (c, run (cursor), n);
            else
                run (CheckedRing { line, c });
            feedbackSample[(size_t) c] = memory;
            hpState[(size_t) c] = sh;
            lpState[(size_t) c] = sl;
        }
    }

    for (int c = 0; c < maxChannels; ++c)
    {
        feedbackSample[(size_t) c] = dspcore::flushTiny (feedbackSample[(size_t) c]);
        hpState[(size_t) c] = dspcore::flushTiny (hpState[(size_t) c]);
        lpState[(size_t) c] = dspcore::flushTiny (lpState[(size_t) c]);
    }

    post (block, n);
    endBlock (block);
}
