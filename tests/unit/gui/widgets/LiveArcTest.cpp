// A knob panel bound to a real unit of a running processor, with an LFO assigned: the live
// arc follows the modulation sum the engine publishes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/widgets/TestEditor.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff4b4a4a)); // the unit panel's background
    c.paintEntireComponent (g, false);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST (LiveArc, FollowsAnAssignedLfoWhileTheProcessorRuns)
{
    AudioPluginAudioProcessor p;
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);

    auto fx = juce::ValueTree ("F15001");
    fx.setProperty ("c0", 0.5, nullptr);
    p.masterTree.appendChild (fx, nullptr);
    auto lfo = juce::ValueTree ("M10100");
    lfo.setProperty ("f0", 0.45, nullptr); // a few cycles per second
    lfo.setProperty ("c", 1, nullptr);     // bipolar: the arc swings both ways
    p.masterTree.appendChild (lfo, nullptr);
    p.masterTree.setProperty ("Z_c0", "FX: 15001", nullptr);
    p.masterTree.setProperty ("Z_b", "MOD: 10100", nullptr);

    juce::AudioBuffer<float> buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), block);
    juce::MidiBuffer midi;
    auto run = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            if (i % 5 == 0)
                zvtest::pump (2);
        }
    };

    ZvShared<ZvCLAF_Base> base;
    zvtest::TestEditor editor (p.masterData, p.masterTree, p.undoManager);
    editor.setSize (300, 100);
    MKnobPanel rateKnob (p.masterData, p.undoManager, "Rate"), depthKnob (p.masterData, p.undoManager, "Depth");
    int index = 0;
    for (auto* panel : { &rateKnob, &depthKnob })
    {
        editor.addAndMakeVisible (*panel);
        panel->setBounds (10 + 80 * index, 10, 64, 60);
        panel->displayKey = 15001 * 100 + (index == 0 ? 0 : 2);
        panel->setAttachment (fx, &p.undoManager, index == 0 ? "c" : "e", index == 0 ? 0.7f : 0.4f, { 0.0, 1.0 }, false);
        ++index;
    }

    // Assign the LFO to the rate knob's first slot at depth 60, as a drop does.
    juce::Component handle;
    editor.addAndMakeVisible (handle);
    auto& slot = rateKnob.slot (0);
    const juce::DragAndDropTarget::SourceDetails drop { "MA10100", &handle, { 1, 1 } };
    ASSERT_TRUE (slot.isInterestedInDragSource (drop));
    slot.itemDropped (drop);
    slot.depthSlider.setValue (60.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) fx.getProperty ("c1"), 10100);

    run (40); // the lane builds its chain and the LFO starts
    zvtest::pump (150);
    run (10);
    ASSERT_TRUE (zvtest::pumpUntil ([&] { return ! rateKnob.knob.getModulationArc().isEmpty(); }));
    ASSERT_TRUE (rateKnob.isTimerRunning());

    const auto firstAngles = rateKnob.knob.getModulationArcAngles();
    const auto first = render (editor);
    EXPECT_FALSE (rateKnob.knob.getModulationArc().isEmpty());
    EXPECT_TRUE (depthKnob.knob.getModulationArc().isEmpty()); // nothing assigned there

    run (13); // a fraction of an LFO cycle later
    zvtest::pumpUntil ([&] { return rateKnob.knob.getModulationArcAngles() != firstAngles; });
    const auto secondAngles = rateKnob.knob.getModulationArcAngles();
    const auto second = render (editor);

    EXPECT_NE (firstAngles, secondAngles);
    // The arc moved inside the rate knob and nowhere else.
    EXPECT_GT (differingPixels (first, second), 0);
    const auto rateArea = rateKnob.getBoundsInParent();
    int outside = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            if (! rateArea.contains (x, y))
                outside += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (outside, 0);

    for (auto [name, image] : { std::pair { "live-arc-1.png", first }, std::pair { "live-arc-2.png", second } })
        EXPECT_TRUE (zvtest::keepPng (image.rescaled (image.getWidth() * 2, image.getHeight() * 2), name));

    rateKnob.stopTimer();
    p.releaseResources();
}
