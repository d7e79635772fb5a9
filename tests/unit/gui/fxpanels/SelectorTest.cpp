// Selector strips: binding, one write per click, re-sync after outside changes, stored
// values out of range, and the cell layouts of the members.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxSelector.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct WriteCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { names.add (id.toString()); }
    juce::StringArray names;
};

struct Member
{
    const char* name;
    std::function<SelectorSpec()> spec;
    int n;
    int defaultIndex;
    int syncMs;
};

const Member members[] = {
    { "SinTriBtn", sinTriSpec, 2, 0, 90 },      { "TpWaveBtn", tpWaveSpec, 4, 0, 90 },
    { "PhaserStgBtn", phaserStageSpec, 5, 0, 90 }, { "DelayCharButton", delayCharSpec, 3, 2, 100 },
    { "PlsModeButton", pulseModeSpec, 3, 0, 0 },
};

int onButton (FxSelector& s)
{
    for (int i = 0; i < s.getNumButtons(); ++i)
        if (s.getButton (i).getToggleState())
            return i;
    return -1;
}
} // namespace

TEST (FxSelector, ClickWritesOnceUndoResyncs)
{
    for (const auto& m : members)
    {
        SCOPED_TRACE (m.name);
        juce::ValueTree unit ("F15100");
        juce::UndoManager undo;
        WriteCounter writes;
        unit.addListener (&writes);
        FxSelector sel (m.spec());
        sel.setSize (120, 22);
        ASSERT_EQ (sel.getNumButtons(), m.n);

        // Fresh unit: the default is created without an undo step and shown.
        sel.setAttachment (unit, &undo, "b");
        EXPECT_EQ ((int) unit["b"], m.defaultIndex);
        EXPECT_FALSE (undo.canUndo());
        EXPECT_EQ (onButton (sel), m.defaultIndex);

        // A click on another button: one write through the undo manager.
        const int other = (m.defaultIndex + 1) % m.n;
        writes.names.clear();
        undo.beginNewTransaction();
        sel.getButton (other).triggerClick();
        zvtest::pump (30);
        EXPECT_EQ ((int) unit["b"], other);
        EXPECT_EQ (writes.names, juce::StringArray ("b"));
        EXPECT_TRUE (undo.canUndo());

        // The selected one: nothing written.
        writes.names.clear();
        sel.getButton (other).triggerClick();
        zvtest::pump (30);
        EXPECT_TRUE (writes.names.isEmpty());

        // Undo: the strip follows after its sync delay.
        undo.undo();
        EXPECT_EQ ((int) unit["b"], m.defaultIndex);
        // m.syncMs later, or later still on a loaded machine.
        EXPECT_TRUE (zvtest::pumpUntil ([&] { return onButton (sel) == m.defaultIndex; }));
        EXPECT_EQ (sel.getSelectedIndex(), m.defaultIndex);
        unit.removeListener (&writes);
    }
}

TEST (FxSelector, StoredValuesOutOfRangeAreClampedOrIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        std::function<SelectorSpec()> spec;
        juce::var stored;
        int shown;
    };
    const Row rows[] = {
        { sinTriSpec, 3.0, 1 },  { sinTriSpec, 1.7, 1 }, { sinTriSpec, -1, 0 },      { sinTriSpec, nan, 0 },
        { phaserStageSpec, 3.0, 3 }, { delayCharSpec, nan, 2 }, { pulseModeSpec, 9, 2 }, { pulseModeSpec, "abc", 0 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.stored.toString());
        juce::ValueTree unit ("F15100");
        unit.setProperty ("b", r.stored, nullptr);
        juce::UndoManager undo;
        FxSelector sel (r.spec());
        sel.setAttachment (unit, &undo, "b");
        EXPECT_EQ (onButton (sel), r.shown);
        EXPECT_EQ (sel.getSelectedIndex(), r.shown);
    }

    // At a sync, a value outside the range changes nothing.
    {
        juce::ValueTree u ("F20100");
        FxSelector s5 (phaserStageSpec());
        juce::UndoManager um;
        s5.setAttachment (u, &um, "i");
        s5.select (3);
        zvtest::pump (150);
        u.setProperty ("i", 7, nullptr); // the slider clamps it to its range end
        EXPECT_TRUE (zvtest::pumpUntil ([&] { return onButton (s5) == 4; })) << onButton (s5);
    }
    juce::ValueTree unit ("F15100");
    juce::UndoManager undo;
    FxSelector sel (phaserStageSpec());
    sel.setAttachment (unit, &undo, "i");
    sel.select (2);
    zvtest::pump (150);
    // A NaN arriving later settles on the default instead of bouncing for ever.
    unit.setProperty ("i", nan, nullptr);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return onButton (sel) == 0; }));
    EXPECT_EQ ((double) unit["i"], 0.0);
}

TEST (FxSelector, TwoChangesFiftyMsApartSyncOnce)
{
    auto spec = phaserStageSpec();
    juce::Array<int> syncs;
    juce::Array<double> when;
    spec.afterSync = [&syncs, &when] (int v) { syncs.add (v); when.add (juce::Time::getMillisecondCounterHiRes()); };
    juce::ValueTree unit ("F20100");
    juce::UndoManager undo;
    FxSelector sel (spec);
    sel.setAttachment (unit, &undo, "i");
    // The framework's timer thread counts its first tick after an idle spell from when it
    // went idle; a running timer keeps its clock current, so the delays below are real.
    struct Tick : juce::Timer { void timerCallback() override {} } tick;
    tick.startTimer (5);
    zvtest::pump (20);
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    unit.setProperty ("i", 1, nullptr);
    zvtest::pump (50);
    const auto gap = juce::Time::getMillisecondCounterHiRes() - t0;
    unit.setProperty ("i", 3, nullptr);
    zvtest::pump (250);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return syncs.contains (3); }));
    // Once, unless a loaded machine stretched the 50 ms towards the sync delay: then the
    // first change rightly synced on its own.
    if (gap < spec.syncDelayMs - 20)
        EXPECT_EQ (syncs, juce::Array<int> ({ 3 })) << syncs.size() << " first " << syncs[0] << " gap " << gap << " at " << (when[0] - t0);
    else
        EXPECT_EQ (syncs.getLast(), 3) << gap;
    EXPECT_EQ (onButton (sel), 3);
}

TEST (FxSelector, CellLayoutsOfTheMembers)
{
    struct Row
    {
        std::function<SelectorSpec()> spec;
        int width;
        std::vector<juce::Rectangle<int>> cells;
    };
    const Row rows[] = {
        { phaserStageSpec, 103, { { 1, 1, 20, 20 }, { 21, 1, 20, 20 }, { 41, 1, 20, 20 }, { 61, 1, 20, 20 }, { 81, 1, 20, 20 } } },
        { delayCharSpec, 40, { { 0, 0, 16, 22 }, { 17, 0, 16, 22 }, { 34, 0, 6, 22 } } },
        { pulseModeSpec, 100, { { 2, 1, 30, 20 }, { 34, 1, 30, 20 }, { 66, 1, 30, 20 } } },
        { sinTriSpec, 82, { { 1, 1, 40, 20 }, { 41, 1, 40, 20 } } },
        { sinTriSpec, 0, { { 1, 1, 0, 20 }, { 1, 1, 0, 20 } } },
    };
    for (const auto& r : rows)
    {
        FxSelector sel (r.spec());
        sel.setSize (r.width, 22);
        for (int i = 0; i < sel.getNumButtons(); ++i)
            EXPECT_EQ (sel.getButton (i).getBounds(), r.cells[(size_t) i]) << sel.getSpec().labels[i] << " w " << r.width;
    }

    // Colours of the timer-synced strips: text off 0xff949494 dimmed to 0xff696969.
    FxSelector wave (sinTriSpec());
    EXPECT_EQ (wave.getButton (0).findColour (juce::TextButton::textColourOffId), juce::Colour (0xff696969));
    EXPECT_EQ (wave.getButton (1).getProperties()["index"], juce::var (1));
    FxSelector dir (delayCharSpec());
    EXPECT_EQ (dir.getButton (0).findColour (juce::TextButton::buttonColourId).getAlpha(), 0);
    EXPECT_EQ (dir.getButton (0).getTooltip(), "Selects the synced time.");
    EXPECT_EQ (dir.getHiddenSlider().getName(), "soundchara");
}
