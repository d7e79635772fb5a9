// Two-tap grain pitch shifter: two read taps half a cycle apart sweep through a short
// delay window at the pitch ratio while a sine window fades one in as the other fades
// out; where a tap jumps back across the window its weight is 0. Control values (window
// length, ratio) glide and are refreshed on every fourth sample.
//
// Where the taps read and how much each weighs depends on the phase only, not on the
// signal, so it is worked out once per block for all channels (plan); each channel then
// runs through those samples on its own (tap), which lets a caller with a feedback loop
// run the shifter inside it channel by channel.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/WrappedPhase.h"

#include <juce_dsp/juce_dsp.h>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

#include <array>
#include <cstddef>
#include <vector>

class ZvGrainShifter5 : public juce::dsp::ProcessorBase
{
public:
    static constexpr float shortestWindowSeconds = 0.005f;
    static constexpr float longestWindowSeconds = 0.15f;
    static constexpr int maxChannels = 2;

    ZvGrainShifter5();

    // Message thread: sizes the line and the plan (the spec's block size), snaps the
    // glides, resets.
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    // Forgets the history in constant time: the taps read silence where nothing was
    // written since.
    void reset() override;
    // Every sample of the block's first two channels, in place.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    // One sample of one channel: call channel 0 first for each sample, then channel 1.
    float processSample (float x, int channel) noexcept;

    // Where both taps read at one planned sample: each tap's fraction beyond the whole
    // samples and its window weight, each twice over ([A A B B], the lanes of a read of
    // both channels), and, in floats of the line (whose channels are interleaved), where
    // the sample is written and where each tap's pair of frames starts, from the start of
    // channel 0's line (a tap on its own reads them from where it writes).
    struct alignas (16) Point
    {
        float frac[4];
        float gain[4];
        int write, readA, readB, unused;
    };

    // Runs one channel through the planned samples, one call per sample in order. It
    // keeps the channel's line position in itself and hands it back when destroyed;
    // past the planned samples (or on a channel the shifter does not hold) it passes
    // the input through.
    class StereoTap;
    class Tap
    {
    public:
        Tap (const Tap&) = delete;
        Tap& operator= (const Tap&) = delete;
        ~Tap();

        float operator() (float x) noexcept
        {
            if (point == end)
                return x;
            // The line is stored twice over, so no read wraps.
            float* const h = head;
            h[0] = x;
            h[length] = x;
            head += stride;
            if (head == wrapAt)
                head = ring;
            const Point& p = *point++;
            // The reads from this channel's own write position.
            const std::ptrdiff_t ra = p.readA - p.write, rb = p.readB - p.write;
            float a2 = h[ra], a1 = h[ra + stride], b2 = h[rb], b1 = h[rb + stride];
            if (cold)
            {
                // Less was written since the reset than a tap may reach back (the newest
                // sample is length floats past h).
                if (filled < length)
                    filled += stride;
                a1 = length - stride - ra < filled ? a1 : 0.0f;
                a2 = length - ra < filled ? a2 : 0.0f;
                b1 = length - stride - rb < filled ? b1 : 0.0f;
                b2 = length - rb < filled ? b2 : 0.0f;
            }
            const float a = a1 + p.frac[0] * (a2 - a1);
            const float b = b1 + p.frac[2] * (b2 - b1);
            return a * p.gain[0] + b * p.gain[2];
        }

    private:
        friend class ZvGrainShifter5;
        friend class StereoTap;
        Tap (ZvGrainShifter5& owner, int channel) noexcept;

        ZvGrainShifter5* owner = nullptr;
        const Point* point = nullptr;
        const Point* end = nullptr;
        float* ring = nullptr;
        float* head = nullptr;
        float* wrapAt = nullptr;
        // In floats of the line: its length, and from one sample of a channel to the next.
        std::ptrdiff_t length = 0, stride = 1;
        int channel = 0, filled = 0;
        bool cold = false;
    };

    // For a caller running the shifter inside its own sample loop: advances the glides
    // and the phase over the next n samples (at most the prepared block size; returns
    // how many it planned) and works out where both taps read; tap (c) then runs
    // channel c through them.
    int plan (int n) noexcept;
    Tap tap (int channel) noexcept { return Tap (*this, channel); }

    // Both channels through the planned samples at once, one call per sample in order
    // (the same values as two taps). Where the two lines were written in step, stand
    // where the plan began and are past the start after a reset (the usual case) the two
    // channels share the plan's every step and run side by side in SSE lanes, writing and
    // reading where the plan says; otherwise it runs the two taps.
    class StereoTap
    {
    public:
        StereoTap (const StereoTap&) = delete;
        StereoTap& operator= (const StereoTap&) = delete;
        ~StereoTap();

        void operator() (float& x0, float& x1) noexcept;

    private:
        friend class ZvGrainShifter5;
        explicit StereoTap (ZvGrainShifter5& owner) noexcept;

        Tap left, right;
        bool together = false;
    };
    StereoTap stereoTap() noexcept { return StereoTap (*this); }

    // 0..1: window 5 .. 150 ms.
    void setGrainSize (float x) noexcept;
    // Pitch shift in semitones: ratio 2^(s x 0.083333).
    void setSemitones (float s) noexcept;

    float getMaxDelaySamples() const noexcept { return maxDelaySamples; }
    float getWindowSeconds() const noexcept { return windowSeconds; }
    float getRatioTarget() const noexcept { return ratioRamp.getTargetValue() + 1.0f; }
    float getPhase() const noexcept { return phase.phase; }

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // The control values, refreshed where updateCounter is 0 (no work while they hold).
    void controlUpdate() noexcept;
    // One sample of the plan written at offset at: the control values, the phase, and
    // where the taps read.
    void planOne (Point& out, int at) noexcept;
    // Where the taps read and what they weigh at phase ph with a window of ws samples,
    // for the sample written at offset at.
    void place (float ph, float ws, int at, Point& out) const noexcept;

    // The sine window, |sin (pi x)| at 256 points over 0..1 and a guard point, read
    // with linear interpolation.
    static constexpr int windowPoints = 256;
    std::array<float, windowPoints + 1> window {};
    std::vector<float> ringStore; // the line twice over, length frames each, channels interleaved
    std::vector<Point> points;    // the plan, one per sample of a block
    std::array<int, maxChannels> writePos {}, filledSince {}; // in floats of the line
    int length = 1, planned = 0, capacity = 0;
    int plannedAt = 0; // channel 0's write position where the plan began
    float reach = 0.0f; // the furthest a tap reads back, within the line

    WrappedPhase phase { 1.0f, 0.0f, 0.0f };
    Ramp grainRamp { 0.6f }, ratioRamp { 0.0f };
    float sampleRateF = 44100.0f;
    float maxDelaySamples = 0.0f;
    float windowSeconds = 0.005f;
    float windowSamples = 0.005f * 44100.0f;
    float speed = 0.0f; // (ratio - 1) / window seconds, the control value of the phase
    float semitones = 0.0f; // the shift the ratio's target is for
    int updateCounter = 0;
    int numChannels = 2;
    bool held = false; // the control values are those of the glides' targets, which stand
    bool prepared = false;
};

// Inline, so that a caller's loop holds the tap's state in registers.
inline ZvGrainShifter5::Tap::Tap (ZvGrainShifter5& s, int c) noexcept
{
    if (! s.prepared || c < 0 || c >= s.numChannels)
        return;
    owner = &s;
    channel = c;
    point = s.points.data();
    end = point + s.planned;
    stride = s.numChannels;
    length = (std::ptrdiff_t) s.length * stride;
    ring = s.ringStore.data() + c;
    head = ring + s.writePos[(size_t) c];
    wrapAt = ring + length;
    filled = s.filledSince[(size_t) c];
    cold = filled < length;
}

inline ZvGrainShifter5::Tap::~Tap()
{
    if (owner == nullptr)
        return;
    owner->writePos[(size_t) channel] = (int) (head - ring);
    owner->filledSince[(size_t) channel] = cold ? filled : (int) length;
}

inline ZvGrainShifter5::StereoTap::StereoTap (ZvGrainShifter5& s) noexcept : left (s, 0), right (s, 1)
{
#if defined(__SSE2__)
    together = left.owner != nullptr && right.owner != nullptr && ! left.cold && ! right.cold
            && left.head - left.ring == s.plannedAt && right.head - right.ring == s.plannedAt;
#endif
}

inline ZvGrainShifter5::StereoTap::~StereoTap()
{
    if (! together)
        return;
    // Both lines were written in the frames the plan gave.
    if (left.point != left.owner->points.data())
    {
        std::ptrdiff_t next = (left.point - 1)->write + 2;
        if (next == left.length)
            next = 0;
        left.head = left.ring + next;
    }
    right.head = right.ring + (left.head - left.ring);
    right.point = left.point;
}

inline void ZvGrainShifter5::StereoTap::operator() (float& x0, float& x1) noexcept
{
#if defined(__SSE2__)
    if (together)
    {
        if (left.point == left.end)
            return;
        // The heads stand where the plan began, so its offsets hold as they are.
        const Point& p = *left.point++;
        float* const r = left.ring;
        float* const copy = r + left.length;
        // Both channels' sample in one frame, in both copies of the line.
        r[p.write] = x0;
        r[p.write + 1] = x1;
        copy[p.write] = x0;
        copy[p.write + 1] = x1;
        // Each tap's two frames (the one before first), both channels: [a2 a2 a1 a1] and
        // [b2 b2 b1 b1] in left, right order.
        const __m128 a = _mm_loadu_ps (r + p.readA), b = _mm_loadu_ps (r + p.readB);
        const __m128 first = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 3, 2)); // a1 a1 b1 b1
        const __m128 second = _mm_movelh_ps (a, b);                           // a2 a2 b2 b2
        const __m128 w = _mm_mul_ps (_mm_add_ps (first, _mm_mul_ps (_mm_load_ps (p.frac), _mm_sub_ps (second, first))),
                                     _mm_load_ps (p.gain));
        const __m128 y = _mm_add_ps (w, _mm_movehl_ps (w, w));
        x0 = _mm_cvtss_f32 (y);
        x1 = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        return;
    }
#endif
    x0 = left (x0);
    x1 = right (x1);
}
