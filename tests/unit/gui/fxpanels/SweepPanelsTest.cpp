// The BBP flanger, flanger, tri-chorus and tremolo/pan panels on the modulation-effect
// layout: their texts, defaults, selectors and sync toggles with the undo manager, power,
// Initialize and layouts; and the tremolo/pan wave display fed through the value map.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_ModFxPanels.h"
#include "gui/fxpanels/FX_TrePanPnl.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
struct SweepRow
{
    int type;
    const char* cls;
    std::vector<std::pair<const char*, double>> defaults;
    std::vector<const char*> knobTexts; // at the defaults
    const char* wave;                   // the selector's property
    bool selectorHides;                 // power off hides it (else greys it)
    const char* sync;                   // the sync toggle's property, or nullptr
};

const std::vector<SweepRow>& rows()
{
    static const std::vector<SweepRow> r = {
        { 19, "FX_BbpFlangerPnl",
          { { "b", 0 }, { "c0", 0.25 }, { "d0", 0.5 }, { "e0", 0.85 }, { "f0", 0 }, { "g0", 0.5 }, { "h0", 0.5 },
            { "i", 0 }, { "j", 0.9 }, { "k", 0 } },
          { "0.16 Hz", "50 %", "+70 %", "0 %", "0.0 dB", "50 %" }, "b", true, "k" },
        { 18, "FX_FlangerPnl",
          { { "b", 0 }, { "c0", 0.2 }, { "d0", 0.5 }, { "e0", 0.9 }, { "f0", 0.8 }, { "g0", 0 }, { "h0", 1 },
            { "i", 0 }, { "j", 0.9 }, { "k", 0 } },
          { "0.12 Hz", "5.2 ms", "90 %", "+60 %", "0 %", "100 %" }, "b", true, "k" },
        { 16, "FX_TriChorusPnl",
          { { "b", 0 }, { "c0", 0.5 }, { "d0", 0.5 }, { "e0", 0.5 }, { "f0", 0.7 }, { "g0", 1 }, { "h0", 1 },
            { "i", 0 }, { "j", 0.8 } },
          { "50 %", "50 %", "50 %", "1.33 Hz", "100 %", "100 %" }, "b", true, nullptr },
        { 22, "FX_TrePanPnl",
          { { "b", 1 }, { "c0", 0.5 }, { "d0", 1 }, { "e0", 0 }, { "f0", 0 }, { "g0", 0 }, { "h0", 0.5 }, { "i", 0 } },
          { "1/2", "100 %", "0", "0", "0", "0.0 dB" }, "i", false, "b" },
    };
    return r;
}

int actionsOf (juce::UndoManager& undo, std::function<void()> change)
{
    undo.beginNewTransaction();
    const int before = undo.getNumActionsInCurrentTransaction();
    change();
    return undo.getNumActionsInCurrentTransaction() - before;
}
} // namespace

TEST (SweepPanels, ValueTexts)
{
    struct Case { TextRule rule; double x; bool synced; const char* text; };
    const Case cases[] = {
        // BBP flanger and flanger rate: 0.05 .. 10 Hz, or the 26 synced rates.
        { TextRule::flangerRate, 0.0, false, "0.05 Hz" },  { TextRule::flangerRate, 0.25, false, "0.16 Hz" },
        { TextRule::flangerRate, 0.2, false, "0.12 Hz" },  { TextRule::flangerRate, 0.5, false, "0.59 Hz" },
        { TextRule::flangerRate, 1.0, false, "10.00 Hz" }, { TextRule::flangerRate, 0.0, true, "64" },
        { TextRule::flangerRate, 0.25, true, "4" },        { TextRule::flangerRate, 0.2, true, "6" },
        { TextRule::flangerRate, 0.5, true, "1/2" },       { TextRule::flangerRate, 1.0, true, "1/64" },
        // Feedback, -100 .. +100 %.
        { TextRule::signedPercent, 0.85, false, "+70 %" }, { TextRule::signedPercent, 0.8, false, "+60 %" },
        { TextRule::signedPercent, 0.5, false, "0 %" },    { TextRule::signedPercent, 0.0, false, "-100 %" },
        { TextRule::signedPercent, 1.0, false, "+100 %" },
        // Cutoff boxes.
        { TextRule::highPass, 0.0, false, "20.0Hz" },      { TextRule::highPass, 0.5, false, "141.4Hz" },
        { TextRule::highPass, 1.0, false, "1000.0Hz" },    { TextRule::lowPass, 0.0, false, "800.0Hz" },
        { TextRule::lowPass, 0.5, false, "4000.0Hz" },     { TextRule::lowPass, 0.9, false, "14495.6Hz" },
        { TextRule::lowPass, 0.8, false, "10506.1Hz" },    { TextRule::lowPass, 1.0, false, "20000.0Hz" },
        // Flanger delay, 2 .. 20 ms.
        { TextRule::chorusDelay, 0.0, false, "2 ms" },     { TextRule::chorusDelay, 0.5, false, "5.2 ms" },
        { TextRule::chorusDelay, 1.0, false, "20 ms" },
        // Tri-chorus rate, 0.1 .. 7 Hz.
        { TextRule::triChorusRate, 0.0, false, "0.10 Hz" }, { TextRule::triChorusRate, 0.7, false, "1.33 Hz" },
        { TextRule::triChorusRate, 1.0, false, "7.00 Hz" },
        // Tremolo/pan rate, 0.05 .. 20 Hz, or synced.
        { TextRule::tremoloRate, 0.0, false, "0.05 Hz" },  { TextRule::tremoloRate, 0.5, false, "1.14 Hz" },
        { TextRule::tremoloRate, 1.0, false, "20.00 Hz" }, { TextRule::tremoloRate, 0.2, true, "6" },
        { TextRule::tremoloRate, 0.98, true, "1/48" },     { TextRule::tremoloRate, 1.0, true, "1/64" },
        { TextRule::percent, 0.333, false, "33 %" },       { TextRule::plainAmount, 0.5, false, "50" },
        { TextRule::gain, 0.0, false, "-12.0 dB" },        { TextRule::gain, 1.0, false, "+12.0 dB" },
        // Tape stop time: 50 .. 4000 ms, or the mixed note values from 1/64.
        { TextRule::tapeStopTime, 0.0, false, "50 ms" },   { TextRule::tapeStopTime, 0.5, false, "447 ms" },
        { TextRule::tapeStopTime, 1.0, false, "4000 ms" }, { TextRule::tapeStopTime, 0.0, true, "1/64" },
        { TextRule::tapeStopTime, 0.1, true, "1/48" },     { TextRule::tapeStopTime, 0.5, true, "1/6" },
        { TextRule::tapeStopTime, 1.0, true, "1/1" },
        // Whatever a state holds, a text is one of the rule's own.
        { TextRule::tapeStopTime, std::numeric_limits<double>::quiet_NaN(), true, "1/64" },
        { TextRule::signedPercent, 7.0, false, "+100 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (applyTextRule (c.rule, c.x, c.synced), c.text) << (int) c.rule << " at " << c.x << " synced " << c.synced;
}

TEST (SweepPanels, DefaultsKeysSelectorsPowerAndInitialize)
{
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.cls);
        Rig rig;
        EffectPanelScene<FX_TablePnl> scene (rig, row.type);
        ASSERT_NE (scene.panel, nullptr);
        auto& p = *scene.panel;
        auto tree = p.getUnitTree();
        const int id = p.getUnitId();
        EXPECT_EQ (p.getPanelHeight(), 200);

        // A bare tree gets every default, without an undo step.
        for (auto [name, value] : row.defaults)
            EXPECT_NEAR ((double) tree[name], value, 1.0e-6) << name;
        EXPECT_FALSE (rig.undo.canUndo());

        auto knobs = knobsOf (p);
        ASSERT_EQ (knobs.size(), row.knobTexts.size());
        for (size_t k = 0; k < knobs.size(); ++k)
        {
            EXPECT_EQ (knobs[k]->knob.getTextFromValue (knobs[k]->knob.getValue()), row.knobTexts[k]) << k;
            EXPECT_EQ (knobs[k]->displayKey, id * 100 + (int) k);
            EXPECT_TRUE (knobs[k]->knob.getTooltip().startsWith (k == 2 && row.type == 22 ? "Controls the shape" : ""));
            EXPECT_FALSE (knobs[k]->knob.getTooltip().isEmpty()) << k;
        }

        // A selector click is one undo step; undo re-selects once the strip syncs.
        auto* wave = dynamic_cast<FxSelector*> (p.findControl (row.wave));
        ASSERT_NE (wave, nullptr);
        // The BBP flanger sweeps down or up: its look draws the falling and rising ramps.
        const juce::StringArray icons = row.type == 19 ? juce::StringArray { "13", "12" }
                                      : row.type == 22 ? juce::StringArray { "0", "4", "13", "12" }
                                                       : juce::StringArray { "0", "4" };
        ASSERT_EQ (wave->getNumButtons(), icons.size());
        for (int i = 0; i < icons.size(); ++i)
            EXPECT_EQ (wave->getButton (i).getButtonText(), icons[i]) << i;
        EXPECT_EQ (actionsOf (rig.undo, [&] { wave->getButton (1).triggerClick(); zvtest::pump (20); }), 1);
        EXPECT_EQ ((int) tree[row.wave], 1);
        EXPECT_EQ (wave->getSelectedIndex(), 1);
        rig.undo.undo();
        EXPECT_EQ ((int) tree[row.wave], 0);
        zvtest::pump (160);
        zvtest::pumpUntil ([&] { return wave->getSelectedIndex() == 0; }); // the selector syncs on a timer
        EXPECT_EQ (wave->getSelectedIndex(), 0);
        EXPECT_TRUE (wave->getButton (0).getToggleState());
        rig.undo.clearUndoHistory();

        // Initialize writes the wave only when it changes: a second Initialize writes
        // nothing, one after a wave change just the wave (and the tremolo/pan's sync).
        p.initialize();
        zvtest::pump (20);
        EXPECT_EQ (actionsOf (rig.undo, [&] { p.initialize(); }), 0);
        const int syncWrites = row.type == 22 ? 1 : 0;
        if (row.type == 22)
        {
            // Starts synced, Initialize turns sync off: the Rate shows hertz.
            EXPECT_FALSE ((bool) tree["b"]);
            EXPECT_EQ (knobs[0]->knob.getTextFromValue (0.5), "1.14 Hz");
            tree.setProperty ("b", true, nullptr);
        }
        tree.setProperty (row.wave, 1, nullptr);
        EXPECT_TRUE (zvtest::pumpUntil ([&] { return wave->getSelectedIndex() == 1; }));
        EXPECT_EQ (actionsOf (rig.undo, [&] { p.initialize(); }), 1 + syncWrites);
        EXPECT_EQ ((int) tree[row.wave], 0);

        // Power off: the selector hides (tremolo/pan: greys), the labels go, the rest greys.
        p.resized();
        p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
        p.updatePowerState();
        EXPECT_FALSE (p.getLabelPath().isVisible());
        EXPECT_TRUE (p.getCardPath().isVisible());
        for (int i = 0; i < p.getNumControls(); ++i)
        {
            auto* c = p.getControl (i);
            if (c == wave && row.selectorHides)
                EXPECT_FALSE (c->isVisible()) << i;
            else
                EXPECT_FALSE (c->isEnabled()) << i;
        }
        p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
        p.updatePowerState();
        EXPECT_TRUE (wave->isVisible());
        for (int i = 0; i < p.getNumControls(); ++i)
            EXPECT_TRUE (p.getControl (i)->isEnabled()) << i;
        EXPECT_EQ (p.getLabelPath().getPath().isEmpty(), row.type == 22); // HP / LP elsewhere
    }
}

TEST (SweepPanels, OutOfRangeSelectorValuesClamp)
{
    for (const auto& row : rows())
        for (auto [stored, shown] : { std::pair<double, int> { 7.0, -1 }, { -3.0, 0 } })
        {
            SCOPED_TRACE (juce::String (row.cls) + " " + juce::String (stored));
            Rig rig;
            rig.unit ("F", row.type * 1000 + 100).setProperty (row.wave, stored, nullptr);
            EffectPanelScene<FX_TablePnl> scene (rig, row.type);
            auto* wave = dynamic_cast<FxSelector*> (scene.panel->findControl (row.wave));
            ASSERT_NE (wave, nullptr);
            const int expected = shown < 0 ? wave->getNumButtons() - 1 : shown;
            EXPECT_EQ (wave->getSelectedIndex(), expected);
            for (int i = 0; i < wave->getNumButtons(); ++i)
                EXPECT_EQ (wave->getButton (i).getToggleState(), i == expected) << i;
        }
}

TEST (SweepPanels, SyncTogglesWriteOnlyTheirPropertyAndSwitchTheRateText)
{
    for (const auto& row : rows())
    {
        if (row.sync == nullptr)
            continue;
        SCOPED_TRACE (row.cls);
        Rig rig;
        EffectPanelScene<FX_TablePnl> scene (rig, row.type);
        auto& p = *scene.panel;
        auto* sync = dynamic_cast<AniButton*> (p.findControl (row.sync));
        ASSERT_NE (sync, nullptr);
        EXPECT_EQ (sync->getButtonText(), "sync");
        EXPECT_EQ (sync->getTooltip(), "BPM synced speed");
        EXPECT_EQ (sync->getProperties()["cnrflg"].toString(), "0010");
        auto* rate = knobsOf (p)[0];
        const bool wasOn = sync->getToggleState();
        juce::StringArray written;
        {
            ChangeLog log (p.getUnitTree());
            rig.undo.beginNewTransaction();
            sync->triggerClick();
            zvtest::pump (20);
            written = log.names;
        }
        EXPECT_EQ (written, juce::StringArray (row.sync));
        EXPECT_NE ((bool) p.getUnitTree()[row.sync], wasOn);
        // The text follows the toggle when next built; the value stays.
        const double v = rate->knob.getValue();
        const auto synced = applyTextRule (row.type == 22 ? TextRule::tremoloRate : TextRule::flangerRate, v, true);
        const auto free = applyTextRule (row.type == 22 ? TextRule::tremoloRate : TextRule::flangerRate, v, false);
        EXPECT_EQ (rate->knob.getTextFromValue (v), wasOn ? free : synced);
        rig.undo.undo();
        zvtest::pump (20);
        EXPECT_EQ (rate->knob.getTextFromValue (v), wasOn ? synced : free);
        EXPECT_EQ (rate->knob.getValue(), v);
    }
}

TEST (SweepPanels, LayoutsAtTheirWidth)
{
    Rig rig;
    // 200 px wide, 200 high: content 176, working width 168; third knob 52 px.
    struct Case { int type; const char* upper[3]; const char* lower[3]; const char* sync; int syncWidth; juce::Rectangle<int> selector; };
    const Case cases[] = {
        { 19, { "c", "d", "e" }, { "f", "g", "h" }, "k", 83, { 113, 64, 82, 20 } },
        { 18, { "c", "d", "e" }, { "f", "g", "h" }, "k", 83, { 113, 64, 82, 20 } },
        { 16, { "c", "d", "e" }, { "f", "g", "h" }, nullptr, 0, { 29, 64, 166, 20 } },
        { 22, { "c", "d", "e" }, { "f", "g", "h" }, "b", 50, { 80, 65, 115, 18 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        EffectPanelScene<FX_TablePnl> scene (rig, c.type);
        auto& p = *scene.panel;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (p.findControl (c.upper[i])->getBounds(), juce::Rectangle<int> (28 + 58 * i, 90, i < 2 ? 56 : 52, 52));
            EXPECT_EQ (p.findControl (c.lower[i])->getBounds(), juce::Rectangle<int> (28 + 58 * i, 144, i < 2 ? 56 : 52, 52));
        }
        if (c.sync != nullptr)
            EXPECT_EQ (p.findControl (c.sync)->getBounds(), juce::Rectangle<int> (28, 63, c.syncWidth, 22));
        const char* wave = c.type == 22 ? "i" : "b";
        EXPECT_EQ (p.findControl (wave)->getBounds(), c.selector);
        if (c.type != 22)
        {
            // HP / LP halves of 79 px, boxes 65 px wide (r = 7).
            EXPECT_EQ (p.findControl ("i")->getWidth(), 65);
            EXPECT_EQ (p.findControl ("j")->getWidth(), 65);
            EXPECT_EQ (p.findControl ("j")->getX() - p.findControl ("i")->getX(), 79);
        }
    }

    // The tri-chorus at 250 px high, as measured: filter box (28, 4, 168, 108).
    EffectPanelScene<FX_TablePnl> tri (rig, 16);
    tri.panel->setBounds (0, 0, 200, 250);
    auto& t = *tri.panel;
    EXPECT_EQ (t.findControl ("f")->getBounds(), juce::Rectangle<int> (28, 194, 56, 52));
    EXPECT_EQ (t.findControl ("g")->getBounds(), juce::Rectangle<int> (86, 194, 56, 52));
    EXPECT_EQ (t.findControl ("h")->getBounds(), juce::Rectangle<int> (144, 194, 52, 52));
    EXPECT_EQ (t.findControl ("c")->getBounds(), juce::Rectangle<int> (28, 140, 56, 52));
    EXPECT_EQ (t.findControl ("b")->getBounds(), juce::Rectangle<int> (29, 114, 166, 20));
    EXPECT_EQ (t.findControl ("i")->getBounds(), juce::Rectangle<int> (40, 42, 65, 64));
    EXPECT_EQ (t.findControl ("j")->getBounds(), juce::Rectangle<int> (119, 42, 65, 64));
    const auto card = t.getCardPath().getPath().getBounds();
    EXPECT_EQ (card.getY(), 4.0f);
    EXPECT_EQ (card.getBottom(), 135.0f); // down to the strip's bottom

    // The tremolo/pan display: the card less 4 px at the sides and 2 px at top and bottom.
    EffectPanelScene<FX_TrePanPnl> tp (rig, 22);
    const auto d = tp.panel->getDisplay().getBounds();
    EXPECT_EQ (d, juce::Rectangle<int> (32, 6, 160, 54));
    // A low lane leaves the display without height, never negative.
    tp.panel->setBounds (0, 0, 200, 100);
    EXPECT_EQ (tp.panel->getDisplay().getHeight(), 0);
    for (int i = 0; i < tp.panel->getNumControls(); ++i)
        EXPECT_GE (tp.panel->getControl (i)->getHeight(), 0);
}

//==============================================================================
namespace
{
struct WaveScene : EffectPanelScene<FX_TrePanPnl>
{
    explicit WaveScene (Rig& r) : EffectPanelScene (r, 22), rig (r) {}

    void publish (int wave, float depth, float shape, float start, float offset)
    {
        auto& v = rig.data->fxValues;
        const int base = panel->getUnitId() * 100;
        v.publish (base + TrePanWaveDispPanel::waveKey, (float) wave);
        v.publish (base + TrePanWaveDispPanel::depthKey, depth);
        v.publish (base + TrePanWaveDispPanel::shapeKey, shape);
        v.publish (base + TrePanWaveDispPanel::startKey, start);
        v.publish (base + TrePanWaveDispPanel::offsetKey, offset);
    }
    TrePanWaveDispPanel& display() { return panel->getDisplay(); }
    Rig& rig;
};

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> pts;
    juce::Path::Iterator it (path);
    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            pts.push_back ({ it.x1, it.y1 });
    return pts;
}
} // namespace

TEST (TrePanWaveDisplay, PathsFromThePublishedValues)
{
    Rig rig;
    WaveScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& d = s.display();
    const auto inner = d.getDrawingArea().reduced (1.0f);

    // Nothing published: a flat double sine, 1 % of the inner height, in the middle.
    auto b = d.getPath (1).getBounds();
    EXPECT_NEAR (b.getHeight(), 0.01f * inner.getHeight(), 1e-3f);
    EXPECT_NEAR (b.getCentreY(), inner.getCentreY(), 1e-3f);

    // Sine at depth 1: the inner area's full height and width; offset 0: both paths alike.
    s.publish (0, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE (d.rebuildWavePaths());
    b = d.getPath (1).getBounds();
    EXPECT_NEAR (b.getY(), inner.getY(), 1e-3f);
    EXPECT_NEAR (b.getBottom(), inner.getBottom(), 1e-3f);
    EXPECT_NEAR (b.getX(), inner.getX(), 1e-3f);
    EXPECT_NEAR (b.getRight(), inner.getRight(), 1e-3f);
    EXPECT_EQ (d.getPath (0).toString(), d.getPath (1).toString());
    // Two periods: the sine rises first, peaks twice.
    auto sine = pointsOf (d.getPath (1));
    ASSERT_EQ (sine.size(), 128u);
    EXPECT_LT (sine[10].y, sine[0].y);
    int peaks = 0;
    for (size_t i = 1; i + 1 < sine.size(); ++i)
        peaks += sine[i].y < sine[i - 1].y && sine[i].y <= sine[i + 1].y ? 1 : 0;
    EXPECT_EQ (peaks, 2);

    // The same values again: no rebuild.
    const int builds = d.getBuilds();
    EXPECT_FALSE (d.rebuildWavePaths());
    EXPECT_EQ (d.getBuilds(), builds);

    // Offset 0.5: the grey path is the light one half a period on, the sine mirrored.
    s.publish (0, 1.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_TRUE (d.rebuildWavePaths());
    const auto grey = pointsOf (d.getPath (0)), light = pointsOf (d.getPath (1));
    ASSERT_EQ (grey.size(), light.size());
    for (size_t i = 0; i < grey.size(); ++i)
        EXPECT_NEAR (grey[i].y, inner.getY() + inner.getBottom() - light[i].y, 0.01f) << i;

    // Shape 1: near-squares, most points at the box's top or bottom edge.
    for (int wave : { 0, 1 })
    {
        s.publish (wave, 1.0f, 1.0f, 0.0f, 0.0f);
        EXPECT_TRUE (d.rebuildWavePaths());
        int atEdges = 0;
        for (auto p : pointsOf (d.getPath (1)))
            atEdges += std::abs (p.y - inner.getY()) < 0.1f * inner.getHeight()
                        || std::abs (p.y - inner.getBottom()) < 0.1f * inner.getHeight() ? 1 : 0;
        EXPECT_GT (atEdges, 100) << wave;
    }

    // Wave 5 is the last wave, the rising ramp: the same path as wave 3, rising (y falling)
    // but for the two jumps.
    s.publish (3, 1.0f, 0.0f, 0.0f, 0.0f);
    d.rebuildWavePaths();
    const auto ramp = d.getPath (1).toString();
    s.publish (5, 0.999f, 0.0f, 0.0f, 0.0f);
    d.rebuildWavePaths();
    s.publish (5, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE (d.rebuildWavePaths());
    EXPECT_EQ (d.getPath (1).toString(), ramp);
    const auto up = pointsOf (d.getPath (1));
    int rising = 0;
    for (size_t i = 1; i < up.size(); ++i)
        rising += up[i].y < up[i - 1].y ? 1 : 0;
    EXPECT_GE (rising, 124);
    // The falling ramp falls.
    s.publish (2, 1.0f, 0.0f, 0.0f, 0.0f);
    d.rebuildWavePaths();
    const auto down = pointsOf (d.getPath (1));
    int falling = 0;
    for (size_t i = 1; i < down.size(); ++i)
        falling += down[i].y > down[i - 1].y ? 1 : 0;
    EXPECT_GE (falling, 124);

    // Depth 0.5: a box half the inner height, centred.
    s.publish (0, 0.5f, 0.0f, 0.0f, 0.0f);
    d.rebuildWavePaths();
    b = d.getPath (1).getBounds();
    EXPECT_NEAR (b.getHeight(), 0.5f * inner.getHeight(), 1e-3f);
    EXPECT_NEAR (b.getCentreY(), inner.getCentreY(), 1e-3f);

    // Garbage in the map (a corrupt state's knob values) still draws inside the inner area.
    s.publish (1, 40.0f, -9.0f, 1.0e9f, std::numeric_limits<float>::infinity());
    d.rebuildWavePaths();
    for (int p = 0; p < 2; ++p)
    {
        const auto g = d.getPath (p).getBounds();
        EXPECT_TRUE (std::isfinite (g.getY()) && std::isfinite (g.getHeight()));
        EXPECT_GE (g.getY(), inner.getY() - 1e-3f);
        EXPECT_LE (g.getBottom(), inner.getBottom() + 1e-3f);
    }
}

TEST (TrePanWaveDisplay, MarkerResizeNarrowAndRunning)
{
    Rig rig;
    WaveScene s (rig);
    auto& d = s.display();
    const int marker = s.panel->getUnitId() * 100 + 50;

    // A marker with new values: one rebuild, the marker back at 0.
    s.publish (1, 1.0f, 0.0f, 0.0f, 0.0f);
    rig.data->fxValues.publish (marker, 1.0f);
    int builds = d.getBuilds();
    d.getTicker().tick();
    EXPECT_EQ (d.getBuilds(), builds + 1);
    EXPECT_EQ (rig.data->fxValues.read (marker), 0.0f);
    // A marker without a change and a change without a marker rebuild nothing.
    rig.data->fxValues.publish (marker, 1.0f);
    d.getTicker().tick();
    s.publish (2, 1.0f, 0.0f, 0.0f, 0.0f);
    d.getTicker().tick();
    EXPECT_EQ (d.getBuilds(), builds + 1);

    // A new size rebuilds at once, fitted to it.
    s.panel->setBounds (0, 0, 200, 260);
    EXPECT_NEAR (d.getPath (1).getBounds().getBottom(), d.getDrawingArea().reduced (1.0f).getBottom(), 1e-3f);

    // A display too narrow to draw keeps its paths and builds at the next chance.
    const auto kept = d.getPath (1).toString();
    builds = d.getBuilds();
    d.setSize (6, 40);
    EXPECT_EQ (d.getPath (1).toString(), kept);
    EXPECT_EQ (d.getBuilds(), builds);
    d.setSize (100, 40);
    EXPECT_EQ (d.getBuilds(), builds + 1);

    // Frames run only while shown, on and unfolded.
    s.panel->resized();
    d.updateRunning();
    EXPECT_TRUE (d.getTicker().isRunning());
    struct Step { const char* what; std::function<void()> apply, undo; };
    auto& power = s.panel->getTitleBar().powerButton;
    const Step steps[] = {
        { "off", [&] { power.setToggleState (false, juce::sendNotificationSync); s.panel->updatePowerState(); },
          [&] { power.setToggleState (true, juce::sendNotificationSync); s.panel->updatePowerState(); } },
        { "hidden", [&] { s.panel->setVisible (false); }, [&] { s.panel->setVisible (true); } },
        { "folded", [&] { s.panel->getUnitTree().setProperty ("z", true, nullptr); zvtest::pump (30); s.panel->resized(); d.updateRunning(); },
          [&] { s.panel->getUnitTree().setProperty ("z", false, nullptr); zvtest::pump (30); s.panel->resized(); d.updateRunning(); } },
    };
    for (const auto& step : steps)
    {
        step.apply();
        EXPECT_FALSE (d.getTicker().isRunning()) << step.what;
        step.undo();
        zvtest::pump (150); // the watch timer
        EXPECT_TRUE (d.getTicker().isRunning()) << step.what;
    }

    // Off: disabled, draws nothing and builds nothing.
    power.setToggleState (false, juce::sendNotificationSync);
    s.panel->updatePowerState();
    EXPECT_FALSE (d.isEnabled());
    s.publish (0, 0.3f, 0.0f, 0.0f, 0.0f);
    builds = d.getBuilds();
    EXPECT_FALSE (d.rebuildWavePaths());
    EXPECT_EQ (d.getBuilds(), builds);
}

//==============================================================================
// The four panels in a lane, drawn offscreen at 1x and 2x (the tremolo/pan running with a
// triangle and a left/right offset, a second tremolo/pan off). Writes fxsweep-<scale>x.png
// into the working folder for a look.
TEST (SweepPanels, RenderedInALane)
{
    Rig rig;
    PanelRowScene row (rig, { 19100, 18100, 16100, 22100, 22101 }, 220);
    ASSERT_TRUE (row.allMade());
    auto& lane = row.lane;
    auto& panels = row.panels;
    panels[4]->getUnitTree().setProperty ("a", false, nullptr);
    auto& running = dynamic_cast<FX_TrePanPnl&> (*panels[3]);
    const int base = 22100 * 100;
    for (auto [k, v] : { std::pair<int, float> { 51, 1.0f }, { 52, 0.25f }, { 53, 0.0f }, { 54, 0.3f }, { 55, 0.8f }, { 50, 1.0f } })
        rig.data->fxValues.publish (base + k, v);
    zvtest::pump (400);
    for (auto& p : panels)
        p->updatePowerState();
    running.getDisplay().getTicker().tick();

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = paneltest::paintLane (lane, scale);
        // Light wave pixels in the running display, none in the one that is off.
        auto lightIn = [&] (juce::Rectangle<int> r, juce::Colour c)
        {
            int n = 0;
            for (int yy = (int) ((float) r.getY() * scale); yy < (int) ((float) r.getBottom() * scale); ++yy)
                for (int xx = (int) ((float) r.getX() * scale); xx < (int) ((float) r.getRight() * scale); ++xx)
                    n += zvtest::near (image.getPixelAt (xx, yy), c, 40) ? 1 : 0;
            return n;
        };
        auto displayOf = [&] (int i)
        {
            auto& d = dynamic_cast<FX_TrePanPnl&> (*panels[(size_t) i]).getDisplay();
            return d.getBounds() + panels[(size_t) i]->getPosition();
        };
        EXPECT_GT (lightIn (displayOf (3), juce::Colour (0xffe0e0e0)), 100);
        EXPECT_GT (lightIn (displayOf (3), juce::Colour (0xff909090)), 100);
        EXPECT_EQ (lightIn (displayOf (4), juce::Colour (0xffe0e0e0)), 0);

        ASSERT_TRUE (paneltest::writePng (image, "fxsweep", scale));
    }
}
