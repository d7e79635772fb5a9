// The filter response display in its three owners (ladder, biquad, filter delay): fed
// through MasterData with frames ticked by hand. Levels and their floor and cap, the
// -3 dB corner under the x of its frequency, the ready flag taken once, click and drag
// setting both knobs of each owner undoably, the republish request, and power.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_BiquadPnl.h"
#include "gui/fxpanels/FX_FltDlPnl.h"
#include "gui/fxpanels/FX_GrnDlPnl.h"
#include "gui/fxpanels/FX_LadderPnl.h"
#include "gui/fxpanels/FxFilterDispPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// Publishes a section as the engines do: the record, then the ready flag.
void publish (MasterData& data, int id, std::array<float, 6> c)
{
    // The six values are the three numerator coefficients, then the denominator's with its leading
    // 1 in fourth place. The flag follows the record, so a display that sees it finds the new
    // section complete.
    data.filterDisplay.publish (id, c.data(), 6);
    data.fxValues.publish (id * 100 + 50, 1.0f);
}

// A flat section of gain g.
std::array<float, 6> flat (float g) { return { g, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }; }

// One owner type: the display, its two knobs' properties.
struct Owner
{
    // The unit type, 25 for the ladder, 24 for the biquad and 12 for the filter delay, and the
    // tree properties that the display's x and y write to.
    int type;
    const char* freq;
    const char* width;
};
const Owner owners[] = { { 25, "c0", "d0" }, { 24, "c0", "d0" }, { 12, "p0", "q0" } };

// Builds one of the three owners and gives the tests a common view of it. Just one of the three
// pointers is filled, by type, and it owns the scene; panel merely points into that scene and must
// not outlive it.
struct Scene
{
    Scene (Rig& rig, int type) : type (type)
    {
        // The comma joins both assignments into the one statement of the branch. The panel pointer
        // can be null if no panel was built, which is why each test asserts it before going on.
        if (type == 25)
            ladder = std::make_unique<EffectPanelScene<FX_LadderPnl>> (rig, type), panel = ladder->panel;
        else if (type == 24)
            biquad = std::make_unique<EffectPanelScene<FX_BiquadPnl>> (rig, type), panel = biquad->panel;
        else
            delay = std::make_unique<EffectPanelScene<FX_FltDlPnl>> (rig, type), panel = delay->panel;
    }
    // Goes through the concrete panel type, since the display is reached there and not through the
    // common base. Call it only once panel is known not to be null.
    FxFilterDispPanel& display()
    {
        if (type == 25)
            return ladder->panel->getDisplay();
        if (type == 24)
            return biquad->panel->getDisplay();
        return delay->panel->getDisplay();
    }
    int id() const { return type * 1000 + 100; }

    int type;
    std::unique_ptr<EffectPanelScene<FX_LadderPnl>> ladder;
    std::unique_ptr<EffectPanelScene<FX_BiquadPnl>> biquad;
    std::unique_ptr<EffectPanelScene<FX_FltDlPnl>> delay;
    FX_TablePnl* panel = nullptr;
};

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
{
    // The point, in the component's coordinates, is passed both as the present position and as the
    // place of the press. A drag made this way has no distance, so the display has to act on the
    // position alone.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p,
                             juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST (FilterDisplay, LevelsFloorCapAndTheFlagTakenOnce)
{
    for (const auto& o : owners)
    {
        SCOPED_TRACE (o.type);
        Rig rig;
        Scene s (rig, o.type);
        ASSERT_NE (s.panel, nullptr);
        auto& d = s.display();
        ASSERT_GT (d.getHeight(), 20);
        // Levels are drawn over the display's height less 2 px, and the expected y values below
        // are fractions of this.
        const float h = (float) d.getHeight() - 2.0f;
        const bool delay = o.type == 12;

        // Before any publication: no curve, and a frame without the flag builds nothing.
        d.getTicker().tick();
        EXPECT_TRUE (d.getCurvePoints().empty());
        EXPECT_EQ (d.getCurveBuilds(), 0);
        // Looking for the flag must not create its entry either.
        EXPECT_FALSE (rig.data->fxValues.contains (s.id() * 100 + 50));
        // The filter delay's display has no centre line, while the other two have one; delay
        // doubles as the expected result.
        EXPECT_EQ (d.getCentreLine().getPath().isEmpty(), delay);

        struct Level { float gain; double y; };
        // y is (1 - u * s) * 1.2 of the height, with u = (dB + 24) * 1.8 / 48 + 0.1 and s = 0.75
        // for the filter delay or 0.58332 for the others. At 0 dB u is 1, which gives 0.25 * 1.2 =
        // 0.3 and 0.41668 * 1.2 = 0.500016.
        const double zeroDb = delay ? 0.3 : 0.500016;
        // The cap is u = 1.69, reached at 18.4 dB, and the floor is u = 0.1, at -24 dB. For the
        // filter delay the cap gives about -0.32, above the display's top edge; both floors come
        // out above 1, below the bottom.
        const double cap = (1.0 - 1.69 * (delay ? 0.75 : 0.58332)) * 1.2;
        const double floorLevel = (1.0 - 0.1 * (delay ? 0.75 : 0.58332)) * 1.2;
        // Gains on both sides of the limits: 100 is 40 dB and 8.4 about 18.5 dB, just over the
        // cap, while 0.05 is about -26 dB, just under the floor. Zero has no finite dB value and
        // must land on the floor too. The y given with infinity is not used.
        for (const auto& l : { Level { 1.0f, zeroDb }, Level { 100.0f, cap }, Level { 8.4f, cap },
                               Level { 0.0f, floorLevel }, Level { 0.05f, floorLevel },
                               Level { std::numeric_limits<float>::infinity(), zeroDb } })
        {
            publish (*rig.data, s.id(), flat (l.gain));
            const int before = d.getCurveBuilds();
            d.getTicker().tick();
            d.getTicker().tick(); // the flag is taken once: one build
            // The infinite record counts as a build as well and its flag is cleared, so a bad
            // record is not tried again on every frame.
            EXPECT_EQ (d.getCurveBuilds(), before + 1) << l.gain;
            EXPECT_EQ (rig.data->fxValues.read (s.id() * 100 + 50), 0.0f);
            if (! std::isfinite (l.gain))
            {
                // A damaged record draws nothing rather than an infinite coordinate.
                EXPECT_TRUE (d.getCurvePoints().empty());
                continue;
            }
            ASSERT_EQ (d.getCurvePoints().size(), 96u);
            // A flat section has the same gain at every frequency, so all 96 points must share one
            // y.
            for (auto p : d.getCurvePoints())
                EXPECT_NEAR (p.y, l.y * h, 1e-3) << l.gain;
            EXPECT_FALSE (d.getCurve().getPath().isEmpty());
            EXPECT_NEAR (d.getCurvePoints().back().x, (float) d.getWidth() - 2.0f, 1e-4);
            EXPECT_EQ (d.getCurvePoints().front().x, 0.0f);
        }
    }
}

TEST (FilterDisplay, CornerOfALowPassSitsAtTheXOfItsFrequency)
{
    Rig rig;
    Scene s (rig, 24);
    ASSERT_NE (s.panel, nullptr);
    s.panel->setBounds (0, 0, 200, 400);
    auto& d = s.display();
    d.setBounds (10, 10, 600, 200); // wide, so a small shift shows
    // At a Q of 0.707 the response is 3 dB down at the cut-off itself, so the -3 dB crossing marks
    // 1000 Hz.
    auto c = juce::dsp::IIR::Coefficients<float>::makeLowPass (44100.0, 1000.0, 0.707f);
    const auto* raw = c->getRawCoefficients();
    // JUCE stores five coefficients, already divided by the leading denominator one and without
    // it. The record has a place for it, so the 1 is put back between the two groups.
    publish (*rig.data, s.id(), { raw[0], raw[1], raw[2], 1.0f, raw[3], raw[4] });
    d.getTicker().tick();
    const auto& pts = d.getCurvePoints();
    ASSERT_EQ (pts.size(), 96u);
    // The y of -3 dB, and where the curve crosses it (rising y: falling level).
    const double u = (-3.0103 + 24.0) * 1.8 / 48.0 + 0.1;
    const float y3 = (float) ((1.0 - u * 0.58332) * 1.2 * (d.getHeight() - 2));
    float crossing = -1.0f;
    // The 96 points are about 6.3 px apart, too coarse for a tolerance of 1 px. The crossing is
    // therefore interpolated along the segment that passes y3.
    for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i - 1].y <= y3 && pts[i].y > y3)
        {
            const float f = (y3 - pts[i - 1].y) / (pts[i].y - pts[i - 1].y);
            crossing = pts[i - 1].x + f * (pts[i].x - pts[i - 1].x);
            break;
        }
    // The x axis is logarithmic from 20 Hz to 22 kHz: ln(50) / ln(1100) is about 0.559, which over
    // 598 px puts 1000 Hz at about x = 334.
    const float expected = (float) (std::log (1000.0 / 20.0) / std::log (22000.0 / 20.0)) * (float) (d.getWidth() - 2);
    // At 48 kHz the corner would land 0.12 octave (about 7 px here) to the right.
    EXPECT_NEAR (crossing, expected, 1.0f);
}

TEST (FilterDisplay, ClickAndDragSetBothKnobsClampedAndUndoable)
{
    for (const auto& o : owners)
    {
        SCOPED_TRACE (o.type);
        Rig rig;
        Scene s (rig, o.type);
        ASSERT_NE (s.panel, nullptr);
        zvtest::pump (350);
        auto& d = s.display();
        auto tree = s.panel->getUnitTree();
        const float w = (float) d.getWidth(), h = (float) d.getHeight();
        ASSERT_GT (w, 0.0f);
        // The values before the gesture, read after the wait above and compared again once the
        // gesture is undone.
        const double f0 = tree[o.freq], w0 = tree[o.width];

        struct Move { juce::Point<float> at; double freq, width; };
        // Separates the gesture from what building the panel may have left in the undo history, so
        // that a single undo takes back the gesture alone.
        rig.undo.beginNewTransaction();
        // x maps straight to the frequency and y upwards to the width, so three quarters down
        // means 0.25 for the second knob. The press alone already sets both.
        d.mouseDown (mouseAt (d, { 0.25f * w, 0.75f * h }));
        zvtest::pumpUntil ([&] { return std::abs ((double) tree[o.freq] - 0.25) < 0.01; });
        EXPECT_NEAR ((double) tree[o.freq], 0.25, 0.01);
        EXPECT_NEAR ((double) tree[o.width], 0.25, 0.02);
        // Two points lie 40 px outside opposite corners and must be held to 0 and 1. The last is
        // on the upper edge, where the width is 1, and shows that the drag still follows after
        // having left the display.
        for (const auto& m : { Move { { -40.0f, h + 40.0f }, 0.0, 0.0 }, Move { { w + 40.0f, -40.0f }, 1.0, 1.0 },
                               Move { { 0.5f * w, 0.0f }, 0.5, 1.0 } })
        {
            d.mouseDrag (mouseAt (d, m.at));
            // The knobs write to the tree with a delay, so both properties are awaited; the checks
            // after it report the actual values if the time runs out.
            zvtest::pumpUntil ([&] { return std::abs ((double) tree[o.freq] - m.freq) < 0.01
                                            && std::abs ((double) tree[o.width] - m.width) < 0.01; });
            EXPECT_NEAR ((double) tree[o.freq], m.freq, 0.01) << m.at.toString();
            EXPECT_NEAR ((double) tree[o.width], m.width, 0.01) << m.at.toString();
        }
        d.mouseUp (mouseAt (d, { 0.5f * w, 0.0f }));
        rig.undo.beginNewTransaction();
        // One undo has to bring back both properties, which holds only if the press and all three
        // drags were recorded in the same transaction.
        ASSERT_TRUE (rig.undo.undo());
        EXPECT_NEAR ((double) tree[o.freq], f0, 1e-6);
        EXPECT_NEAR ((double) tree[o.width], w0, 1e-6);
    }
}

TEST (FilterDisplay, HandleFollowsBaseValuesAndHover)
{
    Rig rig;
    Scene s (rig, 25);
    ASSERT_NE (s.panel, nullptr);
    auto& d = s.display();
    const int k = s.id() * 100;
    // The two corners test that the handle is pushed inwards, and the middle tests its exact
    // place. The middle comes last because the hover checks below use the handle where the loop
    // leaves it.
    for (auto [x, y] : { std::pair<float, float> { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.5f, 0.5f } })
    {
        rig.data->fxValues.publish (k + 51, x);
        rig.data->fxValues.publish (k + 52, y);
        // The base values are read when a response is taken, so a flat section is published after
        // them to raise the flag.
        publish (*rig.data, s.id(), flat (1.0f));
        d.getTicker().tick();
        const auto b = d.getHandle().getPath().getBounds();
        EXPECT_FALSE (b.isEmpty());
        // Wholly inside the display, centred on the values where there is room.
        EXPECT_GE (b.getX(), -0.01f);
        EXPECT_GE (b.getY(), -0.01f);
        EXPECT_LE (b.getRight(), (float) d.getWidth() + 0.01f);
        EXPECT_LE (b.getBottom(), (float) d.getHeight() + 0.01f);
        if (x == 0.5f)
        {
            EXPECT_NEAR (b.getCentreX(), 0.5f * (float) d.getWidth(), 0.5f);
            EXPECT_NEAR (b.getCentreY(), 0.5f * (float) d.getHeight(), 0.5f);
        }
    }
    // Idle a ring, hovered a disc.
    const auto centre = d.getHandle().getPath().getBounds().getCentre();
    EXPECT_FALSE (d.getHandle().getPath().contains (centre));
    d.mouseMove (mouseAt (d, centre));
    EXPECT_TRUE (d.isHovered());
    EXPECT_TRUE (d.getHandle().getPath().contains (centre));
    d.mouseExit (mouseAt (d, { 0.0f, 0.0f }));
    EXPECT_FALSE (d.getHandle().getPath().contains (centre));
}

TEST (FilterDisplay, RepublishRequestAndPowerHidesOrDisables)
{
    for (const auto& o : owners)
    {
        SCOPED_TRACE (o.type);
        Rig rig;
        const int id = o.type * 1000 + 100;
        // Set to 1 before the panel exists, so that a later 0 can only have been written by the
        // panel.
        rig.data->fxValues.publish (id * 100 + 60, 1.0f);
        Scene s (rig, o.type);
        ASSERT_NE (s.panel, nullptr);
        // Not asked while the panel is built, but once the lane has placed it.
        EXPECT_EQ (rig.data->fxValues.read (id * 100 + 60), 1.0f);
        EXPECT_TRUE (zvtest::pumpUntil ([&] { return rig.data->fxValues.read (id * 100 + 60) == 0.0f; }));

        auto& d = s.display();
        auto& p = *s.panel;
        // The frames must be running first, otherwise the check that power off stops them would
        // pass without showing anything.
        EXPECT_TRUE (zvtest::pumpUntil ([&] { return d.getTicker().isRunning(); }));
        p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
        p.updatePowerState();
        EXPECT_TRUE (zvtest::pumpUntil ([&] { return ! d.getTicker().isRunning(); }));
        // The filter delay keeps its display in place, disabled and without curve or handle. The
        // other two owners hide theirs altogether.
        if (o.type == 12)
        {
            EXPECT_TRUE (d.isVisible());
            EXPECT_FALSE (d.isEnabled());
            EXPECT_FALSE (d.getCurve().isVisible());
            EXPECT_FALSE (d.getHandle().isVisible());
        }
        else
            EXPECT_FALSE (d.isVisible());
        // Off, a publication waits; back on, it is drawn.
        publish (*rig.data, id, flat (1.0f));
        // Taken after the publication, so that a build made from it while off would show up in the
        // comparison below.
        const int builds = d.getCurveBuilds();
        // Long enough for several frames if the ticker were still running.
        zvtest::pump (150);
        EXPECT_EQ (d.getCurveBuilds(), builds);
        p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
        p.updatePowerState();
        EXPECT_TRUE (d.isVisible() && d.isEnabled());
        EXPECT_TRUE (zvtest::pumpUntil ([&] { return d.getTicker().isRunning(); }));
        d.getTicker().tick();
        // The running ticker may have drawn the waiting response before the manual tick. The flag
        // is taken once, so the total is one more build either way.
        EXPECT_EQ (d.getCurveBuilds(), builds + 1);
        EXPECT_TRUE (d.getCurve().isVisible());
    }
}

namespace
{
struct FilterFamilyRender : zvtest::LookTest
{
};

// Counts the pixels close to a colour. The rectangle is first cut to the image, so areas that
// reach past its edge, as rounding after scaling can cause, read no pixel outside it.
int countNear (const juce::Image& image, juce::Rectangle<int> r, juce::Colour c, int tolerance)
{
    int n = 0;
    for (int y = juce::jmax (0, r.getY()); y < juce::jmin (image.getHeight(), r.getBottom()); ++y)
        for (int x = juce::jmax (0, r.getX()); x < juce::jmin (image.getWidth(), r.getRight()); ++x)
            n += zvtest::near (image.getPixelAt (x, y), c, tolerance) ? 1 : 0;
    return n;
}
} // namespace

// The filter delay, grain delay and biquad (on BELL) panels side by side at 1x and 2x with
// a published curve: the curve and handle in each display, the read-out's glyphs, the
// ducker labels. Writes filterfamily-<scale>x.png.
TEST_F (FilterFamilyRender, CurvesHandlesReadoutAndDuckerLabels)
{
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);
    lane.setBounds (0, 0, 990, 208);
    std::vector<std::unique_ptr<FX_UnitPanelBase>> panels;
    int x = 4;
    // The order fixes the indices used later: the filter delay is panels[0], the grain delay
    // panels[1] and the biquad panels[2].
    for (int type : { 12, 11, 24 })
    {
        const int id = type * 1000 + 100;
        auto tree = rig.unit ("F", id);
        // Chosen in the tree before the panel is created, so the panel is built with this type
        // already selected.
        if (type == 24)
            tree.setProperty ("b", 5, nullptr);
        std::unique_ptr<FX_UnitPanelBase> p;
        createUnitPanel (p, id, type, tree, rig.undo, *rig.data, lane);
        ASSERT_NE (p, nullptr);
        lane.addAndMakeVisible (*p);
        // Bound after the panel has joined the lane, to the tree it was created with.
        p->setAttaches (p->getUnitTree());
        // The panels stand side by side, so getPanelHeight() is their extent along x and is used
        // here as the width, and again for the 6 px gap to the next one.
        p->setBounds (x, 4, p->getPanelHeight(), 200);
        x += p->getPanelHeight() + 6;
        panels.push_back (std::move (p));
    }
    zvtest::pump (600);
    auto* delay = dynamic_cast<FX_FltDlPnl*> (panels[0].get());
    auto* biquad = dynamic_cast<FX_BiquadPnl*> (panels[2].get());
    ASSERT_TRUE (delay != nullptr && biquad != nullptr);
    auto bell = juce::dsp::IIR::Coefficients<float>::makePeakFilter (44100.0, 1000.0, 1.0f, 4.0f);
    auto band = juce::dsp::IIR::Coefficients<float>::makeBandPass (44100.0, 1000.0, 1.0f);
    // The bell, with a peak gain of 4 or about 12 dB, goes to the biquad and the band-pass to the
    // filter delay. Both are shaped curves, unlike the flat sections used above.
    for (auto [id, c] : { std::pair<int, juce::dsp::IIR::Coefficients<float>::Ptr> { 24100, bell }, { 12100, band } })
    {
        const auto* r = c->getRawCoefficients();
        publish (*rig.data, id, { r[0], r[1], r[2], 1.0f, r[3], r[4] });
        // Published after the flag but before the ticks below, so the frames drawn there still
        // find these handle positions.
        rig.data->fxValues.publish (id * 100 + 51, 0.52f);
        rig.data->fxValues.publish (id * 100 + 52, 0.4f);
    }
    delay->getDisplay().getTicker().tick();
    biquad->getDisplay().getTicker().tick();

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = paneltest::paintLane (lane, 990, 208, scale);
        // Moves a rectangle from a panel's coordinates to the lane's and then scales it to image
        // pixels, so the same areas serve both sizes.
        auto inLane = [&] (FX_UnitPanelBase& p, juce::Rectangle<int> r)
        { return (r + p.getPosition()).toFloat().transformedBy (juce::AffineTransform::scale (scale)).toNearestInt(); };
        for (auto* d : { &delay->getDisplay(), &biquad->getDisplay() })
        {
            // The display must be a direct child of its panel, because its bounds are taken as
            // relative to that panel.
            auto& owner = *dynamic_cast<FX_UnitPanelBase*> (d->getParentComponent());
            const auto area = inLane (owner, d->getBounds());
            // A line covers more pixels in proportion to its length, so these limits grow with the
            // scale. The glyphs below fill an area, so theirs grow with its square: 20 pixels at
            // 1x and 80 at 2x.
            EXPECT_GT (countNear (image, area, juce::Colour (0xffc0c0c0), 24), (int) (40 * scale)) << "curve";
            EXPECT_GT (countNear (image, area, juce::Colour (0xfffaca55), 30), (int) (6 * scale)) << "handle";
        }
        auto& grain = *panels[1];
        const auto readout = dynamic_cast<FX_GrnDlPnl*> (&grain)->getReadoutBox().toNearestInt();
        EXPECT_GT (countNear (image, inLane (grain, readout), juce::Colour (0xffeeeeee), 40), (int) (20 * scale * scale));
        // Only the top 16 px of the ducker's box are examined, the strip where its labels are
        // expected.
        const auto ducker = delay->getDuckerBox().toNearestInt().withHeight (16);
        EXPECT_GT (countNear (image, inLane (*delay, ducker), juce::Colour (0xffeeeeee), 60), (int) (10 * scale * scale));

        ASSERT_TRUE (paneltest::writePng (image, "filterfamily", scale));
    }
}
