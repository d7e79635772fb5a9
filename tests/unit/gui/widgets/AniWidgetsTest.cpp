// Hover fades, the right-click flag, wheel scrolling, the viewport's moves and the divider
// constrainer.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/MyConstrainer2.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Drives the widgets directly, with made-up mouse events and plain method calls, and reads back
// the state they leave. The two fading widgets publish their progress as a "fade" entry in the
// component's property set, which this helper reads; a missing entry converts to 0. An enter or
// exit event starts a fade and timerCallback moves it on, so the event has to come before the
// ticks. The other tests feed in numbers and compare flags and positions.
float fadeOf (const juce::Component& c) { return (float) (double) c.getProperties()["fade"]; }
} // namespace

TEST (AniButton, FadesInAndOutOverTenStepsAndBrightensItsColours)
{
    juce::Component parent;
    AniButton button;
    parent.addAndMakeVisible (button);
    button.onColour = juce::Colour (0xffd83473);
    button.offColour = juce::Colour (0xff171819);
    button.onAmount = 0.2f;
    button.offAmount = 0.09f;
    EXPECT_EQ (fadeOf (button), 0.0f);

    button.mouseEnter (zvtest::mouseAt (button, {}));
    EXPECT_TRUE (button.isTimerRunning());
    EXPECT_EQ (button.getTimerInterval(), 25); // 1000 / 40 frames per second

    std::vector<float> seen;
    for (int tick = 0; tick < 10; ++tick)
    {
        // Ticks are called by hand and no message loop runs in this test, so the real timer cannot
        // slip in extra steps.
        button.timerCallback();
        seen.push_back (fadeOf (button));
    }
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR (seen[(size_t) k], 0.1f * (float) (k + 1), 1.0e-5f) << k;
    EXPECT_FLOAT_EQ (seen[9], 0.9999999f);
    EXPECT_TRUE (button.isTimerRunning());
    button.timerCallback(); // one more tick ends the fade
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_FLOAT_EQ (fadeOf (button), 0.9999999f);

    const auto full = 0.9999999f;
    // The on colour goes through brighter (fade * onAmount): red 0xd8 is 216, and 255 - 39 / 1.2 =
    // 222.5 is cut to 222.
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(),
               juce::Colour (0xffd83473).brighter (full * 0.2f).getARGB());
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(),
               juce::Colour (0xff171819).brighter (full * 0.09f).getARGB());
    // Brightening by x: each channel 255 - (255 - c) / (1 + x).
    const auto c = juce::Colour (0xff171819).brighter (0.09f);
    EXPECT_EQ (c.getRed(), (int) (255.0f - (255.0f - 0x17) / 1.09f));

    // Entering and leaving within one step: the fade restarts from 0 progress outwards.
    button.mouseEnter (zvtest::mouseAt (button, {}));
    button.timerCallback();
    EXPECT_NEAR (fadeOf (button), 0.1f, 1.0e-6f);
    button.mouseExit (zvtest::mouseAt (button, {}));
    button.timerCallback();
    // Leaving shows 1 minus a progress of its own, so the first exit tick gives 1 - 0.1 = 0.9
    // although 0.1 was shown just before; it does not carry on from there.
    EXPECT_NEAR (fadeOf (button), 0.9f, 1.0e-6f);
    for (int tick = 0; tick < 9; ++tick)
        button.timerCallback();
    EXPECT_NEAR (fadeOf (button), 1.0e-7f, 1.0e-6f);
    button.timerCallback();
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);

    // Disabled (itself or its parent): plain colours and no fade, on enter as on exit.
    for (auto* disabled : { static_cast<juce::Component*> (&button), &parent })
    {
        // A component counts as disabled when its parent is, so the second pass tests that path
        // alone; it needs the button enabled again at the end of the first.
        disabled->setEnabled (false);
        button.mouseEnter (zvtest::mouseAt (button, {}));
        EXPECT_FALSE (button.isTimerRunning());
        EXPECT_EQ (fadeOf (button), 0.0f);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), button.onColour);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), button.offColour);
        disabled->setEnabled (true);
    }
}

TEST (AniSlider, FadesAndStaysWithoutBubbleOutsideTheEditor)
{
    AniSlider slider;
    slider.setBounds (0, 0, 40, 40);
    slider.mouseEnter (zvtest::mouseAt (slider, { 5.0f, 5.0f }));
    for (int tick = 0; tick < 4; ++tick)
        slider.timerCallback();
    EXPECT_NEAR (fadeOf (slider), 0.4f, 1.0e-5f);

    zvtest::pump (350); // the delayed enablement check has run
    slider.mouseExit (zvtest::mouseAt (slider, { 5.0f, 5.0f }));
    // The exit fade begins afresh, so its first tick gives 0.9 however far the entry fade came
    // during the wait.
    slider.timerCallback();
    EXPECT_NEAR (fadeOf (slider), 0.9f, 1.0e-5f);
    EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (slider.getCurrentPopupDisplay(), nullptr);
}

TEST (RndButton, RemembersTheMouseButtonOfTheLastClick)
{
    RndButton dice;
    dice.clicked (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (dice.rightClick, 1);
    dice.clicked (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (dice.rightClick, 0);
}

TEST (MyScrollBar, EveryWheelMovementScrollsAtLeastOneStep)
{
    // Steps are 10 * deltaY, raised to a size of at least 1 unless deltaY is 0, each worth 10
    // units against the sign of deltaY. From 100, -0.25 gives 2.5 steps and 125; -50 would reach
    // 5100 but stops at 1000 - 100 = 900, where the range still fits.
    struct Case { float deltaY; double expectedStart; };
    const Case cases[] = {
        { 0.01f, 90.0 },   // a tiny movement still moves one single step up
        { -0.01f, 110.0 },
        { 0.5f, 50.0 },    // 10 x 0.5 = 5 steps
        { -0.25f, 125.0 },
        { 0.0f, 100.0 },
        { -50.0f, 900.0 }, // kept inside the total range
    };
    for (bool vertical : { true, false })
        for (const auto& c : cases)
        {
            MyScrollBar bar (vertical);
            // Limits come first: a scroll bar clips its current range to them, and they start out
            // as 0 to 1.
            bar.setRangeLimits (0.0, 1000.0);
            bar.setCurrentRange (100.0, 100.0);
            bar.setSingleStepSize (10.0);
            juce::MouseWheelDetails wheel {};
            // deltaX stays 0, so the horizontal bar too must follow the vertical wheel movement.
            wheel.deltaY = c.deltaY;
            bar.mouseWheelMove (zvtest::mouseAt (bar, {}), wheel);
            EXPECT_DOUBLE_EQ (bar.getCurrentRangeStart(), c.expectedStart) << c.deltaY << " vertical " << vertical;
            EXPECT_DOUBLE_EQ (bar.getCurrentRange().getLength(), 100.0);
        }
}

TEST (MyViewport, UsesItsOwnScrollBarsAndMovesTheContent)
{
    MyViewport view;
    juce::Component content;
    content.setSize (2000, 1000);
    view.setViewedComponent (&content, false);
    view.setSize (400, 300);
    // The base constructor cannot reach a subclass's override when it builds its bars, so these
    // casts show that MyViewport has put its own kind in place.
    EXPECT_NE (dynamic_cast<MyScrollBar*> (&view.getHorizontalScrollBar()), nullptr);
    EXPECT_NE (dynamic_cast<MyScrollBar*> (&view.getVerticalScrollBar()), nullptr);

    view.scrollBarMoved (&view.getHorizontalScrollBar(), 120.4);
    EXPECT_EQ (content.getPosition(), juce::Point<int> (-120, 0));
    EXPECT_EQ (view.getViewPositionX(), 120);
    view.scrollBarMoved (&view.getVerticalScrollBar(), 77.6);
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (120, 78));

    // This bar is horizontal like one of the viewport's own, so the sender is told by identity,
    // not by orientation.
    MyScrollBar stranger (false);
    view.scrollBarMoved (&stranger, 500.0);
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (120, 78));
}

TEST (MyConstrainer2, PinsYAndClampsXIntoItsWindow)
{
    MyConstrainer2 constrainer;
    // The left edge may run from x = 100 to x + width = 400; y is pinned to 12, and the height of
    // 999 leaves the results unaffected.
    constrainer.x = 100;
    constrainer.y = 12;
    constrainer.width = 300;
    constrainer.height = 999;

    struct Case { juce::Rectangle<int> proposed, expected; };
    const Case cases[] = {
        { { 150, 40, 8, 100 }, { 150, 12, 8, 100 } },  // dragged down: back on the line
        { { 150, -30, 8, 100 }, { 150, 12, 8, 100 } },
        { { 20, 12, 8, 100 }, { 100, 12, 8, 100 } },   // past the left end
        { { 480, 0, 8, 100 }, { 400, 12, 8, 100 } },   // past the right end: left + width
        { { 400, 12, 8, 100 }, { 400, 12, 8, 100 } },
        { { 20, 50, 0, 100 }, { 20, 50, 0, 100 } },    // empty bounds stay as they are
        { { 20, 50, 8, -1 }, { 20, 50, 8, -1 } },
    };
    for (const auto& c : cases)
    {
        auto bounds = c.proposed;
        constrainer.checkBounds (bounds, {}, {}, false, false, false, false);
        EXPECT_EQ (bounds, c.expected) << c.proposed.toString();
    }

    constrainer.offset = 30;
    juce::Rectangle<int> bounds (20, 0, 8, 10);
    constrainer.checkBounds (bounds, {}, {}, false, false, false, false);
    // offset moves the lower limit left: 100 - 30 = 70, and the proposed 20 is raised to it.
    EXPECT_EQ (bounds.getX(), 70);
}
