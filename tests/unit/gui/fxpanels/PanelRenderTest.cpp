// A lane of the six modulation-effect and narrow panels drawn offscreen at 1x, 1.5x and
// 2x (one unit off, one folded): cards, labels and knobs where the layout puts them.
// Writes fxpanels-<scale>.png into the working folder for a look.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/FxPanelFactory.h"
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

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (
            "fxpanels-" + juce::String (scale, 1) + "x.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
