// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/Oversampler2x.h"

void Oversampler2x::prepare (const juce::dsp::ProcessSpec& spec)
{
    oversampler.reset();
    latency = 0;
    if (spec.sampleRate >= nativeFromRate)
        return;

    using OS = juce::dsp::Oversampling<float>;
    oversampler = std::make_unique<OS> ((size_t) juce::jmax (1u, spec.numChannels));
    oversampler->addOversamplingStage (OS::filterHalfBandPolyphaseIIR, 0.06f, -70.0f, 0.075f, -60.0f);
    oversampler->initProcessing ((size_t) juce::jmax (1u, spec.maximumBlockSize));
    latency = (int) oversampler->getLatencyInSamples();
}

void Oversampler2x::reset() noexcept
{
    if (oversampler != nullptr)
        oversampler->reset();
}
