// The gate and compressor panels and their transfer-curve displays: value texts, the
// curves through setThreshAndRatio, the dot and the bar from published values, the level
// list handed over from a writer thread, idling, layouts and renders.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_DynamicsPnls.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace paneltest;

namespace
{
struct DynRender : zvtest::LookTest
{
};

struct DynScene : EffectPanelScene<FX_DynamicsPnl>
{
    DynScene (Rig& rig, int type) : EffectPanelScene (rig, type) {}
    MKnobPanel& knob (const char* p) { return *dynamic_cast<MKnobPanel*> (panel->findControl (p)); }
    juce::String text (const char* p, double x)
    {
        auto* c = panel->findControl (p);
        if (auto* k = dynamic_cast<MKnobPanel*> (c))
            return k->knob.getTextFromValue (x);
        if (auto* s = dynamic_cast<juce::Slider*> (c))
            return s->getTextFromValue (x);
        return "?";
    }
};

void publishLevels (MasterData& data, int id, std::initializer_list<double> levels)
{
    std::vector<double> v (levels);
    data.displayVectors.publish (id, v.data(), (int) v.size());
}

constexpr int gateId = 38100, compId = 37100;
} // namespace

TEST (DynamicsPanels, ValueTexts)
{
    struct Case
    {
        int type;
        const char* property;
        double x;
        const char* text;
    };
    const Case cases[] = {
        { 38, "b", 0.0, "-60 dB" },    { 38, "b", 0.3f, "-31.59 dB" }, { 38, "b", 0.5, "-19.38 dB" },
        { 38, "b", 1.0, "6 dB" },      { 38, "c", 0.0, "1  :  1" },     { 38, "c", 0.5, "2.8  :  1" },
        { 38, "c", 0.552f, "3.17  :  1" }, { 38, "c", 1.0, "10.01  :  1" }, { 38, "d", 0.0, "0.5 ms" },
        { 38, "d", 0.09f, "3.32 ms" }, { 38, "d", 1.0, "150.2 ms" },    { 38, "e", 0.0, "10 ms" },
        { 38, "e", 0.43f, "28.12 ms" }, { 38, "e", 1.0, "1001 ms" },
        { 37, "b", 0.0, "-60 dB" },    { 37, "b", 0.5, "-19.38 dB" },   { 37, "b", 0.8728f, "0 dB" },
        { 37, "b", 1.0, "6 dB" },      { 37, "c", 0.0, "1  :  1" },     { 37, "c", 0.5, "2.64  :  1" },
        { 37, "c", 0.552f, "3  :  1" }, { 37, "c", 1.0, "10  :  1" },   { 37, "d", 0.0, "-12 dB" },
        { 37, "d", 0.5, "0 dB" },      { 37, "d", 0.75, "+6 dB" },      { 37, "d", 1.0, "+12 dB" },
        { 37, "e", 0.5, "50 %" },      { 37, "e", 1.0, "100 %" },       { 37, "f", 0.0, "1 ms" },
        { 37, "f", 0.15f, "15.91 ms" }, { 37, "f", 1.0, "500 ms" },     { 37, "g", 0.0, "10 ms" },
        { 37, "g", 0.43f, "174.7 ms" }, { 37, "g", 1.0, "1200 ms" },
    };
    Rig rig;
    DynScene gate (rig, 38), comp (rig, 37);
    ASSERT_NE (gate.panel, nullptr);
    ASSERT_NE (comp.panel, nullptr);
    for (const auto& c : cases)
        EXPECT_EQ ((c.type == 38 ? gate : comp).text (c.property, c.x), c.text) << c.type << " " << c.property << " " << c.x;
    // Tooltips and the centre mark.
    EXPECT_EQ (gate.knob ("b").knob.getTooltip(), "Sets the threshold level.");
    EXPECT_EQ (dynamic_cast<juce::Slider*> (comp.panel->findControl ("g"))->getTooltip(), "Sets the release time.");
    EXPECT_EQ ((int) comp.knob ("d").knob.getProperties()["cent"], 1);
    EXPECT_EQ (dynamic_cast<juce::Button*> (comp.panel->findControl ("h"))->getTooltip(), "");
}

TEST (DynamicsDisplay, CurvesThroughSetThreshAndRatio)
{
    MasterData data;
    GateDispPanel gate (data, gateId);
    CompDispPanel comp (data, compId);
    gate.setBounds (0, 0, 200, 100);
    comp.setBounds (0, 0, 200, 100);
    // Gate: the threshold point; the lower segment falls with slope 1 / R, vertical past R = 9.9.
    struct GateCase
    {
        float t, r, slope;
    };
    for (const auto& c : { GateCase { 0.5f, 0.0f, 1.0f }, GateCase { 0.5f, 0.5f, 1.0f / 5.5f },
                           GateCase { 0.4f, 0.98f, 1.0f / 9.82f }, GateCase { 0.4f, 0.99f, 1.0e-8f },
                           GateCase { 0.7f, 1.0f, 1.0e-8f } })
    {
        SCOPED_TRACE (c.r);
        gate.setThreshAndRatio (c.t, c.r);
        const auto p = gate.getPlot();
        const float lw = gate.getLineWidth();
        const auto X = p.getX() + c.t * p.getWidth() - lw / 2, Y = p.getY() + (1 - c.t) * p.getHeight();
        EXPECT_NEAR (gate.getThresholdPoint().x, X, 1e-4f);
        EXPECT_NEAR (gate.getThresholdPoint().y, Y, 1e-4f);
        EXPECT_NEAR (gate.getSlope(), c.slope, 1e-6f);
        const auto b = gate.getCurve().getPath().getBounds();
        EXPECT_NEAR (b.getX(), X - c.slope * c.t * p.getWidth(), lw);      // where the output reaches the bottom
        EXPECT_NEAR (b.getBottom(), p.getBottom(), lw);
        EXPECT_NEAR (b.getRight(), p.getRight(), lw);                       // unity above the threshold
        EXPECT_NEAR (b.getY(), p.getY(), lw);
        // Dashed across the plot: the dashes start at its edges and end within a dash of the others.
        const auto lines = gate.getThresholdLines().getPath().getBounds();
        const float dash = juce::jmax (0.05f * p.getHeight(), 1.0f);
        EXPECT_NEAR (lines.getX(), p.getX(), 0.5f);
        EXPECT_NEAR (lines.getY(), p.getY(), 0.5f);
        EXPECT_NEAR (lines.getBottom(), p.getBottom(), dash + 0.5f);
        EXPECT_NEAR (lines.getRight(), p.getRight(), dash + 0.5f);
    }
    // Compressor: from the bottom-left corner to the threshold point, then 1 / R up to the right edge.
    comp.setThreshAndRatio (0.3f, 1.0f);
    EXPECT_NEAR (1.0f / comp.getSlope(), 9.99064f, 1e-4f);
    {
        const auto p = comp.getPlot();
        const float lw = comp.getLineWidth(), s = comp.getSlope();
        const auto b = comp.getCurve().getPath().getBounds();
        EXPECT_NEAR (b.getX(), p.getX(), lw);
        EXPECT_NEAR (b.getBottom(), p.getBottom(), lw);
        EXPECT_NEAR (b.getRight(), p.getRight() - lw / 2, lw);
        EXPECT_NEAR (b.getY(), p.getY() + (1.0f - (0.3f + 0.7f * s)) * p.getHeight(), lw);
    }
    comp.setThreshAndRatio (0.3f, 0.0f); // R = 1: the whole diagonal
    EXPECT_NEAR (comp.getSlope(), 1.0f, 1e-6f);
    EXPECT_NEAR (comp.getCurve().getPath().getBounds().getY(), comp.getPlot().getY(), comp.getLineWidth());
    // Bad input reads as 0.
    comp.setThreshAndRatio (std::nanf (""), 2.0f);
    EXPECT_EQ (comp.getThreshold(), 0.0f);
    EXPECT_NEAR (1.0f / comp.getSlope(), 9.99064f, 1e-4f);
}

TEST (DynamicsPanels, ThreshAndRatioRedrawAtOnceOutGainAndMixDoNot)
{
    Rig rig;
    DynScene s (rig, 37);
    ASSERT_NE (s.panel, nullptr);
    auto& d = s.panel->getDisplay();
    struct Case
    {
        const char* p;
        bool redraws;
    };
    for (const auto& c : { Case { "d", false }, Case { "e", false }, Case { "b", true }, Case { "c", true } })
    {
        const auto before = d.getCurve().getPath().toString();
        s.knob (c.p).knob.setValue (0.17, juce::sendNotificationSync);
        EXPECT_EQ (d.getCurve().getPath().toString() != before, c.redraws) << c.p;
    }
    DynScene g (rig, 38);
    ASSERT_NE (g.panel, nullptr);
    g.knob ("c").knob.setValue (1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (g.panel->getDisplay().getSlope(), 1.0e-8f);
    g.knob ("b").knob.setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (g.panel->getDisplay().getThreshold(), 0.25f);
}

// Switched on again, the gate's display draws its dot afresh 10 ms later, though the level
// it reads has not moved (here the picture left from before is a cleared dot).
TEST (DynamicsDisplay, GateRedrawsShortlyAfterAnEnablementChange)
{
    MasterData data;
    GateDispPanel gate (data, gateId);
    gate.setBounds (0, 0, 200, 100);
    gate.setThreshAndRatio (0.5f, 0.5f);
    publishLevels (data, gateId, { 0.5 });
    gate.update();
    const auto drawn = gate.getDot().getPath().toString();
    ASSERT_FALSE (gate.getDot().getPath().isEmpty());

    gate.setEnabled (false);
    gate.getDot().setPath (juce::Path());
    gate.setEnabled (true);
    EXPECT_TRUE (zvtest::pumpUntil ([&]
    {
        gate.update();
        return ! gate.getDot().getPath().isEmpty();
    }, 2000));
    EXPECT_EQ (gate.getDot().getPath().toString(), drawn);
}

TEST (DynamicsDisplay, DotAndBarFromPublishedValues)
{
    MasterData data;
    GateDispPanel gate (data, gateId);
    gate.setBounds (0, 0, 200, 100);
    gate.setThreshAndRatio (0.5f, 0.5f);
    // Nothing published: no dot, no bar.
    gate.update();
    EXPECT_TRUE (gate.getDot().getPath().isEmpty());
    EXPECT_TRUE (gate.getBar().getPath().isEmpty());

    const auto p = gate.getPlot();
    struct Case
    {
        std::initializer_list<double> levels;
        float level;    // taken: the smallest, below 5e-5 as 0
        bool dot;
    };
    for (const auto& c : { Case { { 0.5, 0.25, 0.7 }, 0.25f, true }, Case { { 0.001 }, 0.001f, false },
                           Case { { 0.0005 }, 0.0005f, false }, Case { { 0.5, 3.0e-5, 0.7 }, 0.0f, false },
                           Case { { std::nan (""), 0.5 }, 0.0f, false }, Case { { 0.01, 0.02 }, 0.01f, true },
                           Case { { 2.0 }, 2.0f, true } })
    {
        SCOPED_TRACE (*(c.levels.end() - 1));
        publishLevels (data, gateId, c.levels);
        gate.update();
        EXPECT_FLOAT_EQ (gate.getLevel(), c.level);
        EXPECT_EQ (! gate.getDot().getPath().isEmpty(), c.dot);
        if (! c.dot)
            continue;
        const float n = (20.0f * std::log10 (c.level) + 60.0f) / 60.0f, t = 0.5f, s = gate.getSlope();
        // On the unity line above the threshold, on the expansion segment below it; not clamped.
        const float x = n >= t ? p.getX() + n * p.getWidth() : p.getX() + t * p.getWidth() + s * p.getWidth() * (n - t);
        const auto centre = gate.getDot().getPath().getBounds().getCentre();
        EXPECT_NEAR (centre.x, x, 0.01f);
        EXPECT_NEAR (centre.y, p.getY() + (1.0f - n) * p.getHeight(), 0.01f);
        EXPECT_NEAR (gate.getDot().getPath().getBounds().getWidth(), gate.getDotSize(), 0.01f);
    }
    // An empty list keeps the level.
    data.displayVectors.publish (gateId, nullptr, 0);
    gate.update();
    EXPECT_FLOAT_EQ (gate.getLevel(), 2.0f);

    // Gain reduction stepping 0 -> 1 shows half the way each read; the bar hangs from the meter's top.
    data.fxValues.publish (gateId * 100 + 50, 1.0f);
    for (float expected : { 0.5f, 0.75f, 0.875f })
    {
        gate.update();
        EXPECT_FLOAT_EQ (gate.getGainReduction(), expected);
        const auto b = gate.getBar().getPath().getBounds();
        EXPECT_NEAR (b.getY(), gate.getMeter().getY(), 1e-4f);
        EXPECT_NEAR (b.getHeight(), expected * gate.getMeter().getHeight(), 1e-3f);
    }

    // Compressor: the largest level, rising at once and falling by 10 % per frame; the bar
    // starts 12 % below the meter's top.
    CompDispPanel comp (data, compId);
    comp.setBounds (0, 0, 200, 100);
    comp.setThreshAndRatio (0.5f, 0.5f);
    comp.update();
    EXPECT_TRUE (comp.getDot().getPath().isEmpty());
    EXPECT_TRUE (comp.getBar().getPath().isEmpty());
    publishLevels (data, compId, { 0.1, 0.5, 0.2 });
    comp.update();
    EXPECT_FLOAT_EQ (comp.getLevel(), 0.5f);
    publishLevels (data, compId, { 0.1 });
    float expected = 0.5f;
    for (int frame = 0; frame < 3; ++frame)
    {
        expected = 0.1f * 0.1f + 0.9f * expected;
        comp.update();
        EXPECT_FLOAT_EQ (comp.getLevel(), expected) << frame;
    }
    publishLevels (data, compId, { 0.9 });
    comp.update();
    EXPECT_FLOAT_EQ (comp.getLevel(), 0.9f);
    // +6 dB reaches the plot's right edge.
    publishLevels (data, compId, { std::pow (10.0, 6.0 / 20.0) });
    comp.update();
    EXPECT_NEAR (comp.getDot().getPath().getBounds().getCentreX(), comp.getPlot().getRight(), 0.01f);
    data.fxValues.publish (compId * 100 + 50, 1.0f);
    comp.update();
    const auto bar = comp.getBar().getPath().getBounds();
    const auto meter = comp.getMeter();
    EXPECT_NEAR (bar.getY(), meter.getY() + 0.12f * meter.getHeight(), 1e-3f);
    EXPECT_NEAR (bar.getHeight(), 0.5f * 0.88f * meter.getHeight(), 1e-3f);
    // 14 % of the 186-px plot makes the strip (to the last column); the meter is its middle half.
    EXPECT_NEAR (comp.getMeter().getWidth(), 0.5f * (199.0f - (7.0f + 0.86f * 186.0f)), 0.01f);
    // Silence: the dot goes once the level is at or below -60 dB.
    publishLevels (data, compId, { 0.0 });
    for (int frame = 0; frame < 200; ++frame)
        comp.update();
    EXPECT_TRUE (comp.getDot().getPath().isEmpty());
    EXPECT_EQ (comp.getLevel(), 0.0f);
}

TEST (DynamicsDisplay, UpdatesStopWhenFoldedHiddenOrDisabled)
{
    for (int type : { 38, 37 })
    {
        SCOPED_TRACE (type);
        Rig rig;
        DynScene s (rig, type);
        ASSERT_NE (s.panel, nullptr);
        auto& p = *s.panel;
        auto& d = p.getDisplay();
        EXPECT_EQ (d.getTicker().getInterval(), type == 38 ? 60 : 0);
        zvtest::pump (400);
        ASSERT_TRUE (d.getTicker().isRunning());
        if (type == 38)
        {
            // Running, the gate reads every 60 ms. (The compressor's frames come with the
            // window's v-blank, which this test editor is not given; the editor screenshot
            // through the host shows them.)
            const auto before = d.getTicker().getFrameCount();
            EXPECT_TRUE (zvtest::pumpUntil ([&] { return d.getTicker().getFrameCount() - before >= 3; }))
                << d.getTicker().getFrameCount() - before;
        }
        struct Case
        {
            const char* what;
            std::function<void (bool)> set;
        };
        const Case cases[] = {
            { "folded", [&] (bool on) { p.getFoldButton().setToggleState (on, juce::dontSendNotification); } },
            { "hidden", [&] (bool on) { p.setVisible (! on); } },
            { "disabled", [&] (bool on) { p.setEnabled (! on); } },
            { "switched off", [&] (bool on)
              {
                  p.getTitleBar().powerButton.setToggleState (! on, juce::sendNotificationSync);
                  p.powerToggled();
              } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            c.set (true);
            EXPECT_TRUE (zvtest::pumpUntil ([&] { return ! d.getTicker().isRunning(); }));
            const auto frames = d.getTicker().getFrameCount();
            zvtest::pump (200);
            EXPECT_EQ (d.getTicker().getFrameCount(), frames);
            c.set (false);
            EXPECT_TRUE (zvtest::pumpUntil ([&] { return d.getTicker().isRunning(); }));
        }
        // Hiding the compressor's panel forgets the level and the reduction, so the first
        // frame after it shows again draws them afresh.
        publishLevels (*rig.data, p.getUnitId(), { 0.5 });
        rig.data->fxValues.publish (p.getUnitId() * 100 + 50, 1.0f);
        d.update();
        EXPECT_FLOAT_EQ (d.getLevel(), 0.5f);
        p.setVisible (false);
        EXPECT_EQ (d.getLevel(), type == 37 ? 0.0f : 0.5f);
        EXPECT_EQ (d.getGainReduction(), type == 37 ? 0.0f : 0.5f);
        p.setVisible (true);
    }
}

// A writer thread publishes lists of 65 and 513 levels (all of one value, the list's
// number) as fast as it can; every list a display copies is one whole list, and the writer
// runs its course however often the reader copies.
TEST (DynamicsThreading, LevelListHandOverIsWholeAndNeverBlocksTheWriter)
{
    MasterData data;
    GateDispPanel gate (data, gateId);
    CompDispPanel comp (data, compId);
    constexpr int writes = 20000;
    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        std::vector<double> list (513);
        for (int i = 1; i <= writes; ++i)
        {
            std::fill (list.begin(), list.end(), (double) i);
            data.displayVectors.publish (gateId, list.data(), i % 2 == 0 ? 65 : 513);
            data.displayVectors.publish (compId, list.data(), i % 2 == 0 ? 513 : 65);
            std::this_thread::yield();
        }
        done = true;
    });
    int whole = 0, torn = 0;
    while (! done.load())
    {
        for (DynamicsDispPanel* d : { static_cast<DynamicsDispPanel*> (&gate), static_cast<DynamicsDispPanel*> (&comp) })
        {
            d->update();
            const int n = d->getCopiedCount();
            if (n == 0)
                continue;
            ++whole;
            torn += n != 65 && n != 513;
            for (int k = 1; k < n; ++k)
                if (d->getCopied (k) != d->getCopied (0))
                {
                    ++torn;
                    break;
                }
        }
    }
    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (whole, 0);
    // The last lists: 65 values for the gate, 513 for the compressor, all the last number.
    gate.update();
    comp.update();
    EXPECT_EQ (gate.getCopiedCount(), 65);
    EXPECT_EQ (comp.getCopiedCount(), 513);
    EXPECT_EQ (comp.getCopied (512), (double) writes);
}

TEST (DynamicsPanels, LayoutsAndPower)
{
    Rig rig;
    DynScene gate (rig, 38), comp (rig, 37);
    ASSERT_NE (gate.panel, nullptr);
    ASSERT_NE (comp.panel, nullptr);
    // Gate, 148 x 200: main box over the Atk / Rel strip; 33 x 12 boxes.
    auto& g = *gate.panel;
    EXPECT_EQ (g.findControl ("b")->getBounds(), juce::Rectangle<int> (28, 144, 56, 52));
    EXPECT_EQ (g.findControl ("c")->getBounds(), juce::Rectangle<int> (86, 144, 56, 52));
    EXPECT_EQ (g.findControl ("d")->getBounds(), juce::Rectangle<int> (50, 121, 33, 12));
    EXPECT_EQ (g.findControl ("e")->getBounds(), juce::Rectangle<int> (107, 121, 33, 12));
    EXPECT_EQ (g.getDisplay().getBounds(), juce::Rectangle<int> (30, 6, 112, 107));
    const auto gl = g.getLabelPath().getPath().getBounds();
    EXPECT_GE (gl.getX(), 30.0f);
    EXPECT_LE (gl.getRight(), 103.0f);
    // Compressor, 262 x 200: c = 87, a 143-px display box and a 74-px column.
    auto& c = *comp.panel;
    const char* knobs[] = { "b", "c", "d", "e" };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (c.findControl (knobs[k])->getBounds(), juce::Rectangle<int> (28 + 58 * k, 144, 56, 52)) << k;
    EXPECT_EQ (c.getDisplay().getBounds(), juce::Rectangle<int> (30, 6, 139, 130));
    EXPECT_EQ (c.findControl ("f")->getBounds(), juce::Rectangle<int> (180, 24, 70, 23));
    EXPECT_EQ (c.findControl ("g")->getBounds(), juce::Rectangle<int> (180, 70, 70, 23));
    EXPECT_EQ (c.findControl ("h")->getBounds(), juce::Rectangle<int> (181, 106, 68, 22));
    const auto frame = c.getCardPath().getPath().getBounds();
    EXPECT_EQ (frame, juce::Rectangle<float> (28, 4, 230, 134));

    // A panel too narrow or low for its content lays out without negative sizes.
    for (auto* p : { static_cast<FX_DynamicsPnl*> (&g), static_cast<FX_DynamicsPnl*> (&c) })
    {
        p->setSize (p->getWidth(), 40);
        EXPECT_GE (p->getDisplay().getWidth(), 0);
        EXPECT_EQ (p->getDisplay().getHeight(), 0);
        p->getDisplay().setThreshAndRatio (0.5f, 0.5f);
        p->getDisplay().update();
        p->setSize (p->getWidth(), 200);
    }

    // Power off: labels and display hidden, every control disabled; on again: all back.
    for (auto* p : { static_cast<FX_DynamicsPnl*> (&g), static_cast<FX_DynamicsPnl*> (&c) })
    {
        p->getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
        p->powerToggled();
        EXPECT_FALSE (p->getDisplay().isVisible());
        EXPECT_FALSE (p->getLabelPath().isVisible());
        for (int i = 0; i < p->getNumControls(); ++i)
            EXPECT_FALSE (p->getControl (i)->isEnabled()) << i;
        p->resized();
        EXPECT_FALSE (p->getDisplay().isVisible());
        p->getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
        p->powerToggled();
        EXPECT_TRUE (p->getDisplay().isVisible());
        EXPECT_TRUE (p->getLabelPath().isVisible());
    }
    // The gate's display shows only its grid while disabled; the compressor's keeps everything.
    g.getDisplay().setEnabled (false);
    EXPECT_TRUE (g.getDisplay().getGrid().isVisible());
    EXPECT_FALSE (g.getDisplay().getCurve().isVisible());
    EXPECT_FALSE (g.getDisplay().getDot().isVisible());
    c.getDisplay().setEnabled (false);
    EXPECT_TRUE (c.getDisplay().getCurve().isVisible());
    EXPECT_TRUE (c.getDisplay().getDot().isVisible());
}

// Both panels drawn at 1x and 2x with a level and a gain reduction published: the white dot
// and the grey bar show.
TEST_F (DynRender, GateAndCompressor)
{
    Rig rig;
    for (int type : { 38, 37 })
    {
        DynScene s (rig, type);
        ASSERT_NE (s.panel, nullptr);
        auto& p = *s.panel;
        const int w = p.getPanelHeight();
        s.lane.setBounds (0, 0, w + 8, 208);
        p.setBounds (4, 4, w, 200);
        zvtest::pump (700);
        const int id = p.getUnitId();
        publishLevels (*rig.data, id, { 0.3, 0.35 });
        rig.data->fxValues.publish (id * 100 + 50, 0.6f);
        auto& d = p.getDisplay();
        d.update();
        d.update();
        const auto origin = d.getPosition().toFloat() + juce::Point<float> (4.0f, 4.0f);
        const auto dot = d.getDot().getPath().getBounds().getCentre() + origin;
        const auto bar = d.getBar().getPath().getBounds().getCentre() + origin;
        for (float scale : { 1.0f, 2.0f })
        {
            auto image = zvtest::paint ((int) ((float) (w + 8) * scale), (int) (208 * scale), [&] (juce::Graphics& gr)
            {
                gr.addTransform (juce::AffineTransform::scale (scale));
                s.lane.paintEntireComponent (gr, false);
            }, juce::Colour (0xff191a1b));
            EXPECT_GT (image.getPixelAt ((int) (dot.x * scale), (int) (dot.y * scale)).getBrightness(), 0.95f) << type;
            const auto barPixel = image.getPixelAt ((int) (bar.x * scale), (int) (bar.y * scale));
            EXPECT_NEAR (barPixel.getRed(), 0xa0, 6) << type;
            ASSERT_TRUE (zvtest::keepPng (image, juce::String (type == 38 ? "gate-" : "compressor-")
                                                     + juce::String (scale, 1) + "x.png"));
        }
    }
}
