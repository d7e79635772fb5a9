// The range slider's nudges and span drags, and the multi-slider's layout, sweeps and
// playing-step highlight.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/Mslider.h"
#include "gui/widgets/RangeSlider.h"
#include "gui/widgets/ZvBinding.h"
#include "model/MasterData.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using zvtest::mouseAt;
using zvtest::pump;

// A 0..15 step range 160 px wide: value v sits at 160 v / 15.
struct RangeFixture : ::testing::Test
{
    juce::ValueTree unit { "M17100" };
    juce::UndoManager undo;
    RangeSlider slider;

    void SetUp() override
    {
        slider.setRange (0.0, 15.0, 1.0);
        slider.setBounds (0, 0, 160, 20);
        // The thumbs share their values with "k" and "l", so a drag writes straight into the unit
        // through the undo manager.
        slider.getMinValueObject().referTo (unit.getPropertyAsValue ("k", &undo));
        slider.getMaxValueObject().referTo (unit.getPropertyAsValue ("l", &undo));
    }

    void set (double lo, double hi)
    {
        // Silent, so that placing the thumbs for a case does not count as a user's change.
        slider.setMinAndMaxValues (lo, hi, juce::dontSendNotification);
    }

    // For example, value 3 lies at 32 px.
    float xOf (double v) const { return (float) (160.0 * v / 15.0); }
};
} // namespace

// The two ends must stay at least one step apart. When the minimum is dropped on a maximum of 15
// it falls back to 14; when the maximum is dropped on a minimum of 5 it moves up to 6.
TEST_F (RangeFixture, EqualThumbsArePushedApart)
{
    struct Case { double lo, hi, draggedTo; bool draggingMin; double expectLo, expectHi; };
    const Case cases[] = {
        { 3, 15, 15, true, 14, 15 }, // no room above: the minimum steps back
        { 5, 9, 5, false, 5, 6 },    // the maximum steps up
        { 0, 7, 0, false, 0, 1 },
    };
    for (const auto& c : cases)
    {
        set (c.lo, c.hi);
        // With nudging switched off, the base slider will not move the other thumb, so the
        // separation has to come from the range slider's own handling.
        if (c.draggingMin)
            slider.setMinValue (c.draggedTo, juce::sendNotificationSync, false);
        else
            slider.setMaxValue (c.draggedTo, juce::sendNotificationSync, false);
        // Lets queued messages run before the resulting values are read.
        pump (20);
        EXPECT_DOUBLE_EQ (slider.getMinValue(), c.expectLo) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ (slider.getMaxValue(), c.expectHi) << c.lo << ".." << c.hi;
    }
}

TEST_F (RangeFixture, GrabbingTheSpanMovesBothEndsAndStopsAtTheEnds)
{
    struct Case { double lo, hi; std::vector<float> pointerX; double expectLo, expectHi; };
    const Case cases[] = {
        // Pointer walking right past the end: the span keeps its width of 5 steps.
        { 3, 8, { 10, 30, 60, 90, 140, 200, 400 }, 10, 15 },
        // One fast jump far to the right, then back left beyond the start.
        { 3, 8, { 500 }, 10, 15 },
        { 3, 8, { 500, -400 }, 0, 5 },
        // From the bottom of the range upwards both ends follow.
        { 0, 5, { 22 }, 2, 7 },
    };
    for (const auto& c : cases)
    {
        set (c.lo, c.hi);
        // The middle of the span, far enough from both thumbs to grab the span and not a thumb.
        const juce::Point<float> press ((xOf (c.lo) + xOf (c.hi)) / 2.0f, 10.0f);
        slider.mouseDown (mouseAt (slider, press, juce::ModifierKeys::leftButtonModifier));
        ASSERT_TRUE (slider.isRangeDragging());
        // Each offset is measured from the press point and not from the previous position, so 500
        // followed by -400 ends 400 px left of the press.
        for (float dx : c.pointerX)
            slider.mouseDrag (mouseAt (slider, press.translated (dx, 0.0f), juce::ModifierKeys::leftButtonModifier, 1, press));
        slider.mouseUp (mouseAt (slider, press, {}));
        EXPECT_DOUBLE_EQ (slider.getMinValue(), c.expectLo) << c.lo << " " << c.pointerX.back();
        EXPECT_DOUBLE_EQ (slider.getMaxValue(), c.expectHi) << c.lo << " " << c.pointerX.back();
        // The stored ends must agree with the thumbs, which shows that both properties were
        // written.
        EXPECT_DOUBLE_EQ ((double) unit.getProperty ("l") - (double) unit.getProperty ("k"), c.expectHi - c.expectLo);
    }
}

// A press up to the inset from a thumb, towards the middle, still takes that thumb, and one pixel
// further takes the span. In the narrow slider the minimum lies at about 21.3 px with an inset of
// 14; in the wide one it lies at 80 px with an inset of 52.
TEST_F (RangeFixture, PressesWithinTheInsetGrabAThumb)
{
    for (bool wide : { false, true })
    {
        slider.wideInset = wide;
        slider.setBounds (0, 0, wide ? 600 : 160, 20);
        set (2, 12);
        const float w = (float) slider.getWidth();
        const float minX = w * 2.0f / 15.0f, maxX = w * 12.0f / 15.0f;
        const float inset = wide ? 52.0f : 14.0f;

        slider.mouseDown (mouseAt (slider, { minX + inset, 10.0f }, juce::ModifierKeys::leftButtonModifier));
        EXPECT_FALSE (slider.isRangeDragging()) << wide;
        slider.mouseUp (mouseAt (slider, { minX + inset, 10.0f }));
        set (2, 12); // the thumb press above moved the nearer thumb
        slider.mouseDown (mouseAt (slider, { minX + inset + 1.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE (slider.isRangeDragging()) << wide;
        slider.mouseUp (mouseAt (slider, { minX + inset + 1.0f, 10.0f }));
        set (2, 12);
        // The same limit applies inwards from the maximum thumb.
        slider.mouseDown (mouseAt (slider, { maxX - inset, 10.0f }, juce::ModifierKeys::leftButtonModifier));
        EXPECT_FALSE (slider.isRangeDragging()) << wide;
        slider.mouseUp (mouseAt (slider, { maxX - inset, 10.0f }));
        set (2, 12);

        // The resize cursor over the grab zones only.
        slider.mouseMove (mouseAt (slider, { minX + 2.0f, 10.0f }));
        EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
        slider.mouseMove (mouseAt (slider, { (minX + maxX) / 2.0f, 10.0f }));
        EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
        slider.mouseMove (mouseAt (slider, { maxX, 10.0f }));
        EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
        // Leaving from above a thumb has to restore the normal cursor, as no further move will
        // arrive to do it.
        slider.mouseExit (mouseAt (slider, { maxX, 10.0f }));
        EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }
}

namespace
{
// A row of sixteen steps bound to unit M17100. Each step has a value under "h" and a shape under
// "i"; "j" exists for the fifteen joints between neighbours. The row gets a pointer to the data,
// which is therefore declared first and outlives it.
struct MsliderFixture : ::testing::Test
{
    MasterData data;
    juce::UndoManager undo;
    juce::ValueTree unit { "M17100" };
    Mslider row { 17100, &data };

    void SetUp() override
    {
        row.setBounds (0, 0, 300, 104); // 14 px steps, bars 100 high from y = 2
        row.setAttachment (unit, &undo);
    }

    // Property suffixes start at 10, so step 3 is stored in "h13".
    double stepValue (int i) const { return (double) unit.getProperty ("h" + juce::String (i + 10)); }
};
} // namespace

// Attaching creates the missing properties outside the history and passes stored shapes on to the
// steps.
TEST_F (MsliderFixture, BindsItsPropertiesWithDefaults)
{
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_TRUE (unit.hasProperty ("h" + juce::String (i + 10))) << i;
        EXPECT_TRUE (unit.hasProperty ("i" + juce::String (i + 10))) << i;
        // The last step has no neighbour to its right, so it gets no joint property.
        EXPECT_EQ (unit.hasProperty ("j" + juce::String (i + 10)), i < 15) << i;
        EXPECT_EQ (row.step (i).getName(), juce::String (i + 1));
    }
    EXPECT_FALSE (undo.canUndo());
    // Step 4 gets a lighter shade than step 5; the highlight has to put these same shades back
    // when it moves on.
    EXPECT_EQ (row.step (4).findColour (juce::Slider::thumbColourId), row.theme->stepSeqColour.brighter (0.2f));
    EXPECT_EQ (row.step (5).findColour (juce::Slider::thumbColourId), row.theme->stepSeqColour.darker (0.1f));

    // Stored shapes reach the steps' "shape".
    juce::ValueTree other ("M17101");
    // Set before attaching, so this checks that a stored value wins over the default.
    other.setProperty ("i13", 5, nullptr);
    Mslider second (17101, &data);
    second.setAttachment (other, &undo);
    EXPECT_EQ ((int) second.step (3).getProperties()["shape"], 5);
    EXPECT_EQ ((int) second.step (2).getProperties()["shape"], 0);
}

// Flag i joins step i to the next one. Flags 0 and 1 merge steps 0 to 2 into one bar of 3 x 14 =
// 42 px, and step 3 begins at 42. One pixel more in row width switches to 52 px steps, making the
// same bar 156 px wide.
TEST_F (MsliderFixture, MergedStepsWidenTheFirstOfTheirRun)
{
    struct Case { int width; std::vector<int> connected; std::vector<std::pair<int, juce::Rectangle<int>>> expected; };
    const Case cases[] = {
        { 300, {}, { { 0, { 0, 2, 14, 100 } }, { 1, { 14, 2, 14, 100 } }, { 15, { 210, 2, 14, 100 } } } },
        { 300, { 0, 1 }, { { 0, { 0, 2, 42, 100 } }, { 3, { 42, 2, 14, 100 } } } },
        { 301, { 0, 1 }, { { 0, { 0, 2, 156, 100 } }, { 3, { 156, 2, 52, 100 } } } },
        { 300, { 13, 14 }, { { 13, { 182, 2, 42, 100 } } } },
    };
    for (const auto& c : cases)
    {
        bool flags[15] = {};
        // The row is reused by every case, so joints left over from the previous one are released
        // first.
        for (int i = 0; i < 15; ++i)
            row.connectHolder (i).setToggleState (false, juce::dontSendNotification);
        for (int i : c.connected)
        {
            flags[i] = true;
            row.connectHolder (i).setToggleState (true, juce::dontSendNotification);
        }
        row.setSize (c.width, 104);
        row.setConnections (flags);

        // Each joint removes one step from the hit list: two joints leave 14 entries.
        EXPECT_EQ ((int) row.getHitList().size(), 16 - (int) c.connected.size());
        for (const auto& [index, bounds] : c.expected)
        {
            EXPECT_TRUE (row.step (index).isVisible());
            EXPECT_EQ (row.step (index).getBounds(), bounds) << c.width << " step " << index;
        }
        // The first step of a run stands for all of it, and those after it are hidden.
        for (int i : c.connected)
            EXPECT_FALSE (row.step (i + 1).isVisible()) << i + 1;
    }

    // "numconnect": merged steps following each step.
    bool flags[15] = { true, true };
    // The count looks ahead only: with the first two joints set, steps 0, 1 and 2 report 2, 1 and
    // 0.
    row.setConnections (flags);
    EXPECT_EQ ((int) row.step (0).getProperties()["numconnect"], 2);
    EXPECT_EQ ((int) row.step (1).getProperties()["numconnect"], 1);
    EXPECT_EQ ((int) row.step (2).getProperties()["numconnect"], 0);
}

// The step follows from x and the value from y. Bars span y = 2 to 102, so y = 27 gives (102 - 27)
// / 100 = 0.75. Heights beyond a bar are limited to its end.
TEST_F (MsliderFixture, ASweepSetsEveryStepItPassesAtThePointerHeight)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const juce::Point<float> start (7.0f, 27.0f); // step 0, a quarter from the top
    row.mouseDown (mouseAt (row, start, left));
    // The target exists only between press and release; it must be null again afterwards.
    EXPECT_EQ (row.getCurrentTarget(), &row.step (0));
    // These are the centres of steps 1, 2 and 3 at 14 px each.
    for (float x : { 21.0f, 35.0f, 49.0f })
        row.mouseDrag (mouseAt (row, { x, 27.0f }, left, 1, start));
    // Above the row and beyond its last step: the horizontal position still picks the step.
    row.mouseDrag (mouseAt (row, { 63.0f, -80.0f }, left, 1, start));
    row.mouseUp (mouseAt (row, { 63.0f, -80.0f }, {}, 1, start));
    EXPECT_EQ (row.getCurrentTarget(), nullptr);

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (stepValue (i), 0.75, 0.02) << i;
    EXPECT_NEAR (stepValue (4), 1.0, 1.0e-9); // dragged above the top
    EXPECT_DOUBLE_EQ (stepValue (5), 0.0);    // never reached

    const juce::Point<float> late (150.0f, 90.0f);
    row.mouseDown (mouseAt (row, late, left));
    // x = 900 lies far beyond the row, so the last step is picked; y = 90 gives it (102 - 90) /
    // 100 = 0.12.
    row.mouseDrag (mouseAt (row, { 900.0f, 90.0f }, left, 1, late));
    row.mouseUp (mouseAt (row, { 900.0f, 90.0f }, {}, 1, late));
    EXPECT_NEAR (stepValue (15), 0.12, 0.03); // a tenth up from the bottom
    EXPECT_TRUE (undo.canUndo());
}

// The playing step is published as a float under the unit id times 100 plus 50. The timer callback
// is called by hand, which makes each update immediate.
TEST_F (MsliderFixture, TheHighlightFollowsThePublishedStep)
{
    const auto playing = juce::Colour (Mslider::playingThumbColour);
    row.timerCallback (Mslider::highlightTimer);
    EXPECT_EQ (row.step (0).findColour (juce::Slider::thumbColourId), playing); // nothing published yet

    data.unitValues.publish (17100 * 100 + 50, 6.0f);
    row.timerCallback (Mslider::highlightTimer);
    EXPECT_EQ (row.step (6).findColour (juce::Slider::thumbColourId), playing);
    // Moving the highlight on must restore the step's own shade.
    EXPECT_EQ (row.step (0).findColour (juce::Slider::thumbColourId), row.theme->stepSeqColour.brighter (0.2f));

    // NaN, huge and negative positions must not lead to an access outside the sixteen steps. No
    // particular step is expected for them.
    for (float junk : { std::numeric_limits<float>::quiet_NaN(), 1.0e9f, -5.0f })
    {
        data.unitValues.publish (17100 * 100 + 50, junk);
        row.timerCallback (Mslider::highlightTimer); // never beyond the row
    }
    // The fraction is cut off, not rounded: 3.7 is still step 3.
    data.unitValues.publish (17100 * 100 + 50, 3.7f);
    row.timerCallback (Mslider::highlightTimer);
    EXPECT_EQ (row.step (3).findColour (juce::Slider::thumbColourId), playing);
    EXPECT_EQ (row.step (6).findColour (juce::Slider::thumbColourId), row.theme->stepSeqColour.darker (0.1f));

    // Not on screen here: the 60 ms timer does not run.
    row.updateTimerState();
    EXPECT_FALSE (row.isTimerRunning (Mslider::highlightTimer));
}

// One call on the row has to reach all sixteen steps, which hold these settings as component
// properties.
TEST_F (MsliderFixture, PolarityOutputGateAndShapesReachEveryStep)
{
    row.setBipolar (true);
    row.setOutputValue (0.25f);
    row.setGateValue (0.5f);
    int shapes[16];
    // Shapes repeat after seven, so step 7 has shape 0 again and neighbouring steps always differ,
    // which would expose values shifted by one step.
    for (int i = 0; i < 16; ++i)
        shapes[i] = i % 7;
    row.setStepShapes (shapes);
    for (int i = 0; i < 16; ++i)
    {
        auto& props = row.step (i).getProperties();
        EXPECT_EQ ((int) props["biflag"], 1);
        EXPECT_FLOAT_EQ ((float) props["output"], 0.25f);
        EXPECT_FLOAT_EQ ((float) props["gate"], 0.5f);
        EXPECT_EQ ((int) props["shape"], i % 7);
    }
}
