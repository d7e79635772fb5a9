// The utility, limiter, ring-mod, bass-mono, frequency-shifter, overdrive and pitch-shifter
// panels on a master tree with its undo manager: defaults without an undo step, one step
// per change, Initialize, power, macro marks, display keys, texts and layouts; the live
// read-outs fed through the effect value map.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "gui/fxpanels/FX_NarrowPanels.h"
#include "gui/fxpanels/FX_OdDistPnl.h"
#include "gui/fxpanels/FX_ShifterPanels.h"
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/AsgmKnob.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

#include <limits>

using namespace paneltest;

namespace
{
struct KnobRow
{
    const char* letter;
    int key;             // display key offset
    const char* text;    // at the default
    const char* tooltip;
    bool cent;
};

struct PanelRow
{
    int type;
    const char* cls;
    int width;
    std::vector<KnobRow> knobs;
    // Other properties: default and an edited value that Initialize must undo.
    std::vector<std::tuple<const char*, double, double>> plain;
};

const std::vector<PanelRow>& panelRows()
{
    static const std::vector<PanelRow> rows = {
        { 48, "FX_UtilPnl", 89,
          { { "b", 0, "0 dB", "Sets the gain level.", true },
            { "c", 1, "C", "Controls the pan position.", true },
            { "d", 2, "100 %", "Controls the stereo width.", false } },
          {} },
        { 40, "FX_LimiterPnl", 89,
          { { "b", 0, "-1 dB", "Sets the threshold level.", false },
            { "c", 2, "0.0 dB", "Sets the input gain.", true },
            { "d", 1, "559.1 ms", "Sets the release time.", false } },
          {} },
        { 34, "FX_RingPnl", 89,
          { { "b", 0, "100 Hz", ".", false }, { "c", 1, "0", ".", true }, { "d", 2, "100 %", ".", false } },
          {} },
        { 50, "FX_BassMonoPnl", 89,
          { { "b", 0, "158 Hz", "Signal below this frequency will become mono.", false },
            { "c", 1, "0 dB", "Sets the gain level of the mono signal.", true } },
          {} },
        { 31, "FX_OdDistPnl", 200,
          { { "c", 0, "0", "Sets the drive level.", false },
            { "d", 1, "0.0 dB", "Sets the output gain.", true },
            { "e", 2, "100 %", "Adjusts the mix balance.", false } },
          { { "b", 0, 2 }, { "f", 0.5, 0.9 }, { "g", 0.5, 0.1 }, { "h", 0.5, 1.0 } } },
        { 36, "FX_FrqShftrPnl", 148,
          { { "b", 0, "0 Hz", "Sets the frequency shift in Hz.", true },
            { "c", 1, "0 Hz", "Sets the frequency shift in Hz.", true },
            { "d", 2, "0.0 dB", "Sets the output gain.", true },
            { "e", 3, "100 %", "Adjusts the mix balance.", false } },
          {} },
        { 35, "FX_PchShftrPnl", 148,
          { { "b", 0, "0 st", "Sets the pitch shift in semitones.", true },
            { "c", 1, "0 cent", "Sets the pitch shift in cents.", true },
            { "d", 2, "92.0 ms", "Sets the grain size.", false },
            { "e", 3, "100 %", "Adjusts the mix balance.", false } },
          {} },
    };
    return rows;
}

double knobDefault (int type, const char* letter)
{
    static const std::map<std::pair<int, std::string>, double> defaults = {
        { { 48, "b" }, 0.5 }, { { 48, "c" }, 0.5 }, { { 48, "d" }, 0.5 },
        { { 40, "b" }, 0.84 }, { { 40, "c" }, 0.5 }, { { 40, "d" }, 0.7 },
        { { 34, "b" }, 0.5 }, { { 34, "c" }, 0.5 }, { { 34, "d" }, 1.0 },
        { { 50, "b" }, 0.5 }, { { 50, "c" }, 0.5 },
        { { 31, "c" }, 0.0 }, { { 31, "d" }, 0.5 }, { { 31, "e" }, 1.0 },
        { { 36, "b" }, 0.5 }, { { 36, "c" }, 0.5 }, { { 36, "d" }, 0.5 }, { { 36, "e" }, 1.0 },
        // Tune's 0.5 is stored as its nearest step, 24 x 0.0208333.
        { { 35, "b" }, 0.4999992 }, { { 35, "c" }, 0.5 }, { { 35, "d" }, 0.6 }, { { 35, "e" }, 1.0 },
    };
    return defaults.at ({ type, letter });
}

using Scene = EffectPanelScene<FX_TablePnl>;
} // namespace

TEST (KnobColumnAndReadoutPanels, DefaultsUndoInitializePowerMacrosAndKeys)
{
    for (const auto& row : panelRows())
    {
        SCOPED_TRACE (row.cls);
        Rig rig;
        Scene scene (rig, row.type);
        ASSERT_NE (scene.panel, nullptr);
        auto& p = *scene.panel;
        auto tree = p.getUnitTree();
        const int id = p.getUnitId();
        EXPECT_EQ (p.getPanelHeight(), row.width);
        EXPECT_EQ (p.getDisplayKeyBase(), id * 100);

        // A bare unit: every property with its default (slot depths 0), no undo step, also
        // once the widgets have settled.
        zvtest::pump (350);
        EXPECT_TRUE ((bool) tree["a"]);
        for (const auto& k : row.knobs)
        {
            EXPECT_NEAR ((double) tree[juce::String (k.letter) + "0"], knobDefault (row.type, k.letter), 1.0e-6) << k.letter;
            for (int s = 2; s <= 6; s += 2)
                EXPECT_EQ ((int) tree[juce::Identifier (juce::String (k.letter) + juce::String (s))], 0) << k.letter << s;
        }
        for (auto [name, value, edited] : row.plain)
            EXPECT_NEAR ((double) tree[name], value, 1.0e-6) << name;
        EXPECT_FALSE (rig.undo.canUndo());

        // Texts, tooltips, centre marks and display keys of each knob.
        auto knobs = knobsOf (p);
        ASSERT_EQ (knobs.size(), row.knobs.size());
        for (size_t i = 0; i < knobs.size(); ++i)
        {
            const auto& k = row.knobs[i];
            EXPECT_EQ (knobs[i]->knob.getTextFromValue (knobs[i]->knob.getValue()), k.text) << k.letter;
            EXPECT_EQ (knobs[i]->knob.getTooltip(), k.tooltip) << k.letter;
            EXPECT_EQ ((int) knobs[i]->knob.getProperties()["cent"], k.cent ? 1 : 0) << k.letter;
            EXPECT_EQ (knobs[i]->displayKey, id * 100 + k.key) << k.letter;
        }

        // A change is one undo step.
        // (Tune is stepped: its value lands on the nearest of its 49 positions.)
        const double near = row.type == 35 ? 0.0105 : 1e-9;
        rig.undo.beginNewTransaction();
        knobs[0]->knob.setValue (0.9, juce::sendNotificationSync);
        const juce::String first = juce::String (row.knobs[0].letter) + "0";
        EXPECT_NEAR ((double) tree[first], 0.9, near);
        EXPECT_EQ ((double) tree[first], knobs[0]->knob.getValue());
        EXPECT_TRUE (rig.undo.undo());
        EXPECT_NEAR ((double) tree[first], knobDefault (row.type, row.knobs[0].letter), 1e-6);
        EXPECT_FALSE (rig.undo.canUndo());

        // Macro marks: sources 20100 .. 20107 mark their macro, 20108 and a non-number none.
        const juce::String slot2 = juce::String (row.knobs.back().letter) + "3";
        for (int source = 20100; source <= 20108; ++source)
        {
            tree.setProperty (slot2, source, nullptr);
            int used[8] = {};
            p.collectUsedMacros (used);
            for (int m = 0; m < 8; ++m)
                EXPECT_EQ (used[m], m == source - 20100 ? 1 : 0) << source << " macro " << m;
        }
        tree.setProperty (slot2, "x20101", nullptr);
        {
            int used[8] = {};
            p.collectUsedMacros (used);
            for (int m = 0; m < 8; ++m)
                EXPECT_EQ (used[m], 0);
        }

        // Initialize of a folded, switched-off, modulated, edited unit restores it all in
        // undoable writes.
        tree.setProperty (slot2, 20103, nullptr);
        tree.setProperty ("z", true, nullptr);
        tree.setProperty ("a", false, nullptr);
        for (const auto& k : row.knobs)
            tree.setProperty (juce::String (k.letter) + "0", 0.77, nullptr);
        for (auto [name, value, edited] : row.plain)
            tree.setProperty (name, edited, nullptr);
        zvtest::pump (100);
        rig.undo.beginNewTransaction();
        p.initialize();
        zvtest::pump (100);
        for (const auto& k : row.knobs)
            EXPECT_NEAR ((double) tree[juce::String (k.letter) + "0"], knobDefault (row.type, k.letter), 1e-6) << k.letter;
        for (auto [name, value, edited] : row.plain)
            EXPECT_NEAR ((double) tree[name], value, 1.0e-6) << "after Initialize: " << name;
        if (auto* od = dynamic_cast<FX_OdDistPnl*> (&p))
            EXPECT_EQ (od->getModeSelector().getSelectedIndex(), 0); // after the strip's async update
        EXPECT_FALSE ((bool) tree["z"]);
        EXPECT_TRUE ((bool) tree["a"]);
        EXPECT_EQ ((int) tree[slot2], 0);
        EXPECT_TRUE (rig.undo.canUndo());
        rig.undo.undo();
        EXPECT_NEAR ((double) tree[first], 0.77, near);
        rig.undo.redo();
        zvtest::pump (100);

        // Power off writes only "a": knobs grey, the label drawable hides.
        p.resized();
        ChangeLog log (tree);
        p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
        p.updatePowerState();
        zvtest::pump (100);
        log.tree.removeListener (&log);
        EXPECT_EQ (log.names, juce::StringArray ("a"));
        EXPECT_FALSE (p.getLabelPath().isVisible());
        for (auto* k : knobs)
            EXPECT_FALSE (k->isEnabled());
        for (int i = 0; i < p.getNumControls(); ++i)
        {
            if (auto* selector = dynamic_cast<FxSelector*> (p.getControl (i)))
                EXPECT_FALSE (selector->isVisible());
            else
                EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
        }
        if (p.hasReadout())
        {
            // Off, the read-out keeps polling and keeps its text current.
            rig.data->fxValues.publish (id * 100 + 50, 3.0f);
            zvtest::pump (400);
            zvtest::pumpUntil ([&] { return p.getShownReadout() == 3.0f; }); // polled: later under load
            EXPECT_TRUE (p.isReadoutPolling());
            EXPECT_FLOAT_EQ (p.getShownReadout(), 3.0f);
            EXPECT_FALSE (p.getLabelPath().isVisible());
        }
        p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
        p.updatePowerState();
        for (auto* k : knobs)
            EXPECT_TRUE (k->isEnabled());
        for (int i = 0; i < p.getNumControls(); ++i)
            EXPECT_TRUE (p.getControl (i)->isVisible() && p.getControl (i)->isEnabled()) << i;
    }
}

TEST (KnobColumnAndReadoutPanels, LimiterRingsReadTheirOwnParametersKeys)
{
    Rig rig;
    Scene scene (rig, 40);
    ASSERT_NE (scene.panel, nullptr);
    auto& p = *scene.panel;
    const int id = p.getUnitId();
    auto knobs = knobsOf (p);
    ASSERT_EQ (knobs.size(), 3u);
    // Every knob modulated, so each ring runs; only the input gain's key holds a value.
    for (auto* l : { "b3", "c3", "d3" })
        p.getUnitTree().setProperty (l, 10001, nullptr);
    rig.data->fxValues.publish (id * 100 + 2, 0.3f);
    zvtest::pump (700);
    // The rings poll on a timer, later on a loaded machine: wait for the ring, bounded.
    zvtest::pumpUntil ([&] { return knobs[1]->readModulationSum() == 0.3f && ! knobs[1]->knob.getModulationArc().isEmpty(); });
    EXPECT_FLOAT_EQ (knobs[1]->readModulationSum(), 0.3f); // InGain
    EXPECT_FLOAT_EQ (knobs[0]->readModulationSum(), 0.0f);
    EXPECT_FLOAT_EQ (knobs[2]->readModulationSum(), 0.0f);
    EXPECT_FALSE (knobs[1]->knob.getModulationArc().isEmpty());
    EXPECT_TRUE (knobs[0]->knob.getModulationArc().isEmpty());
    EXPECT_TRUE (knobs[2]->knob.getModulationArc().isEmpty());
}

TEST (KnobColumnAndReadoutPanels, NarrowLayouts)
{
    Rig rig;
    // Utility at a content height of 200: a column of 191, thirds of 63, knobs 61 tall.
    Scene util (rig, 48);
    ASSERT_NE (util.panel, nullptr);
    auto k = knobsOf (*util.panel);
    EXPECT_EQ (k[0]->getBounds(), juce::Rectangle<int> (28, 6, 56, 61));
    EXPECT_EQ (k[1]->getBounds(), juce::Rectangle<int> (28, 69, 56, 61));
    EXPECT_EQ (k[2]->getBounds(), juce::Rectangle<int> (28, 132, 56, 61));
    EXPECT_TRUE (util.panel->getCardPath().getPath().isEmpty()); // no box

    // Limiter with a column e = 100 (content 109): cells of 33, knobs 31 tall, in the order
    // Thresh, InGain, Release.
    Scene limiter (rig, 40);
    limiter.panel->setBounds (0, 0, 89, 109);
    k = knobsOf (*limiter.panel);
    const int y0 = 5;
    EXPECT_EQ (k[0]->getBounds(), juce::Rectangle<int> (28, y0 + 1, 56, 31));
    EXPECT_EQ (k[1]->getBounds(), juce::Rectangle<int> (28, y0 + 34, 56, 31));
    EXPECT_EQ (k[2]->getBounds(), juce::Rectangle<int> (28, y0 + 67, 56, 31));

    // Ring modulator: the same column, its knobs a third of the lane each.
    Scene ring (rig, 34);
    k = knobsOf (*ring.panel);
    EXPECT_EQ (k[2]->getBounds(), juce::Rectangle<int> (28, 132, 56, 61));

    // Bass mono 250 px high: halves of 120 with 13 px inside each.
    Scene bass (rig, 50);
    bass.panel->setBounds (0, 0, 89, 250);
    k = knobsOf (*bass.panel);
    EXPECT_EQ (k[0]->getBounds(), juce::Rectangle<int> (28, 18, 56, 94));
    EXPECT_EQ (k[1]->getBounds(), juce::Rectangle<int> (28, 138, 56, 94));

    // Lanes too low for any knob: every knob 0 px tall, none negative.
    for (auto* s : { util.panel, limiter.panel, ring.panel, bass.panel })
    {
        s->setBounds (0, 0, 89, s == bass.panel ? 60 : 18);
        for (auto* knob : knobsOf (*s))
            EXPECT_EQ (knob->getHeight(), 0) << s->getUnitId();
    }
}

TEST (KnobColumnAndReadoutPanels, ReadoutLayouts)
{
    Rig rig;
    // A content of 124 x 200: box (cx + 4, cy + 4, 116, 81), read-out area 1 px inside it,
    // Tune / Fine at cy + 90 and Grain / Mix at cy + 144 (cx = 24, cy = 0).
    for (int type : { 35, 36 })
    {
        SCOPED_TRACE (type);
        Scene scene (rig, type);
        auto& p = *scene.panel;
        auto k = knobsOf (p);
        EXPECT_EQ (p.getCardPath().getPath().getBounds(), juce::Rectangle<float> (28.0f, 4.0f, 116.0f, 81.0f));
        EXPECT_EQ (p.getReadoutArea(), juce::Rectangle<float> (29.0f, 5.0f, 114.0f, 79.0f));
        EXPECT_EQ (k[0]->getBounds(), juce::Rectangle<int> (28, 90, 56, 52));
        EXPECT_EQ (k[1]->getBounds(), juce::Rectangle<int> (86, 90, 56, 52));
        EXPECT_EQ (k[2]->getBounds(), juce::Rectangle<int> (28, 144, 56, 52));
        EXPECT_EQ (k[3]->getBounds(), juce::Rectangle<int> (86, 144, 56, 52));
        // The first layout already draws the read-out, centred in its box.
        const auto glyphs = p.getLabelPath().getPath().getBounds();
        EXPECT_FALSE (glyphs.isEmpty());
        EXPECT_NEAR (glyphs.getCentreX(), 86.0f, 2.0f);
        EXPECT_NEAR (glyphs.getCentreY(), 44.5f, 3.0f);

        // 119 px and less: no box, no read-out area, the rows keep their knobs.
        p.setBounds (0, 0, 148, 119);
        EXPECT_EQ (p.getReadoutArea().getHeight(), 0.0f);
        EXPECT_TRUE (p.getCardPath().getPath().isEmpty());
        EXPECT_TRUE (p.getLabelPath().getPath().isEmpty());
        EXPECT_EQ (k[0]->getHeight(), 52);
        // A lane too low for any knob.
        p.setBounds (0, 0, 148, 8);
        for (auto* knob : k)
            EXPECT_EQ (knob->getHeight(), 0);

        // Folded: no layout, but the read-out still follows the engine.
        p.setBounds (0, 0, 148, 200);
        p.getUnitTree().setProperty ("z", true, nullptr);
        zvtest::pump (50);
        p.resized();
        rig.data->fxValues.publish (p.getUnitId() * 100 + 50, -2.0f);
        zvtest::pump (400);
        zvtest::pumpUntil ([&] { return p.getShownReadout() == -2.0f; }); // polled: later under load
        EXPECT_FLOAT_EQ (p.getShownReadout(), -2.0f);
        EXPECT_FALSE (k[0]->isVisible());
    }
}

TEST (KnobColumnAndReadoutPanels, ReadoutsFollowTheEffectValueMapAndRebuildOnlyOnChange)
{
    const float nanValue = std::numeric_limits<float>::quiet_NaN();
    struct Step
    {
        float published; // published at +50 (NaN: not published at all)
        const char* pitch;
        const char* shift;
    };
    // From nothing published: 0; then values, a repeat, NaN and infinity (read as 0).
    const Step steps[] = {
        { nanValue, "0.00 st", "0.0 Hz" },      { 0.25f, "+0.25 st", "+0.2 Hz" },
        { -0.25f, "-0.25 st", "-0.2 Hz" },      { -12.5f, "-12.50 st", "-12.5 Hz" },
        { -12.5f, "-12.50 st", "-12.5 Hz" },    { 7.35f, "+7.35 st", "+7.3 Hz" },
        { std::numeric_limits<float>::infinity(), "0.00 st", "0.0 Hz" },
    };
    for (int type : { 35, 36 })
    {
        SCOPED_TRACE (type);
        Rig rig;
        Scene scene (rig, type);
        auto& p = *scene.panel;
        const int key = p.getUnitId() * 100 + 50;
        EXPECT_FALSE (p.isReadoutPolling()); // until the late start
        ASSERT_TRUE (zvtest::pumpUntil ([&] { return p.isReadoutPolling(); }));
        float previous = 0.0f;
        for (size_t i = 0; i < std::size (steps); ++i)
        {
            const auto& s = steps[i];
            if (i > 0)
                rig.data->fxValues.publish (key, s.published);
            const int builds = p.getReadoutBuilds();
            zvtest::pump (180); // a few polls
            zvtest::pumpUntil ([&] { return p.getReadoutText() == (type == 35 ? s.pitch : s.shift); }); // later under load
            EXPECT_EQ (p.getReadoutText(), type == 35 ? s.pitch : s.shift) << i;
            const float shown = fxtext::readoutValue (i == 0 ? 0.0f : s.published);
            EXPECT_EQ (p.getReadoutBuilds() - builds, shown == previous ? 0 : 1) << i;
            previous = shown;
        }
        // A NaN after a value shows 0 once and then stays.
        rig.data->fxValues.publish (key, 1.0f);
        zvtest::pump (120);
        rig.data->fxValues.publish (key, nanValue);
        zvtest::pump (120);
        const int builds = p.getReadoutBuilds();
        zvtest::pump (200);
        EXPECT_EQ (p.getReadoutBuilds(), builds);
        EXPECT_EQ (p.getShownReadout(), 0.0f);
    }
}

TEST (KnobColumnAndReadoutPanels, ReadoutsShowWhatTheRunningEnginesPublish)
{
    Rig rig;
    Scene pitch (rig, 35), shift (rig, 36);
    // Tune at position 25 (+1 st) and Fine at 0.75 (+0.25 st); a coarse shift up.
    pitch.panel->getUnitTree().setProperty ("b0", 25 * 0.0208333, nullptr);
    pitch.panel->getUnitTree().setProperty ("c0", 0.75, nullptr);
    shift.panel->getUnitTree().setProperty ("b0", 0.6, nullptr);
    std::vector<std::unique_ptr<ZvFxEngineBase>> engines;
    for (int id : { pitch.panel->getUnitId(), shift.panel->getUnitId() })
    {
        engines.push_back (createFxEngine (id, rig.master, *rig.data));
        engines.back()->prepare ({ 48000.0, 256, 2 });
        juce::AudioBuffer<float> b (2, 256);
        b.clear();
        juce::dsp::AudioBlock<float> block (b);
        for (int k = 0; k < 60; ++k) // past the shifter's control glide
            engines.back()->process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    zvtest::pump (450);
    // The readouts poll on a timer, later on a loaded machine: wait for them, bounded.
    zvtest::pumpUntil ([&]
                       {
                           return pitch.panel->getReadoutText() == "+1.25 st"
                                  && shift.panel->getReadoutText() == fxtext::hertzReadout (rig.data->fxValues.read (shift.panel->getUnitId() * 100 + 50));
                       });
    EXPECT_EQ (pitch.panel->getReadoutText(), "+1.25 st");
    const float hz = rig.data->fxValues.read (shift.panel->getUnitId() * 100 + 50);
    EXPECT_NEAR (hz, 44.19f, 0.5f); // the Freq knob's text at 0.6: +44.19Hz
    EXPECT_EQ (shift.panel->getReadoutText(), fxtext::hertzReadout (hz));
}

namespace
{
// Counts late starts of a panel made directly.
struct CountingPanel : FX_TablePnl
{
    CountingPanel (Rig& rig, int& count)
        : FX_TablePnl (36100, "FREQ SHIFTER", rig.unit ("F", 36100), rig.undo, *rig.data, 148), starts (count)
    {
    }
    void lateStart() override
    {
        ++starts;
        FX_TablePnl::lateStart();
    }
    int& starts;
};
} // namespace

TEST (KnobColumnAndReadoutPanels, APanelDeletedWithin300msNeverRunsItsLateStart)
{
    Rig rig;
    int deletedStarts = 0, keptStarts = 0;
    double lifetime = 0.0;
    {
        const double born = juce::Time::getMillisecondCounterHiRes();
        CountingPanel gone (rig, deletedStarts);
        zvtest::pump (100);
        lifetime = juce::Time::getMillisecondCounterHiRes() - born;
    }
    // The factory's panels too: deleted at once, their timers never fire.
    for (int type : { 31, 34, 35, 36, 40, 48, 50 })
    {
        Scene scene (rig, type);
        scene.owned.reset();
    }
    CountingPanel kept (rig, keptStarts);
    zvtest::pumpUntil ([&] { return keptStarts > 0; }, 5000);
    zvtest::pump (50);
    // JUCE's timer thread may call a new timer up to its own sleep early, and a loaded
    // machine can stretch the 100 ms: judge the deleted panel only when it lived well short
    // of its late start.
    if (lifetime < 180.0)
        EXPECT_EQ (deletedStarts, 0) << lifetime;
    EXPECT_EQ (keptStarts, 1);
}

TEST (KnobColumnAndReadoutPanels, OverdriveToneBoxesCharacterStripAndLayout)
{
    Rig rig;
    Scene scene (rig, 31);
    auto* p = dynamic_cast<FX_OdDistPnl*> (scene.panel);
    ASSERT_NE (p, nullptr);
    auto tree = p->getUnitTree();
    auto& mode = p->getModeSelector();

    // The strip: three mode buttons with the filter-type tooltip, "Satu" lit by a stored 2.7.
    ASSERT_EQ (mode.getNumButtons(), 3);
    const char* labels[] = { "OD", "Dist", "Satu" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (mode.getButton (i).getButtonText(), labels[i]);
        EXPECT_EQ (mode.getButton (i).getTooltip(), "Selects the filter type");
        EXPECT_EQ ((double) mode.getButton (i).getProperties()["fnth"], 11.0);
    }
    tree.setProperty ("b", 2.7, nullptr);
    zvtest::pump (60);
    EXPECT_EQ (mode.getSelectedIndex(), 2);
    EXPECT_TRUE (mode.getButton (2).getToggleState());

    // Clicking "Dist" is one undoable write of 1; undo brings "Satu" back asynchronously.
    rig.undo.beginNewTransaction();
    mode.getButton (1).triggerClick();
    zvtest::pump (60);
    EXPECT_EQ ((int) tree["b"], 1);
    rig.undo.beginNewTransaction();
    EXPECT_TRUE (rig.undo.undo());
    EXPECT_FALSE (mode.getButton (2).getToggleState()); // not yet
    zvtest::pump (60);
    EXPECT_TRUE (mode.getButton (2).getToggleState());
    EXPECT_FALSE (mode.getButton (1).getToggleState());

    // The tone boxes: 25 bipolar segments, centred one-decimal texts, tooltips.
    const struct { const char* property; const char* name; const char* tooltip; } boxes[] = {
        { "f", "HI", "Adjusts the high gain." }, { "g", "MID", "Adjusts the mid gain." }, { "h", "LO", "Adjusts the low gain." }
    };
    for (const auto& b : boxes)
    {
        auto* s = dynamic_cast<juce::Slider*> (p->findControl (b.property));
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->getName(), b.name);
        EXPECT_EQ (s->getTooltip(), b.tooltip);
        EXPECT_EQ ((int) s->getProperties()["numlines"], 25);
        EXPECT_EQ ((int) s->getProperties()["bi"], 1);
        for (auto [x, text] : { std::pair<double, const char*> { 0.5, "0 dB" }, { 0.51, "+0.2 dB" }, { 0.0, "-10.0 dB" },
                                { 1.0, "+10.0 dB" }, { std::numeric_limits<double>::quiet_NaN(), "-10.0 dB" } })
            EXPECT_EQ (s->getTextFromValue (x), text) << b.name << " " << x;
    }
    auto* drive = dynamic_cast<MKnobPanel*> (p->findControl ("c"));
    EXPECT_EQ (drive->knob.getTextFromValue (0.374), "37");
    EXPECT_EQ (dynamic_cast<MKnobPanel*> (p->findControl ("e"))->knob.getTextFromValue (0.5), "50 %");

    // A content of 176 x 200 (cx = 24, cy = 0).
    EXPECT_EQ (p->getCardPath().getPath().getBounds(), juce::Rectangle<float> (28.0f, 4.0f, 168.0f, 134.0f));
    EXPECT_EQ (mode.getBounds(), juce::Rectangle<int> (29, 117, 166, 20));
    EXPECT_EQ (p->findControl ("c")->getBounds(), juce::Rectangle<int> (28, 144, 56, 52));
    EXPECT_EQ (p->findControl ("d")->getBounds(), juce::Rectangle<int> (86, 144, 56, 52));
    EXPECT_EQ (p->findControl ("e")->getBounds(), juce::Rectangle<int> (144, 144, 52, 52));
    EXPECT_EQ (p->getDisplayArea(), juce::Rectangle<float> (29.0f, 5.0f, 166.0f, 109.0f));
    EXPECT_EQ (p->findControl ("h")->getBounds(), juce::Rectangle<int> (36, 53, 47, 34));
    EXPECT_EQ (p->findControl ("g")->getBounds(), juce::Rectangle<int> (89, 53, 47, 34));
    EXPECT_EQ (p->findControl ("f")->getBounds(), juce::Rectangle<int> (141, 53, 47, 34));
    // The labels sit in the band above the boxes, LO left of MID left of HI.
    const auto glyphs = p->getLabelPath().getPath().getBounds();
    EXPECT_GE (glyphs.getY(), 25.0f);
    EXPECT_LE (glyphs.getBottom(), 53.0f);
    EXPECT_GE (glyphs.getX(), 33.0f);

    // The strip's mode buttons: thirds of 164 from x = 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (mode.getButton (i).getBounds(), juce::Rectangle<int> (2 + 54 * i, 1, 52, 18)) << i;

    // A lane too low for any of it: nothing negative.
    p->setBounds (0, 0, 200, 30);
    for (int i = 0; i < p->getNumControls(); ++i)
        EXPECT_GE (p->getControl (i)->getHeight(), 0) << i;
    EXPECT_GE (p->getDisplayArea().getHeight(), 0.0f);
    EXPECT_EQ (p->findControl ("c")->getHeight(), 22);
    EXPECT_EQ (p->findControl ("f")->getHeight(), 0);
}
