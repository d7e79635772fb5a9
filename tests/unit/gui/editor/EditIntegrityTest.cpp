// Editing on the real editor opened after a host's restore: a unit moved to another lane and
// a source deleted with its assignments are one undo step each; documents naming a unit
// twice or a slot's missing source load mended; every knob in every lane takes a source's
// drop; a preset from the list gives the macro names a restore gives; no load leaves an
// undo step behind.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/UnitLists.h"
#include "tests/unit/gui/editor/RestoredEditorRig.h"

#include <gtest/gtest.h>

using edittest::RestoredEditor;
using edittest::describe;
using edittest::firstDifference;
using edittest::stateDocument;
using edittest::dropAccepted;
using edittest::unitDragOf;

namespace
{
constexpr int comp = 37100, delay = 10100, chorus = 15100, biquad = 24100, trepan = 22100, reverb = 41100;

juce::String lanesOf (RestoredEditor& r)
{
    return r.laneList (0) + " | " + r.laneList (1) + " | " + r.laneList (2);
}

// A lanes text as the panels read it: each token as its id (a token that is no number as 0).
juce::String asIds (const juce::String& lanes)
{
    juce::StringArray out;
    for (const auto& list : juce::StringArray::fromTokens (lanes, "|", ""))
    {
        juce::StringArray ids;
        for (int id : edittest::listIds (list.trim(), 3))
            ids.add (juce::String (id));
        out.add ("FX:" + ids.joinIntoString (" "));
    }
    return out.joinIntoString (" | ");
}

// The lanes' panels as order texts, to hold against the lists.
juce::String panelsOf (RestoredEditor& r)
{
    juce::StringArray lanes;
    for (int i = 0; i < 3; ++i)
    {
        juce::StringArray ids;
        for (int id : r.lane (i).getUnitIds())
            ids.add (juce::String (id));
        lanes.add ("FX:" + ids.joinIntoString (" "));
    }
    return lanes.joinIntoString (" | ");
}

// The undo or redo button, then the editor's re-sync.
void undoOrRedo (RestoredEditor& r, bool redo)
{
    r.editor->undoOrRedo (redo);
    EXPECT_TRUE (r.settle());
}

juce::File writePreset (const juce::File& folder, const juce::String& name, const juce::XmlElement& state)
{
    auto file = folder.getChildFile (name + ".zvkld3fr");
    EXPECT_TRUE (file.replaceWithText (state.toString()));
    return file;
}

// A preset chosen from the preset list, as the menu's answer does it.
void chooseFromPresetList (RestoredEditor& r, const juce::File& file)
{
    const auto folder = file.getParentDirectory().getFullPathName();
    r.p.setPresetLocation (folder);
    r.editor->buildPresetMenu (folder, {});
    const int id = r.editor->presetFiles.indexOf (file.getFullPathName()) + 1;
    ASSERT_GT (id, 0);
    r.editor->menuItemChosen (id);
}

struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("zv-edit-test", "", false);
};
} // namespace

// Every way a unit reaches another lane (a tile onto the lane, a panel or a tile; a panel
// onto another lane's tile or row) writes both lanes in one step: one undo gives back the
// tree before the move property for property, one redo the tree after it, and at no point
// is the unit in two lanes.
TEST (EditSteps, AMoveToAnotherLaneIsOneStepByEveryDropPath)
{
    const auto state = stateDocument (
        "<mastertree Z_b=\"MOD:\" Z_c0=\"FX:37100 10100 15100\" Z_c1=\"FX:24100\" Z_c2=\"FX:41100\" Z_f=\"1\">"
        "<F37100 a=\"1\"/><F10100 a=\"1\"/><F15100 a=\"1\" c0=\"0.4\"/><F24100 a=\"1\"/><F41100 a=\"1\"/></mastertree>");
    struct Case
    {
        const char* what;
        int focused;
        std::function<void (RestoredEditor&)> drop;
        const char* lanesAfter;
    };
    const Case cases[] = {
        { "the HIGH tile dragged into the MID lane", 1,
          [] (RestoredEditor& r) { r.lane (1).itemDropped (unitDragOf (*r.tileOf (0, chorus))); },
          "FX:37100 10100 | FX:24100 15100 | FX:41100" },
        { "the HIGH tile dropped on the MID panel", 1,
          [] (RestoredEditor& r) { ASSERT_TRUE (dropAccepted (*r.panelOf (biquad), unitDragOf (*r.tileOf (0, chorus)))); },
          "FX:37100 10100 | FX:15100 24100 | FX:41100" },
        { "a HIGH tile dropped on a MID tile", 2,
          [] (RestoredEditor& r) { ASSERT_TRUE (dropAccepted (*r.tileOf (1, biquad), unitDragOf (*r.tileOf (0, chorus)))); },
          "FX:37100 10100 | FX:15100 24100 | FX:41100" },
        { "the HIGH panel dropped on a LOW tile", 0,
          [] (RestoredEditor& r) { ASSERT_TRUE (dropAccepted (*r.tileOf (2, reverb), unitDragOf (*r.panelOf (chorus)))); },
          "FX:37100 10100 | FX:24100 | FX:15100 41100" },
        { "the HIGH panel dropped on the MID row", 0,
          [] (RestoredEditor& r) { r.row (1).itemDropped (unitDragOf (*r.panelOf (comp))); },
          "FX:10100 15100 | FX:24100 37100 | FX:41100" },
    };

    RestoredEditor r (state.get());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        r.restore (*state);
        ASSERT_TRUE (r.settle());
        r.focus (c.focused);
        ASSERT_TRUE (r.settle());
        const auto before = r.snapshot();

        c.drop (r);
        ASSERT_TRUE (r.settle());
        EXPECT_EQ (lanesOf (r), c.lanesAfter);
        EXPECT_EQ (panelsOf (r), c.lanesAfter);
        const auto after = r.snapshot();

        undoOrRedo (r, false);
        EXPECT_EQ (r.snapshot(), before) << firstDifference (before, r.snapshot());
        EXPECT_EQ (panelsOf (r), lanesOf (r));
        EXPECT_FALSE (r.p.undoManager.canUndo()) << "the move was one step";

        undoOrRedo (r, true);
        EXPECT_EQ (r.snapshot(), after) << firstDifference (after, r.snapshot());
        EXPECT_EQ (panelsOf (r), c.lanesAfter);
    }
}

// An edit whose list the rack writes a moment later (an add, a duplicate, a removal) is one
// step with that write, also when the editor's grouping tick comes in between: one undo
// gives back the tree before the edit, the unit's own tree included.
TEST (EditSteps, AnEditAndItsDelayedListWriteAreOneStep)
{
    const auto state = stateDocument ("<mastertree Z_b=\"MOD:10100\" Z_c0=\"FX:\" Z_c1=\"FX:15100 24100\" Z_c2=\"FX:\" Z_f=\"1\"/>");
    struct Case
    {
        const char* what;
        std::function<void (RestoredEditor&)> edit;
    };
    const Case cases[] = {
        { "add a delay from a lane's slot", [] (RestoredEditor& r) { r.lane (1).getSlots()[1]->insertModule (10); } },
        { "add an RND from the rack's slot", [] (RestoredEditor& r) { r.rack().getSlot (1)->insertModule (13); } },
        { "duplicate a unit", [] (RestoredEditor& r) { r.panelOf (chorus)->handlePanelMenuResult (RackPanelBase::menuDuplicate); } },
        { "duplicate a source", [] (RestoredEditor& r) { r.sourcePanelOf (10100)->handlePanelMenuResult (RackPanelBase::menuDuplicate); } },
        { "delete a unit", [] (RestoredEditor& r) { r.panelOf (biquad)->handleCommandMessage (RackPanelBase::commandRemoveButton); } },
    };
    RestoredEditor r (state.get());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        r.restore (*state);
        ASSERT_TRUE (r.settle());
        const auto before = r.snapshot();
        c.edit (r);
        r.editor->timerCallback (AudioPluginAudioProcessorEditor::undoGroupTimer);
        ASSERT_TRUE (r.settle());
        const auto after = r.snapshot();
        ASSERT_NE (after, before);

        undoOrRedo (r, false);
        EXPECT_EQ (r.snapshot(), before) << firstDifference (before, r.snapshot());
        EXPECT_FALSE (r.p.undoManager.canUndo()) << "the edit was one step";
        undoOrRedo (r, true);
        EXPECT_EQ (r.snapshot(), after) << firstDifference (after, r.snapshot());
    }
}

// Such documents exist (saved after a first undo of such a move): one naming a unit in two
// lane lists, or twice in one, loads with the unit in its first place only, by the host's
// restore and from a preset file alike; everything else stays as stored.
TEST (EditSteps, ADocumentNamingAUnitTwiceLoadsItInItsFirstPlaceOnly)
{
    struct Case
    {
        const char* lists;
        const char* expected;
    };
    const Case cases[] = {
        { "Z_c0=\"FX:37100 10100 15100\" Z_c1=\"FX:15100\" Z_c2=\"FX:\"", "FX:37100 10100 15100 | FX: | FX:" },
        { "Z_c0=\"FX:15100 10100 15100\" Z_c1=\"FX:37100\" Z_c2=\"FX:\"", "FX:15100 10100 | FX:37100 | FX:" },
        { "Z_c0=\"FX:\" Z_c1=\"FX:37100 abc\" Z_c2=\"FX:15100 37100 10100\"", "FX: | FX:37100 abc | FX:15100 10100" },
    };
    TempFolder temp;
    RestoredEditor r (nullptr);
    for (const auto& c : cases)
    {
        const auto state = stateDocument (juce::String ("<mastertree Z_b=\"MOD:\" Z_f=\"0\" ") + c.lists
                                          + "><F37100 a=\"1\" c0=\"0.25\"/><F10100 a=\"1\"/><F15100 a=\"1\" c0=\"0.4\"/></mastertree>");
        const auto file = writePreset (temp.folder, "Twice", *state);
        for (int path = 0; path < 2; ++path)
        {
            SCOPED_TRACE (juce::String (c.lists) + (path == 0 ? " restored by the host" : " chosen from the preset list"));
            if (path == 0)
                r.restore (*state);
            else
                chooseFromPresetList (r, file);
            ASSERT_TRUE (r.settle()) << "the engines run each unit once";
            EXPECT_EQ (lanesOf (r), c.expected);
            EXPECT_EQ (panelsOf (r), asIds (c.expected));
            EXPECT_DOUBLE_EQ ((double) r.tree().getChildWithName ("F15100").getProperty ("c0"), 0.4);
            EXPECT_DOUBLE_EQ ((double) r.tree().getChildWithName ("F37100").getProperty ("c0"), 0.25);
            EXPECT_FALSE (r.p.undoManager.canUndo());
        }
    }

    // The rule itself leaves a list without a repeat as it was written.
    juce::ValueTree tree ("mastertree");
    tree.setProperty ("Z_c0", "FX: 15100  10100", nullptr);
    tree.setProperty ("Z_c1", "FX:37100", nullptr);
    EXPECT_FALSE (keepEachLaneUnitOnce (tree));
    EXPECT_EQ (tree.getProperty ("Z_c0").toString(), "FX: 15100  10100");
}

// A source deleted by its cross takes its assignments with it in the same step: undo brings
// both back, redo removes both, and no slot ever names a source the rack does not hold (nor
// shows a bubble for one).
TEST (EditSteps, DeletingAnAssignedSourceIsOneStep)
{
    struct Case
    {
        const char* what;
        const char* rack;
        int source;        // the unit whose cross is clicked
        int grip;          // the id its dragged grip names (a Y output for the XY pad)
        int target;        // the effect unit whose first knob takes it
    };
    const Case cases[] = {
        { "RND on the chorus", "MOD:10100 13100", 13100, 13100, chorus },
        { "LFO on the utility", "MOD:10100 13100", 10100, 10100, 48100 },
        { "the XY pad's Y output on the biquad", "MOD:15100 10100", 15100, 16100, biquad },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = stateDocument (juce::String ("<mastertree Z_b=\"") + c.rack
                                          + "\" Z_c0=\"FX:\" Z_c1=\"FX:15100 48100 24100\" Z_c2=\"FX:\" Z_f=\"1\"/>");
        RestoredEditor r (state.get());

        // The grip dragged onto the first slot of the unit's first knob, and the slot dragged
        // to a depth; the same source also on a second unit's knob.
        DdItem* grip = nullptr;
        for (auto* g : r.sourceGrips())
            if (RestoredEditor::descriptionOf (*g) == "MA" + juce::String (c.grip))
                grip = g;
        ASSERT_NE (grip, nullptr);
        std::vector<MKnobPanel*> knobs, others;
        zvtest::collect (*r.panelOf (c.target), knobs);
        zvtest::collect (*r.panelOf (c.target == chorus ? biquad : chorus), others);
        ASSERT_FALSE (knobs.empty());
        ASSERT_FALSE (others.empty());
        auto& slot = knobs.front()->slot (0);
        r.dragSource (*grip, [&]
        {
            ASSERT_TRUE (zvtest::pumpUntil ([&] { return knobs.front()->areSlotsShown(); }));
            ASSERT_TRUE (RestoredEditor::dropOn (*grip, slot));
            ASSERT_TRUE (RestoredEditor::dropOn (*grip, others.front()->slot (1)));
        });
        ASSERT_TRUE (r.settle());
        r.p.undoManager.beginNewTransaction();
        slot.depthSlider.setValue (40.0, juce::sendNotificationSync);
        ASSERT_TRUE (r.settle());
        ASSERT_EQ (edittest::assignments (r.tree()).size(), 2);
        const auto before = r.snapshot();

        // The cross.
        r.sourcePanelOf (c.source)->getTitleBar().delButton.triggerClick();
        ASSERT_TRUE (zvtest::pumpUntil ([&] { return r.sourcePanelOf (c.source) == nullptr; }));
        ASSERT_TRUE (r.settle());
        const auto after = r.snapshot();
        EXPECT_FALSE (r.rackList().contains (juce::String (c.source)));
        EXPECT_TRUE (edittest::assignments (r.tree()).isEmpty()) << edittest::assignments (r.tree()).joinIntoString (", ");
        EXPECT_FALSE (slot.hasSource());
        EXPECT_FALSE (slot.depthSlider.getTextFromValue (slot.depthSlider.getValue()).contains ("-99"));

        undoOrRedo (r, false);
        EXPECT_EQ (r.snapshot(), before) << firstDifference (before, r.snapshot());
        EXPECT_EQ (slot.getSourceId(), c.grip);
        EXPECT_DOUBLE_EQ (slot.depthSlider.getValue(), 40.0);

        undoOrRedo (r, true);
        EXPECT_EQ (r.snapshot(), after) << firstDifference (after, r.snapshot());
        EXPECT_TRUE (edittest::assignments (r.tree()).isEmpty());
        // What hovering the slot would show: no source, so no "-99: 0 ( ... )".
        const auto hoverText = slot.depthSlider.getTextFromValue (slot.depthSlider.getValue());
        EXPECT_FALSE (hoverText.contains ("-99")) << hoverText;
        EXPECT_FALSE (hoverText.contains (":")) << hoverText;
    }
}

// Initialize unfolds a folded unit: the lane or the rack gives it its width at once, with its
// knobs laid out to take a drop; undo folds it again to the title strip's width.
TEST (EditSteps, InitializeUnfoldsAFoldedUnitToItsWidth)
{
    const auto state = stateDocument ("<mastertree Z_b=\"MOD:17100 10100\" Z_c0=\"FX:\" Z_c1=\"FX:15100 24100\" Z_c2=\"FX:\" Z_f=\"1\">"
                                      "<F15100 a=\"1\" z=\"1\"/><M17100 a=\"1\" z=\"1\"/></mastertree>");
    RestoredEditor r (state.get());
    for (auto* panel : { (RackPanelBase*) r.panelOf (chorus), (RackPanelBase*) r.sourcePanelOf (17100) })
    {
        SCOPED_TRACE (panel->getUnitId());
        const int folded = panel->getWidth();
        ASSERT_TRUE (panel->isFolded());
        panel->handlePanelMenuResult (RackPanelBase::menuInitialize);
        ASSERT_TRUE (r.settle());
        EXPECT_FALSE (panel->isFolded());
        EXPECT_EQ (panel->getWidth(), panel->getPanelHeight());
        std::vector<MKnobPanel*> knobs;
        zvtest::collect (*panel, knobs);
        ASSERT_FALSE (knobs.empty());
        for (auto* k : knobs)
            EXPECT_FALSE (k->getBounds().isEmpty());

        undoOrRedo (r, false);
        EXPECT_TRUE (panel->isFolded());
        EXPECT_EQ (panel->getWidth(), folded);
    }
}

// The host restores, then opens the editor: whichever lane is focused then, every knob of
// every unit in every lane shows its slots while a source's grip or a macro's handle is
// dragged once its lane is shown, and takes the drop.
TEST (ModulationSlots, EveryKnobInEveryLaneTakesADropAfterARestore)
{
    const auto readme = juce::parseXML (juce::File (ZV_FIXTURE_DIR).getParentDirectory().getParentDirectory()
                                            .getChildFile ("docs/readme-state.zvkld3fr"));
    ASSERT_NE (readme, nullptr);
    const auto larger = stateDocument (
        "<mastertree Z_b=\"MOD:10100 13100\" Z_c0=\"FX:24100 22100 48100\" Z_c1=\"FX:15100 10100\""
        " Z_c2=\"FX:31100 37100 41100\" Z_f=\"2\"/>");
    for (const auto* state : { readme.get(), larger.get() })
    {
        SCOPED_TRACE (state == readme.get() ? "the README's state" : "three lanes of units");
        RestoredEditor r (state);
        const int first = r.fxRack().getFocusedLane();
        for (int step = 0; step < 3; ++step)
        {
            const int laneIndex = (first + step + 1) % 3; // the focused lane last
            SCOPED_TRACE ("lane " + juce::String (laneIndex));
            r.focus (laneIndex);
            ASSERT_TRUE (r.settle());
            // The knobs the lane shows (a unit shows one of a knob pair by its mode).
            std::vector<ModTargetPanel*> all, targets;
            zvtest::collect (r.lane (laneIndex), all);
            for (auto* t : all)
                if (isShownInEditor (*t, *r.editor))
                    targets.push_back (t);
            ASSERT_FALSE (targets.empty());

            auto dropOnEvery = [&] (auto& handle)
            {
                SCOPED_TRACE (RestoredEditor::descriptionOf (handle));
                r.dragSource (handle, [&]
                {
                    EXPECT_TRUE (zvtest::pumpUntil ([&] { return r.slotsShownIn (r.lane (laneIndex)); }));
                    for (auto* t : targets)
                    {
                        auto* unit = t->findParentComponentOfClass<RackPanelBase>();
                        SCOPED_TRACE ("unit " + juce::String (unit != nullptr ? unit->getUnitId() : 0) + ", knob at "
                                      + t->getPosition().toString());
                        auto& slot = t->slot (2);
                        EXPECT_FALSE (slot.getBounds().isEmpty());
                        EXPECT_TRUE (RestoredEditor::dropOn (handle, slot));
                        EXPECT_EQ (slot.getSourceId(), RestoredEditor::descriptionOf (handle).substring (2).getIntValue());
                    }
                });
                EXPECT_TRUE (zvtest::pumpUntil ([&] { return ! targets.front()->areSlotsShown(); }));
            };
            dropOnEvery (*r.sourceGrips().front());
            dropOnEvery (r.macroHandle (3));
        }
    }
}

// A preset chosen from the list gives the macros the names the same document restored by the
// host gives: a name it does not store is its default, never an empty one; a stored name,
// even an empty one the user cleared, is kept.
TEST (MacroNames, ThePresetListGivesTheNamesAHostRestoreGives)
{
    TempFolder temp;
    struct Case
    {
        const char* what;
        const char* names;
        std::array<const char*, 8> expected;
    };
    const Case cases[] = {
        { "no names stored", "",
          { "Macro 1", "Macro 2", "Macro 3", "Macro 4", "Macro 5", "Macro 6", "Macro 7", "Macro 8" } },
        { "one renamed, one cleared", " D_b=\"Cutoff\" D_c=\"\"",
          { "Macro 1", "Cutoff", "", "Macro 4", "Macro 5", "Macro 6", "Macro 7", "Macro 8" } },
    };
    for (const auto& c : cases)
    {
        const auto state = stateDocument (juce::String ("<mastertree Z_b=\"MOD:10100\" Z_c0=\"FX:\" Z_c1=\"FX:15100\" Z_c2=\"FX:\" Z_f=\"1\"")
                                          + c.names + "/>");
        const auto file = writePreset (temp.folder, "Names", *state);
        RestoredEditor restored (state.get());
        RestoredEditor listed (nullptr);
        listed.main().routingView.macros.unit (1).name.setText ("Edited before", juce::sendNotificationSync);
        chooseFromPresetList (listed, file);
        ASSERT_TRUE (listed.settle());
        for (auto* r : { &restored, &listed })
        {
            SCOPED_TRACE (juce::String (c.what) + (r == &restored ? ", restored by the host" : ", from the preset list"));
            const auto saved = r->p.createPresetXml();
            const auto* tree = saved->getChildByName ("mastertree");
            for (int i = 0; i < 8; ++i)
            {
                const auto key = MacroUnit::nameProperty (MacroUnit::firstId + i);
                EXPECT_EQ (r->tree().getProperty (key).toString(), c.expected[(size_t) i]) << key;
                EXPECT_EQ (r->main().routingView.macros.unit (i).name.getText(), c.expected[(size_t) i]) << key;
                ASSERT_TRUE (tree->hasAttribute (key)) << "\"Save as\" writes " << key;
                EXPECT_EQ (tree->getStringAttribute (key), c.expected[(size_t) i]) << key;
            }
            EXPECT_FALSE (r->p.undoManager.canUndo());
        }
    }
}

// After any load Undo is grey and stays so: building the panels, reading defaults (a shaper
// without its shape, a listed unit without its tree, a slot with a depth but no source) and
// syncing their displays write nothing undoable, and a slot that names a missing source is
// mended outside the history. Four ways a state arrives: restored before the editor opens,
// restored while it is open, chosen from the preset list, dropped as a file.
TEST (UndoAfterLoad, IsGreyWhateverTheStateHoldsAndHowItArrives)
{
    const char* documents[] = {
        "<mastertree Z_b=\"MOD:17100 18100 19100\" Z_c0=\"FX:\" Z_c1=\"FX:\" Z_c2=\"FX:\">"
        "<M17100 a=\"1\"/><M18100 a=\"1\"/><M19100 a=\"1\"/></mastertree>",
        "<mastertree Z_b=\"MOD:10100 13100\" Z_c0=\"FX:15100\" Z_c1=\"FX:24100 37100\" Z_c2=\"FX:48100\" Z_f=\"2\"/>",
        "<mastertree Z_b=\"MOD:10100\" Z_c0=\"FX:\" Z_c1=\"FX:15100\" Z_c2=\"FX:\" Z_f=\"1\">"
        "<F15100 a=\"1\" c2=\"40\" c4=\"-25\" c3=\"0\"/><M10100 a=\"1\" d2=\"15\"/></mastertree>",
        "<mastertree Z_b=\"MOD:10100\" Z_c0=\"FX:\" Z_c1=\"FX:15100\" Z_c2=\"FX:24100\" Z_f=\"1\">"
        "<F15100 a=\"1\" c1=\"13100\" c2=\"40\" c3=\"10100\" c4=\"20\"/><F24100 a=\"1\" c1=\"13100\" c2=\"30\"/></mastertree>",
    };
    const char* paths[] = { "restored, then opened", "restored while open", "from the preset list", "dropped" };
    TempFolder temp;
    for (const juce::String path : paths)
    {
        // Opened after each restore, or open once for every load.
        const bool openedAfter = path.startsWith ("restored, then");
        std::unique_ptr<RestoredEditor> open;
        if (! openedAfter)
            open = std::make_unique<RestoredEditor> (nullptr);
        for (const auto* text : documents)
        {
            SCOPED_TRACE (path + ": " + text);
            const auto state = stateDocument (text);
            const auto file = writePreset (temp.folder, "State", *state);
            std::unique_ptr<RestoredEditor> fresh;
            if (openedAfter)
                fresh = std::make_unique<RestoredEditor> (state.get());
            auto& r = openedAfter ? *fresh : *open;
            if (path == "restored while open")
                r.restore (*state);
            else if (path == "from the preset list")
                chooseFromPresetList (r, file);
            else if (path == "dropped")
                r.editor->filesDropped ({ file.getFullPathName() }, 10, 10);
            ASSERT_TRUE (r.settle());
            // Every lane shown once, as the user looks at them.
            for (int lane : { 0, 1, 2, r.fxRack().getFocusedLane() })
            {
                r.focus (lane);
                ASSERT_TRUE (r.settle());
            }
            EXPECT_FALSE (r.p.undoManager.canUndo());
            EXPECT_FALSE (r.main().getUndoButton()->isEnabled());
            // Only sources the rack holds are named (the last document's 13100 is not).
            for (const auto& a : edittest::assignments (r.tree()))
                EXPECT_TRUE (a.endsWith ("=10100")) << a;
            const auto loaded = r.snapshot();
            undoOrRedo (r, false);
            EXPECT_EQ (r.snapshot(), loaded) << firstDifference (loaded, r.snapshot());
            EXPECT_FALSE (r.p.undoManager.canUndo());
            EXPECT_FALSE (r.p.undoManager.canRedo());
        }
    }
}
