// Initialize over the lo-fi, formant, scope, tremverb and modverb panels on real trees with
// the undo manager: a new unit's tree is complete without an undo step; Initialize of an
// edited, modulated, folded unit gives back that tree exactly, in one undoable step.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_FormantPnl.h"
#include "gui/fxpanels/FX_LofiPnl.h"
#include "gui/fxpanels/FX_ReverbColumnPnls.h"
#include "gui/fxpanels/FX_ScopePnl.h"
#include "gui/widgets/AsgmKnob.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

TEST (PanelInitializeTable, NewUnitsAndInitializeOfTheFivePanels)
{
    struct Row
    {
        int type;
        int properties; // in a new unit's tree, "a" and "z" included
    };
    // Knobs: base value and three depths (the slot sources stay absent until assigned).
    const Row rows[] = {
        { 29, 2 + 1 + 4 * 4 + 2 }, // mode, SR Bit Quality Mix, HP LP
        { 27, 2 + 1 + 4 * 4 },     // voice, Vowel Smooth Gain Mix
        { 51, 2 + 2 },             // source, zoom
        { 43, 2 + 8 * 4 + 3 + 2 }, // eight knobs, Sens Release Gain, position, sync
        { 42, 2 + 8 * 4 + 3 + 1 }, // eight knobs, Sens Release Gain, position
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.type);
        Rig rig;
        EffectPanelScene<FX_TablePnl> s (rig, row.type);
        ASSERT_NE (s.panel, nullptr);
        auto& p = *s.panel;
        auto tree = p.getUnitTree();
        EXPECT_EQ (tree.getNumProperties(), row.properties);
        EXPECT_FALSE (rig.undo.canUndo());
        const auto fresh = tree.createCopy();

        // Every property moved off its default, a macro on a knob's first slot, folded.
        juce::String firstKnob;
        for (const auto& c : p.getContent())
            if (c.kind == PanelControl::Kind::modKnob && firstKnob.isEmpty())
                firstKnob = c.property;
        for (int i = 0; i < fresh.getNumProperties(); ++i)
        {
            const auto name = fresh.getPropertyName (i);
            const auto v = fresh[name];
            if (name.toString() == "a" || name.toString() == "z")
                continue;
            if (v.isBool() || name.toString() == "n")
                tree.setProperty (name, ! (bool) v, nullptr);
            else if (name.toString().length() == 1 && (double) v == (double) (int) (double) v && (int) (double) v < 2)
                tree.setProperty (name, 1 - (int) (double) v, nullptr); // selectors and 0/1 boxes
            else
                tree.setProperty (name, (double) v > 0.5 ? 0.17 : 0.83, nullptr);
        }
        if (firstKnob.isNotEmpty())
        {
            tree.setProperty (firstKnob + "1", 20102, nullptr);
            dynamic_cast<MKnobPanel*> (p.findControl (firstKnob))->slot (0).updateModTargetDisp();
        }
        tree.setProperty ("z", true, nullptr);
        zvtest::pump (150);

        rig.undo.beginNewTransaction();
        p.initialize();
        zvtest::pump (150);
        for (int i = 0; i < fresh.getNumProperties(); ++i)
        {
            const auto name = fresh.getPropertyName (i);
            EXPECT_NEAR ((double) tree[name], (double) fresh[name], 1.0e-6) << name.toString();
        }
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (! fresh.hasProperty (name))
                EXPECT_EQ ((int) tree[name], 0) << "a cleared slot source: " << name.toString();
        }
        EXPECT_TRUE (rig.undo.canUndo());
        rig.undo.undo();
        zvtest::pump (150);
        EXPECT_TRUE ((bool) tree["z"]);
    }
}
