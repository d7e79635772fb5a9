// The scope unit's engine: leaves the block unchanged and watches one channel for a
// rising edge through a small level; after each edge it collects the next 512 samples
// and hands them as one block to its unit's scope queue, which the scope panel draws.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/ZvFxEngineBase.h"

// Finds rising edges through the trigger level and collects the block after each one,
// across audio blocks. Audio thread; no allocation.
class ScopeTriggerCollector
{
public:
    static constexpr float triggerLevel = 1.0e-4f;
    static constexpr int blockSize = AudioBufferQueue<float>::bufferSize;

    explicit ScopeTriggerCollector (AudioBufferQueue<float>* destination = nullptr) noexcept : queue (destination) {}

    void process (const float* s, size_t n) noexcept;

    bool isCollecting() const noexcept { return state == collecting; }
    size_t getCollected() const noexcept { return collected; }

private:
    enum State { waiting = 0, collecting = 1 };

    std::array<float, (size_t) blockSize> samples {};
    int state = waiting;
    AudioBufferQueue<float>* queue;
    size_t collected = 0;
    // 100 after each finished block, so the first sample looked at cannot trigger.
    float previous = 100.0f;
};

class ScopeEngine final : public ZvFxEngineBase
{
public:
    ScopeEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    // A half-collected block is kept: the trace goes on where it was.
    void reset() override {}
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    // "b" picks the channel (0 left, 1 right); the power and the zoom are the panel's.
    void setParam (const juce::Identifier& name, float value) override;

    // The queue this unit feeds, or -1 when every queue was taken.
    int getScopeQueue() const noexcept { return claim.getIndex(); }
    int getChannel() const noexcept { return channel.load (std::memory_order_relaxed); }

private:
    ScopeQueueClaim claim;
    ScopeTriggerCollector collector;
    std::atomic<int> channel { 0 };
};
