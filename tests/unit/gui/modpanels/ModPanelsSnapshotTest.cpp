// Offscreen pictures of the seven panels at 1x and 2x, probed at a few pixels; written to
// the build folder as modpanels-1x.png and modpanels-2x.png for a look.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_EnvfPanel.h"
#include "gui/modpanels/Mod_LfoPanel.h"
#include "gui/modpanels/Mod_MidiPanels.h"
#include "gui/modpanels/Mod_RndPanel.h"
#include "gui/modpanels/Mod_TdLfoPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

// Places the seven panels side by side on one strip, renders it offscreen at two scales, keeps the
// pictures and probes the LFO at two points. Values are published before the panels are attached,
// and the displays that need them are then updated by hand, so the pictures do not wait on timers.
// The order in which panels are added is relied on by the casts from the base class: 0 is the LFO,
// 3 the 2-D LFO and 4 the MIDI note panel.
TEST (ModPanelsSnapshot, SevenPanelsDrawTheirBodies)
{
    Rig rig;
    std::vector<std::unique_ptr<Mod_ContentPanel>> panels;
    auto add = [&] (auto* p) { panels.emplace_back (p); };
    auto tree = [&] (int id) { return rig.unit ("M", id); };
    juce::ValueTree t[7] = { tree (10100), tree (13100), tree (14100), tree (11100), tree (21100), tree (22100), tree (23100) };
    add (new Mod_LfoPanel (10100, "LFO", t[0], rig.undo, *rig.data));
    add (new Mod_RndPanel (13100, "RND", t[1], rig.undo, *rig.data));
    add (new Mod_EnvfPanel (14100, "ENVF", t[2], rig.undo, *rig.data));
    add (new Mod_TdLfoPanel (11100, "2DLFO", t[3], rig.undo, *rig.data));
    add (new Mod_MidiNotePanel (21100, "MIDI NOTE", t[4], rig.undo, *rig.data));
    add (new Mod_MidiVelPanel (22100, "MIDI VELO", t[5], rig.undo, *rig.data));
    add (new Mod_MidiCcPanel (23100, "MIDI CC", t[6], rig.undo, *rig.data));

    // Makes the LFO bipolar so that its centre line shows; the probe at the end needs it. No undo
    // manager is given, so nothing enters the history.
    t[0].setProperty ("c", true, nullptr);
    rig.data->unitValues.publish (1010050, 0.3f);
    rig.data->unitValues.publish (1010051, 0.7f);
    rig.data->unitValues.publish (2110050, 0.6f);
    rig.data->unitValues.publish (1110050, 0.5f);
    rig.data->unitValues.publish (1110051, 0.2f);

    juce::Component strip;
    int x = 0;
    for (auto& p : panels)
    {
        strip.addAndMakeVisible (*p);
        p->setAttaches (p->getUnitTree());
        p->setBounds (x, 0, p->getPanelHeight(), 180);
        // Advances by the panel's width and a gap of 6, so x ends up as the total width of the
        // strip.
        x += p->getPanelHeight() + 6;
    }
    strip.setBounds (0, 0, x, 180);
    rig.editor->addAndMakeVisible (strip);
    zvtest::pump (400);
    zvtest::pumpUntil ([&] { return static_cast<Mod_LfoPanel&> (*panels[0]).centreLine.isVisible(); });
    static_cast<Mod_LfoPanel&> (*panels[0]).display.updatePosPath();
    static_cast<Mod_TdLfoPanel&> (*panels[3]).display.updateCirclePath();
    static_cast<Mod_MidiPanelBase&> (*panels[4]).display.updateValue();

    for (float scale : { 1.0f, 2.0f })
    {
        // The picture has the strip's size times the scale, so each logical position below is
        // multiplied by the scale before a pixel is read.
        auto image = strip.createComponentSnapshot (strip.getLocalBounds(), true, scale);
        const auto name = scale == 1.0f ? "modpanels-1x.png" : "modpanels-2x.png";
        EXPECT_TRUE (zvtest::keepPng (image, name));

        // The dark display strip of the LFO under its wave, not the grey body.
        const auto& lfo = static_cast<Mod_LfoPanel&> (*panels[0]);
        // The LFO panel sits at the strip's origin, so positions inside the panel can be used on
        // the strip unchanged. The offset keeps clear of the display's edge.
        const auto probe = lfo.display.getBounds().getTopLeft() + juce::Point<int> (3, 2);
        const auto c = image.getPixelAt ((int) (probe.x * scale), (int) (probe.y * scale));
        EXPECT_LT (c.getBrightness(), 0.15f) << "display background at " << probe.toString();
        // The centre line of the bipolar LFO, lighter than the background.
        ASSERT_TRUE (lfo.centreLine.isVisible());
        // Steps back from the centre to 2 px from the line's left end, away from the wave's
        // middle.
        const auto line = lfo.centreLine.getBounds().getCentre() - juce::Point<int> (lfo.centreLine.getWidth() / 2 - 2, 0);
        // Truncation drops the added 0.2: for y 40 it gives row 40 at 1x and 80 at 2x.
        const auto lc = image.getPixelAt ((int) (line.x * scale), (int) ((line.y + 0.2f) * scale));
        EXPECT_GT (lc.getBrightness(), c.getBrightness() + 0.1f) << "centre line at " << line.toString();
    }
}
