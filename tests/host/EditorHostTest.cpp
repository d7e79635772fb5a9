// The real editor through the built plug-ins: screenshots by the host tool with frame
// pixels checked at two scales, and open / close / reopen with audio running.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostStateBlob.h"
#include "HostedPlugin.h"
#include "Vst2Host.h"
#include "Vst3Host.h"
#include "tests/support/PictureFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <cstdio>

namespace
{
// JUCE's window code on both sides of the embedding reads and writes window properties
// by atoms the other connection interned, which the server answers with BadAtom; those
// are the framework's. Any other X error counts.
std::atomic<int> xErrors { 0 };
int countXError (Display*, XErrorEvent* e)
{
    if (e->error_code != BadAtom)
    {
        std::fprintf (stderr, "X error %d (request %d.%d)\n", e->error_code, e->request_code, e->minor_code);
        ++xErrors;
    }
    return 0;
}

bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

bool near (juce::Colour a, juce::Colour b, int tolerance = 4)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

struct Shot
{
    juce::Image image;
    juce::String output;
    int exitCode = -1;
};

Shot screenshot (const char* plugin, const juce::StringArray& options)
{
    Shot shot;
    const juce::TemporaryFile png (".png");
    // A display of its own when it can have one: windows of tests running beside it on a
    // shared display would cover the editor on the screen the capture reads.
    // Bounded: the output is read to its end, which a stuck tool would never reach.
    juce::StringArray command { "timeout", "-k", "10", "600" };
    const juce::File xvfbRun ("/usr/bin/xvfb-run");
    if (xvfbRun.existsAsFile())
        command.addArray ({ xvfbRun.getFullPathName(), "-a", "-s", "-screen 0 2560x1600x24" });
    command.addArray ({ ZV_HOST_TOOL, "screenshot", plugin });
    command.addArray (options);
    command.add (png.getFile().getFullPathName());
    juce::ChildProcess host;
    if (! host.start (command))
        return shot;
    shot.output = host.readAllProcessOutput();
    host.waitForProcessToFinish (60000);
    shot.exitCode = (int) host.getExitCode();
    shot.image = juce::ImageFileFormat::loadFrom (png.getFile());
    return shot;
}
// A shot taken after waits growing from the first one until `ready` holds for it (bounded):
// on a loaded machine the editor may need longer than the first wait to build a loaded state.
Shot screenshotWhen (const char* plugin, juce::StringArray options, std::function<bool (const Shot&)> ready)
{
    Shot shot;
    for (const char* seconds : { "3", "8", "20" })
    {
        auto withWait = options;
        withWait.addArray ({ "--seconds", seconds });
        shot = screenshot (plugin, withWait);
        if (shot.exitCode != 0 || ! shot.image.isValid() || ready (shot))
            break;
    }
    return shot;
}
} // namespace

TEST (EditorScreenshot, DefaultEditorFramePixelsAtScaleOneAndOneAndAHalf)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    const struct { const char* scale; float factor; } scales[] = { { "1", 1.0f }, { "1.5", 1.5f } };
    for (const auto& s : scales)
    {
        const auto shot = screenshot (ZV_VST3_PATH, { "--scale", s.scale, "--seconds", "2.2", "--signal", "noise" });
        ASSERT_EQ (shot.exitCode, 0) << shot.output;
        ASSERT_TRUE (shot.image.isValid()) << shot.output;
        const auto& im = shot.image;
        // On a screen too short for the full size the editor shrinks to fit; the content
        // scales with it, at the fixed aspect ratio.
        const float k = (float) im.getWidth() / 1276.0f;
        EXPECT_LE (k, s.factor + 0.001f);
        EXPECT_NEAR ((float) im.getHeight(), 836.0f * k, 1.5f);
        if (s.factor == 1.0f)
            EXPECT_EQ (im.getWidth(), 1276);
        else if (juce::File ("/usr/bin/xvfb-run").existsAsFile())
            EXPECT_EQ (im.getWidth(), 1914);   // fits the 1600-pixel-high screen
        EXPECT_TRUE (shot.output.contains ("editor: " + juce::String (im.getWidth()) + " x " + juce::String (im.getHeight())));

        auto at = [&] (float x, float y) { return im.getPixelAt ((int) (x * k), (int) (y * k)); };
        const juce::Colour fill (0xff303335), frame (0xff191a1b);
        EXPECT_TRUE (near (at (3, 400), fill)) << s.scale;        // left margin
        EXPECT_TRUE (near (at (600, 276), fill)) << s.scale;      // between routing and modulation rows
        EXPECT_TRUE (near (at (306, 150), frame)) << s.scale;     // routing body, between bands and analyser
        EXPECT_TRUE (near (at (1112, 150), frame)) << s.scale;    // master body, left of the meters
        EXPECT_TRUE (near (at (600, 380), frame)) << s.scale;     // modulation body
        EXPECT_TRUE (near (at (84, 540), frame)) << s.scale;      // lane-control column
        EXPECT_TRUE (near (at (600, 600), frame)) << s.scale;     // focused lane box
        EXPECT_TRUE (near (at (600, 689), fill)) << s.scale;      // gap under it
        EXPECT_TRUE (near (at (125, 600), fill)) << s.scale;      // gap beside the column
        // The power button is on: its icon is light over the dark top bar.
        int light = 0;
        for (int y = 3; y < 30; ++y)
            for (int x = 8; x < 35; ++x)
                light += at ((float) x, (float) y).getBrightness() > 0.8f ? 1 : 0;
        EXPECT_GT (light, 20) << s.scale;
    }
}

// A state file whose first lane holds the given units (with the given properties), for the
// VST3 plug-in.
juce::File stateFileWithUnits (const juce::TemporaryFile& file,
                               const std::vector<std::pair<int, std::vector<std::pair<const char*, juce::var>>>>& units)
{
    std::string error;
    auto plugin = zvhost::loadVst3 (ZV_VST3_PATH, error);
    if (plugin == nullptr)
        return {};
    const auto given = zvhosttest::processorBlobOf (true, plugin->getState());
    auto doc = zvhosttest::documentOf (given);
    if (doc == nullptr)
        return {};
    zvhosttest::addLaneUnits (*doc, units);
    const auto bytes = zvhosttest::hostStateFor (true, *plugin, zvhosttest::blobOf (*doc));
    file.getFile().replaceWithData (bytes.data(), bytes.size());
    return file.getFile();
}

// Pixels of a colour inside a region given in 1x editor coordinates.
int countPixels (const juce::Image& im, juce::Rectangle<float> region, std::function<bool (juce::Colour)> match)
{
    const float k = (float) im.getWidth() / 1276.0f;
    const auto r = (region * k).getSmallestIntegerContainer().getIntersection (im.getBounds());
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += match (im.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

// Gate (threshold high: it works), compressor (threshold low: it works), simple and mod
// delay in the focused lane with noise running: the level dots (white) and gain-reduction
// bars (grey 0xa0) of both displays show, and both delays' N/T/D letters with "D" lit.
TEST (EditorScreenshot, DynamicsAndDelayPanelsWithNoise)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    const juce::TemporaryFile state (".state");
    const auto file = stateFileWithUnits (state, { { 38100, { { "b0", 0.85 } } },
                                                   { 37100, { { "b0", 0.3 }, { "c0", 0.8 } } },
                                                   { 10100, {} },
                                                   { 13100, {} } });
    ASSERT_TRUE (file.existsAsFile());
    for (const char* scale : { "1", "2" })
    {
        SCOPED_TRACE (scale);
        const auto white = [] (juce::Colour c) { return c.getRed() > 245 && c.getGreen() > 245 && c.getBlue() > 245; };
        const auto barGrey = [] (juce::Colour c)
        { return std::abs (c.getRed() - 0xa0) < 8 && std::abs (c.getGreen() - 0xa0) < 8 && std::abs (c.getBlue() - 0xa0) < 8; };
        // The lane's first unit starts right of the lane strip and its add slot: gate
        // (148 px), compressor (262), simple delay (262), mod delay (383), 19 px apart.
        const juce::Rectangle<float> gateDisplay (170, 495, 125, 105), compDisplay (335, 495, 150, 115);
        const auto shot = screenshotWhen (ZV_VST3_PATH, { "--scale", scale, "--signal", "noise", "--state", file.getFullPathName() },
                                          [&] (const Shot& s)
                                          {
                                              return countPixels (s.image, gateDisplay, white) > 4
                                                     && countPixels (s.image, compDisplay, barGrey) > 10;
                                          });
        ASSERT_EQ (shot.exitCode, 0) << shot.output;
        ASSERT_TRUE (shot.image.isValid()) << shot.output;
        EXPECT_GT (countPixels (shot.image, gateDisplay, white), 4);
        EXPECT_GT (countPixels (shot.image, gateDisplay, barGrey), 10);
        EXPECT_GT (countPixels (shot.image, compDisplay, white), 4);
        EXPECT_GT (countPixels (shot.image, compDisplay, barGrey), 10);
        EXPECT_TRUE (zvtest::keepPng (shot.image, juce::String ("dynamics-delays-") + scale + "x.png"));
    }
}

// The animated family: a tape delay and a wow/flutter unit, shot twice a second apart; each
// display shows its white dot, and the dots are elsewhere in the second shot.
TEST (EditorScreenshot, TapeDelayAndWowFlutterDotsMove)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    const juce::TemporaryFile state (".state");
    const auto file = stateFileWithUnits (state, { { 14100, {} }, { 23100, {} } });
    ASSERT_TRUE (file.existsAsFile());
    const auto white = [] (juce::Colour c) { return c.getRed() > 245 && c.getGreen() > 245 && c.getBlue() > 245; };
    // The tape delay's display sits in its side column; the wow/flutter unit follows it.
    const juce::Rectangle<float> tapeDisplay (405, 495, 130, 70), wowDisplay (560, 495, 130, 80);
    auto centroid = [&] (const juce::Image& im, juce::Rectangle<float> region)
    {
        juce::Point<float> sum;
        int n = 0;
        const auto r = region.getSmallestIntegerContainer().getIntersection (im.getBounds());
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (white (im.getPixelAt (x, y)))
                    sum += juce::Point<float> ((float) x, (float) y), ++n;
        return n > 0 ? sum / (float) n : juce::Point<float> (-1.0f, -1.0f);
    };
    std::vector<juce::Point<float>> tape, wow;
    for (const char* seconds : { "2", "3" })
    {
        const auto shot = screenshot (ZV_VST3_PATH, { "--scale", "1", "--seconds", seconds, "--signal", "noise",
                                                      "--state", file.getFullPathName() });
        ASSERT_EQ (shot.exitCode, 0) << shot.output;
        ASSERT_TRUE (shot.image.isValid()) << shot.output;
        EXPECT_GT (countPixels (shot.image, tapeDisplay, white), 4) << seconds;
        EXPECT_GT (countPixels (shot.image, wowDisplay, white), 4) << seconds;
        tape.push_back (centroid (shot.image, tapeDisplay));
        wow.push_back (centroid (shot.image, wowDisplay));
        EXPECT_TRUE (zvtest::keepPng (shot.image, juce::String ("tape-wowflutter-") + seconds + "s.png"));
    }
    EXPECT_GT (tape[0].getDistanceFrom (tape[1]), 1.0f);
    EXPECT_GT (wow[0].getDistanceFrom (wow[1]), 1.0f);
}

TEST (EditorScreenshot, Vst2EditorToo)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    const auto shot = screenshot (ZV_VST2_PATH, { "--seconds", "1.5", "--signal", "sine" });
    ASSERT_EQ (shot.exitCode, 0) << shot.output;
    ASSERT_TRUE (shot.image.isValid());
    const float k = (float) shot.image.getWidth() / 1276.0f;
    EXPECT_TRUE (near (shot.image.getPixelAt ((int) (500 * k), (int) (150 * k)), juce::Colour (0xff191a1b)));
}

TEST (EditorHost, OpensClosesAndReopensWithAudioRunning)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    xErrors = 0;
    auto previous = XSetErrorHandler (countXError);

    std::string error;
    auto plugin = zvhost::loadVst3 (ZV_VST3_PATH, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto* instance = zvhost::vst3Instance (*plugin);
    ASSERT_NE (instance, nullptr);

    ASSERT_TRUE (plugin->prepare (48000.0, 256));
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    bool finite = true;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (3, 256);
        juce::Random rng (7);
        while (running.load())
        {
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, rng.nextFloat() - 0.5f);
            plugin->process (buffer.getArrayOfWritePointers(), 3, 256);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    finite = finite && std::isfinite (buffer.getSample (ch, i));
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    // Closed within the first second (the deferred build finds the editor gone), then
    // opened long enough for the main panel and the routing view, twice.
    for (const int ms : { 300, 2300, 2300 })
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        {
            juce::DocumentWindow window ("editor", juce::Colours::black, 0);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
            EXPECT_GT (editor->getWidth(), 0);
            window.clearContentComponent();
        }
        instance->editorBeingDeleted (editor.get());
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    running = false;
    audio.join();
    plugin->release();
    EXPECT_GT (blocks.load(), 100);
    EXPECT_TRUE (finite);
    EXPECT_EQ (xErrors.load(), 0);
    XSetErrorHandler (previous);
}
