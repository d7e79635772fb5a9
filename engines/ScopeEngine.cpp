// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ScopeEngine.h"

void ScopeTriggerCollector::process (const float* s, size_t n) noexcept
{
    size_t i = 0;
    while (i < n)
    {
        if (state == waiting)
        {
            for (; i < n; ++i)
            {
                const float v = s[i];
                if (v >= triggerLevel && previous < triggerLevel)
                    break;
                previous = v;
            }
            if (i == n)
                return;
            // The triggering sample itself is not stored.
            ++i;
            collected = 0;
            state = collecting;
        }

        while (i < n && collected < (size_t) blockSize)
            samples[collected++] = s[i++];

        if (collected < (size_t) blockSize)
            return;

        if (queue != nullptr)
            queue->writeBlock (samples.data());
        state = waiting;
        previous = 100.0f;
        // The rest of this block is not searched: the next trigger comes from a later one.
        return;
    }
}

ScopeEngine::ScopeEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvFxEngineBase (id, masterTree, data),
      claim (data.scopeQueues, id),
      collector (claim.get())
{
    // A unit loaded with "R" selected feeds the right channel from its first block.
    applyAllProperties (*this, unitTree);
}

void ScopeEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    prepareCommon();
    reset();
}

void ScopeEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const auto& block = context.getInputBlock();
    const auto channels = block.getNumChannels();
    if (channels == 0)
        return;
    const size_t c = channels >= 2 ? (size_t) juce::jlimit (0, 1, channel.load (std::memory_order_relaxed)) : 0;
    collector.process (block.getChannelPointer (c), block.getNumSamples());
}

void ScopeEngine::setParam (const juce::Identifier& name, float value)
{
    if (name.toString() == "b")
        channel.store (juce::jlimit (0, 1, (int) value), std::memory_order_relaxed);
}
