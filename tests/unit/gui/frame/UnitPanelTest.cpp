// The unit panel frame and its two kinds: which unit drags a panel takes, folding and its
// relayout, the panel menu, removal through the panel's command, the macro marks, the
// drag description, the title strip and the drag handle.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// The least a modulation panel needs to be built in a test: a fixed name, a width and the frame
// layout, with no controls of its own. The id passed in decides which unit the panel stands for,
// and the tests read it back from drag descriptions and swap calls.
struct ModPanel : Mod_UnitPanelBase
{
    ModPanel (int id, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
        : Mod_UnitPanelBase (id, "LFO", tree, undo, m)
    {
        // Set in the body because the member belongs to the base class, which a derived
        // initializer list cannot reach.
        panelWidth = 150;
    }
    // Without this override a size change would not place the title strip and body, since the
    // frame is laid out only when a subclass asks for it here.
    void resized() override { layoutFrame(); }
};

// An FX lane holding a panel, in the rack, in the editor.
struct FxScene
{
    // Nests panel in lane, lane in rack and rack in editor before the panel is attached and given
    // its bounds, so a panel that looks for its container or editor through its parents finds
    // them. The rig must outlive the scene, because the panel works on its undo manager and data;
    // each test therefore declares the rig first.
    explicit FxScene (Rig& rig, int id = 17100, int laneIndex = 0, PanelContent content = {})
        : lane (laneIndex)
    {
        rig.editor->addAndMakeVisible (rack);
        rack.setBounds (0, 0, 800, 300);
        rack.addAndMakeVisible (lane);
        lane.setBounds (0, 0, 800, 250);
        panel = std::make_unique<FX_TablePnl> (id, "VIBRATO", rig.unit ("F", id), rig.undo, *rig.data, 148,
                                               std::move (content));
        // The height equals the lane's 250 pixels. The width of 148 leaves a body of 124 beside
        // the 24-pixel strip, which the folding test relies on.
        lane.addAndMakeVisible (*panel);
        panel->setAttaches (panel->getUnitTree());
        panel->setBounds (10, 0, 148, 250);
    }
    ~FxScene()
    {
        // Deletes the panel while its lane and rack still exist. Reverse declaration order would
        // give the same result today; the explicit reset keeps it so if the members below are ever
        // rearranged.
        panel.reset();
    }

    // Rack before lane before panel: members are destroyed from the last to the first, so each
    // child goes before its parent.
    FakeRack rack;
    FakeLane lane;
    std::unique_ptr<FX_TablePnl> panel;
};

// Builds what JUCE hands to a drop target. The position is a fixed dummy, as no check here depends
// on it; the source may be null, which stands for a component deleted during the drag.
juce::DragAndDropTarget::SourceDetails details (const juce::var& description, juce::Component* source)
{
    return { description, source, { 5, 5 } };
}

// Effect panels describe a drag as an array of two: the text "<id>_panel" and the index of the
// lane it started in, with -1 for a panel outside any lane. Modulation panels use the bare text
// instead, so the two kinds can be told apart by the type of the value.
juce::var fxDrag (const juce::String& text, int lane)
{
    juce::Array<juce::var> a;
    a.add (text);
    a.add (lane);
    return a;
}
} // namespace

// Puts every drag to an effect panel and a modulation panel side by side, so a row shows both who
// takes it and who must refuse it. Ids 17100 and 13100 are the two targets themselves.
TEST (UnitPanels, AcceptOnlyUnitDragsOfTheirKindFromTheirOwnEditor)
{
    Rig rig;
    FxScene fx (rig, 17100, 0);
    FakeModRack modRack;
    rig.editor->addAndMakeVisible (modRack);
    ModPanel mod (13100, rig.unit ("M", 13100), rig.undo, *rig.data);
    modRack.addAndMakeVisible (mod);

    // Sources: another panel's component in this editor, one in a second editor, none.
    juce::Component here, elsewhere;
    // The source counts as local because it sits in the same editor as the panels; the one added
    // to the second rig's editor is identical except for that.
    rig.editor->addAndMakeVisible (here);
    Rig other;
    other.editor->addAndMakeVisible (elsewhere);

    // Holds a valid panel text but no lane entry, so a target that read the second element without
    // checking the size would go wrong here.
    juce::Array<juce::var> single;
    single.add ("22100_panel");

    struct Case
    {
        const char* what;
        juce::var description;
        juce::Component* source;
        // The expected answers of the effect panel and the modulation panel for the same drag. No
        // row expects both to be true.
        bool fxTakes, modTakes;
    };
    // Three things decide: the form of the description, the "_panel" ending and the source's
    // editor; a panel also refuses its own id. For example "22100" in an array fails for want of
    // the ending, and "MA15100" fails the same way as plain text. The last row pins that the
    // modulation panel does not ask for a number before the ending.
    const Case cases[] = {
        { "effect unit from another lane", fxDrag ("22100_panel", 2), &here, true, false },
        { "effect unit from outside a lane", fxDrag ("22100_panel", -1), &here, true, false },
        { "the panel itself", fxDrag ("17100_panel", 0), &here, false, false },
        { "effect unit from another editor", fxDrag ("22100_panel", 1), &elsewhere, false, false },
        { "a drag whose source is gone", fxDrag ("22100_panel", 1), nullptr, false, false },
        { "an array of one element", juce::var (single), &here, false, false },
        { "an array not naming a panel", fxDrag ("22100", 0), &here, false, false },
        { "modulation unit", juce::var ("15100_panel"), &here, false, true },
        { "the modulation panel itself", juce::var ("13100_panel"), &here, false, false },
        { "modulation unit from another editor", juce::var ("15100_panel"), &elsewhere, false, false },
        { "a modulation source handle", juce::var ("MA15100"), &here, false, false },
        { "text that only ends like a panel", juce::var ("x_panel"), &here, false, true },
    };
    for (const auto& c : cases)
    {
        // Names the row in a failure message, which would otherwise point at the same two lines
        // for all of them.
        SCOPED_TRACE (c.what);
        EXPECT_EQ (fx.panel->isInterestedInDragSource (details (c.description, c.source)), c.fxTakes);
        EXPECT_EQ (mod.isInterestedInDragSource (details (c.description, c.source)), c.modTakes);
    }
}

// Calls the drop handlers directly, without a real mouse drag, and reads the outcome from the
// calls the fake lane and rack record. Effect units are moved by their lane, modulation units are
// swapped in the rack's order list.
TEST (UnitPanels, DropsReachTheContainerOfTheirKind)
{
    Rig rig;
    FxScene fx (rig, 17100, 2);
    juce::Component here;
    rig.editor->addAndMakeVisible (here);

    fx.panel->itemDragEnter (details (fxDrag ("22104_panel", 0), &here));
    EXPECT_TRUE (fx.panel->isDragOver());
    EXPECT_TRUE (fx.panel->getBackground().isDropHighlightShown());
    // 255 - (255 - 0x3c) / 1.5, truncated.
    EXPECT_EQ (fx.panel->getTitleBar().getBarFill(), juce::Colour (0xff7d7d7d));
    // The outline covers the whole 148 x 250 panel, strip included, drawn in by half a pixel on
    // each side: 148 - 1 = 147 wide, and from 0.5 to 249.5 in height.
    const auto h = fx.panel->getBackground().getHighlightPath().getBounds();
    EXPECT_FLOAT_EQ (h.getY(), 0.5f);
    EXPECT_FLOAT_EQ (h.getBottom(), 250.0f - 0.5f);
    EXPECT_FLOAT_EQ (h.getWidth(), 147.0f);

    // No drag exit is sent before or after this, so the drop itself has to clear the hover state,
    // the highlight and the brightened strip.
    fx.panel->itemDropped (details (fxDrag ("22104_panel", 0), &here));
    EXPECT_FALSE (fx.panel->isDragOver());
    EXPECT_FALSE (fx.panel->getBackground().isDropHighlightShown());
    EXPECT_EQ (fx.panel->getTitleBar().getBarFill(), juce::Colour (0xff3c3c3c));
    // The arguments are the lane the drag came from, the dragged unit and the panel it was dropped
    // on. The target's own lane index, 2, is not among them, since the call is made on that lane.
    EXPECT_EQ (fx.lane.calls, (std::vector<Call> { { "move", { 0, 22104, 17100 } } }));

    // Modulation units trade places with the target; a swap the rack cannot make is
    // skipped, and the list is written either way.
    FakeModRack rack;
    rig.editor->addAndMakeVisible (rack);
    rack.order.addArray ({ 10100, 13100, 15100, 25100 });
    ModPanel target (13100, rig.unit ("M", 13100), rig.undo, *rig.data);
    rack.addAndMakeVisible (target);
    // Swaps the second and fourth entries: 10100, 13100, 15100, 25100 becomes 10100, 25100, 15100,
    // 13100. The next drop names 99999, which is not in the list, so the order stays as this one
    // left it.
    target.itemDropped (details ("25100_panel", &here));
    target.itemDropped (details ("99999_panel", &here));
    EXPECT_EQ (rack.order, juce::Array<int> ({ 10100, 25100, 15100, 13100 }));
    EXPECT_EQ (rack.calls, (std::vector<Call> { { "swap", { 25100, 13100 } },
                                                { "write", {} },
                                                { "swap", { 99999, 13100 } },
                                                { "write", {} } }));

    // Swapping an id with itself, or looking in an empty list, changes nothing and must report
    // false.
    juce::Array<int> one { 13100 };
    EXPECT_FALSE (swapEntries (one, 13100, 13100));
    juce::Array<int> empty;
    EXPECT_FALSE (swapEntries (empty, 1, 2));
}

// Follows the fold state "z" both ways: from the strip to the tree, and from the tree back to the
// panel through undo and redo. Only the first may trigger a relayout, so the rack's counter is
// read after each.
TEST (UnitPanels, FoldingIsOneUndoStepAndRelaysTheRackOut)
{
    Rig rig;
    FxScene fx (rig);
    auto& panel = *fx.panel;
    auto tree = panel.getUnitTree();
    EXPECT_EQ ((int) tree["z"], 0) << "a missing fold state is created unfolded";
    EXPECT_FALSE (rig.undo.canUndo()) << "creating it is no undo step";
    // The strip takes the left 24 pixels, leaving 148 - 24 = 124 for the body.
    EXPECT_EQ (panel.getBodyArea(), juce::Rectangle<int> (24, 0, 124, 250));

    // Starts a fresh transaction so that the single undo below takes back the fold and nothing
    // else.
    rig.undo.beginNewTransaction();
    panel.getTitleBar().mouseDoubleClick (zvtest::mouseAt (panel.getTitleBar(), { 10.0f, 100.0f }, {}, 2));
    EXPECT_TRUE ((bool) tree["z"]);
    EXPECT_EQ (fx.rack.relayouts, 1);

    // The lane gives a folded unit the strip's width; the strip covers it all.
    panel.setSize (24, 250);
    EXPECT_EQ (panel.getTitleBar().getBounds(), juce::Rectangle<int> (0, 0, 24, 250));
    // The body's area and its drawn shape are checked separately, because a leftover shape would
    // still be painted under the strip.
    EXPECT_TRUE (panel.getBodyArea().isEmpty());
    EXPECT_TRUE (panel.getBodyShape().isEmpty());

    // Undo unfolds; a change from the tree moves the button without relaying out.
    rig.undo.beginNewTransaction();
    EXPECT_TRUE (rig.undo.undo());
    EXPECT_FALSE ((bool) tree["z"]);
    EXPECT_FALSE (panel.isFolded());
    // Still 1 from the double click: the undo changed the fold state without a second relayout.
    EXPECT_EQ (fx.rack.relayouts, 1);
    EXPECT_TRUE (rig.undo.redo());
    EXPECT_TRUE (panel.isFolded());

    // A double click on the body folds nothing.
    panel.setSize (148, 250);
    // Redo left the unit folded, so it is opened again first, without the undo manager. The click
    // that follows lands at x = 80, well right of the strip.
    tree.setProperty ("z", false, nullptr);
    panel.getBackground().mouseDoubleClick (zvtest::mouseAt (panel.getBackground(), { 80.0f, 100.0f }, {}, 2));
    EXPECT_FALSE (panel.isFolded());

    // A modulation unit relays out the rack and writes its list 50 ms later.
    FakeModRack rack;
    rig.editor->addAndMakeVisible (rack);
    ModPanel mod (13101, rig.unit ("M", 13101), rig.undo, *rig.data);
    rack.addAndMakeVisible (mod);
    mod.mouseDoubleClick (zvtest::mouseAt (mod, { 10.0f, 10.0f }, {}, 2));
    // The order matters as well as the content: the relayout comes first, then the delayed write,
    // with 50 as its delay.
    EXPECT_EQ (rack.calls, (std::vector<Call> { { "relayout", {} }, { "schedule", { 50 } } }));
    EXPECT_EQ (mod.getTitleBar().getTitle(), "LFO2") << "instance 101 is the second";
}

// Checks the menu's entries first, then feeds their ids to the result handler directly, so no menu
// has to be opened on screen.
TEST (UnitPanels, PanelMenuItemsAndWhatTheyDo)
{
    Rig rig;
    // One knob on prefix "b": its value lives in "b0" and its modulation source in "b1", both of
    // which Initialize must reset.
    FxScene fx (rig, 17100, 1, { modKnob ("b", 0, "Rate", 0.3f, { 0.1f, 0.1f, 0.8f, 0.4f }) });
    auto& panel = *fx.panel;

    struct Item
    {
        int id;
        juce::String text;
        bool separator;
    };
    std::vector<Item> items;
    // Kept in a variable because the iterator refers to the menu and needs it alive for the whole
    // loop.
    auto menu = panel.createPanelMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isSeparator });
    // An assertion rather than an expectation: the lines below index the vector and would read
    // past its end if entries were missing.
    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items[0].id, 1004);
    EXPECT_EQ (items[0].text, "Initialize");
    EXPECT_TRUE (items[1].separator);
    EXPECT_EQ (items[2].id, 1006);
    EXPECT_EQ (items[2].text, "Duplicate");
    EXPECT_TRUE (items[3].separator);
    EXPECT_EQ (items[4].id, 1005);
    EXPECT_EQ (items[4].text, "Delete This Device");

    // Initialize: power on, unfolded, knobs at their defaults, each as an undoable edit.
    auto tree = panel.getUnitTree();
    // Moves each property away from its default without the undo manager, so this preparation adds
    // no history of its own. 20102 is the id of a macro, making the knob count as modulated.
    tree.setProperty ("a", false, nullptr);
    tree.setProperty ("z", true, nullptr);
    tree.setProperty ("b0", 0.9f, nullptr);
    tree.setProperty ("b1", 20102, nullptr);
    zvtest::pump (30);
    // No button was clicked, so the handler is called by hand. The next check shows that it
    // applies the off state already in the tree and does not flip it back on.
    panel.powerToggled();
    EXPECT_FALSE (panel.getControl (0)->isEnabled()) << "switched off: controls disabled";
    panel.handlePanelMenuResult (0);
    EXPECT_TRUE (fx.lane.calls.empty()) << "a dismissed menu does nothing";
    EXPECT_FLOAT_EQ ((float) tree["b0"], 0.9f);

    rig.undo.beginNewTransaction();
    panel.handlePanelMenuResult (1004);
    EXPECT_TRUE ((bool) tree["a"]);
    EXPECT_FALSE ((bool) tree["z"]);
    EXPECT_FLOAT_EQ ((float) tree["b0"], 0.3f);
    // A source of 0 means none, so Initialize drops the modulation as well as restoring the value.
    EXPECT_EQ ((int) tree["b1"], 0);
    EXPECT_TRUE (panel.getControl (0)->isEnabled());
    EXPECT_TRUE (rig.undo.canUndo());

    // The fake lane only records these calls, so the panel survives both of them and one scene can
    // test the two items in a row.
    panel.handlePanelMenuResult (1006);
    panel.handlePanelMenuResult (1005);
    EXPECT_EQ (fx.lane.calls, (std::vector<Call> { { "duplicate", { 17100 } }, { "remove", { 17100 } } }));

    // Outside an editor the menu does not open (and nothing breaks).
    FX_TablePnl loose (17101, "VIBRATO", rig.unit ("F", 17101), rig.undo, *rig.data, 148);
    // There is no expectation to follow; returning without a crash is the whole check.
    loose.openPanelMenu (&loose.getBackground(), zvtest::mouseAt (loose, { 1.0f, 1.0f }));
}

// The button and the menu item both end in a removal by the lane. The button takes a detour
// through a posted command, so the lane acts after the click has returned and not while the button
// is still on the call stack.
TEST (UnitPanels, RemovalGoesThroughThePanelsOwnCommand)
{
    Rig rig;
    FxScene fx (rig, 17100, 0);
    auto& panel = *fx.panel;

    panel.getTitleBar().delButton.triggerClick();
    // A triggered click and the command it posts are both delivered by the message loop, so
    // nothing is recorded until it has run.
    zvtest::pump (50);
    EXPECT_EQ (fx.lane.calls, (std::vector<Call> { { "remove", { 17100 } } })) << "the remove button posts 3001";

    fx.lane.calls.clear();
    // Both 3000 and 3001 remove the unit; the neighbours 2999 and 3002 and the distant 1000 must
    // be ignored. Five commands therefore leave exactly two calls.
    for (int command : { 3000, 3001, 1000, 2999, 3002 })
        panel.handleCommandMessage (command);
    EXPECT_EQ (fx.lane.calls, (std::vector<Call> { { "remove", { 17100 } }, { "remove", { 17100 } } }));

    // A panel outside any lane ignores its removal.
    FX_TablePnl loose (17101, "VIBRATO", rig.unit ("F", 17101), rig.undo, *rig.data, 148);
    loose.handleCommandMessage (3001);
}

// The panel looks through the source properties of its knobs, here "b1", "b3", "b5" and "c1",
// "c3", "c5", and sets the entry of each macro it meets. The toggle "d" has no source and adds
// nothing.
TEST (UnitPanels, MarkTheMacrosTheirKnobsUse)
{
    Rig rig;
    FxScene fx (rig, 18100, 0, { modKnob ("b", 0, "Rate", 0.3f, { 0.0f, 0.0f, 0.5f, 0.5f }),
                                 modKnob ("c", 1, "Depth", 0.5f, { 0.5f, 0.0f, 0.5f, 0.5f }),
                                 toggle ("d", "Sync", false, { 0.0f, 0.6f, 0.5f, 0.2f }) });
    auto tree = fx.panel->getUnitTree();
    struct Source
    {
        const char* property;
        int id;
    };
    // Macros are 20100..20107; 20108 and 20109 are no macro; others are other sources.
    for (auto s : { Source { "b1", 20103 }, Source { "b3", 13100 }, Source { "b5", 20108 }, Source { "c1", 20107 },
                    Source { "c3", 20100 }, Source { "c5", 20109 } })
        tree.setProperty (s.property, s.id, nullptr);

    // Entry 5 is set beforehand although no knob uses macro 5. It must still be set afterwards,
    // which lets several panels add their marks to one array.
    int used[8] = { 0, 0, 0, 0, 0, 1, 0, 0 };
    fx.panel->collectUsedMacros (used);
    // 20100, 20103 and 20107 give entries 0, 3 and 7, and entry 5 was there before. 20108 and
    // 20109 would give 8 and 9, past the end of the array, so they have to be filtered out.
    const int expected[8] = { 1, 0, 0, 1, 0, 1, 0, 1 };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (used[k], expected[k]) << "macro " << k << " (entries are only ever set)";
}

// The descriptions made here are the ones the drop targets of the first test accept, so a change
// of format must be made on both sides.
TEST (UnitPanels, DragDescriptionsAndTheTitleStrip)
{
    Rig rig;
    FxScene fx (rig, 17100, 2);
    EXPECT_EQ (fx.panel->makeDragDescription(), fxDrag ("17100_panel", 2));
    FX_TablePnl loose (17101, "VIBRATO", rig.unit ("F", 17101), rig.undo, *rig.data, 148);
    EXPECT_EQ (loose.makeDragDescription(), fxDrag ("17101_panel", -1));
    ModPanel mod (13100, rig.unit ("M", 13100), rig.undo, *rig.data);
    EXPECT_EQ (mod.makeDragDescription(), juce::var ("13100_panel"));

    // Every panel gives the one shared menu look the same colours.
    ZvShared<ZvCLAF_PopupMenu> menuLook;
    // These values come from the panels built above; the look is only fetched here, not set up.
    EXPECT_EQ (menuLook->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff252525));
    EXPECT_EQ (menuLook->findColour (juce::PopupMenu::textColourId), juce::Colour (0xffc5c5c5));
    EXPECT_EQ (menuLook->findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xff101010));
    EXPECT_EQ (menuLook->findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xffa5a5a5));

    // Effect panels hide the handle; modulation panels show it.
    EXPECT_FALSE (fx.panel->getTitleBar().dragHandle.isVisible());
    EXPECT_TRUE (mod.getTitleBar().dragHandle.isVisible());
    EXPECT_TRUE ((bool) fx.panel->getUnitTree()["a"]) << "power created on";

    // The strip at 24 x 250: power, remove and the handle in their squares; the name
    // between them, reading upwards (taller than wide).
    auto& bar = fx.panel->getTitleBar();
    // Each button is 22 pixels square with a one-pixel margin in the 24-pixel strip. The handle is
    // 20 square and ends 2 pixels above the bottom: 250 - 2 - 20 = 228.
    EXPECT_EQ (bar.powerButton.getBounds(), juce::Rectangle<int> (1, 1, 22, 22));
    EXPECT_EQ (bar.delButton.getBounds(), juce::Rectangle<int> (1, 25, 22, 22));
    EXPECT_EQ (bar.dragHandle.getBounds(), juce::Rectangle<int> (2, 228, 20, 20));
    const auto title = bar.getTitlePath().getBounds();
    EXPECT_GT (title.getHeight(), 2.0f * title.getWidth());
    // 47 is the lower edge of the remove button (25 + 22) and 228 the top of the handle, so the
    // name may touch neither.
    EXPECT_GE (title.getY(), 47.0f);
    EXPECT_LE (title.getBottom(), 228.0f);
    EXPECT_GE (title.getX(), 0.0f);
    EXPECT_LE (title.getRight(), 24.0f);

    // Too short a strip leaves no room for the name; the buttons keep their places.
    fx.panel->setSize (148, 70);
    // Of 70 pixels the buttons take 47 and the handle's end 22, which leaves a single pixel for
    // the name.
    EXPECT_TRUE (bar.getTitlePath().isEmpty());
    EXPECT_EQ (bar.delButton.getBounds(), juce::Rectangle<int> (1, 25, 22, 22));

    // A panel no wider than the strip: the strip takes it all, the body is empty.
    fx.panel->setSize (20, 250);
    EXPECT_EQ (bar.getWidth(), 20);
    EXPECT_TRUE (fx.panel->getBodyArea().isEmpty());
}

// Hovering a handle writes the id of its source to the editor, here "MA20103" without its two
// letters, and leaving it writes "-1" for no source.
TEST (UnitPanels, DragHandlePublishesTheHoveredSource)
{
    Rig rig;
    DdItem handle ("MA20103", juce::Colour (0xffb0b0b0), juce::Colour (0xff3c3c3c), false);
    rig.editor->addAndMakeVisible (handle);
    handle.setBounds (0, 0, 20, 20);
    // Raised in advance, so that the exit below has a flag to clear.
    rig.data->sourceDragActive = true;

    handle.mouseEnter (zvtest::mouseAt (handle, { 5.0f, 5.0f }));
    EXPECT_EQ (rig.editor->hovered.toString(), "20103");
    // Brightened halfway to white while hovered: 255 - (255 - 0xb0) / 2.
    EXPECT_EQ (handle.getIconFill(), juce::Colour (0xffd7d7d7));
    handle.mouseExit (zvtest::mouseAt (handle, { 5.0f, 5.0f }));
    EXPECT_EQ (rig.editor->hovered.toString(), "-1");
    EXPECT_FALSE (rig.data->sourceDragActive.load()) << "leaving the handle ends a source drag";
    EXPECT_EQ (handle.getIconFill(), juce::Colour (0xffb0b0b0));

    // With no description there is nothing to publish. The old "77" must then be replaced by "-1"
    // and not left standing as if that source were still hovered.
    handle.setDragDescription ({});
    rig.editor->hovered = "77";
    handle.mouseEnter (zvtest::mouseAt (handle, { 5.0f, 5.0f }));
    EXPECT_EQ (rig.editor->hovered.toString(), "-1");

    EXPECT_TRUE (handle.isIconShown());
    handle.setEnabled (false);
    EXPECT_FALSE (handle.isIconShown()) << "a disabled handle shows no icon";
}

// Builds a panel from a table of five controls of four kinds and follows it through binding,
// layout, editing, undo, power and folding. The steps build on each other: power is still off when
// the panel is folded at the end.
TEST (UnitPanels, ContentTableBindsLaysOutAndFollowsThePower)
{
    Rig rig;
    // The place in the table is the index for getControl: 0 is "Bits", 1 "Sync", 2 "Loop", 3 "Mix"
    // and 4 "Hold". The number box gets its area in a small lambda, after it has been made.
    FxScene fx (rig, 29100, 0,
                { modKnob ("c", 2, "Bits", 0.75f, { 0.0f, 0.0f, 0.5f, 0.5f }),
                  toggle ("d", "Sync", true, { 0.5f, 0.0f, 0.5f, 0.25f }),
                  toggle ("b", "Loop", false, { 0.0f, 0.75f, 1.0f, 0.25f }),
                  [] { auto c = numberBox ("e", "Mix", 0.4f, TextRule::none, 0, {}); c.area = { 0.5f, 0.5f, 0.5f, 0.1f }; return c; }(),
                  modToggle ("f", 3, "Hold", { 0.0f, 0.5f, 0.25f, 0.2f }) });
    auto& panel = *fx.panel;
    auto tree = panel.getUnitTree();

    // Binding created every property with its default, outside the undo history.
    struct Default
    {
        const char* property;
        double value;
    };
    // Controls that can be modulated keep their value under the prefix plus 0, as in "c0" and
    // "f0"; the others use the bare name. The tolerance is needed because 0.4f widened to double
    // is not exactly 0.4.
    for (auto d : { Default { "a", 1 }, Default { "c0", 0.75 }, Default { "d", 1 }, Default { "b", 0 },
                    Default { "e", 0.4 }, Default { "f0", 0 } })
        EXPECT_NEAR ((double) tree[d.property], d.value, 1e-6) << d.property;
    EXPECT_FALSE (rig.undo.canUndo());
    // The key joins the unit id and the knob's slot: 29100 * 100 + 2 = 2910002. The slot is the 2
    // from the table entry, not the control's index, which is 0.
    EXPECT_EQ (dynamic_cast<MKnobPanel*> (panel.getControl (0))->displayKey, 29100 * 100 + 2);

    // Areas are fractions of the body (right of the 24-pixel strip).
    panel.setBounds (0, 0, 224, 200);
    // At 224 x 200 the body is 200 x 200 and starts at x = 24, so half of each side is 100. "Loop"
    // starts at 0.75 * 200 = 150 and is 50 high.
    EXPECT_EQ (panel.getControl (0)->getBounds(), juce::Rectangle<int> (24, 0, 100, 100));
    EXPECT_EQ (panel.getControl (2)->getBounds(), juce::Rectangle<int> (24, 150, 200, 50));

    // A toggle writes its state as one undoable edit and follows undo.
    auto& loop = *dynamic_cast<juce::Button*> (panel.getControl (2));
    EXPECT_FALSE (loop.getToggleState());
    rig.undo.beginNewTransaction();
    loop.triggerClick();
    // The click is delivered by the message loop, so neither the tree nor the button has changed
    // before this.
    zvtest::pump (30);
    EXPECT_TRUE ((bool) tree["b"]);
    EXPECT_TRUE (loop.getToggleState());
    rig.undo.beginNewTransaction();
    EXPECT_TRUE (rig.undo.undo());
    zvtest::pump (30);
    EXPECT_FALSE ((bool) tree["b"]);
    EXPECT_FALSE (loop.getToggleState());
    // 24 + 0.5 * 200 = 124 across, 100 down, and a tenth of 200 for the height.
    EXPECT_EQ (panel.getControl (3)->getBounds(), juce::Rectangle<int> (124, 100, 100, 20));

    // The power button disables every control; folding hides them.
    panel.getTitleBar().powerButton.triggerClick();
    zvtest::pump (50);
    EXPECT_FALSE ((bool) tree["a"]);

    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (panel.getControl (i)->isEnabled()) << i;
    // Folds through the tree, as undo or a loaded state would; the width of 24 set below is what a
    // lane gives a folded unit.
    tree.setProperty ("z", true, nullptr);
    zvtest::pump (30);
    panel.setSize (24, 200);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (panel.getControl (i)->isVisible()) << i;
}
