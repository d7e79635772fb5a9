// Through the built plug-ins: a host state that puts a limiter (a unit with latency) into
// the Hi lane of a three-band split and one that takes it out again, each loaded while a
// low sine plays at master mix 0.5 and 1. The latency changes; the output must not click.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostStateBlob.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zvhosttest;

namespace
{
constexpr double rate = 48000.0;
constexpr double sineHz = 100.0;
constexpr float amplitude = 0.5f;
constexpr int masterMixIndex = 27;

// Host state of the plug-in's given state with three bands and the Hi lane's chain `chain`.
juce::MemoryBlock stateWithHiChain (const juce::XmlElement& given, const juce::String& chain)
{
    auto doc = std::make_unique<juce::XmlElement> (given);
    auto* tree = doc->getChildByName ("mastertree");
    if (tree == nullptr)
        tree = doc->createNewChildElement ("mastertree");
    tree->setAttribute ("Z_a", 2);
    tree->setAttribute ("Z_c0", "FX: " + chain);
    if (chain.isNotEmpty() && tree->getChildByName ("F" + chain) == nullptr)
        tree->createNewChildElement ("F" + chain)->setAttribute ("a", 1);
    return blobOf (*doc);
}
} // namespace

TEST (ChainChangeThroughBuiltPlugin, LatentUnitLoadedWithAStateDoesNotClick)
{
    // The sine's own largest step with room for the split's make-up and rounding.
    const float allowedStep = 1.2f * amplitude * (float) (juce::MathConstants<double>::twoPi * sineHz / rate);

    for (const auto& f : formats)
        for (float masterMix : { 0.5f, 1.0f })
            for (int block : { 32, 256, 2048 })
            {
                SCOPED_TRACE (testing::Message() << f.name << ", master mix " << masterMix << ", block " << block);
                std::string error;
                auto plugin = f.load (f.path, error);
                ASSERT_NE (plugin, nullptr) << error;
                plugin->setParameter (masterMixIndex, masterMix);
                auto given = documentOf (processorBlobOf (f.hostWrapsState, plugin->getState()));
                ASSERT_NE (given, nullptr);
                const auto without = hostStateFor (f.hostWrapsState, *plugin, stateWithHiChain (*given, {}));
                const auto with = hostStateFor (f.hostWrapsState, *plugin, stateWithHiChain (*given, "40001"));
                ASSERT_TRUE (plugin->prepare (rate, block));
                ASSERT_TRUE (plugin->setState (without));

                std::vector<std::vector<float>> storage (3, std::vector<float> ((size_t) block));
                float* pointers[3] = { storage[0].data(), storage[1].data(), storage[2].data() };
                juce::int64 clock = 0;
                auto run = [&] (double seconds)
                {
                    std::vector<float> out;
                    const auto total = (juce::int64) (seconds * rate);
                    for (juce::int64 done = 0; done < total; done += block)
                    {
                        for (int i = 0; i < block; ++i)
                        {
                            const auto t = (double) (clock + i) / rate;
                            // Off its zero crossings at the round times of the changes.
                            storage[0][(size_t) i] = storage[1][(size_t) i]
                                = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * sineHz * t + 1.0);
                            storage[2][(size_t) i] = 0.0f;
                        }
                        plugin->process (pointers, 3, block);
                        out.insert (out.end(), storage[0].begin(), storage[0].end());
                        clock += block;
                    }
                    return out;
                };
                float lastOut = 0.0f; // the sample before a run, so a step at a change is seen
                auto largestStep = [&lastOut] (const std::vector<float>& v)
                {
                    float s = 0.0f, previous = lastOut;
                    for (float x : v)
                    {
                        s = std::max (s, std::abs (x - previous));
                        previous = x;
                    }
                    lastOut = v.empty() ? lastOut : v.back();
                    return s;
                };

                lastOut = run (2.0).back(); // past the fade-in and the crossovers' first glide (a step per block)
                const float settled = largestStep (run (0.1));
                ASSERT_GT (settled, 0.5f * allowedStep);
                ASSERT_LE (settled, allowedStep);

                ASSERT_TRUE (plugin->setState (with));
                EXPECT_LE (largestStep (run (0.5)), allowedStep) << "limiter in";
                ASSERT_TRUE (plugin->setState (without));
                EXPECT_LE (largestStep (run (0.5)), allowedStep) << "limiter out";
                plugin->release();
            }
}
