// The three-band and tilt EQ panels and their response displays: texts, layout, the
// knobs and handles as two views of one value, the handle drag (in-band, edges, right
// button, bands too small to map), and the displays fed through MasterData frame by frame.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_3BndEQPnl.h"
#include "gui/fxpanels/FX_TiltEqPnl.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace paneltest;

namespace
{
// A unit's id is its type times 1000 plus 100, so the scenes built below for types 26 and 28 own
// these. Slots in fxValues are keyed id * 100 + n. This file uses +50 for the ready flag, +51 and
// +52 for the tilt handle's base values and +60 for the publish request; the three-band flag is
// thus 2610050.
constexpr int eqId = 26100, tiltId = 28100;

juce::String textOf (FX_TablePnl& p, const char* property, double v)
{
    // A property may be shown by a knob panel, whose text comes from its inner knob, or by a bare
    // slider. The property must name a control of one of these two kinds, since the second cast is
    // used unchecked.
    if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl (property)))
        return k->knob.getTextFromValue (v);
    return dynamic_cast<juce::Slider*> (p.findControl (property))->getTextFromValue (v);
}

// Publishes a response as the engines do: 80 levels in a 256-entry vector, then the flag.
void publish (MasterData& data, int id, double levelDb)
{
    // Zero-filled, so entries 80 to 255 stay 0 and only the first 80 carry the response.
    std::array<double, 256> v {};
    for (int i = 0; i < 80; ++i)
        v[(size_t) i] = std::pow (10.0, levelDb / 20.0);
    // The vector goes out before its flag: a display that sees the flag must find the levels it
    // announces already in place.
    data.displayVectors.publish (id, v.data(), 256);
    data.fxValues.publish (id * 100 + 50, 1.0f);
}

// Both points are in the component's own coordinates, p the present position and down the place of
// the press. A drag is given by their difference, so the tests below keep down fixed and move p.
juce::MouseEvent at (juce::Component& c, juce::Point<float> p, juce::Point<float> down,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return zvtest::mouseAt (c, p, mods, 1, down);
}

// A display whose copy is followed, once, by another publication.
struct LateProbe : FxResponseDisplay
{
    using FxResponseDisplay::FxResponseDisplay;
    // Lets a test act at the one moment between a copy being taken and takeResponse() returning.
    std::function<void()> hook;
    void responseTaken() override
    {
        // The hook is emptied before it runs, so a second takeResponse() finds none and publishes
        // nothing more.
        if (auto h = std::exchange (hook, nullptr))
            h();
    }
};
} // namespace

TEST (EqTexts, ThreeBandAndTilt)
{
    Rig rig;
    EffectPanelScene<FX_3BndEQPnl> s (rig, 26);
    EffectPanelScene<FX_TiltEqPnl> t (rig, 28);
    ASSERT_NE (s.panel, nullptr);
    ASSERT_NE (t.panel, nullptr);
    struct Text { FX_TablePnl* panel; const char* p; double x; const char* text; };
    // Inverts the band's logarithmic scale f = 220 * (5500.9 / 220)^x to get the knob value for a
    // chosen frequency. 999.95 Hz gives x of about 0.470, just below the change from Hz to kHz,
    // and 1235 Hz gives about 0.536.
    const double under1k = std::log (999.95 / 220.0) / std::log (5500.9 / 220.0);
    const double at123 = std::log (1235.0 / 220.0) / std::log (5500.9 / 220.0);
    auto* e = s.panel;
    auto* l = t.panel;
    // Half-way values are geometric means: "e" at 0.5 is sqrt(25 * 500) = 111.8 Hz. Digits are
    // cut, not rounded: "g" at 0.5 is 4898.98 Hz and reads 4.89 kHz, where rounding would give
    // 4.90. The tilt's "c" shows a distance from the middle without a sign, so 0.25 and 0.75 both
    // read 6 dB.
    for (const auto& c : { Text { e, "b", 0.5, "0.0 dB" },     Text { e, "b", 1.0, "+10.0 dB" },  Text { e, "c", 0.0, "-10.0 dB" },
                           Text { e, "e", 0.5, "111.8 Hz" },   Text { e, "f", 0.5, "1.1 kHz" },   Text { e, "g", 0.5, "4.89 kHz" },
                           Text { e, "e", 0.0, "25 Hz" },      Text { e, "e", 1.0, "500 Hz" },    Text { e, "f", 0.0, "220 Hz" },
                           Text { e, "f", 1.0, "5.5 kHz" },    Text { e, "g", 0.0, "1.5 kHz" },   Text { e, "g", 1.0, "16 kHz" },
                           Text { e, "f", under1k, "999.9 Hz" }, Text { e, "f", at123, "1.23 kHz" },
                           Text { e, "i", 0.0, "20.0Hz" },     Text { e, "j", 0.8, "10506.1Hz" },
                           Text { l, "b", 0.25, "134.3 Hz" },  Text { l, "b", 0.5, "600.5 Hz" },  Text { l, "b", 0.0, "30.05 Hz" },
                           Text { l, "c", 0.5, "0dB" },        Text { l, "c", 0.75, "6 dB" },     Text { l, "c", 0.25, "6 dB" },
                           Text { l, "c", 1.0, "12 dB" },      Text { l, "c", 0.0, "12 dB" },     Text { l, "d", 0.0, "0.38" },
                           Text { l, "d", 1.0, "0.9" },        Text { l, "e", 0.5, "141.4Hz" },   Text { l, "e", 1.0, "1000.0Hz" },
                           Text { l, "f", 0.0, "500.0Hz" },    Text { l, "f", 0.5, "3240.4Hz" },  Text { l, "f", 1.0, "21000.0Hz" } })
        EXPECT_EQ (textOf (*c.panel, c.p, c.x), c.text) << c.p << " " << c.x;
}

TEST (ThreeBandEqPanel, LayoutKnobsToHandlesAndBinding)
{
    Rig rig;
    EffectPanelScene<FX_3BndEQPnl> s (rig, 26);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto& d = p.getDisplay();
    EXPECT_EQ (p.getPanelHeight(), 200);
    // "i" and "j" exist with their defaults though never shown.
    EXPECT_TRUE (p.getUnitTree().hasProperty ("i"));
    // The expected value is 0.8f widened to double, about 0.800000012. Against a plain 0.8 the
    // comparison would fail, as it allows only a few units in the last place.
    EXPECT_DOUBLE_EQ ((double) p.getUnitTree()["j"], (double) 0.8f);
    EXPECT_TRUE (p.findControl ("i")->getBounds().isEmpty());

    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (29, 5, 166, 79));
    // Neighbouring bands overlap: Low and Mid share x 44 to 75, Mid and High share 91 to 135.
    // Handles of two bands can therefore stand at the same x.
    EXPECT_EQ (d.getBandRect (0), juce::Rectangle<int> (0, 0, 75, 79));
    EXPECT_EQ (d.getBandRect (1), juce::Rectangle<int> (44, 0, 91, 79));
    EXPECT_EQ (d.getBandRect (2), juce::Rectangle<int> (91, 0, 75, 79));
    for (int b = 0; b < 3; ++b)
    {
        // Columns are 58 px apart, at x 28, 86 and 144. The last is 4 px narrower and ends at 196.
        // The gain row starts 2 px below the frequency row, at 90 + 52 + 2 = 144.
        EXPECT_EQ (p.frequencyKnob (b).getParentComponent()->getBounds(), juce::Rectangle<int> (28 + 58 * b, 90, b == 2 ? 52 : 56, 52));
        EXPECT_EQ (p.gainKnob (b).getParentComponent()->getBounds(), juce::Rectangle<int> (28 + 58 * b, 144, b == 2 ? 52 : 56, 52));
        // Controls 0 to 2 and 3 to 5 must keep this order, because a control's index is also the
        // offset of its display key.
        EXPECT_EQ (dynamic_cast<MKnobPanel*> (p.getControl (b))->displayKey, eqId * 100 + b);
        EXPECT_EQ (dynamic_cast<MKnobPanel*> (p.getControl (3 + b))->displayKey, eqId * 100 + 3 + b);
    }

    // A fresh unit: every handle half-way down and across its band.
    p.updateHandlePositions();
    for (int b = 0; b < 3; ++b)
    {
        const auto r = d.getBandRect (b);
        // The handle's travel is the band's size less its own 14 px. For Low that is 61 by 65 px,
        // and half of it, cut to whole pixels, puts the corner at (30, 32).
        EXPECT_EQ (d.getHandle (b).getBounds(), juce::Rectangle<int> (r.getX() + (r.getWidth() - 14) / 2, (r.getHeight() - 14) / 2, 14, 14)) << b;
    }
    // Knob to handle, 5 ms later, by the rule; gain 1 at the top, 0 at the band's bottom.
    struct Case { int band; double g, f; };
    for (const auto& c : { Case { 0, 1.0, 0.0 }, Case { 2, 0.0, 1.0 }, Case { 1, 0.25, 0.7 } })
    {
        p.gainKnob (c.band).setValue (c.g, juce::sendNotificationSync);
        p.frequencyKnob (c.band).setValue (c.f, juce::sendNotificationSync);
        const auto r = d.getBandRect (c.band);
        // Offsets are cut to whole pixels and y runs against the gain. Mid with gain 0.25 and
        // frequency 0.7 gives x = 44 + (int) 53.9 = 97 and y = (int) 48.75 = 48.
        const juce::Rectangle<int> expected (r.getX() + (int) ((r.getWidth() - 14) * c.f), (int) ((r.getHeight() - 14) * (1.0 - c.g)), 14, 14);
        // The handle follows by a timer, so the message loop has to run. The result of the wait is
        // dropped on purpose of the next check, which prints both rectangles if the handle did not
        // arrive.
        zvtest::pumpUntil ([&] { return d.getHandle (c.band).getBounds() == expected; });
        EXPECT_EQ (d.getHandle (c.band).getBounds(), expected)
            << c.band;
    }
    // High was given gain 0, so its handle must rest on the band's lower edge: 65 + 14 = 79.
    EXPECT_EQ (d.getHandle (2).getBottom(), d.getBandRect (2).getBottom());
}

TEST (ThreeBandEqPanel, HandleDragsStayInBandAndWriteThroughTheKnobs)
{
    Rig rig;
    EffectPanelScene<FX_3BndEQPnl> s (rig, 26);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto& d = p.getDisplay();
    auto unit = p.getUnitTree();
    // Places the handles from the knobs first, since a drag moves a handle from wherever it
    // stands.
    p.updateHandlePositions();

    // The centre of the 14 px handle, in the handle's coordinates.
    const juce::Point<float> grip (7.0f, 7.0f);
    for (int b = 0; b < 3; ++b)
    {
        SCOPED_TRACE (b);
        auto& h = d.getHandle (b);
        const auto r = d.getBandRect (b);
        // Far up-left: against the band's top-left corner, +10.0 dB and frequency 0.
        h.mouseDown (at (h, grip, grip));
        EXPECT_TRUE (d.isDragging());
        // The offset is far larger than the display, so the final position shows the clamping
        // alone, whatever the start was.
        h.mouseDrag (at (h, grip + juce::Point<float> (-1000.0f, -1000.0f), grip));
        EXPECT_EQ (h.getPosition(), r.getPosition());
        h.mouseUp (at (h, h.getMouseXYRelative().toFloat(), grip));
        // The drag ends at once on release, while the value reaches the knobs later. The wait
        // below covers both that write and what the knobs trigger in turn.
        EXPECT_FALSE (d.isDragging());
        // The 10-ms write, then the knob's 5-ms follow-up.
        EXPECT_TRUE (zvtest::pumpUntil ([&] { return p.gainKnob (b).getValue() == 1.0 && p.frequencyKnob (b).getValue() == 0.0; }));
        EXPECT_DOUBLE_EQ (p.gainKnob (b).getValue(), 1.0);
        EXPECT_DOUBLE_EQ (p.frequencyKnob (b).getValue(), 0.0);
        EXPECT_EQ (p.gainKnob (b).getTextFromValue (p.gainKnob (b).getValue()), "+10.0 dB");
        // The gains of the three bands are stored under "b0", "c0" and "d0", built here from the
        // band index. This shows that the drag reached the unit's tree and not just the knob.
        EXPECT_DOUBLE_EQ ((double) unit[juce::String::charToString ((juce::juce_wchar) ('b' + b)) + "0"], 1.0);
        // Far down-right: the opposite corner, still inside the band.
        h.mouseDown (at (h, grip, grip));
        h.mouseDrag (at (h, grip + juce::Point<float> (1000.0f, 1000.0f), grip));
        EXPECT_EQ (h.getBounds(), juce::Rectangle<int> (r.getRight() - 14, r.getBottom() - 14, 14, 14));
        h.mouseUp (at (h, grip, grip));
        // Writes at once instead of waiting for the timer, so the knob values can be checked on
        // the next line.
        d.writeHandleToKnobs();
        EXPECT_DOUBLE_EQ (p.gainKnob (b).getValue(), 0.0);
        EXPECT_DOUBLE_EQ (p.frequencyKnob (b).getValue(), 1.0);
        // A drag in between maps linearly.
        h.mouseDown (at (h, grip, grip));
        // Starts from the bottom-right corner left by the previous drag, where frequency is 1 and
        // gain 0. Half the travel to the left brings frequency to 0.5, and a quarter upwards
        // brings gain to 0.25. In Low that is 30.5 and 16.25 px.
        h.mouseDrag (at (h, grip - juce::Point<float> ((float) (r.getWidth() - 14) / 2.0f, (float) (r.getHeight() - 14) / 4.0f), grip));
        d.writeHandleToKnobs();
        // A handle stands on whole pixels, so a value can be off by up to one pixel of travel:
        // 1/61, about 0.016, across the Low band.
        EXPECT_NEAR (p.frequencyKnob (b).getValue(), 0.5, 1.0 / (r.getWidth() - 14));
        EXPECT_NEAR (p.gainKnob (b).getValue(), 0.25, 1.0 / (r.getHeight() - 14));
        h.mouseUp (at (h, grip, grip));
        // Lets this band's pending timers run out, so that a late write or follow-up does not fall
        // into the next band's checks.
        zvtest::pump (40);
    }

    // The right button starts no drag.
    auto& low = d.getHandle (0);
    const auto before = low.getBounds();
    // The press is refused, and the drag that follows must also leave the handle alone although it
    // carries a 20 px offset.
    low.mouseDown (at (low, grip, grip, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (d.isDragging());
    low.mouseDrag (at (low, grip + juce::Point<float> (20.0f, 20.0f), grip, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (low.getBounds(), before);
}

TEST (ThreeBandEqPanel, BandsNoLargerThanTheHandleWriteNothing)
{
    Rig rig;
    EffectPanelScene<FX_3BndEQPnl> s (rig, 26);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto& d = p.getDisplay();
    const juce::Point<float> grip (7.0f, 7.0f);
    // 31 px wide: the Low band is 14 px; 14 px high: every band is as high as its handle.
    for (auto size : { juce::Rectangle<int> (0, 0, 31, 100), juce::Rectangle<int> (0, 0, 166, 14) })
    {
        d.setBounds (size);
        p.updateHandlePositions();
        // Guards the premise of the test. Values are a position divided by band size less 14 px,
        // and here that travel is zero in at least one direction, so there is nothing to divide
        // by.
        ASSERT_TRUE (d.getBandRect (0).getWidth() <= 14 || d.getBandRect (0).getHeight() <= 14);
        // Anything the resize set off runs out before the log below starts, so the log holds only
        // what the drag causes.
        zvtest::pump (20);
        ChangeLog changes (p.getUnitTree());
        auto& h = d.getHandle (0);
        h.mouseDown (at (h, grip, grip));
        h.mouseDrag (at (h, grip + juce::Point<float> (3.0f, 3.0f), grip));
        h.mouseUp (at (h, grip, grip));
        // Tries the direct route as well as the timed one; neither may change a property of the
        // unit.
        d.writeHandleToKnobs();
        zvtest::pump (40);
        EXPECT_TRUE (changes.names.isEmpty()) << size.toString() << ": " << changes.names.joinIntoString (",");
        // Catches a division by zero travel, which would leave infinity or NaN in the knob. The
        // frequency must still be at its untouched 0.5.
        EXPECT_TRUE (std::isfinite (p.gainKnob (0).getValue()));
        EXPECT_DOUBLE_EQ (p.frequencyKnob (0).getValue(), 0.5);
    }
}

TEST (EqDisplays, ResponsesFedThroughMasterData)
{
    Rig rig;
    EffectPanelScene<FX_3BndEQPnl> s (rig, 26);
    EffectPanelScene<FX_TiltEqPnl> t (rig, 28);
    ASSERT_NE (s.panel, nullptr);
    ASSERT_NE (t.panel, nullptr);
    auto& eq = s.panel->getDisplay();
    auto& tilt = t.panel->getDisplay();
    // A display that is not meant to run would leave the publications waiting, and the checks
    // below would fail for the wrong reason.
    ASSERT_TRUE (eq.shouldRun());
    ASSERT_TRUE (tilt.shouldRun());

    // Three-band: 0 dB at 0.5 (H - 2), +-12 dB at the top and H - 2; the curve runs past the right edge.
    const float H = (float) eq.getHeight(), W = (float) eq.getWidth();
    struct Level { double db; float y; };
    for (const auto& c : { Level { 0.0, 0.5f * (H - 2.0f) }, Level { 12.0, 0.0f }, Level { -12.0, H - 2.0f } })
    {
        publish (*rig.data, eqId, c.db);
        eq.getTicker().tick();
        // A constant response is a level line, and its path is the 1.5 px stroke around it. The
        // centre of the bounds is therefore the y of the level.
        const auto b = eq.getCurve().getPath().getBounds();
        EXPECT_NEAR (b.getCentreY(), c.y, 0.01f) << c.db;
        EXPECT_NEAR (b.getHeight(), 1.5f, 0.01f);
        EXPECT_NEAR (b.getX(), 0.0f, 0.01f);
        // The last of the 80 points has index 79: 1.127 * 164 is about 184.8, some 19 px beyond
        // the display's width of 166.
        EXPECT_NEAR (b.getRight(), (79 * 0.013f + 0.1f) * (W - 2.0f), 0.1f);
        // The frame that draws the response also takes the flag back to 0, which is what lets the
        // next publication be noticed.
        EXPECT_FLOAT_EQ (rig.data->fxValues.read (eqId * 100 + 50), 0.0f);
    }
    // Tilt: +-12.9 dB at 5 % from the edges, 0 dB in the middle.
    const float th = (float) tilt.getHeight() - 2.0f;
    for (const auto& c : { Level { 0.0, 0.5f * th }, Level { 12.9, 0.05f * th }, Level { -12.9, 0.95f * th } })
    {
        publish (*rig.data, tiltId, c.db);
        tilt.getTicker().tick();
        EXPECT_NEAR (tilt.getCurve().getPath().getBounds().getCentreY(), c.y, 0.01f) << c.db;
    }

    // The tilt handle sits at the published base Center and Tilt values.
    rig.data->fxValues.publish (tiltId * 100 + 51, 0.25f);
    rig.data->fxValues.publish (tiltId * 100 + 52, 0.75f);
    publish (*rig.data, tiltId, 3.0);
    tilt.getTicker().tick();
    EXPECT_NEAR (tilt.getHandleBounds().getCentreX(), 0.25f * (float) tilt.getWidth(), 0.01f);
    EXPECT_NEAR (tilt.getHandleBounds().getCentreY(), 0.25f * (float) tilt.getHeight(), 0.01f);

    // Power off: curves and handles go, grids stay; a publication waits, flagged, and is
    // drawn once the display shows again.
    for (auto* panel : { static_cast<FX_TablePnl*> (s.panel), static_cast<FX_TablePnl*> (t.panel) })
    {
        // Power is kept in "a". powerToggled() is given no state, so the property has to be set
        // before the call.
        panel->getUnitTree().setProperty ("a", false, nullptr);
        panel->powerToggled();
    }
    EXPECT_FALSE (eq.getCurve().isVisible());
    for (int b = 0; b < 3; ++b)
        EXPECT_FALSE (eq.getHandle (b).isVisible());
    for (int g = 0; g < 4; ++g)
        EXPECT_TRUE (eq.getGridLayer (g).isVisible());
    EXPECT_FALSE (tilt.getCurve().isVisible());
    EXPECT_FALSE (tilt.getHandle().isVisible());
    EXPECT_TRUE (tilt.getMinorGrid().isVisible() && tilt.getMajorGrid().isVisible() && tilt.getBox().isVisible());

    publish (*rig.data, eqId, 6.0);
    publish (*rig.data, tiltId, 6.0);
    // Ticked by hand while off: the frame must neither draw nor clear the flag, or this response
    // would be lost when power returns.
    eq.getTicker().tick();
    tilt.getTicker().tick();
    EXPECT_FLOAT_EQ (rig.data->fxValues.read (eqId * 100 + 50), 1.0f);
    EXPECT_FLOAT_EQ (rig.data->fxValues.read (tiltId * 100 + 50), 1.0f);
    for (auto* panel : { static_cast<FX_TablePnl*> (s.panel), static_cast<FX_TablePnl*> (t.panel) })
    {
        panel->getUnitTree().setProperty ("a", true, nullptr);
        panel->powerToggled();
    }
    // Nothing new has been published since power off, so whatever is drawn here comes from the
    // response that waited.
    eq.getTicker().tick();
    tilt.getTicker().tick();
    // 6 dB is a quarter of the 24 dB range above the middle: 0.5 - 6/24 = 0.25 of 77 px, or y =
    // 19.25. On the tilt scale below, the same level comes to about 0.291 of 105 px, or 30.5.
    EXPECT_NEAR (eq.getCurve().getPath().getBounds().getCentreY(), 0.25f * (H - 2.0f), 0.01f);
    EXPECT_NEAR (tilt.getCurve().getPath().getBounds().getCentreY(), (1.0f - (6.0f + 12.9f) * 0.9f / 25.8f - 0.05f) * th, 0.01f);
    EXPECT_TRUE (eq.getCurve().isVisible() && tilt.getCurve().isVisible());

    // A redraw request redraws the last publication without a new flag.
    eq.getCurve().setPath ({});
    eq.requestRedraw();
    eq.getTicker().tick();
    EXPECT_FALSE (eq.getCurve().getPath().isEmpty());
}

TEST (EqDisplays, APublicationDuringARedrawIsDrawnNextFrame)
{
    MasterData data;
    LateProbe probe (data, tiltId);
    publish (data, tiltId, 1.0);
    probe.hook = [&] { publish (data, tiltId, 2.0); }; // lands after the copy
    // The hook publishes 2 dB inside this call and raises the flag again. If the flag were cleared
    // after the copy rather than before it, that second publication would be wiped out and the
    // next take would return false.
    ASSERT_TRUE (probe.takeResponse());
    // Turns the gain back into dB. It must still be 1 dB, since the copy was finished before the
    // later publication arrived.
    EXPECT_NEAR (20.0 * std::log10 (probe.getResponse().front()), 1.0, 1e-9);
    ASSERT_TRUE (probe.takeResponse());
    EXPECT_NEAR (20.0 * std::log10 (probe.getResponse().front()), 2.0, 1e-9);
    // Only the 80 levels in use are kept of the 256 entries published.
    EXPECT_EQ (probe.getResponse().size(), 80u);
    // The hook ran once and is now empty, so no third publication exists and the flag stays down.
    EXPECT_FALSE (probe.takeResponse());
}

TEST (TiltEqPanel, LayoutAndTheDragSetsCenterAndTiltNeverQ)
{
    Rig rig;
    // A new panel asks the engine to publish again (its request key back to 0).
    rig.data->fxValues.publish (tiltId * 100 + 60, 1.0f);
    EffectPanelScene<FX_TiltEqPnl> s (rig, 28);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto& d = p.getDisplay();
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (30, 6, 164, 107));
    EXPECT_EQ (p.findControl ("e")->getBounds(), juce::Rectangle<int> (57, 119, 52, 16));
    EXPECT_EQ (p.findControl ("f")->getBounds(), juce::Rectangle<int> (141, 119, 52, 16));
    EXPECT_EQ (p.getControl (2)->getBounds(), juce::Rectangle<int> (144, 144, 52, 52));
    EXPECT_NEAR (d.getLineWidth(), 2.0f, 1e-6f);

    EXPECT_TRUE (zvtest::pumpUntil ([&] { return rig.data->fxValues.read (tiltId * 100 + 60) == 0.0f; }));
    // Starts after the panel has settled, so the names it collects come from the mouse events
    // below.
    ChangeLog changes (p.getUnitTree());
    // A quarter across and a quarter down, at (41, 26.75). As y runs downwards and tilt upwards,
    // the expected pair is Center 0.25 and Tilt 0.75.
    const juce::Point<float> point (0.25f * (float) d.getWidth(), 0.25f * (float) d.getHeight());
    d.mouseDown (at (d, point, point));
    zvtest::pump (50);
    EXPECT_NEAR (p.centreKnob().getValue(), 0.25, 0.01);
    EXPECT_NEAR (p.tiltKnob().getValue(), 0.75, 0.01);
    // Beyond the display: clamped.
    d.mouseDrag (at (d, { -50.0f, 5000.0f }, point));
    zvtest::pump (50);
    d.mouseUp (at (d, { -50.0f, 5000.0f }, point));
    EXPECT_DOUBLE_EQ (p.centreKnob().getValue(), 0.0);
    EXPECT_DOUBLE_EQ (p.tiltKnob().getValue(), 0.0);
    // The absence of "d0" is only worth something together with the next check, which shows that
    // the log did record the drag's writes.
    EXPECT_FALSE (changes.names.contains ("d0"));
    EXPECT_TRUE (changes.names.contains ("b0") && changes.names.contains ("c0"));

    // Power off greys the knobs and boxes and hides the labels.
    p.getUnitTree().setProperty ("a", false, nullptr);
    p.powerToggled();
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
    EXPECT_FALSE (p.getLabelPath().isVisible());
    EXPECT_FALSE (d.isEnabled());
}

namespace
{
struct EqRender : zvtest::LookTest
{
    // The lane at 1x and 2x, saved for a look; returns the 1x image.
    juce::Image render (juce::Component& lane, const juce::String& name)
    {
        return paneltest::paintLaneAt1xAnd2x (lane, name);
    }
};

// A bell-like response: +level dB in the middle entries, 0 dB at the ends.
void publishBump (MasterData& data, int id, double level)
{
    std::array<double, 256> v {};
    // A bell over the entry index, centred on 40 with a width of 10. For a level of 6 dB, entry 40
    // has the full 6, entry 30 about 3.6 and entry 0 about 0.002 dB, so the ends are practically
    // flat.
    for (int i = 0; i < 80; ++i)
        v[(size_t) i] = std::pow (10.0, level * std::exp (-0.5 * std::pow ((i - 40) / 10.0, 2.0)) / 20.0);
    data.displayVectors.publish (id, v.data(), 256);
    data.fxValues.publish (id * 100 + 50, 1.0f);
}
} // namespace

TEST_F (EqRender, BothDisplaysDrawCurveAndHandles)
{
    Rig rig;
    EffectPanelScene<FX_3BndEQPnl> s (rig, 26);
    EffectPanelScene<FX_TiltEqPnl> t (rig, 28);
    ASSERT_NE (s.panel, nullptr);
    ASSERT_NE (t.panel, nullptr);
    zvtest::pump (700);
    for (auto* lane : { &s.lane, &t.lane })
    {
        // Fixed sizes give every render the same geometry, with the panel 4 px inside the lane.
        // The areas examined further down add the same 4 px, so the two must change together.
        lane->setBounds (0, 0, 208, 208);
        for (auto* c : lane->getChildren())
            if (dynamic_cast<FX_TablePnl*> (c) != nullptr)
                c->setBounds (4, 4, 200, 200);
    }
    // The handles are placed again for the size just set, before anything is painted.
    s.panel->updateHandlePositions();
    publishBump (*rig.data, eqId, 6.0);
    s.panel->getDisplay().getTicker().tick();
    rig.data->fxValues.publish (tiltId * 100 + 51, 0.5f);
    rig.data->fxValues.publish (tiltId * 100 + 52, 0.7f);
    publishBump (*rig.data, tiltId, -6.0);
    t.panel->getDisplay().getTicker().tick();

    // Counts the pixels of an area that pass a test. The area must lie inside the image and be in
    // its pixels, which at 1x are the lane's coordinates.
    auto lit = [] (const juce::Image& image, juce::Rectangle<int> area, auto test)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };
    // Near-white with little colour, which picks out the curve. The saturation limit keeps the
    // yellow handles out of this count, and the blue limit below keeps white out of the other.
    auto bright = [] (juce::Colour c) { return c.getBrightness() > 0.85f && c.getSaturation() < 0.2f; };
    auto yellow = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 150 && c.getBlue() < 140; };

    auto image = render (s.lane, "eq3band");
    // A display's bounds are relative to its panel, and the shift by the panel's position gives
    // lane coordinates: (33, 9) for the three-band display.
    const auto eqArea = s.panel->getDisplay().getBounds().translated (4, 4);
    EXPECT_GT (lit (image, eqArea, bright), 100); // the curve across the display
    EXPECT_GT (lit (image, eqArea, yellow), 30);  // three handles
    image = render (t.lane, "tilteq");
    const auto tiltArea = t.panel->getDisplay().getBounds().translated (4, 4);
    // The tilt curve is looked for with a lower brightness limit than the three-band one, 0.55
    // instead of 0.85.
    EXPECT_GT (lit (image, tiltArea, [] (juce::Colour c) { return c.getBrightness() > 0.55f && c.getSaturation() < 0.1f; }), 100);
    EXPECT_GT (lit (image, tiltArea, yellow), 10);

    // Off: no curve and no handles left in either display.
    for (auto* panel : { static_cast<FX_TablePnl*> (s.panel), static_cast<FX_TablePnl*> (t.panel) })
    {
        panel->getUnitTree().setProperty ("a", false, nullptr);
        panel->powerToggled();
    }
    image = render (s.lane, "eq3band-off");
    // The areas are those of the first render, so the same pixels that held the curve and handles
    // must now hold none.
    EXPECT_EQ (lit (image, eqArea, yellow), 0);
    EXPECT_EQ (lit (image, eqArea, bright), 0);
    image = render (t.lane, "tilteq-off");
    EXPECT_EQ (lit (image, tiltArea, yellow), 0);
}
