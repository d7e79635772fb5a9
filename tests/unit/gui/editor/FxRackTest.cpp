// The FX rack on a real processor: lane operations with their order texts and undo steps,
// the rack, lane and strip layouts, tile and free-end drops, the strips' host parameters,
// and a unit added in the editor running in the engine.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/FxRack.h"
#include "gui/editor/PluginEditor.h"
#include "gui/widgets/ZvSliderAttachment.h"
#include "tests/unit/gui/looks/LookTestSupport.h"
#include "tests/unit/gui/widgets/TestEditor.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zvtest;

namespace
{
constexpr int A = 10100, B = 24100, C = 15100, D = 41100;

juce::String ids (std::initializer_list<int> list)
{
    juce::String s ("FX:");
    bool first = true;
    for (int id : list)
    {
        s << (first ? "" : " ") << id;
        first = false;
    }
    return s;
}

struct RackRig
{
    explicit RackRig (std::array<juce::String, 3> orders = { "FX:", "FX:", "FX:" }, int focused = 0)
    {
        for (int i = 0; i < 3; ++i)
            p.masterTree.setProperty ("Z_c" + juce::String (i), orders[(size_t) i], nullptr);
        p.masterTree.setProperty ("Z_f", focused, nullptr);
        editor = std::make_unique<TestEditor> (p.masterData, p.masterTree, p.undoManager);
        editor->setSize (1400, 400);
        rack = std::make_unique<FX_MainPanel> (p.parameterState, p.masterTree, p.undoManager, p.masterData);
        editor->addAndMakeVisible (*rack);
        rack->setBounds (0, 0, 1264, 320);
        for (int i = 0; i < 3; ++i)
            lane (i).syncFromModel();
        rack->focusLane (focused);
        settle();
        p.undoManager.clearUndoHistory();
        p.undoManager.beginNewTransaction();
    }
    ~RackRig()
    {
        rack.reset();
        editor.reset();
    }

    FX_CenterContent& lane (int i) { return rack->getLaneContent (i); }
    juce::String order (int i) const { return p.masterTree.getProperty ("Z_c" + juce::String (i)).toString(); }
    std::array<juce::String, 3> orders() const { return { order (0), order (1), order (2) }; }
    // The lanes' deferred order writes (10 ms) and tile rebuilds; on a loaded machine their
    // timers fire late, so wait for them rather than for a fixed time.
    void settle()
    {
        pump (60);
        const auto pending = [this]
        {
            for (int i = 0; i < 3; ++i)
                if (lane (i).isOrderWritePending()
                    || lane (i).isTimerRunning (FX_CenterContent::rebuildTilesTimer))
                    return true;
            return false;
        };
        for (int waited = 0; pending() && waited < 3000; waited += 10)
            pump (10);
        pump (10); // what the last timer posted
    }
    void undo (int steps)
    {
        for (int i = 0; i < steps; ++i)
            p.undoManager.undo();
        rack->refreshAfterUndo();
        settle();
    }
    void redo()
    {
        p.undoManager.redo();
        rack->refreshAfterUndo();
        settle();
    }

    AudioPluginAudioProcessor p;
    std::unique_ptr<TestEditor> editor;
    std::unique_ptr<FX_MainPanel> rack;
};

juce::DragAndDropTarget::SourceDetails unitDrag (int unitId, int lane, juce::Component& source)
{
    juce::Array<juce::var> d;
    d.add (juce::String (unitId) + "_panel");
    d.add (lane);
    return { juce::var (d), &source, {} };
}
} // namespace

// Every lane operation as the user makes it, with the order texts it writes and what undo
// and redo give back.
TEST (FxLane, OperationsOrderTextsAndUndo)
{
    using Orders = std::array<juce::String, 3>;
    struct Case
    {
        const char* what;
        Orders start;
        std::function<void (RackRig&)> op;
        Orders after;
        int undoSteps;
        Orders afterUndo;
    };
    const Case cases[] = {
        { "add a chorus at slot 1", { ids ({ A, B }), "FX:", "FX:" }, [] (RackRig& r) { r.lane (0).addNewUnit (15, 1); },
          { ids ({ A, C, B }), "FX:", "FX:" }, 1, { ids ({ A, B }), "FX:", "FX:" } },
        { "add first and last", { ids ({ A }), "FX:", "FX:" },
          [] (RackRig& r)
          {
              r.lane (0).addNewUnit (24, 0);
              r.lane (0).addNewUnit (41, 2);
          },
          { ids ({ B, A, D }), "FX:", "FX:" }, 1, { ids ({ A }), "FX:", "FX:" } },
        { "instances are unique across lanes", { ids ({ C }), "FX:", "FX:" }, [] (RackRig& r) { r.lane (2).addNewUnit (15, 0); },
          { ids ({ C }), "FX:", "FX:15101" }, 1, { ids ({ C }), "FX:", "FX:" } },
        { "duplicate", { ids ({ C, A }), "FX:", "FX:" }, [] (RackRig& r) { r.lane (0).duplicateUnit (C); },
          { "FX:15100 15101 10100", "FX:", "FX:" }, 1, { ids ({ C, A }), "FX:", "FX:" } },
        { "remove", { ids ({ C, A, B }), "FX:", "FX:" }, [] (RackRig& r) { r.lane (0).removeUnit (A); },
          { ids ({ C, B }), "FX:", "FX:" }, 1, { ids ({ C, A, B }), "FX:", "FX:" } },
        { "remove an id not in the lane", { ids ({ C }), "FX:", "FX:" }, [] (RackRig& r) { r.lane (0).removeUnit (A); },
          { ids ({ C }), "FX:", "FX:" }, 0, { ids ({ C }), "FX:", "FX:" } },
        { "move within a lane: A on B", { ids ({ A, C, B }), "FX:", "FX:" }, [] (RackRig& r) { r.lane (0).moveUnit (0, A, B); },
          { ids ({ B, C, A }), "FX:", "FX:" }, 1, { ids ({ A, C, B }), "FX:", "FX:" } },
        // A move to another lane writes both lanes as one step: one undo gives both back.
        { "move across lanes onto a unit", { ids ({ A, C }), "FX:", ids ({ B, D }) },
          [] (RackRig& r) { r.lane (2).moveUnit (0, A, B); }, { ids ({ C }), "FX:", ids ({ A, D, B }) }, 1,
          { ids ({ A, C }), "FX:", ids ({ B, D }) } },
        { "move across lanes towards the top onto a unit", { ids ({ A, C }), "FX:", ids ({ B, D }) },
          [] (RackRig& r) { r.lane (0).moveUnit (2, B, A); }, { ids ({ B, C, A }), "FX:", ids ({ D }) }, 1,
          { ids ({ A, C }), "FX:", ids ({ B, D }) } },
        { "free-end drop on the lane content", { ids ({ A, C }), ids ({ B }), "FX:" },
          [] (RackRig& r) { r.lane (1).itemDropped (unitDrag (A, 0, *r.editor)); },
          { ids ({ C }), ids ({ B, A }), "FX:" }, 1, { ids ({ A, C }), ids ({ B }), "FX:" } },
        { "free-end drop on a collapsed row", { ids ({ A, C }), ids ({ B }), "FX:" },
          [] (RackRig& r) { r.rack->getCollapsedView (1).row.itemDropped (unitDrag (A, 0, *r.editor)); },
          { ids ({ C }), ids ({ B, A }), "FX:" }, 1, { ids ({ A, C }), ids ({ B }), "FX:" } },
        { "tile drop: A of lane 0 on B's tile in lane 2", { ids ({ A, C }), "FX:", ids ({ B, D }) },
          [] (RackRig& r)
          {
              auto& row = r.rack->getCollapsedView (2).row;
              ASSERT_EQ (row.getNumTiles(), 2);
              row.getTile (0)->itemDropped (unitDrag (A, 0, *r.editor));
          },
          { ids ({ C }), "FX:", ids ({ A, D, B }) }, 1, { ids ({ A, C }), "FX:", ids ({ B, D }) } },
        { "tile drop within a collapsed lane", { "FX:", ids ({ A, C, B }), "FX:" },
          [] (RackRig& r) { r.rack->getCollapsedView (1).row.getTile (2)->itemDropped (unitDrag (A, 1, *r.editor)); },
          { "FX:", ids ({ B, C, A }), "FX:" }, 1, { "FX:", ids ({ A, C, B }), "FX:" } },
        // A move that finds nothing to move changes nothing anywhere.
        { "move of an id with no panel", { ids ({ A, C }), ids ({ B }), "FX:" },
          [] (RackRig& r) { r.lane (1).moveUnit (0, 99100, B); }, { ids ({ A, C }), ids ({ B }), "FX:" }, 0,
          { ids ({ A, C }), ids ({ B }), "FX:" } },
        { "move naming a source lane that does not hold the unit", { ids ({ A, C }), ids ({ B }), "FX:" },
          [] (RackRig& r) { r.lane (2).moveUnit (0, B, -1); }, { ids ({ A, C }), ids ({ B }), "FX:" }, 0,
          { ids ({ A, C }), ids ({ B }), "FX:" } },
        { "swap with an id not in the lane", { ids ({ A, C, B }), "FX:", "FX:" },
          [] (RackRig& r) { r.lane (0).moveUnit (0, 77100, B); }, { ids ({ A, C, B }), "FX:", "FX:" }, 0,
          { ids ({ A, C, B }), "FX:", "FX:" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RackRig r (c.start, 0);
        c.op (r);
        r.settle();
        EXPECT_EQ (r.orders(), c.after);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (juce::String ("FX:") + juce::String (juce::StringArray ([&]
            {
                juce::StringArray s;
                for (int id : r.lane (i).getUnitIds())
                    s.add (juce::String (id));
                return s;
            }()).joinIntoString (" ")), c.after[(size_t) i]) << "lane " << i << " panels";
        r.undo (c.undoSteps);
        EXPECT_EQ (r.orders(), c.afterUndo);
        if (c.undoSteps > 0)
        {
            for (int i = 0; i < c.undoSteps; ++i)
                r.redo();
            EXPECT_EQ (r.orders(), c.after) << "redo";
        }
    }
}

// A sync may come while a lane edit's order write is still pending: the start-up sync 500 ms
// after the lane is built, an undo's refresh. Each case runs the edit, then whatever comes
// before the write, then lets the write run; the lane must end as its order text says, the
// edit kept unless the order was replaced in between (a load or an undo), which then stays.
TEST (FxLane, ASyncBeforeAnEditsDelayedWriteConvergesOnTheTree)
{
    struct Case
    {
        const char* what;
        std::function<void (RackRig&)> edit, before;
        juce::String expected;
    };
    const auto insert = [] (RackRig& r) { r.lane (0).addNewUnit (10, 1); };
    const auto sync = [] (RackRig& r) { r.lane (0).syncFromModel(); };
    const auto replaceOrder = [] (RackRig& r) { r.p.masterTree.setProperty ("Z_c0", ids ({ C }), nullptr); };
    const Case cases[] = {
        { "insert, sync", insert, sync, "FX:10100 10101 24100" },
        { "insert, two syncs", insert, [&] (RackRig& r) { sync (r); sync (r); }, "FX:10100 10101 24100" },
        { "insert, the rack's refresh after an undo", insert, [] (RackRig& r) { r.rack->refreshAfterUndo(); },
          "FX:10100 10101 24100" },
        { "duplicate, sync", [] (RackRig& r) { r.lane (0).duplicateUnit (A); }, sync, "FX:10100 10101 24100" },
        { "remove, sync", [] (RackRig& r) { r.lane (0).removeUnit (B); }, sync, ids ({ A }) },
        { "insert, remove, sync", [] (RackRig& r) { r.lane (0).addNewUnit (15, 2); r.lane (0).removeUnit (A); },
          sync, ids ({ B, C }) },
        { "insert, nothing", insert, [] (RackRig&) {}, "FX:10100 10101 24100" },
        { "insert, order replaced", insert, replaceOrder, ids ({ C }) },
        { "insert, order replaced, sync", insert, [&] (RackRig& r) { replaceOrder (r); sync (r); }, ids ({ C }) },
        { "insert, load", insert, [&] (RackRig& r) { replaceOrder (r); r.rack->refreshAfterLoad(); }, ids ({ C }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RackRig r ({ ids ({ A, B }), "FX:", "FX:" });
        c.edit (r);
        c.before (r);
        r.settle();
        EXPECT_EQ (r.order (0), c.expected);
        juce::StringArray shown;
        for (const auto& e : r.lane (0).getEntries())
        {
            shown.add (juce::String (e.unitId));
            ASSERT_NE (e.panel, nullptr) << e.unitId;
            EXPECT_EQ (e.panel->getUnitTree(), r.p.masterTree.getChildWithName ("F" + juce::String (e.unitId))) << e.unitId;
        }
        EXPECT_EQ ("FX:" + shown.joinIntoString (" "), c.expected) << "the lane's panels";
    }
}

TEST (FxLane, DuplicateCopiesSettingsAndAddReusesAnOldChild)
{
    RackRig r ({ ids ({ C }), "FX:", "FX:" });
    r.p.masterTree.getChildWithName ("F15100").setProperty ("b0", 0.25, nullptr);
    r.lane (0).duplicateUnit (C);
    r.settle();
    EXPECT_DOUBLE_EQ ((double) r.p.masterTree.getChildWithName ("F15101").getProperty ("b0"), 0.25);

    // Removing 15101 and adding a chorus again gives 15101 again, its old child reset.
    r.lane (0).removeUnit (15101);
    r.settle();
    EXPECT_EQ (r.order (0), ids ({ C }));
    r.lane (0).addNewUnit (15, 1);
    r.settle();
    EXPECT_EQ (r.order (0), "FX:15100 15101");
    EXPECT_EQ (r.p.masterTree.getChildWithName ("F15101").getNumProperties() > 0, true);

    // Removing leaves the child: undo brings the unit back with its settings.
    r.p.masterTree.getChildWithName ("F15101").setProperty ("b0", 0.75, nullptr);
    r.lane (0).removeUnit (15101);
    r.settle();
    r.undo (1);
    EXPECT_EQ (r.order (0), "FX:15100 15101");
    ASSERT_NE (r.lane (0).findPanel (15101), nullptr);
    EXPECT_DOUBLE_EQ ((double) r.p.masterTree.getChildWithName ("F15101").getProperty ("b0"), 0.75);
}

// Units whose panel cannot be built keep their place; a full type is refused.
TEST (FxLane, UnbuildableUnitsKeepTheirPlaceAndFullTypesAreRefused)
{
    RackRig r ({ "FX:15100 99100 abc", "FX:", "FX:" });
    ASSERT_EQ (r.lane (0).getNumEntries(), 3);
    EXPECT_EQ (r.lane (0).findPanel (99100), nullptr);
    // An empty entry takes the folded width in the layout and has its slot.
    EXPECT_EQ (r.lane (0).getSlots().size(), 4u);
    EXPECT_EQ (r.lane (0).getElementRects()[3].getWidth(), 24);
    r.lane (0).addNewUnit (10, 3);
    r.settle();
    EXPECT_EQ (r.order (0), "FX:15100 99100 abc 10100");

    // Every chorus instance taken: no new chorus, no duplicate, the menu entry disabled.
    juce::String full ("FX:");
    for (int n = 100; n <= 399; ++n)
        full << (n == 100 ? "" : " ") << 15000 + n;
    r.p.masterTree.setProperty ("Z_c1", full, nullptr);
    EXPECT_EQ (r.lane (0).nextFreeInstance (15), -1);
    EXPECT_FALSE (r.lane (0).canAddUnitOfType (15));
    EXPECT_TRUE (r.lane (0).canAddUnitOfType (10));
    r.lane (0).addNewUnit (15, 0);
    r.lane (0).duplicateUnit (C);
    r.settle();
    EXPECT_EQ (r.order (0), "FX:15100 99100 abc 10100");
    EXPECT_EQ (r.lane (0).getNumEntries(), 4);
}

TEST (FxRack, LayoutOfStripsLanesAndUnits)
{
    RackRig r ({ ids ({ A }), ids ({ C, B }), "FX:" }, 1);
    EXPECT_EQ (r.p.masterTree.getProperty ("Z_f").toString(), "1");
    const juce::Rectangle<int> strips[] = { { 40, 2, 76, 102 }, { 40, 109, 76, 102 }, { 40, 216, 76, 102 } };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (r.rack->getStrip (i).getBounds(), strips[i]) << i;
    const int x = 38 + 80, w = 1264 - 38 - 80;
    EXPECT_EQ (r.rack->getCollapsedView (0).getBounds(), juce::Rectangle<int> (x, 0, w, 58));
    EXPECT_EQ (r.rack->getLaneView (1).getBounds(), juce::Rectangle<int> (x, 58, w, 202));
    EXPECT_EQ (r.rack->getCollapsedView (2).getBounds(), juce::Rectangle<int> (x, 262, w, 58));
    EXPECT_TRUE (r.rack->getLaneView (1).isVisible());
    EXPECT_FALSE (r.rack->getLaneView (0).isVisible() || r.rack->getLaneView (2).isVisible());
    EXPECT_FALSE (r.rack->getCollapsedView (1).isVisible());

    // Units: gap max (2, 3 % of the height), slots 0.86 % of the width, 60 % of the unit height.
    auto& lane = r.lane (1);
    const int h = 200 - 8, g = juce::jmax (2, (int) (0.03f * h)), s = (int) (0.0086022f * (float) (w - 4));
    const auto& rects = lane.getElementRects();
    ASSERT_EQ (rects.size(), 5);
    EXPECT_EQ (rects[0], juce::Rectangle<int> (g, g, s, h - 2 * g));
    EXPECT_EQ (rects[1].getX(), g + s + g);
    EXPECT_EQ (rects[1].getWidth(), lane.findPanel (C)->getPanelHeight());
    EXPECT_EQ (lane.getSlots()[0]->getBounds().getHeight(), (h - 2 * g) - 2 * (int) (0.2f * (float) (h - 2 * g)));
    // A folded unit takes the title strip's width.
    lane.findPanel (C)->getFoldButton().setToggleState (true, juce::sendNotificationSync);
    r.rack->resized();
    EXPECT_EQ (lane.getElementRects()[1].getWidth(), 24);

    // "Z_f" = 0 moves the tall lane box to the top; a value outside 0..2 collapses all lanes.
    r.rack->focusLane (0);
    EXPECT_EQ (r.rack->getLaneView (0).getBounds(), juce::Rectangle<int> (x, 0, w, 200));
    EXPECT_EQ (r.rack->getCollapsedView (1).getBounds(), juce::Rectangle<int> (x, 202, w, 58));
    EXPECT_EQ (r.rack->getCollapsedView (2).getBounds(), juce::Rectangle<int> (x, 262, w, 58));
    r.p.masterTree.setProperty ("Z_f", 7, nullptr);
    r.rack->resized();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (r.rack->getCollapsedView (i).isVisible() && ! r.rack->getLaneView (i).isVisible()) << i;

    // Tiles: 64 px wide every 68 px from x 8; a click on a row focuses its lane.
    r.p.undoManager.clearUndoHistory();
    r.rack->focusLane (0);
    auto& row = r.rack->getCollapsedView (1).row;
    ASSERT_EQ (row.getNumTiles(), 2);
    EXPECT_EQ (row.getTile (1)->getBounds(), juce::Rectangle<int> (76, 5, 64, row.getHeight() - 9));
    EXPECT_EQ (row.getTile (0)->getDisplayName(), getSharedFxNameData()->nameOf (15));
    row.getTile (1)->mouseDown (mouseAt (*row.getTile (1), { 40, 10 }));
    EXPECT_EQ (r.rack->getFocusedLane(), 1);
    EXPECT_TRUE (r.rack->getLaneView (1).isVisible());
    // Focusing writes no undo step.
    EXPECT_FALSE (r.p.undoManager.canUndo());
}

TEST (FxRack, DropRulesOfRowsTilesAndTheFreeArea)
{
    RackRig r ({ ids ({ A, C }), ids ({ B }), "FX:" }, 0);
    auto& row1 = r.rack->getCollapsedView (1).row;
    auto& row2 = r.rack->getCollapsedView (2).row;
    ASSERT_EQ (row1.getNumTiles(), 1);
    auto& tileB = *row1.getTile (0);
    // A tile refuses its own unit and anything that is not a unit drag; takes units of any lane.
    EXPECT_FALSE (tileB.isInterestedInDragSource (unitDrag (B, 1, *r.editor)));
    EXPECT_TRUE (tileB.isInterestedInDragSource (unitDrag (A, 0, *r.editor)));
    EXPECT_TRUE (tileB.isInterestedInDragSource (unitDrag (D, 1, *r.editor)));
    EXPECT_FALSE (tileB.isInterestedInDragSource ({ juce::var ("24100_panel"), r.editor.get(), {} }));
    tileB.itemDragEnter (unitDrag (A, 0, *r.editor));
    EXPECT_TRUE (tileB.isOutlineShown());
    EXPECT_EQ (tileB.getGrip().getBackgroundFill(), juce::Colour (0xff797979));
    tileB.itemDragExit (unitDrag (A, 0, *r.editor));
    EXPECT_EQ (tileB.getGrip().getBackgroundFill(), juce::Colour (0xff363636));
    // A row refuses units of its own lane; an empty row takes any other lane's unit.
    EXPECT_FALSE (row1.isInterestedInDragSource (unitDrag (B, 1, *r.editor)));
    EXPECT_TRUE (row2.isInterestedInDragSource (unitDrag (A, 0, *r.editor)));
    EXPECT_TRUE (r.rack->getCollapsedView (2).isHighlightShown());
    row2.itemDragExit (unitDrag (A, 0, *r.editor));
    EXPECT_FALSE (r.rack->getCollapsedView (2).isHighlightShown());
    // Drags from another editor window carry units of another master tree: refused.
    TestEditor other (r.p.masterData, r.p.masterTree, r.p.undoManager);
    EXPECT_FALSE (row2.isInterestedInDragSource (unitDrag (A, 0, other)));
    EXPECT_FALSE (tileB.isInterestedInDragSource (unitDrag (A, 0, other)));
    EXPECT_FALSE (r.lane (1).isInterestedInDragSource (unitDrag (A, 0, other)));
    // The expanded lane refuses its own units over its free end.
    EXPECT_FALSE (r.lane (0).isInterestedInDragSource (unitDrag (A, 0, *r.editor)));
    EXPECT_FALSE (r.rack->getLaneView (0).isDropHighlightShown());
}

TEST (FxRack, ScrollFractionIsStoredAndMadeSafe)
{
    RackRig r ({ "FX:10100 11100 12100 13100 14100 15100 16100 17100 18100 19100", "FX:", "FX:" });
    auto& view = r.rack->getLaneView (0);
    ASSERT_GT (view.content.getWidth(), view.viewport.getWidth());
    EXPECT_EQ (view.content.getHeight(), view.viewport.getHeight() - 8);
    view.viewport.setViewPosition (300, 0);
    view.saveScrollPosition();
    EXPECT_NEAR ((double) r.p.masterTree.getProperty ("z_m"), 300.0 / view.content.getWidth(), 1e-12);
    EXPECT_FALSE (r.p.undoManager.canUndo());

    struct Case
    {
        juce::var stored;
        double fraction;
    };
    const Case cases[] = { { juce::var(), 0.0 }, { 0.5, 0.5 }, { -3.0, 0.0 }, { 7.0, 1.0 },
                           { "nan", 0.0 },       { std::numeric_limits<double>::infinity(), 0.0 }, { "abc", 0.0 } };
    for (const auto& c : cases)
    {
        if (c.stored.isVoid())
            r.p.masterTree.removeProperty ("z_m", nullptr);
        else
            r.p.masterTree.setProperty ("z_m", c.stored, nullptr);
        EXPECT_DOUBLE_EQ (view.storedScrollFraction(), c.fraction) << c.stored.toString();
        view.resized();
        EXPECT_GE (view.viewport.getViewPositionX(), 0);
    }
    r.p.masterTree.setProperty ("z_m", 0.25, nullptr);
    view.resized();
    const int maxX = view.content.getWidth() - view.viewport.getViewWidth();
    EXPECT_EQ (view.viewport.getViewPositionX(), juce::jmin (maxX, (int) (view.content.getWidth() * 0.25)));
}

TEST (FxLaneStrip, ParametersTextsAndLayout)
{
    AudioPluginAudioProcessor p;
    const std::array<juce::String, 5> expected[] = { { "C_a", "C_b", "C_c", "C_d", "C_m" },
                                                     { "C_e", "C_f", "C_g", "C_h", "C_n" },
                                                     { "C_i", "C_j", "C_k", "C_l", "C_o" } };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (FX_BandCtrlPanel::parameterIds (i), expected[i]);

    const std::pair<double, const char*> gains[] = { { 0.5, "0 dB" }, { 1.0, "+12 dB" }, { 0.0, "-12 dB" },
                                                     { 0.75, "+6 dB" }, { 0.500001, "+0 dB" } };
    for (const auto& [v, text] : gains)
        EXPECT_EQ (FX_BandCtrlPanel::gainText (v), text) << v;
    EXPECT_EQ (FX_BandCtrlPanel::mixText (1.0), "100 %");
    EXPECT_EQ (FX_BandCtrlPanel::mixText (0.999), "99 %");

    FX_BandCtrlPanel strip (1, p.parameterState, p.masterTree, p.undoManager, p.masterData);
    strip.setBounds (0, 0, 76, 102);
    EXPECT_EQ (strip.getNameArea(), juce::Rectangle<float> (22.5f, 0.0f, 31.0f, 25.0f));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (strip.buttons[(size_t) i].getBounds(), juce::Rectangle<int> (4 + 23 * i, 27, 22, 18)) << i;
    EXPECT_EQ (strip.gainKnob.getBounds(), juce::Rectangle<int> (2, 55, 34, 41));
    EXPECT_EQ (strip.mixKnob.getBounds(), juce::Rectangle<int> (40, 55, 34, 41));
    EXPECT_EQ (strip.getLaneName(), "MID");
    EXPECT_EQ (strip.buttons[0].getTooltip(), "Clicking on this button switches this FX lane to mute mode.");
    EXPECT_EQ (strip.buttons[2].getProperties()["cnrflg"].toString(), "0101");

    // The controls write their host parameters; the host's changes reach them.
    strip.buttons[0].triggerClick();
    pump (50);
    EXPECT_FLOAT_EQ (p.parameterState.getParameter ("C_e")->getValue(), 1.0f);
    p.parameterState.getParameter ("C_h")->setValueNotifyingHost (0.75f);
    p.parameterState.getParameter ("C_g")->setValueNotifyingHost (1.0f);
    pumpUntil ([&] { return std::abs (strip.gainKnob.getValue() - 0.75) < 1e-6 && strip.buttons[2].getToggleState(); });
    EXPECT_NEAR (strip.gainKnob.getValue(), 0.75, 1e-6);
    EXPECT_EQ (strip.gainKnob.getTextFromValue (strip.gainKnob.getValue()), "+6 dB");
    EXPECT_TRUE (strip.buttons[2].getToggleState());
    strip.mixKnob.setValue (0.3);
    pump (20);
    EXPECT_NEAR (p.parameterState.getParameter ("C_n")->getValue(), 0.3f, 1e-6);
    EXPECT_EQ (strip.mixKnob.getTextFromValue (0.3), "30 %");

    // No lane, no bindings: nothing crashes and no parameter moves.
    FX_BandCtrlPanel none (5, p.parameterState, p.masterTree, p.undoManager, p.masterData);
    none.setBounds (0, 0, 6, 20);
    none.buttons[0].triggerClick();
    pump (20);
    EXPECT_EQ (none.buttons[0].getWidth(), 0);
}

// A unit added in the editor runs in the lane's engine within the rebuild fade; removing it
// takes it out; undo brings it back with its settings.
TEST (FxRack, EditorEditsReachTheEngine)
{
    RackRig r;
    r.p.setPlayConfigDetails (2, 2, 48000.0, 256);
    r.p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (3, 256);
    juce::MidiBuffer midi;
    auto run = [&] (double seconds)
    {
        for (int b = 0; b < (int) (seconds * 48000.0 / 256.0) + 1; ++b)
        {
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) i));
            r.p.processBlock (buffer, midi);
        }
    };
    auto engineIds = [&] (int lane)
    {
        std::vector<int> v;
        auto& l = r.p.engine->getLane (lane);
        for (int i = 0; i < l.getNumEngines(); ++i)
            v.push_back (l.getEngine (i)->getFxId());
        return v;
    };

    run (0.05);
    r.lane (0).addNewUnit (48, 0);
    r.settle();
    EXPECT_EQ (r.order (0), "FX:48100");
    run (0.1); // the lane's fade out and back in is 0.03 s each way
    EXPECT_EQ (engineIds (0), std::vector<int> { 48100 });

    r.p.masterTree.getChildWithName ("F48100").setProperty ("b0", 0.2, nullptr);
    r.p.undoManager.beginNewTransaction();
    r.lane (0).removeUnit (48100);
    r.settle();
    run (0.1);
    EXPECT_TRUE (engineIds (0).empty());

    r.undo (1);
    run (0.1);
    EXPECT_EQ (engineIds (0), std::vector<int> { 48100 });
    EXPECT_DOUBLE_EQ ((double) r.p.masterTree.getChildWithName ("F48100").getProperty ("b0"), 0.2);
    r.p.releaseResources();
}

// The editor with units in all three lanes: the focused lane expanded, the other two as tile
// rows. Set ZV_PNG_DIR to keep the images.
TEST (FxRack, EditorScreenshotWithThreeLanes)
{
    AudioPluginAudioProcessor p;
    p.masterTree.setProperty ("Z_c0", "FX:15100 31100", nullptr);
    p.masterTree.setProperty ("Z_c1", "FX:10100 24100 37100", nullptr);
    p.masterTree.setProperty ("Z_c2", "FX:41100 48100", nullptr);
    p.masterTree.setProperty ("Z_f", 1, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> base (p.createEditorIfNeeded());
    auto* editor = dynamic_cast<AudioPluginAudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);
    editor->setSize (AudioPluginAudioProcessorEditor::baseWidth, AudioPluginAudioProcessorEditor::baseHeight);
    pump (2200);
    // Later on a loaded machine: wait for the main panel and the focused lane's units, bounded.
    zvtest::pumpUntil ([&] { return editor->getMainPanel() != nullptr && editor->getMainPanel()->fxRack.getLaneContent (1).getUnitIds().size() == 3; }, 10000);
    auto* main = editor->getMainPanel();
    ASSERT_NE (main, nullptr);
    auto& rack = main->fxRack;
    EXPECT_EQ (rack.getLaneContent (1).getUnitIds(), (std::vector<int> { A, B, 37100 }));
    EXPECT_TRUE (rack.getLaneView (1).isVisible());
    EXPECT_EQ (rack.getCollapsedView (0).row.getNumTiles(), 2);
    EXPECT_EQ (rack.getCollapsedView (2).row.getNumTiles(), 2);
    EXPECT_EQ (editor->getBackground().focusedLane, 1);

    auto render = [] (juce::Component& c, float scale)
    {
        juce::Image image (juce::Image::RGB, juce::roundToInt ((float) c.getWidth() * scale),
                           juce::roundToInt ((float) c.getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, false);
        return image;
    };
    const auto shot = render (*editor, 1.0f);
    // A tile's name strip shows its light fill over the dark tile body.
    auto& tile = *rack.getCollapsedView (0).row.getTile (0);
    const auto tileBody = editor->getLocalPoint (&tile, juce::Point<int> (20, 3));
    EXPECT_TRUE (near (shot.getPixelAt (tileBody.x, tileBody.y), juce::Colour (0xff252525), 6));
    // The focused lane shows its first unit's panel.
    auto* panel = rack.getLaneContent (1).findPanel (A);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_GT (panel->getWidth(), 24);

    if (juce::SystemStats::getEnvironmentVariable ("ZV_PNG_DIR", {}).isNotEmpty())
        for (float scale : { 1.0f, 2.0f })
            zvtest::keepPng (render (*editor, scale), "fxrack-" + juce::String ((int) scale) + "x.png");
    base.reset();
}

// A tile is dragged by its grip bar only once the press has lasted more than 40 ms; the
// drag carries the unit and its lane.
TEST (FxRack, TileDragStartsAfterFortyMilliseconds)
{
    RackRig r ({ "FX:", ids ({ A, C }), "FX:" }, 0);
    auto& tile = *r.rack->getCollapsedView (1).row.getTile (1);
    auto pressFor = [&tile] (int ms)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 10.0f }, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &tile, &tile, now,
                                 { 5.0f, 5.0f }, now - juce::RelativeTime::milliseconds (ms), 1, true);
    };
    tile.startTileDrag (pressFor (20));
    EXPECT_FALSE (r.editor->isDragAndDropActive());
    const auto description = tile.makeDragDescription();
    ASSERT_TRUE (description.isArray());
    EXPECT_EQ ((*description.getArray())[0].toString(), "15100_panel");
    EXPECT_EQ ((int) (*description.getArray())[1], 1);
    // The grip bar's colours: hover light grey, the accent otherwise.
    auto& grip = tile.getGrip();
    grip.mouseEnter (mouseAt (grip, { 2, 2 }));
    EXPECT_EQ (grip.getBackgroundFill(), juce::Colour (0xffc0c0c0));
    grip.mouseExit (mouseAt (grip, { 2, 2 }));
    EXPECT_EQ (grip.getBackgroundFill(), juce::Colour (0xff363636));
}

// After a load every panel is built afresh from the order texts and the stored focus is shown;
// undo never moves the focus.
TEST (FxRack, LoadRebuildsEveryLaneAndRestoresTheFocus)
{
    RackRig r ({ ids ({ A, C }), "FX:", "FX:" }, 0);
    r.lane (0).findPanel (A)->getProperties().set ("old", true);
    r.p.masterTree.setProperty ("Z_c0", ids ({ C, A }), nullptr);
    r.p.masterTree.setProperty ("Z_c2", ids ({ B }), nullptr);
    r.p.masterTree.setProperty ("Z_f", 2, nullptr);
    r.rack->refreshAfterLoad();
    EXPECT_EQ (r.lane (0).getUnitIds(), (std::vector<int> { C, A }));
    EXPECT_FALSE (r.lane (0).findPanel (A)->getProperties().contains ("old")) << "built afresh";
    EXPECT_EQ (r.lane (2).getUnitIds(), (std::vector<int> { B }));
    EXPECT_TRUE (r.rack->getLaneView (2).isVisible());
    EXPECT_EQ (r.rack->getCollapsedView (0).row.getNumTiles(), 2);

    r.lane (2).addNewUnit (41, 1);
    r.settle();
    r.rack->focusLane (1);
    r.undo (1);
    EXPECT_EQ (r.order (2), ids ({ B }));
    EXPECT_EQ (r.rack->getFocusedLane(), 1);
}
