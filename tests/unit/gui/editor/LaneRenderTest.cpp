// A lane of unit panels drawn offscreen at 1x and 2x: strips, bodies, a folded unit and
// the scope trace where they belong. Keeps lane-1x.png and lane-2x.png in the picture
// folder for a look.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_ScopePnl.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <cmath>

using namespace paneltest;

namespace
{
struct LaneRender : zvtest::LookTest
{
};

// A modulation unit's frame: its type's colour on the strip, the handle at the bottom.
struct LfoFrame : Mod_UnitPanelBase
{
    LfoFrame (int id, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
        : Mod_UnitPanelBase (id, "LFO", tree, undo, m)
    {
        panelWidth = 120;
        titleBar.setAccentColour (theme->lfoColour);
        titleBar.setDragDescription ("MA" + juce::String (id));
    }
    void resized() override { layoutFrame(); }
};
} // namespace

TEST_F (LaneRender, UnitsFoldedAndUnfoldedAt1xAnd2x)
{
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);
    const int height = 200;

    struct Unit
    {
        int id;
        bool folded;
    };
    const Unit units[] = { { 10100, false }, { 15100, true }, { 51100, false }, { 49100, false }, { 37100, true } };
    std::vector<std::unique_ptr<FX_UnitPanelBase>> panels;
    std::vector<juce::Rectangle<int>> placed;
    int x = 4;
    for (auto u : units)
    {
        std::unique_ptr<FX_UnitPanelBase> p;
        createUnitPanel (p, u.id, u.id / 1000, rig.unit ("F", u.id), rig.undo, *rig.data, lane);
        ASSERT_NE (p, nullptr);
        lane.addAndMakeVisible (*p);
        p->setAttaches (p->getUnitTree());
        p->getUnitTree().setProperty ("z", u.folded, nullptr);
        const int w = u.folded ? RackPanelBase::titleStripWidth : p->getPanelHeight();
        p->setBounds (x, 4, w, height);
        placed.push_back (p->getBounds());
        x += w + 4;
        panels.push_back (std::move (p));
    }
    LfoFrame lfo (10100, rig.unit ("M", 10100), rig.undo, *rig.data);
    lane.addAndMakeVisible (lfo);
    lfo.setBounds (x, 4, lfo.getPanelHeight(), height);
    x += lfo.getPanelHeight() + 4;
    lane.setBounds (0, 0, x, height + 8);

    // A sine block on the scope's display.
    std::vector<float> sine (512);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * (double) i / 511.0);
    auto* scope = dynamic_cast<FX_ScopePnl*> (panels[2].get());
    ASSERT_NE (scope, nullptr);
    rig.data->scopeQueues.getQueue (scope->getQueueIndex()).writeBlock (sine.data());
    scope->getScope().pollQueue();

    for (int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        auto image = zvtest::paint (lane.getWidth() * scale, lane.getHeight() * scale, [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            lane.paintEntireComponent (g, false);
        }, juce::Colour (0xff191a1b));
        image.getPixelAt (0, 0);
        auto px = [&] (int px, int py) { return image.getPixelAt (px * scale, py * scale); };

        for (size_t k = 0; k < placed.size(); ++k)
        {
            const auto r = placed[k];
            // The strip's colour in the gap between the remove button and the name's start,
            // the body's colour right of the strip.
            EXPECT_TRUE (zvtest::near (px (r.getX() + 2, r.getY() + 49), juce::Colour (0xff3c3c3c), 4)) << k;
            if (! units[k].folded)
                EXPECT_TRUE (zvtest::near (px (r.getX() + 26, r.getY() + 2), juce::Colour (0xff4b4a4a), 4)) << k;
            else
                EXPECT_TRUE (zvtest::near (px (r.getRight() + 2, r.getY() + 100), juce::Colour (0xff191a1b), 4)) << k;

            // The name: light pixels along the strip's middle.
            int light = 0;
            for (int y = r.getY() + 50; y < r.getBottom() - 26; ++y)
                for (int dx = 4; dx < 20; ++dx)
                    if (px (r.getX() + dx, y).getBrightness() > 0.6f)
                        ++light;
            EXPECT_GT (light, 20) << k;
        }

        // The modulation unit's strip in its type's colour, with the handle's grip drawn.
        const auto m = lfo.getBounds();
        EXPECT_TRUE (zvtest::near (px (m.getX() + 2, m.getY() + 49), getSharedColorTheme()->lfoColour, 4));
        int grip = 0;
        for (int y = m.getBottom() - 22; y < m.getBottom() - 2; ++y)
            for (int dx = 2; dx < 22; ++dx)
                if (px (m.getX() + dx, y).getBrightness() > 0.6f)
                    ++grip;
        EXPECT_GT (grip, 10);

        // The trace crosses the scope's middle line and reaches towards the top.
        const auto s = scope->getScope().getBounds() + placed[2].getPosition();
        int traced = 0;
        for (int y = s.getY(); y < s.getBottom(); ++y)
            for (int xx = s.getX(); xx < s.getRight(); ++xx)
                if (px (xx, y).getBrightness() > 0.6f)
                    ++traced;
        EXPECT_GT (traced, s.getWidth() / 2);

        ASSERT_TRUE (zvtest::keepPng (image, "lane-" + juce::String (scale) + "x.png"));
    }
}
