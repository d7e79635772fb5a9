// The modulation rack on the processor's own master tree and undo manager: order list,
// insert, duplicate, remove, swap, sync and load rebuild, layout and scroll position.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "gui/modpanels/ModPanelFactory.h"
#include "gui/editor/Mod_MainPanel.h"
#include "tests/unit/gui/widgets/TestEditor.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Gives each test its own processor with a live rack on it. The tests edit through content(), let
// the delayed write run with settle() or force it with writeUnitOrder(), and then compare two
// views that can differ in between: shown(), the entries the rack holds, and order(), the text in
// the master tree's "Z_b" property. Changes a test makes with a null undo manager stay out of the
// history.
struct RackRig
{
    explicit RackRig (const juce::String& order = {}, int width = 1000, int height = 200)
    {
        // The order must be in the tree before the rack is built and synced from it. An empty
        // argument leaves the property as the processor set it up, which is different from storing
        // an empty text.
        if (order.isNotEmpty())
            p.masterTree.setProperty ("Z_b", order, nullptr);
        editor = std::make_unique<zvtest::TestEditor> (p.masterData, p.masterTree, p.undoManager);
        rack = std::make_unique<Mod_MainPanel> (p.parameterState, p.masterTree, p.undoManager, p.masterData);
        editor->addAndMakeVisible (*rack);
        rack->setBounds (0, 0, width, height);
        // Syncing here fills the rack at once, so a test need not wait for the start-up sync.
        content().syncFromModel();
        // Whatever the set-up recorded is dropped, so a later undo() or canUndo() sees nothing but
        // the test's own steps.
        p.undoManager.clearUndoHistory();
    }
    ~RackRig()
    {
        // The rack goes before the editor it is a child of, and both go before p, whose tree, undo
        // manager and data they were given; p is declared first and so is destroyed last.
        rack.reset();
        editor.reset();
    }

    Mod_CenterContent& content() { return rack->getContent(); }
    juce::String order() const { return p.masterTree.getProperty ("Z_b").toString(); }
    // The ids in rack order, with "?" behind each entry that has no panel, so one string checks
    // order, count and panels together, as in "10100 24100? 0? 13100".
    juce::String shown()
    {
        juce::StringArray ids;
        for (int i = 0; i < content().getNumEntries(); ++i)
            ids.add (juce::String (content().getEntryId (i)) + (content().getEntryPanel (i) != nullptr ? "" : "?"));
        return ids.joinIntoString (" ");
    }
    // Gives an invalid tree when there is no such child, which is what the isValid() checks rely
    // on. A valid result shares its node with the master tree, so setting a property on it changes
    // the live unit.
    juce::ValueTree unit (int id) { return p.masterTree.getChildWithName ("M" + juce::String (id)); }
    // Lets the delayed order write run (late on a loaded machine).
    void settle() { zvtest::pumpUntil ([this] { return ! content().isOrderWritePending(); }); }

    AudioPluginAudioProcessor p;
    std::unique_ptr<zvtest::TestEditor> editor;
    std::unique_ptr<Mod_MainPanel> rack;
};
} // namespace

TEST (ModRack, OrderTextsParseAsTheRackReadsThem)
{
    struct Case { const char* text; std::vector<int> ids; };
    const Case cases[] = {
        { "MOD:", {} },
        { "MOD", {} },
        { "", {} },
        { "MOD:10100", { 10100 } },
        { "MOD:10100 13100 10101", { 10100, 13100, 10101 } },
        { "XYZ:10100", { 10100 } },                   // the prefix is skipped whatever it is
        { "MOD:10100\t13100\r\n15100", { 10100, 13100, 15100 } },
        { "MOD:10100  13100 ", { 10100, 13100 } },     // empty tokens carry no unit
        { "MOD:abc 13100x -5", { 0, 13100, -5 } },     // leading digits, 0 without any
    };
    for (const auto& c : cases)
    {
        // Tokens without digits come back as 0 instead of vanishing, so the number of ids still
        // matches the number of tokens; the rack relies on this to keep the place of an entry it
        // cannot read.
        const auto ids = parseUnitOrder (c.text);
        EXPECT_EQ (std::vector<int> (ids.begin(), ids.end()), c.ids) << c.text;
    }
}

TEST (ModRack, FactoryKnowsTheTwelvePanelTypes)
{
    AudioPluginAudioProcessor p;
    const struct { int type; const char* title; int width; } cases[] = {
        { 10, "LFO", 148 },        { 11, "2DLFO", 180 },      { 13, "RND", 148 },     { 14, "ENVF", 200 },
        { 15, "XY", 148 },         { 17, "STPSQ", 262 },      { 18, "GATESQ", 148 },  { 19, "SHAPER", 262 },
        { 21, "MIDI NOTE", 89 },   { 22, "MIDI VELO", 89 },   { 23, "MIDI CC", 89 },  { 25, "NOTEPAD", 180 },
    };
    for (const auto& c : cases)
    {
        // A unit id is type * 1000 + instance, and its tree is named "M" plus the id: type 10 with
        // instance 101 gives id 10101 and the tree "M10101".
        juce::ValueTree tree ("M" + juce::String (c.type * 1000 + 101));
        auto panel = makeModUnitPanel (c.type * 1000 + 101, c.type, tree, p.undoManager, p.masterData);
        ASSERT_NE (panel, nullptr) << c.type;
        EXPECT_EQ (panel->getTitleBar().getTitle(), juce::String (c.title) + "2") << "instance 101 shows 2";
        // Despite its name, getPanelHeight() is the panel's extent along the rack, so it is
        // compared with the width column here and used as the entry's width in the layout.
        EXPECT_EQ (panel->getPanelHeight(), c.width) << c.type;
        EXPECT_EQ (panel->getUnitId(), c.type * 1000 + 101);
    }
    // Gaps between the known types, values beyond both ends and a negative type must give null,
    // not a default panel; the rack shows such ids as entries without a panel.
    for (int type : { 0, 12, 16, 20, 24, 26, 99, -10 })
    {
        juce::ValueTree tree ("M1");
        EXPECT_EQ (makeModUnitPanel (type * 1000 + 100, type, tree, p.undoManager, p.masterData), nullptr) << type;
    }
    // The accent: the unit's theme colour times 1 / 2.1, truncated (LFO 0xff00a960).
    EXPECT_EQ (modPanelAccent (10).getARGB(), 0xff00502du);
}

TEST (ModRack, OperationsOnTheOrderAndTheUnitTrees)
{
    // Insert from a slot: the new unit takes the slot's place and the smallest free instance.
    {
        RackRig r ("MOD:10100 13100");
        // The second argument is a slot index. Slot 1 lies between the first and second unit, and
        // since instance 100 of type 10 is taken the new id is 10101.
        r.content().addNewUnit (10, 1);
        EXPECT_EQ (r.shown(), "10100 10101 13100");
        EXPECT_TRUE (r.unit (10101).isValid()) << "the child is made";
        EXPECT_EQ (r.order(), "MOD:10100 13100") << "the order is written 10 ms later";
        r.settle();
        EXPECT_EQ (r.order(), "MOD:10100 10101 13100");
        // There is one slot before each unit and one after the last, so three units have four
        // slots. The indices must be renumbered after an insert, because a slot's index decides
        // where its new unit goes.
        EXPECT_EQ (r.content().getNumSlots(), 4);
        for (int i = 0; i < r.content().getNumSlots(); ++i)
            EXPECT_EQ (r.content().getSlot (i)->getSlotIndex(), i);

        // A removed instance is the next one again.
        r.content().removeUnit (10100);
        r.settle();
        EXPECT_EQ (r.order(), "MOD:10101 13100");
        // An instance counts as free when the order no longer lists it, even though a removed
        // unit's child stays in the master tree.
        r.content().addNewUnit (10, 0);
        r.settle();
        EXPECT_EQ (r.order(), "MOD:10100 10101 13100");
    }
    // Duplicate: the copy sits right of its source with the source's settings, one undo step.
    {
        RackRig r ("MOD:10100 13100");
        r.unit (10100).setProperty ("f0", 0.75, nullptr);
        r.unit (10100).getOrCreateChildWithName ("sub", nullptr).setProperty ("x", 3, nullptr);
        // Starts a fresh transaction so that the single undo below takes back the duplication and
        // nothing before it.
        r.p.undoManager.beginNewTransaction();
        r.content().duplicateUnit (10100);
        r.settle();
        EXPECT_EQ (r.order(), "MOD:10100 10101 13100");
        EXPECT_DOUBLE_EQ ((double) r.unit (10101).getProperty ("f0"), 0.75);
        EXPECT_EQ ((int) r.unit (10101).getChildWithName ("sub").getProperty ("x"), 3);
        r.p.undoManager.undo();
        EXPECT_EQ (r.order(), "MOD:10100 13100") << "the new order is one step";
        // The undo is checked in the tree first; the rack's entries are then brought in line with
        // the tree before they are compared.
        r.content().syncFromModel();
        EXPECT_EQ (r.shown(), "10100 13100");
    }
    // Remove, then undo: the unit returns in its place with its settings.
    {
        RackRig r ("MOD:10100 13100 15100");
        r.unit (13100).setProperty ("b0", 0.3, nullptr);
        r.content().removeUnit (13100);
        r.settle();
        EXPECT_EQ (r.order(), "MOD:10100 15100");
        EXPECT_TRUE (r.unit (13100).isValid()) << "the settings stay in the tree";
        // Since the unit's child was never deleted, restoring the order text is enough: the rack
        // makes a new panel on the same child and the 0.3 is still there.
        r.p.undoManager.undo();
        r.rack->followUndoRedo();
        EXPECT_EQ (r.shown(), "10100 13100 15100");
        ASSERT_NE (r.content().findPanel (13100), nullptr);
        EXPECT_DOUBLE_EQ ((double) r.content().findPanel (13100)->getUnitTree().getProperty ("b0"), 0.3);
        r.p.undoManager.redo();
        r.rack->followUndoRedo();
        EXPECT_EQ (r.shown(), "10100 15100");
    }
    // A dropped on C in A B C gives C B A, written at once as one step.
    {
        RackRig r ("MOD:10100 13100 15100");
        // swapUnits() changes the rack's entries and returns whether both ids were found; the
        // order text follows with writeUnitOrder(), which writes without the delay, so no settle()
        // is needed.
        EXPECT_TRUE (r.content().swapUnits (10100, 15100));
        r.content().writeUnitOrder();
        EXPECT_EQ (r.order(), "MOD:15100 13100 10100");
        EXPECT_FALSE (r.content().swapUnits (10100, 99999)) << "a unit not in the rack";
        r.p.undoManager.undo();
        r.rack->followUndoRedo();
        EXPECT_EQ (r.shown(), "10100 13100 15100");
    }
    // An id listed twice shows one panel; the next write drops the second mention.
    {
        RackRig r ("MOD:10100 13100 10100");
        EXPECT_EQ (r.shown(), "10100 13100");
        r.content().writeUnitOrder();
        EXPECT_EQ (r.order(), "MOD:10100 13100");
    }
    // A burst of changes gives one write.
    {
        RackRig r ("MOD:10100");
        // The entries go from 10100 to 10100 13100, then 10100 13100 15100, then 13100 15100. Each
        // edit asks for a delayed write, and these requests must merge into one that carries the
        // final order.
        r.content().addNewUnit (13, 1);
        r.content().addNewUnit (15, 2);
        r.content().removeUnit (10100);
        int writes = 0;
        struct Counter : juce::ValueTree::Listener
        {
            int& n;
            explicit Counter (int& c) : n (c) {}
            // A tree listener hears property changes of child trees as well, so only changes of
            // the order property are counted.
            void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { n += id == juce::Identifier ("Z_b"); }
        } counter (writes);
        // The listener is added before any messages are pumped, so it is in place when the delayed
        // write runs.
        r.p.masterTree.addListener (&counter);
        r.settle();
        r.p.masterTree.removeListener (&counter);
        EXPECT_EQ (writes, 1);
        EXPECT_EQ (r.order(), "MOD:13100 15100");
        r.content().writeUnitOrder();
        EXPECT_FALSE (r.p.undoManager.canRedo());
    }
}

// A sync may come while an edit's order write is still pending: the start-up sync 500 ms
// after the rack is built, an undo's refresh. Each case runs the edit, then whatever comes
// before the write, then lets the write run; the rack must end as the tree's order says, the
// edit kept unless the order was replaced in between (a load or an undo), which then stays.
TEST (ModRack, ASyncBeforeAnEditsDelayedWriteConvergesOnTheTree)
{
    struct Case
    {
        const char* what;
        // edit makes the change that leaves a write pending; before is what happens while it is
        // still pending.
        std::function<void (RackRig&)> edit, before;
        const char* expected;
    };
    const auto insert = [] (RackRig& r) { r.content().addNewUnit (10, 1); };
    const auto sync = [] (RackRig& r) { r.content().syncFromModel(); };
    // Stands for a load or an undo that puts another order in the tree. The pending write still
    // holds the older idea 10100 10101 13100 and must not overwrite the new text.
    const auto replaceOrder = [] (RackRig& r) { r.p.masterTree.setProperty ("Z_b", "MOD:15100", nullptr); };
    const Case cases[] = {
        { "insert, sync", insert, sync, "10100 10101 13100" },
        { "insert, two syncs", insert, [&] (RackRig& r) { sync (r); sync (r); }, "10100 10101 13100" },
        { "duplicate, sync", [] (RackRig& r) { r.content().duplicateUnit (10100); }, sync, "10100 10101 13100" },
        { "remove, sync", [] (RackRig& r) { r.content().removeUnit (13100); }, sync, "10100" },
        { "insert, remove, sync", [] (RackRig& r) { r.content().addNewUnit (15, 2); r.content().removeUnit (10100); },
          sync, "13100 15100" },
        { "insert, nothing", insert, [] (RackRig&) {}, "10100 10101 13100" },
        { "insert, order replaced", insert, replaceOrder, "15100" },
        { "insert, order replaced, sync", insert, [&] (RackRig& r) { replaceOrder (r); sync (r); }, "15100" },
    };
    for (const auto& c : cases)
    {
        RackRig r ("MOD:10100 13100");
        c.edit (r);
        c.before (r);
        zvtest::pumpUntil ([&] { return ! r.content().isOrderWritePending(); });
        EXPECT_EQ (r.shown(), c.expected) << c.what;
        EXPECT_EQ (r.order(), "MOD:" + juce::String (c.expected)) << c.what;
        for (int i = 0; i < r.content().getNumEntries(); ++i)
        {
            const int id = r.content().getEntryId (i);
            ASSERT_NE (r.content().getEntryPanel (i), nullptr) << c.what;
            // Tree equality compares the underlying node, not the contents, so a panel still bound
            // to a detached tree with equal settings would fail here.
            EXPECT_EQ (r.content().getEntryPanel (i)->getUnitTree(), r.unit (id)) << c.what << ": " << id;
        }
    }
}

TEST (ModRack, IdsWithoutAPanelKeepTheirPlaceAndAreWrittenBackUnchanged)
{
    // Type 24 has no panel and "abc" reads as 0. Both still take an entry, so a write does not
    // lose units this rack cannot show; the unreadable token is written back as 0.
    RackRig r ("MOD:10100 24100 abc 13100");
    EXPECT_EQ (r.shown(), "10100 24100? 0? 13100");
    r.content().syncFromModel();
    r.content().syncFromModel();
    EXPECT_EQ (r.shown(), "10100 24100? 0? 13100") << "matched by id: no new entry per sync";
    // An entry without a panel takes 24 px, the same width as a folded unit.
    EXPECT_EQ (r.content().getEntryBounds (24100).getWidth(), 24);

    // Entries without panels move like the others: 10100 24100 0 13100 becomes 10100 13100 0
    // 24100.
    EXPECT_TRUE (r.content().swapUnits (24100, 13100));
    r.content().writeUnitOrder();
    EXPECT_EQ (r.order(), "MOD:10100 13100 0 24100");
    r.content().removeUnit (24100);
    r.settle();
    EXPECT_EQ (r.order(), "MOD:10100 13100 0");
    // Three entries are left, so slot 3 is the one behind the last and the new unit is appended.
    r.content().addNewUnit (10, 3);
    r.settle();
    EXPECT_EQ (r.order(), "MOD:10100 13100 0 10101");
}

TEST (ModRack, AFullTypeAddsAndDuplicatesNothing)
{
    juce::String text ("MOD:");
    // Instances run from 100 to 399, so these 300 ids use up the whole type.
    for (int n = 100; n <= 399; ++n)
        text << (n > 100 ? " " : "") << (24000 + n); // panel-less entries build fast
    text << " 10100";
    RackRig r (text);
    EXPECT_TRUE (r.content().hasFreeInstance (10));
    EXPECT_FALSE (r.content().hasFreeInstance (24));
    EXPECT_FALSE (r.content().canAddUnitOfType (24));
    // With nothing free the result is 100, which is an instance in use, so a caller must ask
    // hasFreeInstance() before using the number.
    EXPECT_EQ (r.content().nextFreeInstance (24), 100);

    const int entries = r.content().getNumEntries();
    r.content().addNewUnit (24, 0);
    r.settle();
    EXPECT_EQ (r.content().getNumEntries(), entries);
    EXPECT_EQ (r.order(), text);

    // The same for a type with panels: 300 LFOs listed, the 301st neither inserts nor duplicates.
    juce::ValueTree lfoUnit = r.unit (10100);
    // A marker on instance 100, the number nextFreeInstance() falls back to: an insert or
    // duplicate that skipped the check for a free instance would land on this unit and change the
    // value.
    lfoUnit.setProperty ("f0", 0.25, nullptr);
    juce::String full ("MOD:");
    for (int n = 100; n <= 399; ++n)
        full << (n > 100 ? " " : "") << (10000 + n);
    r.p.masterTree.setProperty ("Z_b", full, nullptr);
    r.rack->rebuildAfterLoad();
    ASSERT_EQ (r.content().getNumEntries(), 300);
    r.content().duplicateUnit (10100);
    r.content().addNewUnit (10, 5);
    r.settle();
    EXPECT_EQ (r.content().getNumEntries(), 300);
    EXPECT_EQ (r.order(), full);
    EXPECT_DOUBLE_EQ ((double) r.unit (10100).getProperty ("f0"), 0.25) << "no live unit overwritten";
}

TEST (ModRack, LoadRebuildMakesMissingTreesAndClosesPanelsFirst)
{
    RackRig r ("MOD:10100 13100");
    auto* first = r.content().findPanel (10100);
    ASSERT_NE (first, nullptr);

    r.p.masterTree.setProperty ("Z_b", "MOD:15100 10100 24100", nullptr);
    // The existing panel keeps its now detached tree alive, so the rebuild has to make a new child
    // and bind a new panel to it; the comparison of trees further down tells the two apart.
    r.p.masterTree.removeChild (r.unit (10100), nullptr);
    // The count is taken just before the rebuild, so an unchanged number afterwards shows that the
    // trees it made were not recorded as undoable actions.
    const int actions = r.p.undoManager.getNumActionsInCurrentTransaction();
    r.rack->rebuildAfterLoad();
    EXPECT_EQ (r.shown(), "15100 10100 24100?");
    EXPECT_TRUE (r.unit (15100).isValid());
    EXPECT_TRUE (r.unit (10100).isValid()) << "a listed unit gets its tree";
    EXPECT_FALSE (r.unit (24100).isValid()) << "no panel, no tree made";
    EXPECT_EQ (r.p.undoManager.getNumActionsInCurrentTransaction(), actions) << "outside the history";
    EXPECT_EQ (r.content().findPanel (10100)->getUnitTree(), r.unit (10100)) << "bound to the live tree";
    EXPECT_EQ (r.order(), "MOD:15100 10100 24100") << "a load writes no order";

    // An empty text empties the rack to one slot.
    r.p.masterTree.setProperty ("Z_b", "", nullptr);
    r.rack->rebuildAfterLoad();
    EXPECT_EQ (r.content().getNumEntries(), 0);
    EXPECT_EQ (r.content().getNumSlots(), 1);

    // A tree without "Z_b" gets "MOD:" outside the history.
    r.p.masterTree.removeProperty ("Z_b", nullptr);
    r.content().syncFromModel();
    EXPECT_EQ (r.order(), "MOD:");
}

TEST (ModRack, EveryPathThatDeletesPanelsTellsThemFirstAndRegisteredPanelsAreUsed)
{
    // Static because member functions of a local class cannot reach the function's ordinary local
    // variables. It is cleared before each step so that every check sees that step alone.
    static std::vector<int> told;
    struct Told : Mod_FramePanel
    {
        Told (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& u, MasterData& m)
            : Mod_FramePanel (id, title, tree, u, m, 120, juce::Colours::red) {}
        void aboutToBeRemoved() override { told.push_back (getUnitId()); }
        void initialize() override { getUnitTree().setProperty ("init", 1, getUndoManager()); }
    };
    // setModPanelMaker() hands back the maker it replaces. Keeping it here puts it back even when
    // an ASSERT leaves the test early, and as restore is declared before the rig, the rig's panels
    // are gone by then.
    struct Restore
    {
        ModPanelMaker previous;
        ~Restore() { setModPanelMaker (13, std::move (previous)); }
    } restore { setModPanelMaker (13, [] (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& u,
                                          MasterData& m) { return std::make_unique<Told> (id, title, tree, u, m); }) };
    EXPECT_EQ (setModPanelMaker (24, [] (int, juce::String, juce::ValueTree&, juce::UndoManager&, MasterData&)
                                 { return std::unique_ptr<Mod_UnitPanelBase>(); }), nullptr);
    // If the first call had stored its maker, this one would return it; null shows that nothing
    // was kept for type 24.
    EXPECT_EQ (setModPanelMaker (24, {}), nullptr) << "a type without a panel takes no maker";

    RackRig r ("MOD:13100 13101 13102 10100");
    auto& c = r.content();
    ASSERT_NE (dynamic_cast<Told*> (c.findPanel (13100)), nullptr);
    // The registered panel asks for 120 px where the built-in type 13 has 148, so the width also
    // proves which maker was used.
    EXPECT_EQ (c.findPanel (13100)->getPanelHeight(), 120);
    EXPECT_EQ (c.getEntryBounds (13100).getWidth(), 120);
    // A sync shows units that already have settings, so initialize(), which writes into the unit
    // tree, is kept for units added with addNewUnit().
    EXPECT_FALSE (c.findPanel (13100)->getUnitTree().hasProperty ("init")) << "a sync does not initialise";

    c.addNewUnit (13, 0);
    EXPECT_EQ ((int) r.unit (13103).getProperty ("init"), 1) << "an inserted unit is initialised";

    told.clear();
    c.removeUnit (13101);
    EXPECT_EQ (told, std::vector<int> ({ 13101 })) << "removal";
    // Lets the removal's write finish first, so that it cannot mix with the order set below.
    r.settle();

    told.clear();
    r.p.masterTree.setProperty ("Z_b", "MOD:10100 13100", nullptr);
    c.syncFromModel();
    // The rack held 13103 13100 13102 10100 and the new order drops two of them; they are told
    // from the back of the rack to the front. 13100 stays listed, so a sync keeps its panel.
    EXPECT_EQ (told, std::vector<int> ({ 13102, 13103 })) << "sync";

    told.clear();
    r.rack->rebuildAfterLoad();
    // Unlike a sync, a load rebuild closes panels whose ids are still listed. Unit 10100 is closed
    // too but is not a Told panel, so it leaves no mark.
    EXPECT_EQ (told, std::vector<int> ({ 13100 })) << "load rebuild";

    told.clear();
    r.p.masterTree.setProperty ("Z_b", "", nullptr);
    c.syncFromModel();
    EXPECT_EQ (told, std::vector<int> ({ 13100 })) << "empty order";

    r.p.masterTree.setProperty ("Z_b", "MOD:13100", nullptr);
    c.syncFromModel();
    told.clear();
    // From here on c refers to a destroyed object and must not be used.
    r.rack.reset();
    EXPECT_EQ (told, std::vector<int> ({ 13100 })) << "the rack's own end";
}

TEST (ModRack, LayoutOfAnEmptyRackAndOfFoldedUnits)
{
    RackRig r ("MOD:");
    auto& vp = r.rack->getViewport();
    // The view is inset by 2 px at the sides and 1 px at top and bottom: 1000 - 4 = 996 and 200 -
    // 2 = 198.
    EXPECT_EQ (vp.getBounds(), juce::Rectangle<int> (2, 1, 996, 198));
    ASSERT_EQ (r.content().getNumSlots(), 1);
    // The slot is centred in the height above the 8 px scroll bar: 198 - 8 = 190, half of that is
    // 95, and 41 + 108 / 2 = 95.
    EXPECT_EQ (r.content().getSlot (0)->getBounds(), juce::Rectangle<int> (5, 41, 8, 108));
    EXPECT_EQ (r.rack->getContentWidth(), 27);
    EXPECT_EQ (r.content().getWidth(), 996) << "narrower content fills the view";
    EXPECT_EQ (r.content().getHeight(), 198);
    EXPECT_TRUE (vp.getHorizontalScrollBar().isVisible()) << "the bar stays";
    EXPECT_EQ (vp.getScrollBarThickness(), 8);
    EXPECT_EQ (r.order(), "MOD:");

    RackRig f ("MOD:10100 13100");
    auto* lfo = f.content().findPanel (10100);
    ASSERT_NE (lfo, nullptr);
    // The first unit starts after a gap, the slot and another gap, 5 + 8 + 5 = 18, and its height
    // is 190 less 5 px above and below.
    EXPECT_EQ (f.content().getEntryBounds (10100), juce::Rectangle<int> (18, 5, 148, 180));
    EXPECT_EQ (f.content().getEntryBounds (13100).getX(), 18 + 148 + 5 + 8 + 5);
    // triggerClick() only posts the click, so the messages must be pumped before the layout is
    // read.
    lfo->getFoldButton().triggerClick();
    zvtest::pump (20);
    EXPECT_EQ (f.content().getEntryBounds (10100).getWidth(), 24);
    EXPECT_EQ (lfo->getWidth(), 24);
    EXPECT_EQ (f.content().getEntryBounds (13100).getX(), 18 + 24 + 5 + 8 + 5);
    lfo->getFoldButton().triggerClick();
    zvtest::pump (20);
    EXPECT_EQ (f.content().getEntryBounds (10100).getWidth(), 148);
}

TEST (ModRack, ScrollFractionIsStoredOutsideTheHistoryAndRestoredAfterALoad)
{
    juce::String text ("MOD:");
    for (int i = 0; i < 10; ++i)
        text << (i > 0 ? " " : "") << (17100 + i); // 10 x 262 px: wider than the view
    RackRig r (text);
    const int width = r.rack->getContentWidth();
    ASSERT_GT (width, 996);
    EXPECT_EQ (r.content().getWidth(), width);
    // Content wider than the view gets the height left above the scroll bar, 198 - 8.
    EXPECT_EQ (r.content().getHeight(), 190);

    r.rack->getViewport().setViewPosition (width / 4, 0);
    r.rack->storeScrollPosition();
    const double f = (double) r.p.masterTree.getProperty ("Z_l");
    // The fraction is the position over the whole content width, not over the scrollable range. It
    // is compared with the position the view really took, since a viewport works in whole pixels.
    EXPECT_NEAR (f, (double) r.rack->getViewport().getViewPositionX() / width, 1e-12);
    EXPECT_FALSE (r.p.undoManager.canUndo()) << "no undo step for a view position";

    // Moved away first, so the position found below can only come from the stored fraction.
    r.rack->getViewport().setViewPosition (0, 0);
    r.rack->rebuildAfterLoad();
    r.rack->resized();
    // The expected value uses the same truncation, because width * f can fall just short of the
    // whole pixel it was stored from.
    EXPECT_EQ (r.rack->getViewport().getViewPositionX(), (int) (width * f));

    // Unusable stored values read 0 or are limited to 0..1.
    const struct { juce::var stored; double expected; } cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 0.0 }, { std::numeric_limits<double>::infinity(), 0.0 },
        { -0.5, 0.0 }, { 7.0, 1.0 }, { "junk", 0.0 }, { 0.25, 0.25 },
    };
    for (const auto& c : cases)
    {
        r.p.masterTree.setProperty ("Z_l", c.stored, nullptr);
        EXPECT_DOUBLE_EQ (r.rack->getStoredScrollFraction(), c.expected) << c.stored.toString();
        // The layout is also run with each odd value in the tree, as it is what turns the fraction
        // into a position.
        r.rack->resized();
    }

    // Scrolling a unit into view: the last one ends inside the view.
    r.rack->getViewport().setViewPosition (0, 0);
    r.rack->scrollToUnit (17109);
    const auto last = r.content().getEntryBounds (17109);
    const int x = r.rack->getViewport().getViewPositionX();
    EXPECT_GT (x, 0);
    EXPECT_LE (last.getRight(), x + r.rack->getViewport().getViewWidth());
    r.rack->scrollToUnit (17100);
    // The first unit starts at 18 and a slot is 8 px wide, so the view stops at 2.
    EXPECT_EQ (r.rack->getViewport().getViewPositionX(), 18 - 2 * 8) << "two slot widths left of the unit";
}

TEST (ModRack, ATitleStripDroppedOnAnotherUnitSwapsThemAsOneStep)
{
    RackRig r ("MOD:10100 13100 15100");
    auto* target = r.content().findPanel (15100);
    ASSERT_NE (target, nullptr);
    // A drag is described by the unit id followed by "_panel"; the target takes the dragged unit
    // from this text.
    juce::DragAndDropTarget::SourceDetails drop ("10100_panel", r.content().findPanel (10100), {});
    target->unitDropped (drop);
    EXPECT_EQ (r.shown(), "15100 13100 10100");
    EXPECT_EQ (r.order(), "MOD:15100 13100 10100") << "written at once";
    EXPECT_LT (r.content().getEntryBounds (15100).getX(), r.content().getEntryBounds (10100).getX());

    juce::DragAndDropTarget::SourceDetails self ("15100_panel", target, {});
    EXPECT_FALSE (target->isInterestedInDrop (self)) << "a unit dropped on itself is refused";
    // 13100 is another unit of this rack, but a description without the "_panel" ending is not
    // taken as a unit drag.
    juce::DragAndDropTarget::SourceDetails other ("13100_other", target, {});
    EXPECT_FALSE (target->isInterestedInDrop (other));
    r.p.undoManager.undo();
    r.rack->followUndoRedo();
    EXPECT_EQ (r.shown(), "10100 13100 15100");
}

TEST (ModRack, TheEditorRebuildsTheRackAfterALoadAndFollowsUndo)
{
    AudioPluginAudioProcessor processor;
    // createEditorIfNeeded() returns an editor the caller must delete, so it is held here and
    // released before the processor.
    std::unique_ptr<AudioPluginAudioProcessorEditor> editor (
        dynamic_cast<AudioPluginAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    // The rack is part of the main panel, so this must run before the search below can find it.
    editor->createMainPanel();
    juce::Component* found = nullptr;
    // Walks the component tree depth first and stops descending once a rack is found; the function
    // captures itself by reference in order to recurse.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (dynamic_cast<Mod_MainPanel*> (&c) != nullptr)
            found = &c;
        for (auto* child : c.getChildren())
            if (found == nullptr)
                find (*child);
    };
    find (*editor);
    auto* rack = dynamic_cast<Mod_MainPanel*> (found);
    ASSERT_NE (rack, nullptr);
    EXPECT_EQ (rack->getBounds().getHeight() > 150, true);

    // A loaded state: the rack shows its units once the editor's command arrives.
    juce::XmlElement state ("ZVKALDO3FREE");
    auto* tree = state.createNewChildElement ("mastertree");
    juce::String order ("MOD:");
    for (int i = 0; i < 10; ++i)
        order << (i > 0 ? " " : "") << (19100 + i);
    tree->setAttribute ("Z_b", order);
    tree->setAttribute ("Z_l", 0.5);
    processor.loadStateXml (&state, "Loaded");
    auto& content = rack->getContent();
    zvtest::pump (400);
    zvtest::pumpUntil ([&] { return content.getNumEntries() == 10; });
    EXPECT_EQ (content.getNumEntries(), 10);
    // The state lists the units but holds no trees for them, so this child was made by the
    // rebuild.
    EXPECT_TRUE (processor.masterTree.getChildWithName ("M19105").isValid());
    const int width = rack->getContentWidth();
    // The content must be wider than the rack, or there would be no scroll position to restore.
    ASSERT_GT (width, rack->getWidth());
    EXPECT_EQ (rack->getViewport().getViewPositionX(), (int) (width * 0.5)) << "the stored scroll fraction";

    // An insert and its undo through the editor.
    processor.undoManager.beginNewTransaction();
    content.addNewUnit (10, 0);
    // The rack writes its order a moment later; the undo below must find that step.
    zvtest::pumpUntil ([&] { return processor.masterTree.getProperty ("Z_b").toString().contains ("10100"); });
    zvtest::pump (20);
    EXPECT_EQ (content.getEntryId (0), 10100);
    editor->undoOrRedo (false);
    // The rack follows the undo through the message queue. Before that it has 11 entries starting
    // with 10100, so both conditions wait for the same refresh.
    zvtest::pumpUntil ([&] { return content.getNumEntries() == 10 && content.getEntryId (0) == 19100; });
    EXPECT_EQ (content.getNumEntries(), 10);
    EXPECT_EQ (content.getEntryId (0), 19100);

    // Closing a unit's large editor tells that unit's panel (command 1000) and no other.
    static std::vector<int> told;
    struct Opened : Mod_FramePanel
    {
        Opened (int id, juce::String title, juce::ValueTree& t, juce::UndoManager& u, MasterData& m)
            : Mod_FramePanel (id, title, t, u, m, 262, juce::Colours::blue) {}
        void handleCommandMessage (int c) override
        {
            // Other commands go to the base class, so the panel otherwise behaves as usual.
            if (c == 1000)
                told.push_back (getUnitId());
            else
                Mod_FramePanel::handleCommandMessage (c);
        }
    };
    struct Restore
    {
        ModPanelMaker previous;
        ~Restore() { setModPanelMaker (19, std::move (previous)); }
    } restore { setModPanelMaker (19, [] (int id, juce::String title, juce::ValueTree& t, juce::UndoManager& u,
                                          MasterData& m) { return std::make_unique<Opened> (id, title, t, u, m); }) };
    // The panels on show came from the previous maker; the rebuild replaces them with Opened ones.
    rack->rebuildAfterLoad();
    auto* mainPanel = rack->findParentComponentOfClass<Plugin_MainPanel>();
    ASSERT_NE (mainPanel, nullptr);
    told.clear();
    mainPanel->closeShaperAdvPanel (19103);
    // The rack holds 19100 to 19109 and no 17100, so this call must reach no panel. The extra
    // pumping below gives a wrong message time to arrive.
    mainPanel->closeStepSeqAdvPanel (17100);
    zvtest::pumpUntil ([&] { return ! told.empty(); }, 1000);
    zvtest::pump (30); // and nothing else told
    EXPECT_EQ (told, std::vector<int> ({ 19103 }));
    // Ends the editor and its Opened panels while their maker is still registered; otherwise
    // restore, declared later, would go first.
    editor.reset();
}
