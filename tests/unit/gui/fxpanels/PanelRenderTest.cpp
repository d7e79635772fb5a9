// A lane of the six modulation-effect and narrow panels drawn offscreen at 1x, 1.5x and
// 2x (one unit off, one folded): cards, labels and knobs where the layout puts them.
// Writes fxpanels-<scale>.png into the working folder for a look.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_TablePnl.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

using namespace paneltest;

namespace
{
struct PanelRender : zvtest::LookTest
{
};
} // namespace

TEST_F (PanelRender, SixPanelsInALane)
{
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);
    const int height = 200;
    struct Unit
    {
        int id;
        bool folded, off;
    };
    const Unit units[] = { { 15100, false, false }, { 20100, false, false }, { 17100, false, true },
                           { 33100, false, false }, { 39100, true, false },  { 49100, false, false }, { 24100, false, false }, { 25100, false, false } };
    std::vector<std::unique_ptr<FX_UnitPanelBase>> panels;
    int x = 4;
    for (auto u : units)
    {
        std::unique_ptr<FX_UnitPanelBase> p;
        createUnitPanel (p, u.id, u.id / 1000, rig.unit ("F", u.id), rig.undo, *rig.data, lane);
        ASSERT_NE (p, nullptr);
        lane.addAndMakeVisible (*p);
        p->setAttaches (p->getUnitTree());
        p->getUnitTree().setProperty ("z", u.folded, nullptr);
        p->getUnitTree().setProperty ("a", ! u.off, nullptr);
        if (u.id == 24100)
            p->getUnitTree().setProperty ("b", 5, nullptr); // BELL: the Gain knob shows
        const int w = u.folded ? RackPanelBase::titleStripWidth : p->getPanelHeight();
        p->setBounds (x, 4, w, height);
        x += w + 4;
        panels.push_back (std::move (p));
    }
    lane.setBounds (0, 0, x, height + 8);
    zvtest::pump (400); // bindings settle, the first power state runs
    for (auto& p : panels)
    {
        p->resized();
        p->updatePowerState();
    }

    for (float scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = zvtest::paint ((int) std::ceil ((float) lane.getWidth() * scale),
                                    (int) std::ceil ((float) lane.getHeight() * scale), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            lane.paintEntireComponent (g, false);
        }, juce::Colour (0xff191a1b));
        auto px = [&] (int X, int Y) { return image.getPixelAt ((int) ((float) X * scale), (int) ((float) Y * scale)); };

        // The chorus card (theme colour 7) at its top-left, inside the rounding.
        const auto chorus = panels[0]->getBounds();
        EXPECT_TRUE (zvtest::near (px (chorus.getX() + 40, chorus.getY() + 50), juce::Colour (0xff171819), 6));
        // Its "HP" label: light pixels in the card's label row.
        int light = 0;
        for (int yy = chorus.getY() + 6; yy < chorus.getY() + 22; ++yy)
            for (int xx = chorus.getX() + 32; xx < chorus.getX() + 60; ++xx)
                if (px (xx, yy).getBrightness() > 0.7f)
                    ++light;
        EXPECT_GT (light, 3);

        // Every unfolded body reaches the panel's right edge, also after a second layout.
        for (size_t k = 0; k < panels.size(); ++k)
            if (! units[k].folded)
            {
                const auto r = panels[k]->getBounds();
                EXPECT_TRUE (zvtest::near (px (r.getRight() - 2, r.getBottom() - 3), juce::Colour (0xff4b4a4a), 6)) << k;
            }

        // The biquad's response box (theme colour 7) above its type strip.
        const auto bq = panels[6]->getBounds();
        EXPECT_TRUE (zvtest::near (px (bq.getX() + 100, bq.getY() + 40), juce::Colour (0xff171819), 6));

        // The vibrato is off: no labels in its card.
        const auto vib = panels[2]->getBounds();
        light = 0;
        for (int yy = vib.getY() + 6; yy < vib.getY() + 22; ++yy)
            for (int xx = vib.getX() + 32; xx < vib.getX() + 60; ++xx)
                if (px (xx, yy).getBrightness() > 0.7f)
                    ++light;
        EXPECT_EQ (light, 0);

        ASSERT_TRUE (zvtest::keepPng (image, "fxpanels-" + juce::String (scale, 1) + "x.png"));
    }
}

TEST_F (PanelRender, KnobColumnAndReadoutPanelsInALane)
{
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);
    const int height = 200;
    // Utility, limiter, ring mod, bass mono, frequency shifter (off), overdrive on "Dist",
    // pitch shifter showing +7.35 st.
    const int ids[] = { 48100, 40100, 34100, 50100, 36100, 31100, 35100 };
    std::vector<std::unique_ptr<FX_UnitPanelBase>> panels;
    int x = 4;
    for (int id : ids)
    {
        std::unique_ptr<FX_UnitPanelBase> p;
        createUnitPanel (p, id, id / 1000, rig.unit ("F", id), rig.undo, *rig.data, lane);
        ASSERT_NE (p, nullptr);
        lane.addAndMakeVisible (*p);
        p->setAttaches (p->getUnitTree());
        p->setBounds (x, 4, p->getPanelHeight(), height);
        x += p->getPanelHeight() + 4;
        panels.push_back (std::move (p));
    }
    panels[4]->getUnitTree().setProperty ("a", false, nullptr);
    panels[5]->getUnitTree().setProperty ("b", 1, nullptr);
    rig.data->fxValues.publish (35100 * 100 + 50, 7.35f);
    rig.data->fxValues.publish (36100 * 100 + 50, 12.5f);
    lane.setBounds (0, 0, x, height + 8);
    zvtest::pump (500); // bindings settle, the late start runs, the read-outs poll
    for (auto& p : panels)
    {
        p->resized();
        p->updatePowerState();
    }

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = zvtest::paint ((int) std::ceil ((float) lane.getWidth() * scale),
                                    (int) std::ceil ((float) lane.getHeight() * scale), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            lane.paintEntireComponent (g, false);
        }, juce::Colour (0xff191a1b));
        auto px = [&] (int X, int Y) { return image.getPixelAt ((int) ((float) X * scale), (int) ((float) Y * scale)); };
        auto lightIn = [&] (juce::Rectangle<int> r)
        {
            int n = 0;
            for (int yy = r.getY(); yy < r.getBottom(); ++yy)
                for (int xx = r.getX(); xx < r.getRight(); ++xx)
                    if (px (xx, yy).getBrightness() > 0.8f)
                        ++n;
            return n;
        };

        // The narrow panels draw no box: body colour where a box would be.
        for (size_t k = 0; k < 4; ++k)
        {
            const auto r = panels[k]->getBounds();
            EXPECT_TRUE (zvtest::near (px (r.getRight() - 4, r.getY() + 60), juce::Colour (0xff4b4a4a), 6)) << k;
        }
        // Read-out boxes (theme colour 7): the pitch shifter's shows its text, the switched-off
        // frequency shifter's none.
        const auto pitch = panels[6]->getBounds(), shift = panels[4]->getBounds();
        EXPECT_TRUE (zvtest::near (px (pitch.getX() + 30, pitch.getY() + 8), juce::Colour (0xff171819), 6));
        EXPECT_TRUE (zvtest::near (px (shift.getX() + 30, shift.getY() + 8), juce::Colour (0xff171819), 6));
        const juce::Rectangle<int> text (30, 20, 110, 50);
        EXPECT_GT (lightIn (text + pitch.getPosition()), 30);
        EXPECT_EQ (lightIn (text + shift.getPosition()), 0);

        // The overdrive's strip lights "Dist" only, and its tone labels show in the box.
        const auto od = panels[5]->getBounds();
        const int stripY = od.getY() + 127;
        EXPECT_GT (px (od.getX() + 24 + 5 + 60, stripY).getBrightness(), 0.7f);  // Dist, left of its text
        EXPECT_LT (px (od.getX() + 24 + 5 + 10, stripY).getBrightness(), 0.3f);  // OD
        EXPECT_LT (px (od.getX() + 24 + 5 + 160, stripY).getBrightness(), 0.3f); // Satu
        EXPECT_GT (lightIn ({ od.getX() + 32, od.getY() + 25, 140, 22 }), 5);

        ASSERT_TRUE (zvtest::keepPng (image, "fxpanels-readouts-" + juce::String (scale, 1) + "x.png"));
    }
}
