// Every modulation source type against stored renderings: fixed settings, its own knobs
// modulated by a moving source, tempo changes and a loop jump while the host plays, MIDI
// where the type reads it, ragged block sizes and the power switched off and on again.
// Each block's output samples, published value, polarity, knob sums and display values
// must equal the stored ones exactly: reworking how an engine is put together must not
// move a single bit. The 2-D LFO alone may differ in the last place: its sines are our
// own, stored from the library's.
//
// To write the fixtures anew (only after a deliberate change of what a source outputs):
//   ZV_WRITE_SOURCE_FIXTURES=1 build/zv_unit_tests --gtest_filter='SourceRender.*'
// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/ModEngineFactory.h"
#include "modulation/sources/ModSources.h"
#include "modulation/sources/SeqEngines.h"
#include "modulation/sources/ShaperEngine.h"
#include "tests/support/FloatFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The source that modulates the rendered unit's knobs (no engine: its value is set here).
constexpr int modulator = 13999;
constexpr int blocks = 40;
constexpr int maxBlock = 512;
constexpr int blockSizes[] = { 512, 32, 100, 7, 256, 1, 64, 333, 2, 480 };

struct Case
{
    const char* name;
    int unitId;
    double sampleRate;
    std::vector<std::pair<juce::String, float>> properties;
};

// Knob letter k, base value, and one slot on the modulator at depth percent.
void knob (Case& c, char k, float base, float depth = 0.0f)
{
    const juce::String p = juce::String::charToString ((juce::juce_wchar) k);
    c.properties.push_back ({ p + "0", base });
    if (depth != 0.0f)
    {
        c.properties.push_back ({ p + "1", (float) modulator });
        c.properties.push_back ({ p + "2", depth });
    }
}

Case make (const char* name, int unitId, double rate, std::vector<std::pair<juce::String, float>> plain,
           std::vector<std::tuple<char, float, float>> knobs)
{
    Case c { name, unitId, rate, std::move (plain) };
    for (auto [k, base, depth] : knobs)
        knob (c, k, base, depth);
    return c;
}

// Steps: level "h", shape "i", link "j" for the step sequencer; gates "g" for the gate one.
std::vector<std::pair<juce::String, float>> withSteps (std::vector<std::pair<juce::String, float>> p, bool gates)
{
    for (int s = 0; s < 16; ++s)
    {
        const juce::String idx (10 + s);
        if (gates)
            p.push_back ({ "g" + idx, (s * 5) % 3 != 0 ? 1.0f : 0.0f });
        else
        {
            p.push_back ({ "h" + idx, (float) ((s * 7) % 16) / 15.0f });
            p.push_back ({ "i" + idx, (float) (s % 7) });
            if (s < 15)
                p.push_back ({ "j" + idx, s % 4 == 1 ? 1.0f : 0.0f });
        }
    }
    return p;
}

std::vector<Case> cases()
{
    return {
        make ("lfo", 10001, 48000.0, { { "c", 1 }, { "d", 3 }, { "e", 9 }, { "i", 0.25f } },
              { { 'f', 0.62f, 35 }, { 'g', 0.4f, -60 }, { 'h', 0.85f, 20 } }),
        make ("lfo_synced", 10002, 44100.0, { { "b", 1 }, { "d", 2 }, { "e", 30 } },
              { { 'f', 0.55f, 0 }, { 'g', 0.7f, 45 }, { 'h', 0.7f, -40 } }),
        // Both waves the same, read at the same offset; and every setting at its default.
        make ("lfo_samewave", 10003, 48000.0, { { "c", 1 }, { "d", 5 }, { "e", 5 }, { "i", 0.3f }, { "j", 0.3f } },
              { { 'f', 0.5f, 30 }, { 'g', 0.6f, 40 }, { 'h', 0.8f, -20 } }),
        make ("lfo_default", 10004, 96000.0, {}, { { 'f', 0.3f, 25 } }),
        // Bipolar at a steady level below 1.
        make ("lfo_bipolar", 10005, 44100.0, { { "c", 1 }, { "d", 7 }, { "e", 20 } }, { { 'g', 0.35f, 0 }, { 'h', 0.7f, 0 } }),
        make ("rnd", 13001, 48000.0, { { "d", 1 } }, { { 'e', 0.75f, 30 }, { 'f', 0.3f, 50 }, { 'g', 0.9f, 0 } }),
        make ("rnd_synced", 13002, 44100.0, { { "b", 1 }, { "c", 1 } },
              { { 'e', 0.6f, 0 }, { 'f', 0.2f, 0 }, { 'g', 0.8f, -25 } }),
        make ("rnd_default", 13003, 96000.0, {}, {}),
        make ("xy", 15001, 48000.0, {}, { { 'b', 0.3f, 40 }, { 'c', 0.8f, -70 } }),
        make ("twodlfo", 11001, 48000.0, { { "c", 3 } }, { { 'd', 0.6f, 30 }, { 'e', 0.4f, 50 }, { 'f', 0.8f, 0 } }),
        make ("twodlfo_synced", 11002, 44100.0, { { "b", 1 }, { "c", 5 } },
              { { 'd', 0.5f, 0 }, { 'e', 0.2f, 0 }, { 'f', 0.9f, -30 } }),
        // The other four figures, each traced with its Shape knob moving.
        make ("twodlfo_figure1", 11003, 48000.0, { { "c", 1 } }, { { 'd', 0.7f, 20 }, { 'e', 0.5f, 45 }, { 'f', 1.0f, 0 } }),
        make ("twodlfo_figure2", 11004, 44100.0, { { "c", 2 } }, { { 'd', 0.5f, -25 }, { 'e', 0.8f, -40 }, { 'f', 0.6f, 0 } }),
        make ("twodlfo_figure4", 11005, 96000.0, { { "c", 4 } }, { { 'd', 0.8f, 10 }, { 'e', 0.3f, 60 }, { 'f', 0.7f, 25 } }),
        make ("twodlfo_figure6", 11006, 48000.0, { { "c", 6 } }, { { 'd', 0.65f, 0 }, { 'e', 0.6f, 35 }, { 'f', 1.0f, -20 } }),
        make ("envf", 14001, 48000.0, { { "i", 1 } },
              { { 'c', 0.7f, 30 }, { 'd', 0.4f, 0 }, { 'e', 0.1f, 20 }, { 'f', 0.35f, -20 }, { 'h', 0.6f, 0 } }),
        make ("envf_sidechain", 14002, 44100.0, { { "b", 1 }, { "g", 1 }, { "i", 2 } },
              { { 'c', 0.5f, 0 }, { 'd', 0.6f, 25 }, { 'f', 0.2f, 0 }, { 'h', 0.5f, 40 } }),
        // Unfiltered main input followed, at unit gain and with the gain knob moving; and the
        // envelope on the main input.
        make ("envf_default", 14003, 44100.0, {}, { { 'f', 0.4f, 30 } }),
        make ("envf_gain", 14005, 48000.0, {}, { { 'c', 0.65f, 40 }, { 'e', 0.3f, 0 } }),
        make ("envf_dynamic", 14004, 96000.0, { { "g", 1 } }, { { 'c', 0.8f, 0 }, { 'e', 0.2f, 30 }, { 'h', 0.3f, 0 } }),
        make ("stepseq", 17001, 48000.0, withSteps ({ { "b", 0 }, { "c", 1 }, { "k", 1 }, { "l", 12 } }, false),
              { { 'd', 0.7f, 30 }, { 'e', 0.3f, 20 }, { 'f', 0.6f, -30 }, { 'g', 0.9f, 0 } }),
        make ("stepseq_synced", 17002, 44100.0, withSteps ({ { "b", 1 } }, false),
              { { 'd', 0.6f, 0 }, { 'f', 0.8f, 0 }, { 'g', 0.8f, 40 } }),
        make ("stepseq_fast", 17003, 44100.0, withSteps ({ { "b", 0 } }, false), { { 'd', 0.95f, 0 } }),
        make ("gateseq", 18001, 48000.0, withSteps ({ { "b", 0 }, { "d", 3 }, { "h", 11 } }, true),
              { { 'e', 0.75f, 25 }, { 'f', 1.0f, 0 } }),
        make ("gateseq_synced", 18002, 44100.0, withSteps ({ { "b", 1 }, { "d", 7 } }, true),
              { { 'e', 0.8f, 20 }, { 'f', 1.0f, 0 } }),
        make ("shaper", 19001, 48000.0, { { "c", 1 } },
              { { 'd', 0.7f, 30 }, { 'e', 0.4f, 20 }, { 'f', 0.3f, 40 }, { 'g', 0.9f, 0 } }),
        make ("shaper_synced", 19002, 44100.0, { { "b", 1 } },
              { { 'd', 0.5f, 0 }, { 'e', 0.0f, 0 }, { 'f', 0.0f, 0 }, { 'g', 0.8f, -30 } }),
        make ("shaper_default", 19003, 96000.0, {}, {}),
        make ("shaper_bipolar", 19004, 48000.0, { { "c", 1 } }, { { 'e', 0.5f, 0 }, { 'g', 0.6f, 0 } }),
        make ("midinote", 21001, 48000.0, { { "b", 1 }, { "c", 48 }, { "d", 1 } }, {}),
        make ("midivel", 22001, 48000.0, {}, {}),
        make ("midicc", 23001, 48000.0, { { "b", 1 }, { "c", 74 } }, {}),
        make ("midimw", 24001, 48000.0, {}, {}),
    };
}

float signal (int t, double rate)
{
    const double s = (double) t / rate;
    const float burst = (t / 3000) % 2 == 0 ? 0.8f : 0.05f;
    return burst * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * s);
}

float sideSignal (int t, double rate)
{
    const double s = (double) t / rate;
    return (t / 1700) % 3 == 0 ? 0.9f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 90.0 * s) : 0.0f;
}

// Every block: its output samples, then the published values, polarities, knob sums and
// display values.
std::vector<float> render (const Case& c)
{
    MasterData data;
    juce::ValueTree tree ("mastertree");
    juce::ValueTree unit ("M" + juce::String (c.unitId));
    for (const auto& [id, v] : c.properties)
        unit.setProperty (id, v, nullptr);
    tree.appendChild (unit, nullptr);

    juce::AudioBuffer<float> main (2, maxBlock), side (1, maxBlock);
    main.clear();
    side.clear();
    data.scratch[0] = juce::dsp::AudioBlock<float> (side);

    if (c.unitId / 1000 == 19)
    {
        // Four points, one with a curve either way; the engine takes them on its first block.
        const std::vector<float> flat { 0.0f, 0.1f, 0.0f, 0.3f, 0.9f, 0.6f, 0.55f, 0.4f, -0.5f, 0.8f, 1.0f, 0.0f };
        data.shaperPoints.publish (c.unitId, flat.data(), (int) flat.size());
    }

    auto engine = createModEngine (c.unitId, tree, data);
    if (engine == nullptr)
        return {};
    if (auto* e = dynamic_cast<ZvRndEngine*> (engine.get()))
        e->seedRandom (17);
    if (auto* e = dynamic_cast<ZvStepSeqEngine*> (engine.get()))
        e->seedRandom (23);
    if (auto* e = dynamic_cast<ZvShaperEngine*> (engine.get()))
        e->seedRandom (31);
    engine->setScratchBlock (data.scratch[0]);
    engine->prepare ({ c.sampleRate, (juce::uint32) maxBlock, 2 });

    std::vector<float> out;
    int clock = 0;
    double ppq = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        const int n = blockSizes[b % (int) std::size (blockSizes)];

        // Host: playing from block 3, faster from block 12, a loop back to beat 0 at 25.
        data.isPlaying = b >= 3;
        data.bpm = b < 12 ? 120.0f : 137.5f;
        if (b == 25)
        {
            ppq = 0.0;
            engine->restartSequence();
        }
        data.ppqPosition = (float) ppq;
        if (b == 6)
            engine->syncToHost ((float) ppq, true);

        // MIDI and the modulating source.
        data.lastNote = 30 + (b * 7) % 60;
        data.lastVelocity = (float) (b % 5) / 4.0f;
        data.modWheel = 0.6f * std::sin ((float) b * 0.7f);
        data.ccValues[74] = (float) ((b * 3) % 11) / 10.0f;
        data.ccReceived[74] = b >= 2;
        data.sourceValues.publish (modulator, 0.5f * std::sin ((float) b * 0.9f));

        // Off for blocks 18..21.
        if (b == 18 || b == 22)
            unit.setProperty ("a", b == 18 ? 0.0f : 1.0f, nullptr);

        for (int i = 0; i < n; ++i)
        {
            main.setSample (0, i, signal (clock + i, c.sampleRate));
            main.setSample (1, i, 0.5f * signal (clock + i + 11, c.sampleRate));
            side.setSample (0, i, sideSignal (clock + i, c.sampleRate));
        }
        juce::dsp::AudioBlock<float> block (main);
        block = block.getSubBlock (0, (size_t) n);
        engine->process (juce::dsp::ProcessContextReplacing<float> (block));
        engine->publishDisplayValues();

        const auto& o = engine->getOutput();
        for (size_t ch = 0; ch < o.getNumChannels(); ++ch)
            for (int i = 0; i < juce::jmin (n, (int) o.getNumSamples()); ++i)
                out.push_back (o.getChannelPointer (ch)[i]);
        const int y = c.unitId + ZvModEngineBase::secondOutputOffset;
        out.push_back (data.sourceValues.read (c.unitId));
        out.push_back (data.sourceValues.read (y));
        out.push_back ((float) data.sourcePolarity.read (c.unitId));
        out.push_back ((float) data.sourcePolarity.read (y));
        for (int k : { 0, 1, 2, 3, 4, 5, 50, 51, 52, 53 })
            out.push_back (data.unitValues.read (c.unitId * 100 + k));

        clock += n;
        if (data.isPlaying)
            ppq += (double) n / c.sampleRate * (double) data.bpm / 60.0;
    }
    return out;
}
} // namespace

TEST (SourceRender, EverySourceMatchesItsStoredRenderingBitForBit)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto got = render (c);
        ASSERT_FALSE (got.empty()) << "no engine for " << c.unitId;
        // A rendering that never moves would prove nothing.
        int changes = 0;
        for (size_t i = 1; i < got.size(); ++i)
            changes += got[i] != got[i - 1] ? 1 : 0;
        EXPECT_GT (changes, 10);
        const bool ownSines = c.unitId / 1000 == 11;
        zvtest::writeOrCompareFixture (zvtest::fixtureFile ("sources", c.name), "ZV_WRITE_SOURCE_FIXTURES",
                                       { { got, ownSines ? 2.0e-7f : zvtest::bitForBit } });
    }
}

// The seeded rendering is repeatable, so the fixture can hold the random sources too.
TEST (SourceRender, RenderingsRepeat)
{
    for (const auto& c : cases())
        EXPECT_EQ (render (c), render (c)) << c.name;
}
