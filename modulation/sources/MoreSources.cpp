// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/MoreSources.h"

#include <cmath>

namespace
{
// Per-block work of the 2-D LFO, the envelope follower and the MIDI sources. The first two run a
// signal core and publish its output buffer; the MIDI ones turn a value held in MasterData into
// one number for the whole block. Values read as floats from MasterData are made finite and
// limited before they are published.
float limitFinite (float v, float lo, float hi) noexcept
{
    // Non-finite input gives 0 without being limited, so lo..hi has to contain 0, as both ranges
    // used here do.
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : 0.0f;
}
} // namespace

//==============================================================================
void ZvTwodLfoEngine::publishPolarities() noexcept
{
    publishPolarity (true);
    publishPolarity (true, secondKey());
}

void ZvTwodLfoEngine::render (const Context&, int n) noexcept
{
    playCore (knobSums<TwodLfoModSums>(), n);
    publishCore (n, core.xOutput(), core.yOutput());
}

void ZvTwodLfoEngine::publishDisplayValues()
{
    publishDisplay (0, core.xDisplay());
    publishDisplay (1, core.yDisplay());
}

//==============================================================================
ZvEnvfEngine::ZvEnvfEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : SourceEngine (id, masterTree, data), sidechain (data.scratch[0])
{
}

void ZvEnvfEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    // An AudioBlock only views memory owned elsewhere, so the view is taken afresh from the master
    // here; setScratchBlock may replace it later.
    sidechain = master->scratch[0];
    SourceEngine::prepare (s);
}

void ZvEnvfEngine::render (const Context& context, int n) noexcept
{
    const auto sums = knobSums<Sums>();
    const auto& in = context.getInputBlock();
    const size_t channels = in.getNumChannels();
    const float* main0 = channels > 0 ? in.getChannelPointer (0) : nullptr;
    // A second channel is used only for exactly two channels; with three or more, just the first
    // is read.
    const float* main1 = channels == 2 ? in.getChannelPointer (1) : nullptr;
    const bool hasSide = sidechain.getNumChannels() > 0;
    const float* side = hasSide ? sidechain.getChannelPointer (0) : nullptr;
    // The side-chain may differ in length from the main block, so its own length goes along;
    // without channels it is null and 0.
    const int sideLength = hasSide ? (int) sidechain.getNumSamples() : 0;

    core.process (params, sums, main0, main1, side, sideLength, n);
    publishCore (n, core.output());
}

void ZvEnvfEngine::publishDisplayValues()
{
    publishDisplay (0, core.display());
}

//==============================================================================
float ZvMidiNoteEngine::noteValue (int note, int root, int rangeOctaves, bool bipolar) noexcept
{
    // At least one octave, so the span is never 0.
    const int span = (juce::jlimit (0, maxRangeOctaves, rangeOctaves) + 1) * 12;
    const int d = juce::jlimit (-127, 127, note) - juce::jlimit (-127, 127, root);
    // With root 60 and range 2 the span is 36. Note 72 gives (12 + 36) / 72 - 0.5 = 0.167 when
    // bipolar and 12 / 36 = 0.333 otherwise, where notes below the root give 0.
    if (bipolar)
        return (float) (juce::jlimit (-span, span, d) + span) / (float) (2 * span) - 0.5f;
    return (float) juce::jlimit (0, span, d) / (float) span;
}

void ZvMidiNoteEngine::publishNote (bool on) noexcept
{
    // Read once, so that the polarity and the value published for this block agree.
    const bool bi = params.bipolar;
    publishPolarity (bi);
    publishBlockValue (on ? noteValue (master->lastNote, params.rootNote, params.rangeOctaves, bi) : 0.0f);
}

//==============================================================================
void ZvMidiVelEngine::render (const Context&, int) noexcept
{
    publishBlockValue (limitFinite (master->lastVelocity, 0.0f, 1.0f));
}

//==============================================================================
void ZvMidiCcEngine::publishController (bool on) noexcept
{
    const bool bi = params.bipolar;
    publishPolarity (bi);
    float v = 0.0f;
    if (on)
    {
        // A controller never received gives 0, also when bipolar.
        const int cc = juce::jlimit (0, (int) master->ccValues.size() - 1, (int) params.controller);
        // Limited to 0..1 before the bipolar shift, which then yields -0.5..0.5.
        const float c = limitFinite (master->ccValues[(size_t) cc], 0.0f, 1.0f);
        if (master->ccReceived[(size_t) cc])
            v = bi ? c - 0.5f : c;
    }
    publishBlockValue (v);
}

//==============================================================================
void ZvMidiMwEngine::render (const Context&, int) noexcept
{
    publishBlockValue (limitFinite (master->modWheel, -0.5f, 0.5f));
}
