// The XY pad's panel on a master tree with its undo manager: what a drag on the pad
// writes through the knobs, how the handle follows the published base values, the dot,
// the layout at the rack width and the power state.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_XyPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// k is the base of the unit's slots in unitValues: 15100 * 100 = 1510000, so k + 52 is slot
// 1510052.
constexpr int unitId = 15100, k = unitId * 100;

// Binds a real panel to a tree, undo manager and master data, so a test can act on the pad and
// read the result back from the tree.
struct XyRig
{
    XyRig() : tree (rig.unit ("M", unitId))
    {
        panel = std::make_unique<Mod_XyPanel> (unitId, "XY", tree, rig.undo, *rig.data);
        rig.editor->addAndMakeVisible (*panel);
        panel->setAttaches (panel->getUnitTree());
        panel->setBounds (0, 0, Mod_XyPanel::width, 200);
    }
    void drag (juce::Point<float> pos, bool down)
    {
        // pos is in the pad's own pixels and may lie outside it, as when a drag leaves the pad
        // with the button held.
        auto e = zvtest::mouseAt (panel->pad, pos);
        if (down)
            panel->pad.mouseDown (e);
        else
            panel->pad.mouseDrag (e);
        // Flushing here lets the caller read the tree as soon as drag() returns, without pumping
        // messages.
        panel->pad.flushDrag();
    }
    double prop (const char* id) const { return (double) tree.getProperty (id); }

    // The order of these members matters: tree is initialised from rig, and the panel, which is
    // given the rig's undo manager and data, is destroyed before both.
    Rig rig;
    juce::ValueTree tree;
    std::unique_ptr<Mod_XyPanel> panel;
};
} // namespace

TEST (XyPanel, ValueTexts)
{
    // The text is v * 200 - 100, so 0.25 gives -50. The sign comes from the value before rounding:
    // 0.5001 is 0.02, which rounds to 0 but keeps its plus, while exactly 0.5 has none.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "-100" }, { 0.25, "-50" }, { 0.5, "0" }, { 0.5001, "+0" }, { 0.75, "+50" }, { 1.0, "+100" },
    };
    for (auto [v, text] : cases)
        EXPECT_EQ (valuetext::xyText (v), text) << v;
}

TEST (XyPanel, PadDragWritesThroughTheKnobs)
{
    XyRig x;
    // The positions below are pixels of a 92 x 92 pad, so another size would make every expected
    // value wrong; hence a stop here.
    ASSERT_EQ (x.panel->pad.getWidth(), 92);
    ASSERT_EQ (x.panel->pad.getHeight(), 92);
    auto& kx = x.panel->knob ("b")->knob;
    auto& ky = x.panel->knob ("c")->knob;

    struct Case
    {
        const char* what;
        juce::Point<float> pos;
        bool down;
        double bx, cy;
        const char* text;
    };
    // Expected values are x / 92 and 1 - y / 92, as the top of the pad is 1, limited to 0..1:
    // (300, -80) gives 1 and 1. A case with down false continues the press of the case before it,
    // so the order counts.
    const Case cases[] = {
        { "top-right", { 92.0f, 0.0f }, true, 1.0, 1.0, "+100" },
        { "beyond it", { 300.0f, -80.0f }, false, 1.0, 1.0, "+100" },
        { "centre", { 46.0f, 46.0f }, true, 0.5, 0.5, "0" },
        { "bottom-left", { 0.0f, 92.0f }, false, 0.0, 0.0, "-100" },
    };
    for (const auto& c : cases)
    {
        // One transaction per case, so the single undo after the loop takes back only the last
        // drag: from 0 at the bottom left to the 0.5 of the centre.
        x.rig.undo.beginNewTransaction();
        x.drag (c.pos, c.down);
        EXPECT_NEAR (x.prop ("b0"), c.bx, 1e-6) << c.what;
        EXPECT_NEAR (x.prop ("c0"), c.cy, 1e-6) << c.what;
        EXPECT_EQ (kx.getTextFromValue (kx.getValue()), c.text) << c.what;
        EXPECT_EQ (ky.getTextFromValue (ky.getValue()), c.text) << c.what;
    }
    // The writes went through the undo manager.
    ASSERT_TRUE (x.rig.undo.undo());
    EXPECT_NEAR (x.prop ("b0"), 0.5, 1e-6);
    EXPECT_NEAR (x.prop ("c0"), 0.5, 1e-6);

    // A pad of no size ignores drags.
    const double before = x.prop ("b0");
    // With no width or height a position has no fraction (0 / 0 is NaN). On a pad of normal size
    // this point would write b0 = 0, so an unchanged 0.5 shows that nothing was written.
    x.panel->pad.setSize (0, 0);
    x.drag ({ 0.0f, 0.0f }, true);
    EXPECT_EQ (x.prop ("b0"), before);
}

TEST (XyPanel, HandleFollowsPublishedBaseAndDotTheOutput)
{
    XyRig x;
    auto& pad = x.panel->pad;
    // Slots 52 and 53 hold the base x and y that place the handle; 50 and 51, used further down,
    // hold the modulated outputs that place the dot.
    x.rig.data->unitValues.publish (k + 52, 0.5f);
    x.rig.data->unitValues.publish (k + 53, 0.5f);
    // The first handle update comes 300 ms after the panel is bound, later on a loaded machine.
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return ! x.panel->isHandleUpdatePending(); }));
    EXPECT_EQ (pad.getHandlePath().getBounds().getCentre().roundToInt(), juce::Point<int> (46, 46));

    // A knob change moves the handle 3 ms later to where the engine has the base values.
    x.rig.data->unitValues.publish (k + 52, 1.0f);
    x.rig.data->unitValues.publish (k + 53, 0.0f);
    // Only knob b moves, yet the handle must also go to the bottom: it takes both axes from the
    // published slots, not from the knobs. The synchronous notification makes the pending state
    // visible on the next line, before any message runs.
    x.panel->knob ("b")->knob.setValue (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (x.panel->isHandleUpdatePending());
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return ! x.panel->isHandleUpdatePending(); }));
    const auto h = pad.getHandlePath().getBounds();
    // At the extremes the handle's edge, not its centre, meets the pad's edge, so the whole handle
    // stays inside.
    EXPECT_NEAR (h.getRight(), 92.0f, 0.6f);
    EXPECT_NEAR (h.getBottom(), 92.0f, 0.6f);
    // At rest a ring (the centre is empty); hovered, a disc.
    EXPECT_FALSE (pad.getHandlePath().contains (h.getCentre()));
    pad.mouseMove (zvtest::mouseAt (pad, h.getCentre()));
    EXPECT_TRUE (pad.isHovering());
    EXPECT_TRUE (pad.getHandlePath().contains (pad.getHandlePath().getBounds().getCentre()));
    pad.mouseExit (zvtest::mouseAt (pad, { -5.0f, -5.0f }));
    EXPECT_FALSE (pad.getHandlePath().contains (h.getCentre()));

    // The dot sits at the modulated outputs, clamped into the pad; NaN reads 0.
    const struct
    {
        float ox, oy;
        juce::Point<float> centre;
    } dots[] = {
        { 1.0f, 1.0f, { 92.0f - 7.36f, 7.36f } },
        { 0.25f, 0.75f, { 23.0f, 23.0f } },
        { std::numeric_limits<float>::quiet_NaN(), 2.0f, { 7.36f, 7.36f } },
    };
    // The dot's centre stays at least 7.36 px from each edge. Output 0.25, 0.75 gives x = 0.25 *
    // 92 = 23 and y = (1 - 0.75) * 92 = 23; NaN counts as 0 and is held at 7.36, and so is y for
    // the output 2.0.
    for (const auto& d : dots)
    {
        x.rig.data->unitValues.publish (k + 50, d.ox);
        x.rig.data->unitValues.publish (k + 51, d.oy);
        pad.updatePath();
        const auto c = pad.getDotPath().getBounds().getCentre();
        EXPECT_NEAR (c.x, d.centre.x, 0.1f) << d.ox;
        EXPECT_NEAR (c.y, d.centre.y, 0.1f) << d.oy;
    }
}

TEST (XyPanel, LayoutHandlesAndPower)
{
    XyRig x;
    auto& p = *x.panel;
    const int ax = 24 + 4; // title strip and margin
    EXPECT_EQ (p.pad.getBounds(), juce::Rectangle<int> (ax + 12, p.pad.getY(), 92, 92));
    EXPECT_EQ (p.xHandle.getWidth(), 23);
    EXPECT_EQ (p.yHandle.getWidth(), 23);
    // The row is made of 29 px cells starting at ax, with the handles in the second and fourth; a
    // 23 px handle leaves 3 px on either side.
    EXPECT_EQ (p.xHandle.getX(), ax + 29 + 3);
    EXPECT_EQ (p.yHandle.getX(), ax + 58 + 29 + 3);
    EXPECT_EQ (p.getLetterBox (1).getWidth(), 29);
    EXPECT_EQ (p.knob ("b")->getBottom(), p.knob ("c")->getBottom());
    EXPECT_GE (p.knob ("b")->getY(), p.pad.getBottom() + 24);
    EXPECT_EQ ((int) p.knob ("b")->knob.getProperties()["cent"], 1);
    // One unit offers two sources: the y handle's id is the unit's id plus 1000.
    EXPECT_EQ (p.xHandle.getDragDescription(), "MA15100");
    EXPECT_EQ (p.yHandle.getDragDescription(), "MA16100");

    // triggerClick() only posts the click, so messages must run before the tree and the controls
    // are checked.
    p.getTitleBar().powerButton.triggerClick();
    zvtest::pump (20);
    EXPECT_EQ ((int) x.tree.getProperty ("a"), 0);
    for (juce::Component* c : { (juce::Component*) &p.pad, (juce::Component*) p.knob ("b"),
                                (juce::Component*) p.knob ("c"), (juce::Component*) &p.xHandle,
                                (juce::Component*) &p.yHandle })
        EXPECT_FALSE (c->isEnabled());
    EXPECT_FALSE (p.letters.isVisible());
    EXPECT_FALSE (p.getTitleBar().dragHandle.isVisible());

    // initialize: power back on, knobs to their defaults.
    x.tree.setProperty ("b0", 0.9, nullptr);
    zvtest::pump (20);
    // The unit is still switched off here and b0 stands at 0.9, so both the power and the knob
    // have something to return from.
    p.initialize();
    zvtest::pump (20);
    EXPECT_EQ ((int) x.tree.getProperty ("a"), 1);
    EXPECT_NEAR (x.prop ("b0"), 0.5, 1e-6);
    EXPECT_TRUE (p.pad.isEnabled());
}

TEST (XyPanel, SnapshotShowsPadHandleAndDot)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    XyRig x;
    // The markers show only on screen.
    ignoreXErrors();
    juce::DocumentWindow window ("xy", juce::Colours::black, 0);
    // The rig keeps ownership of its editor; the window only shows it and takes its size.
    window.setContentNonOwned (x.rig.editor.get(), true);
    window.setVisible (true);
    x.panel->setBounds (0, 0, Mod_XyPanel::width, 180);
    // Base and output values differ so that handle and dot lie apart, and both stay clear of the
    // corner sampled as background.
    x.rig.data->unitValues.publish (k + 52, 0.75f);
    x.rig.data->unitValues.publish (k + 53, 0.75f);
    x.rig.data->unitValues.publish (k + 50, 0.3f);
    x.rig.data->unitValues.publish (k + 51, 0.4f);
    // Longer than the 300 ms before the first handle update, so that update cannot fall between
    // the two snapshots.
    zvtest::pump (400);
    auto& pad = x.panel->pad;
    pad.updatePath();
    pad.updateHandle();

    for (float scale : { 1.0f, 2.0f })
    {
        auto image = x.panel->createComponentSnapshot (x.panel->getLocalBounds(), true, scale);
        EXPECT_TRUE (zvtest::keepPng (image, scale == 1.0f ? "xypanel-1x.png" : "xypanel-2x.png"));

        // Turns a point on the pad into an image pixel: the pad's position is added, the sum is
        // cut to a whole panel pixel, and only then scaled.
        auto at = [&] (juce::Point<float> p)
        { return image.getPixelAt ((int) ((float) pad.getX() + p.x) * scale, (int) ((float) pad.getY() + p.y) * scale); };
        // The dark pad, the dot's darker pad colour and the ring's light edge.
        const auto bg = at ({ 3.0f, 3.0f });
        EXPECT_LT (bg.getBrightness(), 0.2f);
        const auto dot = pad.getDotPath().getBounds().getCentre();
        EXPECT_GT (at (dot).getRed(), bg.getRed() + 20) << dot.toString();
        const auto ring = pad.getHandlePath().getBounds();
        // Half a pixel below the ring's top lies on its stroke; the middle would show the pad, as
        // the handle is hollow at rest.
        EXPECT_GT (at ({ ring.getCentreX(), ring.getY() + 0.5f }).getBrightness(), 0.5f);
    }
    // Detaches the rig's editor while both it and the window still exist.
    window.clearContentComponent();
}
