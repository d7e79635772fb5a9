// The editor shell: opening size and limits, monitor shrink, background and main panel
// rectangles at the design size, master power, message window and blur, file drops.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "tests/unit/gui/looks/LookTestSupport.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using Editor = AudioPluginAudioProcessorEditor;

namespace
{
struct EditorRig
{
    AudioPluginAudioProcessor processor;
    std::unique_ptr<Editor> editor;

    explicit EditorRig (bool buildPanel = true)
    {
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        if (buildPanel)
            editor->createMainPanel();
    }
    ~EditorRig() { editor.reset(); }
};

// Whether the filled shape covers the point (a probe inside a rectangle, away from edges).
bool covers (const juce::DrawablePath& shape, float x, float y)
{
    return shape.getPath().contains (x, y);
}
} // namespace

TEST (EditorWindow, OpeningSizeFromTheStoredScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct { float scale; int w, h; } cases[] = {
        { 0.25f, 510, 334 },            // below 0.4: 0.4 of the design
        { 0.4f, 510, 334 },
        { 0.7f, 893, 585 },             // the settings' default
        { 1.0f, 1276, 836 },
        { 893.0f / 1276.0f, 893, 585 }, // a stored width reopens at exactly that width
        { 1.5f, 1914, 1254 },
        { 8.0f, 5104, 3344 },           // never beyond the maximum size
        { 1.0e9f, 5104, 3344 },
        { nan, 893, 585 },              // damaged: the default
        { inf, 893, 585 },
        { -inf, 893, 585 },
    };
    for (const auto& c : cases)
    {
        const auto size = Editor::openingSize (c.scale);
        EXPECT_EQ (size.x, c.w) << c.scale;
        EXPECT_EQ (size.y, c.h) << c.scale;
    }
}

TEST (EditorWindow, ShrinkToTheMonitorOnlyWhenItCanAndWithinTheLimits)
{
    const struct { int w, h; std::optional<int> monitor; std::optional<juce::Point<int>> expected; } cases[] = {
        { 1276, 836, std::nullopt, std::nullopt },                // no display: no shrink
        { 1276, 836, 1080, std::nullopt },                        // fits with the margin
        { 1276, 836, 868, std::nullopt },                         // exactly the margin left
        { 1914, 1254, 1080, juce::Point<int> (1600, 1048) },      // shrunk to 1080 - 32
        { 5104, 3344, 1080, juce::Point<int> (1600, 1048) },
        { 1276, 836, 400, std::nullopt },                         // user area too small for the minimum
        { 1276, 836, 0, std::nullopt },
        { 1276, 836, -50, std::nullopt },
        { 1276, 836, 420, juce::Point<int> (592, 388) },
        { 0, 0, 300, std::nullopt },                              // no size yet
    };
    for (const auto& c : cases)
    {
        const auto result = Editor::shrinkToMonitor (c.w, c.h, c.monitor);
        ASSERT_EQ (result.has_value(), c.expected.has_value()) << c.w << "x" << c.h << " on " << c.monitor.value_or (-1);
        if (result)
        {
            EXPECT_NEAR (result->x, c.expected->x, 1);
            EXPECT_EQ (result->y, c.expected->y);
            EXPECT_GE (result->x, Editor::minWidth);
            EXPECT_GE (result->y, Editor::minHeight);
            EXPECT_LE (result->y + Editor::monitorMargin, *c.monitor);
            // The shrunk size needs no second shrink: no resize ping-pong.
            EXPECT_FALSE (Editor::shrinkToMonitor (result->x, result->y, c.monitor).has_value());
        }
    }
}

TEST (EditorWindow, LimitsAspectRatioAndHostResizability)
{
    for (const bool hostMayResize : { true, false })
    {
        EditorRig rig (false);
        auto& e = *rig.editor;
        e.setSize (300, 200);
        e.applyWindowBehaviour (hostMayResize);
        EXPECT_EQ (e.isResizable(), hostMayResize);
        ASSERT_NE (e.getConstrainer(), nullptr);
        EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 574);
        EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 376);
        EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), 5104);
        EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 3344);
        EXPECT_NEAR (e.getConstrainer()->getFixedAspectRatio(), 1276.0 / 836.0, 1.0e-6);
        // A window opened smaller grows to the minimum at once.
        EXPECT_GE (e.getWidth(), 574);
        EXPECT_GE (e.getHeight(), 376);
        // The resize corner is there in both cases.
        bool hasCorner = false;
        for (auto* child : e.getChildren())
            hasCorner = hasCorner || dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr;
        EXPECT_TRUE (hasCorner);
    }
}

TEST (EditorWindow, ContentIsLaidOutAtTheDesignSizeAndScaledByOneTransform)
{
    EditorRig rig;
    auto& e = *rig.editor;
    for (const int width : { 638, 1276, 1500 })
    {
        e.setSize (width, juce::roundToInt (width * 836.0 / 1276.0));
        auto* panel = e.getMainPanel();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1276, 836));
        EXPECT_EQ (e.getBackground().getBounds(), juce::Rectangle<int> (0, 0, 1276, 836));
        EXPECT_NEAR (e.getLayoutScale(), width / 1276.0f, 1.0e-6f);
        EXPECT_TRUE (panel->getTransform() == juce::AffineTransform::scale (width / 1276.0f));
        EXPECT_TRUE (e.getBackground().getTransform() == panel->getTransform());
    }
}

// The window shows nothing of the host's colour: every pixel of the editor is painted,
// at the default and other scales (fractional ones included).
TEST (EditorWindow, PaintsEveryPixelOfItsWindow)
{
    EditorRig rig;
    auto& e = *rig.editor;
    for (const float scale : { 0.5f, 0.7f, 1.0f, 1.5f, 2.0f })
    {
        e.setSize (juce::roundToInt (1276.0f * scale), juce::roundToInt (836.0f * scale));
        const auto w = e.getWidth(), h = e.getHeight();
        // Painted over two host colours: a pixel that shows either is left unpainted.
        juce::Image over[2];
        int i = 0;
        for (const auto host : { juce::Colour (0xffff00ff), juce::Colour (0xff00ff00) })
            over[i++] = zvtest::paint (w, h, [&e] (juce::Graphics& g) { e.paintEntireComponent (g, false); }, host);

        int unpaintedEdge = 0, unpaintedInside = 0;
        juce::String firstUnpainted;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (over[0].getPixelAt (x, y) != over[1].getPixelAt (x, y))
                {
                    const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                    ++(edge ? unpaintedEdge : unpaintedInside);
                    if (firstUnpainted.isEmpty())
                        firstUnpainted = juce::String (x) + "," + juce::String (y);
                }
        EXPECT_EQ (unpaintedEdge, 0) << "scale " << scale << " (" << w << " x " << h << "), first at " << firstUnpainted;
        EXPECT_EQ (unpaintedInside, 0) << "scale " << scale << ", first at " << firstUnpainted;
    }
}

TEST (EditorWindow, DeferredBuildAndCloseWithinTheFirstSecond)
{
    {
        EditorRig rig (false);
        EXPECT_EQ (rig.editor->getMainPanel(), nullptr);
        zvtest::pump (100);
    }   // closed before the build: the pending call finds the editor gone
    zvtest::pump (1100);

    EditorRig rig (false);
    zvtest::pump (1200);
    zvtest::pumpUntil ([&] { return rig.editor->getMainPanel() != nullptr; }, 10000); // later under load
    EXPECT_NE (rig.editor->getMainPanel(), nullptr);
}

TEST (MainPanel, RectanglesAtTheDesignSize)
{
    EditorRig rig;
    auto& p = *rig.editor->getMainPanel();
    using R = juce::Rectangle<int>;
    EXPECT_EQ (p.powerButton.getBounds(), R (8, 3, 27, 27));
    EXPECT_EQ (p.presetBar.getBounds(), R (329, 2, 618, 29));
    EXPECT_EQ (p.tooltipBar.getBounds(), R (1, 811, 1274, 21));
    EXPECT_EQ (p.tooltipBar.infoIcon.getBounds(), R (2, 2, 17, 17));
    EXPECT_EQ (p.tooltipBar.cornerLabel.getBounds(), R (1253, 0, 19, 19));
    EXPECT_EQ (p.tooltipBar.tooltip.getX(), 25);
    EXPECT_LE (p.tooltipBar.tooltip.getRight(), 1253);
    EXPECT_EQ (p.routingView.getBounds(), R (6, 32, 1264, 240));
    EXPECT_EQ (p.modRack.getBounds(), R (44, 280, 1226, 200));
    EXPECT_EQ (p.fxRack.getBounds(), R (6, 488, 1264, 320));

    // The marks and the version label stay in the top bar's left and right blocks.
    const auto marks = p.markShape.getPath().getBounds();
    EXPECT_GE (marks.getX(), 44.0f - 0.5f);
    EXPECT_LE (marks.getBottom(), 31.5f);
    EXPECT_GE (marks.getRight(), 1198.0f);
    EXPECT_LE (marks.getRight(), 1267.5f);
    EXPECT_TRUE (p.markShape.getPath().contains (1232.0f, 20.0f) || p.markShape.getPath().getBounds().contains (1232.0f, 20.0f));
}

TEST (Background, RectanglesForEachFocusedLane)
{
    ZvBgComp bg;
    bg.setBounds (0, 0, 1276, 836);
    const auto& frames = bg.getFrameShape();

    // Tabs, bodies, lane-control column; the gaps between them are background.
    const struct { float x, y; bool inFrame; } probes[] = {
        { 24, 150, true },    // routing tab
        { 500, 150, true },   // routing body
        { 43, 150, false },   // gap after the routing tab
        { 1066, 150, false }, // between routing and master
        { 1088, 150, true },  // master tab
        { 1200, 150, true },  // master body
        { 600, 276, false },  // gap between the rows
        { 24, 380, true },    // modulation tab
        { 600, 380, true },   // modulation body
        { 24, 600, true },    // effect tab
        { 84, 600, true },    // lane-control column
        { 125, 600, false },  // gap between the column and the lane boxes
        { 600, 20, false },   // top bar
        { 600, 820, false },  // bottom bar
    };
    for (const auto& pr : probes)
        EXPECT_EQ (covers (frames, pr.x, pr.y), pr.inFrame) << pr.x << "," << pr.y;

    // Lane boxes as (y, height) for each focused lane; the 2-pixel gaps stay open.
    const int expected[3][3][2] = { { { 488, 200 }, { 690, 58 }, { 750, 58 } },
                                    { { 488, 58 }, { 548, 200 }, { 750, 58 } },
                                    { { 488, 58 }, { 548, 58 }, { 608, 200 } } };
    for (int lane = 0; lane < 3; ++lane)
    {
        bg.focusedLane = lane;
        bg.resized();
        for (const auto& box : expected[lane])
        {
            EXPECT_TRUE (covers (frames, 600.0f, box[0] + 1.0f)) << lane;
            EXPECT_TRUE (covers (frames, 600.0f, box[0] + box[1] - 1.0f)) << lane;
            if (box[0] + box[1] < 808)
                EXPECT_FALSE (covers (frames, 600.0f, box[0] + box[1] + 1.0f)) << lane << " gap after " << box[0];
        }
        // The separators stay where they are.
        EXPECT_TRUE (covers (bg.getSeparatorShape(), 84.0f, 594.5f));
        EXPECT_TRUE (covers (bg.getSeparatorShape(), 84.0f, 701.5f));
        EXPECT_FALSE (covers (bg.getSeparatorShape(), 84.0f, 650.0f));
    }
    bg.focusedLane = 5;
    bg.resized();
    EXPECT_FALSE (covers (frames, 600.0f, 520.0f));   // no lane boxes
    EXPECT_TRUE (covers (frames, 84.0f, 520.0f));     // the column stays

    // Hairlines at the top and bottom edge; the captions sit inside their tabs.
    EXPECT_TRUE (covers (bg.getHairlineShape(), 600.0f, 0.25f));
    EXPECT_TRUE (covers (bg.getHairlineShape(), 600.0f, 835.75f));
    const auto captions = bg.getCaptionShape().getPath().getBounds();
    EXPECT_GE (captions.getX(), 18.0f - 0.5f);
    EXPECT_LE (captions.getX() + 12.0f, 31.0f);
    EXPECT_FALSE (bg.getCaptionShape().getPath().isEmpty());

    // Smaller than the design: nothing overlaps or turns negative.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (100, 50), juce::Point<int> (400, 300) })
    {
        bg.setSize (size.x, size.y);
        const auto b = frames.getPath().getBounds();
        EXPECT_TRUE (b.isEmpty() || juce::Rectangle<float> (0, 0, (float) size.x, (float) size.y).contains (b))
            << size.x << "x" << size.y;
    }
}

TEST (Background, PixelsAtScaleOne)
{
    zvtest::LookTest::SetUpTestSuite();
    ZvBgComp bg;
    bg.setBounds (0, 0, 1276, 836);
    const auto image = zvtest::paintComponent (bg);
    EXPECT_TRUE (zvtest::near (zvtest::pixel (image, 3, 400), juce::Colour (0xff303335)));
    EXPECT_TRUE (zvtest::near (zvtest::pixel (image, 500, 150), juce::Colour (0xff191a1b)));
    EXPECT_TRUE (zvtest::near (zvtest::pixel (image, 600, 689), juce::Colour (0xff303335)));   // gap under the tall box
    EXPECT_TRUE (zvtest::near (zvtest::pixel (image, 600, 0), juce::Colour (0xff000000), 80));
}

TEST (MainPanel, PowerButtonFollowsZqAndDisablesTheContent)
{
    EditorRig rig;
    auto& p = *rig.editor->getMainPanel();
    auto* power = rig.processor.parameterState.getParameter ("Z_q");
    ASSERT_NE (power, nullptr);

    EXPECT_EQ (p.powerButton.getProperties()["svgname"].toString(), "power2");
    EXPECT_DOUBLE_EQ ((double) p.powerButton.getProperties()["scale"], 0.8);
    EXPECT_EQ (p.powerButton.getTooltip(), Plugin_MainPanel::powerTooltip);
    EXPECT_EQ (p.powerButton.getToggleState(), power->getValue() >= 0.5f);

    // A click switches the parameter off and greys out the four content areas.
    power->setValueNotifyingHost (1.0f);
    p.powerAttachment->sync();
    ASSERT_TRUE (p.powerButton.getToggleState());
    p.powerButton.triggerClick();
    zvtest::pump (20);
    EXPECT_LT (power->getValue(), 0.5f);
    for (auto* area : std::initializer_list<juce::Component*> { &p.routingView, &p.modRack, &p.fxRack, &p.presetBar })
        EXPECT_FALSE (area->isEnabled());
    EXPECT_TRUE (p.powerButton.isEnabled());
    EXPECT_TRUE (p.tooltipBar.isEnabled());

    // The host (or a loaded state) switches it back on: the button and the areas follow.
    power->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return p.powerButton.getToggleState() && p.presetBar.isEnabled(); }));
    for (auto* area : std::initializer_list<juce::Component*> { &p.routingView, &p.modRack, &p.fxRack, &p.presetBar })
        EXPECT_TRUE (area->isEnabled());
}

TEST (MainPanel, StateSavedWithPowerOffOpensDisabled)
{
    EditorRig rig (false);
    rig.processor.parameterState.getParameter ("Z_q")->setValueNotifyingHost (0.0f);
    rig.editor->createMainPanel();
    auto& p = *rig.editor->getMainPanel();
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return ! p.powerButton.getToggleState() && ! p.fxRack.isEnabled() && ! p.modRack.isEnabled(); }));
    EXPECT_FALSE (p.fxRack.isEnabled());
    EXPECT_FALSE (p.modRack.isEnabled());
}

TEST (MessageWindow, TextAreaAndDrawing)
{
    zvtest::LookTest::SetUpTestSuite();
    const struct { int w, h; juce::Rectangle<int> area; } cases[] = {
        { 700, 280, { 36, 36, 628, 188 } },
        { 200, 100, { 13, 13, 174, 67 } },
        { 20, 10, { 1, 1, 18, 8 } },
        { 4, 60, { 0, 0, 0, 0 } },   // narrower than twice the margin: no text area
    };
    for (const auto& c : cases)
    {
        ZvMessageWindow w ("Preset folder not found", juce::Colour (0xffdddddd));
        w.setSize (c.w, c.h);
        if (c.area.isEmpty())
            EXPECT_TRUE (w.getTextArea().isEmpty()) << c.w << "x" << c.h;
        else
            EXPECT_EQ (w.getTextArea(), c.area) << c.w << "x" << c.h;
    }

    ZvMessageWindow w ("Preset folder not found", juce::Colour (0xffdddddd));
    w.setSize (700, 280);
    // OK in the band below the text, in the middle.
    const auto ok = w.okButton.getBounds();
    EXPECT_EQ (ok, juce::Rectangle<int> (297, 237, 105, 30));
    EXPECT_EQ (w.okButton.getButtonText(), "OK");
    const auto image = zvtest::paintComponent (w);
    EXPECT_TRUE (zvtest::near (zvtest::pixel (image, 350, 0), juce::Colour (ZvMessageWindow::frameColour)));
    EXPECT_TRUE (zvtest::near (zvtest::pixel (image, 20, 140), juce::Colour (ZvMessageWindow::bodyColour)));
    // Some text pixels, all inside the text area; the button's caption inside the button.
    int lit = 0, outside = 0, caption = 0;
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 700; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
            {
                if (ok.contains (x, y))
                {
                    ++caption;
                    continue;
                }
                ++lit;
                if (! juce::Rectangle<int> (36, 36, 628, 188).contains (x, y) && y > 2 && x > 2 && x < 697 && y < 277)
                    ++outside;
            }
    EXPECT_GT (lit, 100);
    EXPECT_EQ (outside, 0);
    EXPECT_GT (caption, 10);
}

TEST (MessageWindow, OkEscapeAndReturnCloseIt)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.setSize (1276, 836);
    const struct { const char* how; std::function<void (ZvMessageWindow&)> act; } ways[] = {
        { "OK", [] (ZvMessageWindow& w) { w.okButton.triggerClick(); } },
        { "Escape on the window", [] (ZvMessageWindow& w) { EXPECT_TRUE (w.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "Return on the window", [] (ZvMessageWindow& w) { EXPECT_TRUE (w.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); } },
        { "Escape to the editor", [&e] (ZvMessageWindow&) { EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
    };
    for (auto& way : ways)
    {
        e.showMessageWindow ("The preset could not be saved.\nThe folder cannot be written to.");
        ASSERT_NE (e.getMessageWindow(), nullptr);
        way.act (*e.getMessageWindow());
        zvtest::pumpUntil ([&] { return e.getMessageWindow() == nullptr; });
        EXPECT_EQ (e.getMessageWindow(), nullptr) << way.how;
        EXPECT_EQ (e.getIndexOfChildComponent (&e.getBlurOverlay()), -1) << way.how;
    }

    // Other keys leave it open; outside an editor the keys go on.
    e.showMessageWindow ("x");
    EXPECT_FALSE (e.getMessageWindow()->keyPressed (juce::KeyPress ('a')));
    EXPECT_NE (e.getMessageWindow(), nullptr);
    e.closeMessageWindow();
    ZvMessageWindow loose ("x", juce::Colours::white);
    EXPECT_FALSE (loose.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (EditorWindow, EscapeClosesTheFrontFloatingWindowAndOnlyWhenNothingModalIsUp)
{
    EditorRig rig;
    auto& e = *rig.editor;
    struct Floating : juce::DocumentWindow
    {
        explicit Floating (int& closes) : juce::DocumentWindow ("f", juce::Colours::black, 0, false), count (closes) {}
        void closeButtonPressed() override { ++count; getParentComponent()->removeChildComponent (this); }
        int& count;
    };
    int backCloses = 0, frontCloses = 0;
    Floating back (backCloses), front (frontCloses);
    for (auto* w : { &back, &front })
    {
        w->setBounds (100, 100, 300, 200);
        e.addAndMakeVisible (w);
    }
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    // A modal component (a file chooser, a question, a name being typed) has Escape first.
    juce::Component modal;
    e.addAndMakeVisible (modal);
    modal.enterModalState (false);
    EXPECT_FALSE (e.keyPressed (escape));
    modal.exitModalState (0);
    zvtest::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });

    EXPECT_TRUE (e.keyPressed (escape));
    EXPECT_EQ (frontCloses, 1);
    EXPECT_EQ (backCloses, 0);
    EXPECT_TRUE (e.keyPressed (escape));
    EXPECT_EQ (backCloses, 1);
    EXPECT_FALSE (e.keyPressed (escape)) << "nothing left open: the key goes on to the host";
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('q')));
    e.removeChildComponent (&modal);
}

TEST (MessageWindow, ShowsOverABlurredSnapshotAndClosesOnAClick)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.setSize (1276, 836);
    const auto sharp = e.createComponentSnapshot ({ 0, 0, 1276, 836 }, true, 1.0f);

    e.showMessageWindow ("First");
    e.showMessageWindow ("Preset folder not found");   // replaces the first
    auto* window = e.getMessageWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getMessage(), "Preset folder not found");
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (288, 278, 700, 280));
    EXPECT_EQ (e.getIndexOfChildComponent (&e.getBlurOverlay()), -1);   // not before 100 ms

    zvtest::pump (200);
    auto& blur = e.getBlurOverlay();
    EXPECT_TRUE (blur.isVisible());
    EXPECT_GE (e.getIndexOfChildComponent (&blur), 0);
    EXPECT_GT (e.getIndexOfChildComponent (window), e.getIndexOfChildComponent (&blur));
    const auto& image = blur.getImage();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1276);
    EXPECT_EQ (image.getHeight(), 836);

    // Blurred: the hard edge between the routing body and the top bar is smeared over
    // several pixels, where the unblurred editor changes colour in one.
    auto edgeWidth = [] (const juce::Image& im)
    {
        int n = 0;
        // A column clear of the preset bar, which covers the top bar from x 329 to 947.
        const auto a = im.getPixelAt (1000, 20), b = im.getPixelAt (1000, 44);
        for (int y = 20; y <= 44; ++y)
        {
            const auto c = im.getPixelAt (1000, y);
            if (c != a && c != b)
                ++n;
        }
        return n;
    };
    EXPECT_LE (edgeWidth (sharp), 2);
    EXPECT_GE (edgeWidth (image), 6);

    // A click on the window closes it and removes the overlay.
    window->mouseDown (zvtest::mouseAt (*window, { 10.0f, 10.0f }));
    EXPECT_EQ (e.getMessageWindow(), nullptr);
    EXPECT_EQ (e.getIndexOfChildComponent (&blur), -1);

    // Outside an editor, a click is ignored.
    ZvMessageWindow loose ("x", juce::Colours::white);
    loose.mouseDown (zvtest::mouseAt (loose, { 1.0f, 1.0f }));
}

TEST (MessageWindow, ShownBeforeTheMainPanelExists)
{
    EditorRig rig (false);
    auto& e = *rig.editor;
    e.showMessageWindow ("Preset folder not found");
    zvtest::pumpUntil ([&] { return e.getBlurOverlay().getBounds() == juce::Rectangle<int> (0, 0, 1276, 836); });
    EXPECT_EQ (e.getBlurOverlay().getBounds(), juce::Rectangle<int> (0, 0, 1276, 836));
    EXPECT_NEAR (e.getBlurOverlay().getBoundsInParent().getWidth(), e.getWidth(), 1);
    e.closeMessageWindow();
    EXPECT_EQ (e.getMessageWindow(), nullptr);
}

TEST (PanelBase, CopyTreeContents)
{
    juce::ValueTree source ("F15001");
    source.setProperty ("a", 1, nullptr);
    source.setProperty ("b0", 0.25, nullptr);
    juce::ValueTree inner ("P");
    inner.setProperty ("x", "text", nullptr);
    inner.appendChild (juce::ValueTree ("Q").setProperty ("y", 3, nullptr), nullptr);
    source.appendChild (inner, nullptr);

    juce::ValueTree dest ("F15002");
    dest.setProperty ("keep", 7, nullptr);
    copyTreeContents (source, dest);
    EXPECT_EQ ((int) dest["a"], 1);
    EXPECT_DOUBLE_EQ ((double) dest["b0"], 0.25);
    EXPECT_EQ ((int) dest["keep"], 7);
    EXPECT_EQ (dest.getChildWithName ("P")["x"].toString(), "text");
    EXPECT_EQ ((int) dest.getChildWithName ("P").getChildWithName ("Q")["y"], 3);

    // A second copy changes nothing and tells nobody.
    struct Counter : juce::ValueTree::Listener
    {
        int n = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++n; }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++n; }
    } counter;
    dest.addListener (&counter);
    copyTreeContents (source, dest);
    EXPECT_EQ (counter.n, 0);
    EXPECT_EQ (dest.getNumChildren(), 1);
    dest.removeListener (&counter);

    // Invalid destination: nothing copied, nothing fails.
    juce::ValueTree invalid;
    copyTreeContents (source, invalid);
    EXPECT_FALSE (invalid.isValid());
}

TEST (FileDrop, OnlyThePluginsOwnPresetFilesAreTaken)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;
    const auto folder = juce::File::createTempFile ("drops");
    folder.createDirectory();

    // A preset of the plug-in's own, with a marker in the master tree.
    p.masterTree.setProperty ("Z_a", 2, nullptr);
    auto xml = p.createPresetXml();
    p.masterTree.setProperty ("Z_a", 0, nullptr);
    const auto text = xml->toString();

    auto write = [&] (const juce::String& name, const juce::String& content)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithText (content);
        return f;
    };
    // Other files are not taken; a preset file of ours that cannot be read is named in a message.
    const struct { juce::String name; juce::String content; bool loads, says; } cases[] = {
        { "good.zvkld3fr", text, true, false },
        { "caps.ZVKLD3FR", text, false, false },                                       // the extension is exact
        { "notes.txt", text, false, false },
        { "noext", text, false, false },
        { "wrong.zvkld3fr", text.replace ("ZVKALDO3FREE", "SOMETHINGELSE"), false, true },   // wrong root tag
        { "dtd.zvkld3fr", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                          "<ZVKALDO3FREE><mastertree Z_a=\"&e;\"/></ZVKALDO3FREE>", false, true },
        { "broken.zvkld3fr", "<ZVKALDO3FREE><mastertree", false, true },
        { "empty.zvkld3fr", "", false, true },
    };
    for (const auto& c : cases)
    {
        p.masterTree.setProperty ("Z_a", 0, nullptr);
        const auto f = write (c.name, c.content);
        e.filesDropped ({ f.getFullPathName() }, 10, 10);
        EXPECT_EQ ((int) p.masterTree["Z_a"] == 2, c.loads) << c.name;
        EXPECT_EQ (e.getMessageWindow() != nullptr, c.says) << c.name;
        if (c.says && e.getMessageWindow() != nullptr)
            EXPECT_EQ (e.getMessageWindow()->getMessage(), ZvPresetActions::unreadableMessage (f.getFullPathName()));
        e.closeMessageWindow();
    }

    // Larger than the cap: refused before it is read.
    {
        p.masterTree.setProperty ("Z_a", 0, nullptr);
        auto big = folder.getChildFile ("big.zvkld3fr");
        {
            juce::FileOutputStream out (big);
            out.writeText (text, false, false, nullptr);
            juce::MemoryBlock pad ((size_t) Editor::maxDroppedFileBytes, true);
            out.write (pad.getData(), pad.getSize());
        }
        EXPECT_FALSE (Editor::isAcceptedPresetFile (big));
        e.filesDropped ({ big.getFullPathName() }, 0, 0);
        EXPECT_EQ ((int) p.masterTree["Z_a"], 0);
        EXPECT_NE (e.getMessageWindow(), nullptr);
        e.closeMessageWindow();
    }

    // Two files: only the first is considered; no files: nothing happens.
    p.masterTree.setProperty ("Z_a", 0, nullptr);
    e.filesDropped ({ folder.getChildFile ("notes.txt").getFullPathName(), folder.getChildFile ("good.zvkld3fr").getFullPathName() }, 0, 0);
    EXPECT_EQ ((int) p.masterTree["Z_a"], 0);
    e.filesDropped ({}, 0, 0);
    e.filesDropped ({ "good.zvkld3fr" }, 0, 0);   // not a full path: ignored
    EXPECT_EQ ((int) p.masterTree["Z_a"], 0);
    EXPECT_TRUE (e.isInterestedInFileDrag ({ "anything.wav" }));

    folder.deleteRecursively();
}

TEST (FileDrop, ASuccessfulLoadClearsTheUndoHistoryAtOnce)
{
    EditorRig rig;
    auto& p = rig.processor;
    const auto file = juce::File::createTempFile (".zvkld3fr");
    file.replaceWithText (p.createPresetXml()->toString());

    p.undoManager.beginNewTransaction();
    p.masterTree.setProperty ("Z_c0", "FX: 15001", &p.undoManager);
    p.updateUndoRedoState();
    ASSERT_TRUE (p.undoManager.canUndo());

    // Refused: the history stays.
    EXPECT_FALSE (rig.editor->loadPresetFile (file.withFileExtension (".txt")));
    EXPECT_TRUE (p.undoManager.canUndo());

    ASSERT_TRUE (rig.editor->loadPresetFile (file));
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FALSE (p.undoManager.canRedo());
    EXPECT_FALSE ((bool) p.canUndo.getValue());
    // An undo now changes nothing on the loaded tree.
    const auto before = p.masterTree.createXml()->toString();
    rig.editor->undoOrRedo (false);
    EXPECT_EQ (p.masterTree.createXml()->toString(), before);
    file.deleteFile();

    // The host's state load does the same.
    p.undoManager.beginNewTransaction();
    p.masterTree.setProperty ("Z_c0", "FX: 18001", &p.undoManager);
    juce::MemoryBlock state;
    p.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (EditorWindow, HoveredSourceAndUndoGrouping)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.setHoveredSource ("MA10100", true);
    EXPECT_EQ (e.hoveredSourceValue.toString(), "10100");
    e.setHoveredSource ("MA10100", false);
    EXPECT_EQ (e.hoveredSourceValue.toString(), "-1");
    e.setHoveredSource ({}, true);
    EXPECT_EQ (e.hoveredSourceValue.toString(), "-1");

    // Edits more than 200 ms apart (no mouse button held) are separate undo steps.
    auto& p = rig.processor;
    p.undoManager.clearUndoHistory();
    p.masterTree.setProperty ("Z_a", 1, &p.undoManager);
    // The editor's 200-ms tick closes the step (a loaded machine may delay the tick).
    ASSERT_TRUE (zvtest::pumpUntil ([&] { return p.undoManager.getNumActionsInCurrentTransaction() == 0; }));
    p.masterTree.setProperty ("Z_a", 2, &p.undoManager);
    p.undoManager.undo();
    EXPECT_EQ ((int) p.masterTree["Z_a"], 1);
}

TEST (EditorWindow, SizeIsStoredOnce200MsAfterTheLastChange)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;
    zvtest::pump (250);   // the opening layout's store
    const auto settings = PluginSettingState::getSettingsFile();

    double lastChange = 0.0;
    for (const int w : { 900, 1000, 1100 })
    {
        e.setSize (w, juce::roundToInt (w * 836.0 / 1276.0));
        lastChange = juce::Time::getMillisecondCounterHiRes();
        zvtest::pump (50);
    }
    // Not yet: the last change is less than 200 ms old (unless a loaded machine stretched
    // the wait past that).
    if (juce::Time::getMillisecondCounterHiRes() - lastChange < 190.0)
        EXPECT_NE (p.getWindowSize().first, 1100);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return p.getWindowSize().first == 1100; }));
    EXPECT_EQ (p.getWindowSize().first, 1100);
    EXPECT_NEAR (p.getWindowScaleFactor(), 1100.0f / 1276.0f, 1.0e-6f);
    ASSERT_TRUE (settings.existsAsFile());
    EXPECT_TRUE (settings.loadFileAsString().contains ("window_scalefactor"));

    // A new editor opens at exactly that width.
    const auto size = Editor::openingSize (p.getWindowScaleFactor());
    EXPECT_EQ (size.x, 1100);
}
