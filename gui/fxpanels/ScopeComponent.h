// The scope unit's display: every 33 ms it takes the oldest waiting 512-sample block from
// its unit's queue, if any, and draws the last block it took as a line across its width.
// A unit that got no queue shows a flat line. Draws nothing while disabled.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AudioBufferQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

template <typename SampleType>
class ScopeComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr int numSamples = AudioBufferQueue<SampleType>::bufferSize;
    static constexpr int timerMs = 33;
    static constexpr juce::uint32 traceColour = 0xffd0d0d0;

    explicit ScopeComponent (AudioBufferQueue<SampleType>* queueToUse) : queue (queueToUse)
    {
        setInterceptsMouseClicks (false, false);
        startTimer (timerMs);
    }
    ~ScopeComponent() override { stopTimer(); }

    // Vertical scale: at 1, a sample of 0.5 reaches the top edge.
    float zoom = 1.0f;

    const std::array<SampleType, (size_t) numSamples>& getSamples() const noexcept { return samples; }
    // One timer tick: take a block when one waits, then repaint.
    void pollQueue()
    {
        if (queue != nullptr)
            queue->readBlock (samples.data());
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        if (! isEnabled())
            return;
        for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
            if (! p->isEnabled())
                return;

        const float w = (float) getWidth(), h = (float) getHeight();
        auto x = [w] (int k) { return (float) k * w / (float) (numSamples - 1); };
        auto y = [this, h] (SampleType v)
        {
            return h / 2.0f - (float) juce::jlimit ((SampleType) -1, (SampleType) 1, v) * h * zoom;
        };
        g.setColour (juce::Colour (traceColour));
        for (int i = 1; i < numSamples; ++i)
            g.drawLine (x (i - 1), y (samples[(size_t) i - 1]), x (i), y (samples[(size_t) i]), 1.0f);
    }

    void enablementChanged() override { repaint(); }
    void resized() override {}

private:
    void timerCallback() override { pollQueue(); }

    AudioBufferQueue<SampleType>* queue;
    std::array<SampleType, (size_t) numSamples> samples {};
};
