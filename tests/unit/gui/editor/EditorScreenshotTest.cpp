// The whole editor offscreen after a few seconds of a 1 kHz sine: the routing view's
// spectrum, meters, macros and band diagram are live. Set ZV_PNG_DIR to keep the images.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
// Visible with every parent up to the editor (offscreen nothing is "showing").
bool shownIn (const juce::Component& c, const juce::Component& editor)
{
    for (auto* x = &c; x != &editor; x = x->getParentComponent())
        if (x == nullptr || ! x->isVisible())
            return false;
    return true;
}

juce::Image render (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}
}

TEST (EditorScreenshot, RoutingViewIsLiveWithASine)
{
    AudioPluginAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    p.prepareToPlay (rate, block);

    std::unique_ptr<juce::AudioProcessorEditor> base (p.createEditorIfNeeded());
    auto* editor = dynamic_cast<AudioPluginAudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);
    editor->setSize (AudioPluginAudioProcessorEditor::baseWidth, AudioPluginAudioProcessorEditor::baseHeight);

    // The host's audio thread: a 1 kHz sine at 0.5 in real time.
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (3, block);
        juce::MidiBuffer midi;
        juce::int64 done = 0;
        while (running.load())
        {
            for (int i = 0; i < block; ++i)
            {
                const float s = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) (done + i) / rate);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
                buffer.setSample (2, i, 0.0f);
            }
            p.processBlock (buffer, midi);
            done += block;
            juce::Thread::sleep (10);
        }
    });
    zvtest::pump (3500);
    // The main panel comes a second after the editor opens, the spectrum and the meters with
    // the audio thread's blocks: a loaded machine delays both, so wait for them, bounded.
    auto spectrumPeak = [&]
    {
        juce::Point<float> top (0.0f, 1.0e9f);
        juce::Path::Iterator it (editor->getMainPanel()->routingView.analyser.display.getSpectrumFill().getPath());
        while (it.next())
            if (it.y1 < top.y)
                top = { it.x1, it.y1 };
        return top;
    };
    zvtest::pumpUntil ([&]
                       {
                           auto* m = editor->getMainPanel();
                           if (m == nullptr)
                               return false;
                           auto& display = m->routingView.analyser.display;
                           const auto top = spectrumPeak();
                           return std::abs (top.x - AnalyzDispPanel::gridX ((float) display.getWidth(), 1000.0f)) <= 3.0f
                                  && top.y < 0.2f * (float) display.getHeight()
                                  && std::abs (m->routingView.meters.inputMeter.getShownLevel (0) + 6.0f) <= 1.0f
                                  && std::abs (m->routingView.meters.outputMeter.getShownLevel (1) + 6.0f) <= 1.0f;
                       },
                       10000);

    auto* main = editor->getMainPanel();
    ASSERT_NE (main, nullptr);
    auto& view = main->routingView;
    EXPECT_TRUE (shownIn (view, *editor));
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (6, 32, 1264, 240));

    // The spectrum's peak lies on the 1K line of the grid.
    auto& display = view.analyser.display;
    juce::Path::Iterator it (display.getSpectrumFill().getPath());
    juce::Point<float> peak (0.0f, 1.0e9f);
    while (it.next())
        if (it.y1 < peak.y)
            peak = { it.x1, it.y1 };
    EXPECT_NEAR (peak.x, AnalyzDispPanel::gridX ((float) display.getWidth(), 1000.0f), 3.0f);
    EXPECT_LT (peak.y, 0.2f * (float) display.getHeight());

    // The meters show the sine (-6 dB in each channel) and the dividers their crossovers.
    EXPECT_NEAR (view.meters.inputMeter.getShownLevel (0), -6.0f, 1.0f);
    EXPECT_NEAR (view.meters.outputMeter.getShownLevel (1), -6.0f, 1.0f);
    EXPECT_TRUE (view.analyser.divider (0).isVisible());
    EXPECT_TRUE (view.analyser.divider (1).isVisible());
    EXPECT_FALSE (view.analyser.divider (2).isVisible());
    for (int i = 0; i < MacroPanel::numMacros; ++i)
        EXPECT_TRUE (shownIn (view.macros.unit (i), *editor)) << i;
    EXPECT_TRUE (shownIn (view.bandSelection.diagram, *editor));
    EXPECT_FALSE (view.bandSelection.oneBandPaths.isVisible());

    const auto shot = render (*editor, 1.0f);
    EXPECT_EQ (shot.getWidth(), 1276);
    EXPECT_EQ (shot.getHeight(), 836);
    // The spectrum's green shows under its peak in the editor's own pixels.
    const auto inEditor = editor->getLocalPoint (&display, juce::Point<float> (peak.x, 0.6f * (float) display.getHeight()));
    const auto c = shot.getPixelAt (juce::roundToInt (inEditor.x), juce::roundToInt (inEditor.y));
    EXPECT_GT ((int) c.getGreen(), (int) c.getRed() + 10) << c.toDisplayString (true);
    zvtest::keepPng (shot, "editor-1x.png");
    zvtest::keepPng (render (*editor, 2.0f), "editor-2x.png");
    zvtest::keepPng (render (view, 2.0f), "editor-routing-2x.png");

    running = false;
    audio.join();
    base.reset();
    p.releaseResources();
}
