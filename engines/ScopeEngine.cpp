// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ScopeEngine.h"


ScopeEngine::ScopeEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvFxEngineBase (id, masterTree, data), slot (fxInstanceIndexFromId (id))
{
}

void ScopeEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    prepareCommon();
}

void ScopeEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const auto& block = context.getOutputBlock();
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();
    if (n <= 0 || channels <= 0)
        return;

    auto& samples = masterData->scopeSlots[(size_t) slot].samples;
    const int fresh = juce::jmin (n, slotFrames);
    const int kept = slotFrames - fresh;

    for (int i = 0; i < kept * 2; ++i)
        samples[(size_t) i] = samples[(size_t) (i + fresh * 2)].load();

    const float* left = block.getChannelPointer (0);
    const float* right = block.getChannelPointer (channels > 1 ? 1 : 0);
    for (int j = 0; j < fresh; ++j)
    {
        const int from = n - fresh + j;
        samples[(size_t) ((kept + j) * 2)] = left[from];
        samples[(size_t) ((kept + j) * 2 + 1)] = right[from];
    }
}
