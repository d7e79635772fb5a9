// The shaper's point editor on a real unit tree with its undo manager, at the size the
// editor window gives it (850 x 213: drawing area 832 x 192 at (9, 8)): gestures, snapping,
// handles, unsafe stored shapes, the commit to the tree and the engine, undo mid-drag.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ShapeEditPanel.h"
#include "model/MasterData.h"
#include "modulation/sources/ShaperShape.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// Drives the shape editor with made-up mouse events and compares three views of the result: the
// editor's own points, the points stored in the unit tree and the points the engine reads. A
// gesture changes the markers at once but reaches the tree and the engine through a delayed
// commit, so a test has to wait for that commit before it looks there. In the other direction, a
// tree changed by undo or redo reaches the markers through rebuildPoints. EditRig gives each test
// a settled editor with an empty undo history, and the point lists are compared as text.
constexpr int unitId = 19100;
const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

struct EditRig
{
    explicit EditRig (std::vector<juce::String> stored = {})
    {
        unit = rig.unit ("M", unitId);
        // With no stored strings the unit gets no shape child at all, which is the case where the
        // editor creates the default shape.
        if (! stored.empty())
        {
            juce::ValueTree shape (shaper::shapeTreeType);
            // Entries count from S1, so stored[0] becomes S1. No end mark is written after the
            // last one, unlike in the shapes the editor stores.
            for (size_t i = 0; i < stored.size(); ++i)
                shape.setProperty ("S" + juce::String ((int) i + 1), stored[i], nullptr);
            unit.appendChild (shape, nullptr);
        }
        editor = std::make_unique<ShapeEditPanel> (*rig.data, &rig.undo);
        rig.editor->addAndMakeVisible (*editor);
        editor->setBounds (0, 0, 850, 213);
        editor->setUnit (unit, unitId);
        zvtest::pump (60); // the first commit
        // Drops whatever the set-up recorded, so that an undo in a test can only take back that
        // test's own steps.
        rig.undo.clearUndoHistory();
    }

    juce::ValueTree shape() const { return unit.getChildWithName (shaper::shapeTreeType); }
    juce::Point<float> centre (ShaperPathPoint& m) const { return m.getBounds().toFloat().getCentre(); }
    // Pixel of a value on the drawing area.
    juce::Point<float> at (float x, float y) const { return { 9.0f + 832.0f * x, 8.0f + 192.0f * (1.0f - y) }; }

    // Positions are in editor coordinates, also for events sent to a marker. The path needs at
    // least one point, because the release happens at its last one. With release set to false the
    // drag stays open, for tests that interrupt it.
    void drag (ShaperPathPoint& m, std::initializer_list<juce::Point<float>> path, bool release = true)
    {
        auto& e = *editor;
        m.mouseDown (zvtest::mouseAt (e, centre (m), left));
        for (auto p : path)
            m.mouseDrag (zvtest::mouseAt (e, p, left, 1, centre (m)));
        if (release)
            m.mouseUp (zvtest::mouseAt (e, *(path.end() - 1)));
    }
    // Press, double click and release all carry a click count of 2, so the panel's handler for a
    // plain press sees the gesture as well.
    void doubleClickPanel (juce::Point<float> p)
    {
        editor->mouseDown (zvtest::mouseAt (*editor, p, left, 2));
        editor->mouseDoubleClick (zvtest::mouseAt (*editor, p, left, 2));
        editor->mouseUp (zvtest::mouseAt (*editor, p, {}, 2));
    }
    std::vector<ShaperPoint> values() const { return editor->currentPoints(); }
    // The engine's data is a flat row of floats, three per point, and count is in floats: two
    // points give 6, read at i = 0 and 3. An incomplete triple at the end is left out. When the
    // read fails the result is empty, which no comparison with a real shape can match.
    std::vector<ShaperPoint> enginePoints() const
    {
        std::array<float, ShaperParams::maxPoints * 3> flat {};
        int count = 0;
        std::vector<ShaperPoint> out;
        if (rig.data->shaperPoints.read (unitId, flat.data(), count))
            for (int i = 0; i + 2 < count; i += 3)
                out.push_back ({ flat[(size_t) i], flat[(size_t) i + 1], flat[(size_t) i + 2] });
        return out;
    }
    // Goes through the same kind of parsing as a load, so it ends at the end mark and ignores
    // older entries behind it.
    std::vector<ShaperPoint> treePoints() const
    {
        std::vector<ShaperPoint> out;
        parseShaperTree (shape(), out);
        return out;
    }

    Rig rig;
    juce::ValueTree unit;
    std::unique_ptr<ShapeEditPanel> editor;
};

// Text makes a failed comparison show whole shapes, and lets the expected points be written as
// plain literals.
juce::String pts (const std::vector<ShaperPoint>& v)
{
    juce::String s;
    for (auto& p : v)
        s << "(" << p.x << "," << p.y << "," << p.curve << ")";
    return s;
}
} // namespace

TEST (ShapeEditPanel, LayoutAndGridsAtTheWindowSize)
{
    EditRig r;
    auto& e = *r.editor;
    EXPECT_EQ (e.getDrawingArea(), juce::Rectangle<float> (9.0f, 8.0f, 832.0f, 192.0f));
    EXPECT_EQ (e.getMarkerHalfSize(), 8);
    // 64 columns of 832 / 64 = 13 px and 16 rows of 192 / 16 = 12 px. Both divide evenly, so the
    // last cells end exactly on the edges of the area.
    ASSERT_EQ (e.getXGrid().size(), 64u);
    ASSERT_EQ (e.getYGrid().size(), 16u);
    EXPECT_EQ (e.getXGrid().back().getEnd(), 9 + 832);
    EXPECT_EQ (e.getYGrid().back().getEnd(), 8 + 192);
    // Default shape: markers 16 px, centred on their values; the curve and the grid drawn.
    ASSERT_EQ (e.getNumPoints(), 2);
    // P0 has the value (0, 0), which is pixel (9, 200). Half a marker, 8 px, up and to the left
    // gives (1, 192).
    EXPECT_EQ (e.point (0).getBounds(), juce::Rectangle<int> (1, 192, 16, 16));
    EXPECT_EQ (e.point (1).getBounds().getCentre(), juce::Point<int> (9 + 416, 8));
    EXPECT_FALSE (e.getCurvePath().isEmpty());
    EXPECT_NEAR (e.getMajorGridPath().getBounds().getWidth(), 832.6f, 0.5f);
    // A default shape was created in an empty unit, without undo for the child itself.
    EXPECT_EQ (r.shape()["S1"].toString(), "0.,0.,0.");
    // Two points fill S1 and S2, and the entry after them holds -1 in all three fields to mark the
    // end of the list.
    EXPECT_EQ (r.shape()["S2"].toString(), "0.5,1.,0.");
    EXPECT_EQ (r.shape()["S3"].toString(), "-1.,-1.,-1.");

    // Snapping: up to 6 px past a line snaps back, from 7 px to the next line.
    const SnapCells cells { { 0, 13 }, { 13, 26 } };
    // With 13 px cells, 19 is 6 px past the line at 13 and goes back to it, while 20 is 7 px past
    // and goes on to 26. Past the last cell, 40 stays at its end, 26.
    const std::pair<int, int> snaps[] = { { 0, 0 }, { 6, 0 }, { 7, 13 }, { 19, 13 }, { 20, 26 }, { 40, 26 } };
    for (auto [in, out] : snaps)
        EXPECT_EQ (snapToCells (in, cells), out) << in;
    // Without any cells the position comes back unchanged.
    EXPECT_EQ (snapToCells (5, {}), 5);
}

TEST (ShapeEditPanel, Gestures)
{
    struct Case
    {
        const char* what;
        std::function<void (EditRig&)> act;
        const char* expected; // the editor's points afterwards
    };
    // Snapping example: x 0.7 * 64 = 44.8 goes to 45 / 64 = 0.703125, and y 0.3 * 16 = 4.8 goes to
    // 5 / 16 = 0.3125. The last point ends at 0.9999, so x stays below 1. Handle targets outside
    // the area count as its top or bottom edge: y = -0.5 acts as 0, the height of P0, and bends by
    // 1.
    const Case cases[] = {
        { "two points cannot be deleted",
          [] (EditRig& r) {
              // Tries both ways of deleting, the double click on a marker and the direct call. A
              // shape needs at least two points, so neither may work.
              r.editor->point (1).mouseDoubleClick (zvtest::mouseAt (*r.editor, r.centre (r.editor->point (1)), left, 2));
              r.editor->deletePoint (0);
          },
          "(0,0,0)(0.5,1,0)" },
        { "a double click left of P0 inserts right after it, at x = 0",
          [] (EditRig& r) { r.doubleClickPanel ({ 2.0f, r.at (0, 0.5f).y }); }, "(0,0,0)(0,0.5,0)(0.5,1,0)" },
        { "a double click snaps to 1/64 x 1/16",
          [] (EditRig& r) { r.doubleClickPanel (r.at (0.7f, 0.3f)); }, "(0,0,0)(0.5,1,0)(0.703125,0.3125,0)" },
        { "on an existing point's x the new one comes after it",
          [] (EditRig& r) { r.doubleClickPanel (r.at (0.5f, 0.25f)); }, "(0,0,0)(0.5,1,0)(0.5,0.25,0)" },
        { "added then deleted restores the shape",
          [] (EditRig& r) {
              r.doubleClickPanel (r.at (0.75f, 0.5f));
              // The new point has index 2, since 0.75 sorts after the default point at 0.5. The
              // double click deletes this marker, so the reference must not be used afterwards.
              auto& p = r.editor->point (2);
              p.mouseDoubleClick (zvtest::mouseAt (*r.editor, r.centre (p), left, 2));
          },
          "(0,0,0)(0.5,1,0)" },
        { "a drag stops at the right neighbour",
          [] (EditRig& r) {
              // The new point lands at index 1, between the two defaults. The first step of the
              // drag is free, the second aims at 0.9 and is held at the neighbour's 0.5.
              r.doubleClickPanel (r.at (0.25f, 0.5f));
              r.drag (r.editor->point (1), { r.at (0.4f, 0.5f), r.at (0.9f, 0.5f) });
          },
          "(0,0,0)(0.5,0.5,0)(0.5,1,0)" },
        { "the last point stops at the right edge",
          [] (EditRig& r) { r.drag (r.editor->point (1), { r.at (1.2f, 1.0f) }); }, "(0,0,0)(0.9999,1,0)" },
        { "a drag stops at the left neighbour and the top",
          [] (EditRig& r) { r.drag (r.editor->point (1), { r.at (-0.3f, 1.4f) }); }, "(0,0,0)(0,1,0)" },
        { "P0 moves only vertically, on the 1/16 grid",
          [] (EditRig& r) { r.drag (r.editor->point (0), { r.at (0.3f, 0.52f) }); }, "(0,0.5,0)(0.5,1,0)" },
        { "a handle at its start point's height bends by 1",
          [] (EditRig& r) { r.drag (r.editor->handle (0), { r.at (0.9f, -0.5f) }); }, "(0,0,1)(0.5,1,0)" },
        { "a handle at its end point's height bends by -1",
          [] (EditRig& r) { r.drag (r.editor->handle (0), { r.at (0.1f, 1.5f) }); }, "(0,0,-1)(0.5,1,0)" },
        { "the closing handle (back to P0's height) bends too",
          [] (EditRig& r) { r.drag (r.editor->handle (1), { r.at (0.75f, 1.0f) }); }, "(0,0,0)(0.5,1,1)" },
        { "on a flat segment a handle stays straight",
          [] (EditRig& r) {
              // Raising P0 to 1 makes both ends of the segment equally high. The handle's height
              // then says nothing about a bend, so the curve has to stay 0.
              r.drag (r.editor->point (0), { r.at (0.0f, 1.0f) });
              r.drag (r.editor->handle (0), { r.at (0.25f, 0.2f) });
          },
          "(0,1,0)(0.5,1,0)" },
    };
    for (const auto& c : cases)
    {
        // Each case gets a rig of its own, so no gesture sees the points or the pending commit of
        // the one before.
        EditRig r;
        c.act (r);
        EXPECT_EQ (pts (r.values()), c.expected) << c.what;
        EXPECT_EQ (r.editor->getDraggedMarker(), nullptr) << c.what;
    }
}

TEST (ShapeEditPanel, TheTwoHundredAndFirstPointIsNotAdded)
{
    EditRig r;
    // The x pixels start at 426, one to the right of the second default point at 425, and stay
    // inside the area, which ends at 841. The y pixels run within 8 to 199. With the two defaults,
    // 198 additions reach the limit.
    for (int i = 0; r.editor->getNumPoints() < 200; ++i)
        r.editor->addPointAt ({ 9 + 832 / 2 + 1 + (i % 400), 8 + (i * 7) % 192 });
    ASSERT_EQ (r.editor->getNumPoints(), 200);
    r.doubleClickPanel (r.at (0.9f, 0.5f));
    EXPECT_EQ (r.editor->getNumPoints(), 200);
    zvtest::pumpUntil ([&] { return ! r.editor->isCommitPending(); }); // the commit timer, later under load
    // All 200 reach the tree and read back.
    EXPECT_EQ (r.treePoints().size(), 200u);
    // Reads the points back from the tree, so a limit that differed between writing and loading
    // would show here.
    r.editor->rebuildPoints();
    EXPECT_EQ (r.editor->getNumPoints(), 200);
}

TEST (ShapeEditPanel, UnsafeStoredShapesLoadSafely)
{
    std::vector<juce::String> many;
    // x rises from 0 to 0.996 and every entry is valid, so only the number of points can shorten
    // this shape.
    for (int i = 0; i < 250; ++i)
        many.push_back (juce::String (i / 250.0f) + "," + juce::String ((i % 17) / 16.0f) + ",0.5");
    struct Case
    {
        const char* what;
        std::vector<juce::String> stored;
        size_t count;
    };
    // The counts are what remains after loading. In the first case the entries with a bad x or y
    // go, while those with only a bad curve stay with a usable one: 5 - 2 = 3. In the unsorted
    // case 0.4 steps back behind 0.6 and goes, which leaves 3 of 4. A lone point still has to give
    // a shape of two.
    const Case cases[] = {
        { "nan and inf", { "0,0,0", "nan,0.5,0", "0.3,inf,0", "0.4,0.5,nan", "0.6,1,inf" }, 3 },
        { "unsorted x", { "0.2,0.5,0", "0.6,1,0", "0.4,0,0", "0.8,0.2,0" }, 3 },
        { "out of range", { "0,-3,7", "0.5,4,-9", "1.5,0.5,0" }, 2 },
        { "250 points", many, 200 },
        { "one point", { "0.5,0.5,0" }, 2 },
    };
    for (const auto& c : cases)
    {
        EditRig r (c.stored);
        auto& e = *r.editor;
        // Stops the test on a wrong count, because the loop below indexes the points.
        ASSERT_EQ ((size_t) e.getNumPoints(), c.count) << c.what;
        // Holds even where the first stored x is 0.2, as in the unsorted case.
        EXPECT_EQ (e.point (0).value.x, 0.0f) << c.what;
        // Starts below any valid x, so the first point at 0 passes. Equal neighbours are allowed,
        // as two points may share an x to form a vertical step.
        float lastX = -1.0f;
        for (int i = 0; i < e.getNumPoints(); ++i)
        {
            const auto& p = e.point (i);
            EXPECT_TRUE (std::isfinite (p.value.x) && std::isfinite (p.value.y)) << c.what;
            EXPECT_GE (p.value.x, lastX) << c.what << " point " << i;
            EXPECT_TRUE (p.value.y >= 0.0f && p.value.y <= 1.0f) << c.what;
            // There is one handle per point. The last one belongs to the closing segment that
            // leads back to P0's height.
            EXPECT_TRUE (std::isfinite (e.handle (i).curve) && std::abs (e.handle (i).curve) <= 1.0f) << c.what;
            // A marker placed outside the panel could not be grabbed any more.
            EXPECT_TRUE (e.getLocalBounds().contains (p.getBounds().getCentre())) << c.what;
            lastX = p.value.x;
        }
        EXPECT_FALSE (e.getCurvePath().getBounds().isEmpty()) << c.what;
    }
}

TEST (ShapeEditPanel, ABurstCommitsOnceToTreeAndEngine)
{
    EditRig r;
    // Records property names in the order they arrive, so the test can check which entries were
    // written, how often and in what sequence.
    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { changes.add (id.toString()); }
        juce::StringArray changes;
    } counter;
    // A listener belongs to this ValueTree object and not to the data it shares, so the same
    // object has to stay alive until removeListener.
    auto shape = r.shape();
    shape.addListener (&counter);
    // A tree sends no change message when a property is set to the value it already has. Flipping
    // between 0 and 1 makes every commit a real change.
    const int z = (int) shape.getProperty ("Z", 0);

    // Three points added and one dragged in steps, all within 100 ms.
    r.rig.undo.beginNewTransaction();
    r.doubleClickPanel (r.at (0.25f, 0.5f));
    r.doubleClickPanel (r.at (0.75f, 0.25f));
    // Index 3 is the point added at 0.75, now the last of four. The drag ends on grid lines, 56 /
    // 64 and 6 / 16, so snapping leaves the values as they are.
    r.drag (r.editor->point (3), { r.at (0.8f, 0.3f), r.at (0.85f, 0.4f), r.at (0.875f, 0.375f) });
    // None of the gestures may have touched the tree yet. They have only left a commit pending.
    EXPECT_TRUE (counter.changes.isEmpty());
    EXPECT_TRUE (r.editor->isCommitPending());
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return ! r.editor->isCommitPending(); }));
    zvtest::pump (20);

    // Changed entries S2..S4 and the end mark S5, once each, then "Z" flipped.
    EXPECT_EQ (counter.changes.joinIntoString (" "), "S2 S3 S4 S5 Z");
    EXPECT_EQ ((int) shape.getProperty ("Z"), 1 - z);
    EXPECT_EQ (pts (r.treePoints()), "(0,0,0)(0.25,0.5,0)(0.5,1,0)(0.875,0.375,0)");
    EXPECT_EQ (pts (r.enginePoints()), pts (r.treePoints()));
    // No undo entry for "Z": one undo restores the default shape.
    r.rig.undo.undo();
    EXPECT_EQ (pts (r.treePoints()), "(0,0,0)(0.5,1,0)");
    shape.removeListener (&counter);
}

TEST (ShapeEditPanel, UndoRestoresTheMarkersAlsoMidDrag)
{
    EditRig r;
    // Puts the added point in an undo step of its own, which the undo further down takes back.
    r.rig.undo.beginNewTransaction();
    r.doubleClickPanel (r.at (0.25f, 0.5f));
    zvtest::pumpUntil ([&] { return ! r.editor->isCommitPending(); }); // the commit timer, later under load
    ASSERT_EQ (r.treePoints().size(), 3u);

    // A drag in progress when the undo arrives: the rebuild lets the marker go, and the
    // rest of the drag (on a deleted marker's panel) does nothing.
    auto& p = r.editor->point (1);
    r.drag (p, { r.at (0.3f, 0.6f) }, false);
    ASSERT_NE (r.editor->getDraggedMarker(), nullptr);
    // The tree still holds the three committed points, as the drag to (0.3, 0.6) has not been
    // stored. This takes back the added point, and the open drag must not bring it back.
    r.rig.undo.undo();
    r.editor->rebuildPoints();
    EXPECT_EQ (r.editor->getDraggedMarker(), nullptr);
    EXPECT_EQ (pts (r.values()), "(0,0,0)(0.5,1,0)");
    // The rebuild has deleted the marker behind p, so the remaining events go to the panel.
    r.editor->mouseDrag (zvtest::mouseAt (*r.editor, r.at (0.4f, 0.7f), left));
    r.editor->mouseUp (zvtest::mouseAt (*r.editor, r.at (0.4f, 0.7f)));
    // Waits longer than the commit delay, so a commit left over from the broken drag would show in
    // the tree and the engine.
    zvtest::pump (150);
    EXPECT_EQ (pts (r.treePoints()), "(0,0,0)(0.5,1,0)");
    EXPECT_EQ (pts (r.enginePoints()), "(0,0,0)(0.5,1,0)");

    // Works only if nothing was written through the undo manager since the undo, because a new
    // action would have discarded the redo step.
    r.rig.undo.redo();
    r.editor->rebuildPoints();
    EXPECT_EQ (pts (r.values()), "(0,0,0)(0.25,0.5,0)(0.5,1,0)");
}

TEST (ShapeEditPanel, DiceAndReset)
{
    EditRig r;
    // The shape is random, so several rounds are checked against rules and not against fixed
    // points.
    for (int round = 0; round < 8; ++round)
    {
        r.rig.undo.beginNewTransaction();
        r.editor->randomizeShape();
        const auto v = r.values();
        ASSERT_GE (v.size(), 2u);
        for (auto& p : v)
        {
            // Sixteenths are exact in binary, so a y on the grid times 16 is a whole number and
            // can be compared without a tolerance.
            EXPECT_EQ (p.y * 16.0f, std::floor (p.y * 16.0f)) << pts (v);
            EXPECT_LE (std::abs (p.curve), 0.9f);
        }
        // No waiting here: a random shape is in the tree as soon as the call returns.
        EXPECT_EQ (pts (v), pts (r.treePoints()));
    }
    // One random shape is one undo step.
    r.rig.undo.clearUndoHistory();
    const auto before = pts (r.treePoints());
    r.editor->randomizeShape();
    // Gives a late commit time to run. If it added a step of its own, the single undo below would
    // not get back to the old shape.
    zvtest::pump (150);
    r.rig.undo.undo();
    EXPECT_EQ (pts (r.treePoints()), before);

    r.editor->resetShape();
    // The reset is in the tree at once as well, with the end mark right behind the two default
    // points whatever the length of the shape before.
    EXPECT_EQ (r.shape()["S1"].toString(), "0.,0.,0.");
    EXPECT_EQ (r.shape()["S2"].toString(), "0.5,1.,0.");
    EXPECT_EQ (r.shape()["S3"].toString(), "-1.,-1.,-1.");
    EXPECT_EQ (pts (r.values()), "(0,0,0)(0.5,1,0)");
}

TEST (ShapeEditPanel, RightClickModeAddsAndDeletesWithTheRightButton)
{
    EditRig r;
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    r.editor->setAddDeleteMode (1);
    r.doubleClickPanel (r.at (0.25f, 0.5f));
    EXPECT_EQ (r.editor->getNumPoints(), 2) << "double clicks do nothing in this mode";
    // One right press and release on the free area adds the point that the double click did not.
    r.editor->mouseDown (zvtest::mouseAt (*r.editor, r.at (0.25f, 0.5f), right));
    r.editor->mouseUp (zvtest::mouseAt (*r.editor, r.at (0.25f, 0.5f)));
    ASSERT_EQ (r.editor->getNumPoints(), 3);
    auto& p = r.editor->point (1);
    // The press alone deletes the marker, so no release is sent to it.
    p.mouseDown (zvtest::mouseAt (*r.editor, r.centre (p), right));
    EXPECT_EQ (r.editor->getNumPoints(), 2);
}
