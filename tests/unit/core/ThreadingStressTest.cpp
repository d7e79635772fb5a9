// The message thread edits the model (units added, removed, re-ordered, properties
// changed, states loaded) while another thread runs the audio callback. Run under the
// ThreadSanitizer and AddressSanitizer configurations as well.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// A small engine with a parameter record the message thread writes while the audio
// thread reads it once per block.
class StressEngine final : public ZvFxEngineBase
{
public:
    StressEngine (int id, juce::ValueTree& tree, MasterData& data) : ZvFxEngineBase (id, tree, data)
    {
        // By the time this body runs, gain exists and virtual calls reach this class. Neither
        // holds inside the base constructor.
        applyAllProperties (*this, unitTree);
    }
    void setParam (const juce::Identifier& name, float v) override
    {
        // Every property starting with 'b' drives the same gain. The finite test comes first
        // because jlimit would let NaN through.
        if (name.toString().startsWithChar ('b'))
            gain = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 1.0f;
    }
    void process (const juce::dsp::ProcessContextReplacing<float>& c) override
    {
        // The factor runs from 0.5 at gain 0 to 1 at gain 1, so a chain of these engines cannot
        // make the signal grow.
        c.getOutputBlock().multiplyBy (0.5f + 0.5f * gain.load());
        masterData->fxValues.publish (displayKeyBase + 50, gain.load());
    }
    // Varies with the id, from 0 to 18 samples in steps of 3: 10001 gives 15 and 10003 gives 0.
    // Chain edits therefore change the latency too.
    int getLatencySamples() override { return (fxId % 7) * 3; }

private:
    Relaxed<float> gain { 1.0f };
};

std::unique_ptr<ZvFxEngineBase> makeStressEngine (int id, juce::ValueTree& tree, MasterData& data)
{
    // Integer division leaves the thousands, so 10001 gives 10 and 51003 gives 51. Ids outside
    // that span get no engine.
    if (id / 1000 < 10 || id / 1000 > 51)
        return nullptr;
    return std::make_unique<StressEngine> (id, tree, data);
}
} // namespace

TEST (ThreadingStress, ModelEditsWhileAudioRuns)
{
    AudioPluginAudioProcessor p;
    // The factories go in before prepareToPlay and before the audio thread starts.
    for (int lane = 0; lane < 3; ++lane)
        p.engine->getLane (lane).getBuilder().setFactory (makeStressEngine);
    p.prepareToPlay (48000.0, 256);

    juce::MemoryBlock emptyState;
    p.getStateInformation (emptyState);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    // Captures the test's locals by reference, so it must be joined before they go out of scope.
    // It records bad output in a flag, which is checked after the join.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (3, 256);
        juce::MidiBuffer midi;
        juce::Random rng (7);
        while (! stop.load())
        {
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, rng.nextFloat() - 0.5f);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                if (! std::isfinite (buffer.getMagnitude (ch, 0, 256)))
                    finite = false;
            ++blocks;
        }
    });

    juce::Random rng (11);
    auto& tree = p.masterTree;
    for (int round = 0; round < 400; ++round)
    {
        const int lane = rng.nextInt (3);
        juce::String list = "FX:";
        // n is drawn once, from 0 to 4; zero leaves a bare "FX:". An id may repeat, and then
        // getOrCreateChildWithName returns the existing child.
        for (int k = 0, n = rng.nextInt (5); k < n; ++k)
        {
            const int id = (10 + rng.nextInt (42)) * 1000 + 1 + rng.nextInt (3);
            list << " " << id;
            auto unit = tree.getOrCreateChildWithName ("F" + juce::String (id), &p.undoManager);
            unit.setProperty ("b0", rng.nextFloat(), &p.undoManager);
        }
        tree.setProperty ("Z_c" + juce::String (lane), list, &p.undoManager);
        tree.setProperty ("Z_a", rng.nextInt (3), nullptr);
        tree.setProperty ("Z_h", rng.nextInt (4), nullptr);
        if (tree.getNumChildren() > 0)
            tree.getChild (rng.nextInt (tree.getNumChildren())).setProperty ("b0", rng.nextFloat(), nullptr);
        if (round % 50 == 25)
            p.setStateInformation (emptyState.getData(), (int) emptyState.getSize());
        // jmax keeps the range valid for an empty tree, where removing index 0 does nothing.
        if (round % 40 == 0)
            tree.removeChild (rng.nextInt (juce::jmax (1, tree.getNumChildren())), nullptr);
        // Lets queued message-thread work run between edits.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    // Let the last chains swap in and the builders collect what left.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    stop = true;
    // The lanes are inspected only after the join, when the callback can no longer change them.
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 100);
    for (int lane = 0; lane < 3; ++lane)
    {
        auto& l = p.engine->getLane (lane);
        for (int i = 0; i < l.getNumEngines(); ++i)
            EXPECT_NE (l.getEngine (i), nullptr);
    }
}
