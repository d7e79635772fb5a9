// The scope panel: zoom texts and factor, the view keeping its last block and drawing
// nothing while off, the flat view of a unit left without a queue, a scope added outside the
// editor getting its panel at the next re-sync, layout, power and Initialize.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/FxRack.h"
#include "gui/fxpanels/FX_ScopePnl.h"
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FxSelector.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace paneltest;

namespace
{
struct ScopeRender : zvtest::LookTest
{
};

struct ScopeScene : EffectPanelScene<FX_ScopePnl>
{
    explicit ScopeScene (Rig& rig) : EffectPanelScene (rig, 51) {}
    juce::Slider& zoom() { return *dynamic_cast<juce::Slider*> (panel->findControl ("c")); }
    FxSelector& source() { return *dynamic_cast<FxSelector*> (panel->findControl ("b")); }
};

std::vector<float> sine (float amplitude)
{
    std::vector<float> block (512);
    for (int i = 0; i < 512; ++i)
        block[(size_t) i] = amplitude * std::sin (juce::MathConstants<float>::twoPi * 3.0f * (float) i / 512.0f);
    return block;
}

juce::Image render (ScopeComponent<float>& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, false);
    return image;
}

// The topmost and bottommost rows the trace reaches.
std::pair<int, int> traceRows (const juce::Image& image)
{
    int top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 100)
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    return { top, bottom };
}
} // namespace

TEST (ScopePanel, ZoomTextsAndFactorOnBindAndChange)
{
    struct Text { double x; const char* text; };
    for (const auto& t : { Text { 0.0, "x0.00" }, Text { 0.25, "x1.00" }, Text { 1.0, "x4.00" }, Text { 0.3333, "x1.33" } })
        EXPECT_EQ (FX_ScopePnl::zoomText (t.x), t.text) << t.x;

    Rig rig;
    // A stored zoom is taken at binding.
    rig.unit ("F", 51100).setProperty ("c", 0.5, nullptr);
    ScopeScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    EXPECT_EQ (p.getPanelHeight(), 200);
    EXPECT_FLOAT_EQ (p.getScope().zoom, 2.0f);
    EXPECT_EQ (s.zoom().getTextFromValue (s.zoom().getValue()), "x2.00");
    EXPECT_EQ (s.zoom().getTooltip(), "Sets the zoom factor.");
    EXPECT_EQ ((int) s.zoom().getProperties()["numlines"], 20);
    EXPECT_EQ (s.source().getButton (1).getButtonText(), "R");
    EXPECT_EQ (s.source().getButton (0).getTooltip(), "Selects the filter type");

    // Dragging the box, undo and a write from elsewhere all reach the view.
    rig.undo.beginNewTransaction();
    s.zoom().setValue (1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.getScope().zoom, 4.0f);
    rig.undo.undo();
    EXPECT_FLOAT_EQ (p.getScope().zoom, 2.0f);
    p.getUnitTree().setProperty ("c", 0.0, nullptr);
    EXPECT_FLOAT_EQ (p.getScope().zoom, 0.0f);

    // A new unit: x1.00 and "L", without an undo step.
    Rig fresh;
    ScopeScene n (fresh);
    EXPECT_FLOAT_EQ (n.panel->getScope().zoom, 1.0f);
    EXPECT_EQ (n.zoom().getTextFromValue (n.zoom().getValue()), "x1.00");
    EXPECT_EQ (n.source().getSelectedIndex(), 0);
    EXPECT_EQ ((int) n.panel->getUnitTree()["b"], 0);
    EXPECT_FALSE (fresh.undo.canUndo());
}

TEST (ScopePanel, TheViewScalesKeepsItsLastBlockAndDrawsNothingWhileOff)
{
    Rig rig;
    ScopeScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto& view = p.getScope();
    auto& queue = rig.data->scopeQueues.getQueue (p.getQueueIndex());
    view.setBounds (0, 0, 200, 101);

    // Before the first block: a flat line through the middle.
    EXPECT_EQ (traceRows (render (view)), (std::pair<int, int> { 50, 50 }));

    // x1.00: 0.5 reaches the edges; x4.00: 0.125 fills the view; x0.00: flat; beyond 1 clamps.
    struct Case { double zoom; float amplitude; int top, bottom; };
    for (const auto& c : { Case { 0.25, 0.5f, 0, 100 }, Case { 1.0, 0.125f, 0, 100 }, Case { 0.0, 1.0f, 50, 50 },
                           Case { 0.125, 3.0f, 0, 100 }, Case { 0.125, 0.25f, 37, 63 } })
    {
        p.getUnitTree().setProperty ("c", c.zoom, nullptr);
        queue.writeBlock (sine (c.amplitude).data());
        view.pollQueue();
        const auto rows = traceRows (render (view));
        EXPECT_NEAR (rows.first, c.top, 1) << c.zoom << " " << c.amplitude;
        EXPECT_NEAR (rows.second, c.bottom, 1) << c.zoom << " " << c.amplitude;
    }

    // No new block: the last one stays.
    const auto last = view.getSamples();
    view.pollQueue();
    view.pollQueue();
    EXPECT_EQ (view.getSamples(), last);

    // Off: nothing drawn, the selector and box greyed but in sight, the label gone.
    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p.powerToggled();
    EXPECT_EQ (zvtest::maxAlpha (render (view)), 0);
    EXPECT_TRUE (s.source().isVisible());
    EXPECT_FALSE (s.source().isEnabled());
    EXPECT_FALSE (s.zoom().isEnabled());
    EXPECT_FALSE (p.getLabelPath().isVisible());
    p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
    p.powerToggled();
    EXPECT_GT (zvtest::maxAlpha (render (view)), 100);
}

TEST (ScopePanel, AUnitWithoutAFreeQueueStillGetsItsPanelWithAFlatView)
{
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);
    std::vector<std::unique_ptr<FX_UnitPanelBase>> panels (17);
    for (int i = 0; i < 17; ++i)
        createUnitPanel (panels[(size_t) i], 51100 + i, 51, rig.unit ("F", 51100 + i), rig.undo, *rig.data, lane);
    std::set<int> queues;
    for (int i = 0; i < 16; ++i)
        queues.insert (dynamic_cast<FX_ScopePnl&> (*panels[(size_t) i]).getQueueIndex());
    EXPECT_EQ (queues.size(), 16u);

    auto* last = dynamic_cast<FX_ScopePnl*> (panels[16].get());
    ASSERT_NE (last, nullptr);
    last->setAttaches (last->getUnitTree());
    EXPECT_EQ (last->getQueueIndex(), -1);
    for (int q = 0; q < 16; ++q)
        rig.data->scopeQueues.getQueue (q).writeBlock (sine (0.5f).data());
    last->getScope().setBounds (0, 0, 100, 41);
    last->getScope().pollQueue();
    EXPECT_EQ (traceRows (render (last->getScope())), (std::pair<int, int> { 20, 20 }));

    // A queue freed by a removed unit serves the next one made.
    panels[3].reset();
    std::unique_ptr<FX_UnitPanelBase> next;
    createUnitPanel (next, 51200, 51, rig.unit ("F", 51200), rig.undo, *rig.data, lane);
    EXPECT_GE (dynamic_cast<FX_ScopePnl&> (*next).getQueueIndex(), 0);
}

TEST (ScopePanel, AScopeAddedOutsideTheEditorGetsItsPanelAtTheNextResync)
{
    AudioPluginAudioProcessor proc;
    proc.masterTree.setProperty ("Z_c0", "FX:51100", nullptr);
    proc.masterTree.setProperty ("Z_c1", "FX:", nullptr);
    proc.masterTree.setProperty ("Z_c2", "FX:", nullptr);
    proc.masterTree.setProperty ("Z_f", 0, nullptr);
    zvtest::TestEditor editor (proc.masterData, proc.masterTree, proc.undoManager);
    FX_MainPanel rack (proc.parameterState, proc.masterTree, proc.undoManager, proc.masterData);
    rack.setBounds (0, 0, 1264, 320);
    for (int i = 0; i < 3; ++i)
        rack.getLaneContent (i).syncFromModel();
    zvtest::pump (60);
    auto& lane = rack.getLaneContent (0);
    ASSERT_EQ (lane.getNumEntries(), 1);
    EXPECT_EQ (lane.findPanel (51100), nullptr);
    EXPECT_EQ (proc.masterTree.getProperty ("Z_c0").toString(), "FX:51100");

    // In the editor, the next re-sync (as after undo) builds it, with its own id.
    editor.addAndMakeVisible (rack);
    rack.refreshAfterUndo();
    zvtest::pump (60);
    ASSERT_EQ (lane.getNumEntries(), 1);
    auto* panel = dynamic_cast<FX_ScopePnl*> (lane.findPanel (51100));
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getUnitId(), 51100);
    EXPECT_GE (panel->getQueueIndex(), 0);
    EXPECT_EQ (proc.masterTree.getProperty ("Z_c0").toString(), "FX:51100");
    EXPECT_TRUE (panel->getUnitTree().hasProperty ("c"));
}

TEST (ScopePanel, LayoutAndInitialize)
{
    Rig rig;
    ScopeScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    p.setBounds (0, 0, 200, 250);
    EXPECT_EQ (p.getScope().getBounds(), juce::Rectangle<int> (30, 6, 164, 215));
    EXPECT_EQ (p.getDisplayArea(), juce::Rectangle<float> (29.0f, 5.0f, 166.0f, 217.0f));
    EXPECT_EQ (s.source().getBounds(), juce::Rectangle<int> (29, 225, 66, 20));
    EXPECT_EQ (s.zoom().getBounds(), juce::Rectangle<int> (145, 227, 48, 16));
    EXPECT_EQ (s.source().getButton (0).getBounds(), juce::Rectangle<int> (2, 1, 30, 18));
    EXPECT_EQ (s.source().getButton (1).getBounds(), juce::Rectangle<int> (34, 1, 30, 18));
    const auto label = p.getLabelPath().getPath().getBounds();
    EXPECT_GE (label.getX(), 97.0f);
    EXPECT_LE (label.getRight(), 141.0f);
    // Cards: the scope card and the two strip cards span the working area.
    const auto cards = p.getCardPath().getPath().getBounds();
    EXPECT_EQ (cards, juce::Rectangle<float> (28.0f, 4.0f, 168.0f, 242.0f));

    // A lane too low for the strip.
    p.setBounds (0, 0, 200, 12);
    EXPECT_GE (p.getScope().getHeight(), 0);
    EXPECT_GE (s.zoom().getHeight(), 0);
    EXPECT_GE (s.source().getHeight(), 0);
    p.setBounds (0, 0, 200, 250);

    // Initialize: zoom x1.00 and "L" again, undoably.
    auto tree = p.getUnitTree();
    s.source().getButton (1).triggerClick();
    s.zoom().setValue (0.9, juce::sendNotificationSync);
    zvtest::pump (30);
    EXPECT_EQ ((int) tree["b"], 1);
    rig.undo.beginNewTransaction();
    p.initialize();
    zvtest::pump (30);
    EXPECT_EQ ((int) tree["b"], 0);
    EXPECT_NEAR ((double) tree["c"], 0.25, 1e-9);
    EXPECT_FLOAT_EQ (p.getScope().zoom, 1.0f);
    EXPECT_EQ (s.source().getSelectedIndex(), 0);
    rig.undo.undo();
    zvtest::pump (30);
    EXPECT_EQ ((int) tree["b"], 1);
    EXPECT_NEAR ((double) tree["c"], 0.9, 1e-9);
}

// Drawn at 1x and 2x tracing a sine: the trace in its card, the strip below.
TEST_F (ScopeRender, Tracing)
{
    Rig rig;
    ScopeScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    s.frame (200, 250);
    zvtest::pump (400);
    p.updatePowerState();
    rig.data->scopeQueues.getQueue (p.getQueueIndex()).writeBlock (sine (0.4f).data());
    p.getScope().pollQueue();
    const auto view = p.getScope().getBounds().toFloat().translated (4.0f, 4.0f);
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = paneltest::paintLane (s.lane, 208, 258, scale);
        // The trace peaks 0.4 x the height above the middle and dips as far below it.
        for (auto [sample, sign] : { std::pair { 128.0f / 3.0f, -1.0f }, std::pair { 128.0f, 1.0f } })
        {
            const float x = view.getX() + view.getWidth() * sample / 511.0f;
            const float y0 = view.getCentreY() + sign * 0.4f * view.getHeight();
            float lit = 0.0f;
            for (float y = y0 - 2.0f; y < y0 + 2.0f; y += 0.5f)
                lit = juce::jmax (lit, image.getPixelAt ((int) (x * scale), (int) (y * scale)).getBrightness());
            EXPECT_GT (lit, 0.5f) << sample;
        }
        EXPECT_LT (image.getPixelAt ((int) ((view.getX() + 20.0f) * scale), (int) ((view.getY() + 3.0f) * scale)).getBrightness(), 0.2f);

        ASSERT_TRUE (paneltest::writePng (image, "scope", scale));
    }
}
