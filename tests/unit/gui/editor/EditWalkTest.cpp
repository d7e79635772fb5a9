// A seeded random walk over the editor's own edit paths (the calls its panels, racks, menus,
// handles and drops make), on the editor a host opens after restoring a random state. After
// every edit the project must be consistent: each effect unit in one lane list, once; every
// assignment's source in the rack; every knob of every lane showing its slots during a
// source's drag, the shown ones taking the drop; the lanes, the rack and the engines as the
// tree says. Each edit that changes the tree must be one undo step: the undo and redo buttons
// walk back and forth through exactly the trees the edits made, property for property, and a
// load leaves no step to undo.
//
// In CI a few short walks run; ZV_EDIT_WALK_SEQUENCES sets how many (a long run: a few
// hundred), ZV_EDIT_WALK_SEED the first seed. A failure names its seed and its edits.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/AddComp.h"
#include "gui/modpanels/ModPanelFactory.h"
#include "tests/unit/gui/editor/RestoredEditorRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>

using edittest::RestoredEditor;

namespace
{
// Only a non-empty run of digits counts. An unset or empty variable, or one with a sign or a space
// such as "-5", gives the fallback. The isNotEmpty test is needed because containsOnly is true for
// an empty string.
int environmentInt (const char* name, int fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return text.containsOnly ("0123456789") && text.isNotEmpty() ? text.getIntValue() : fallback;
}

// Gives null for an empty list, since nextInt needs a bound above zero. No number is drawn then,
// so what the editor holds also decides how the random sequence is spent.
template <typename T>
T* pick (juce::Random& random, const std::vector<T*>& items)
{
    return items.empty() ? nullptr : items[(size_t) random.nextInt ((int) items.size())];
}

// A random state as a host might restore it: up to four units per lane of any effect type,
// up to four rack units of any type with a panel, some folded, some macros named, any lane
// focused.
std::unique_ptr<juce::XmlElement> randomState (juce::Random& random)
{
    // Effect types below are drawn from a whole range, but rack types come from this list. A new
    // source type is walked only once it is added here.
    static const int sourceTypes[] = { 10, 11, 13, 14, 15, 17, 18, 19, 21, 22, 23, 25 };
    juce::String children;
    std::map<int, int> nextInstance;
    // Ids are the type times 1000, plus 100, plus a count per type: the first two units of type 12
    // get 12100 and 12101. The count runs on over all three lanes, so no id lands in two lane
    // lists.
    auto newId = [&] (int type) { return type * 1000 + 100 + nextInstance[type]++; };
    auto child = [&] (const juce::String& kind, int id)
    {
        children << "<" << kind << id << " a=\"1\"" << (random.nextInt (6) == 0 ? " z=\"1\"" : "") << "/>";
    };

    // The lists are attributes of the root while the units are its child elements. The children
    // are therefore gathered in their own string while the ids are drawn, and joined in once the
    // opening tag is complete.
    juce::String tree ("<mastertree");
    for (int lane = 0; lane < 3; ++lane)
    {
        juce::StringArray ids;
        // Draws 0 to 4 units. An empty lane still writes its attribute, as "FX:" with nothing
        // after it.
        for (int n = random.nextInt (5); --n >= 0;)
        {
            const int id = newId (10 + random.nextInt (42));
            ids.add (juce::String (id));
            child ("F", id);
        }
        tree << " Z_c" << lane << "=\"FX:" << ids.joinIntoString (" ") << "\"";
    }
    juce::StringArray rack;
    // Counted apart from the effects, so an effect and a source may share a number. With type 10
    // in both, F10100 and M10100 can stand in one state, told apart by the letter alone.
    std::map<int, int> sourceInstance;
    for (int n = random.nextInt (5); --n >= 0;)
    {
        const int type = sourceTypes[random.nextInt ((int) std::size (sourceTypes))];
        const int id = type * 1000 + 100 + sourceInstance[type]++;
        rack.add (juce::String (id));
        child ("M", id);
    }
    tree << " Z_b=\"MOD:" << rack.joinIntoString (" ") << "\" Z_f=\"" << random.nextInt (3) << "\"";
    for (int m = 0; m < 8; ++m)
        if (random.nextInt (4) == 0)
            tree << " D_" << juce::String::charToString ((juce::juce_wchar) ('a' + m)) << "=\"Name " << m << "\"";
    tree << ">" << children << "</mastertree>";
    return edittest::stateDocument (tree);
}

// One walk: an editor, the trees its edits made, and a cursor into them. Between steps
// history[position] is the tree the editor should hold, and position stays inside history. Every
// choice comes from the one generator, so adding, removing or reordering a draw changes what an
// old seed replays.
struct Walk
{
    Walk (juce::int64 walkSeed, const juce::File& folder) : seed (walkSeed), random (walkSeed), presetFolder (folder)
    {
        // The restored state is drawn first, then the three presets, then the steps. The seed
        // fixes this order of draws.
        const auto state = randomState (random);
        for (int k = 0; k < 3; ++k)
        {
            // The seed and the index are both in the name because all walks of a test run share
            // the folder.
            auto file = presetFolder.getChildFile ("walk-" + juce::String (seed) + "-" + juce::String (k) + ".zvkld3fr");
            file.replaceWithText (randomState (random)->toString());
            presets.push_back (file);
        }
        r = std::make_unique<RestoredEditor> (state.get());
        // Undo is asked about only once the editor has settled, as work still pending could change
        // the answer.
        if (! r->settle())
            fail ("the opened editor never settled");
        else if (r->p.undoManager.canUndo())
            fail ("Undo is lit after the restore and the editor's build");
        // The opening tree is entry 0 and no edit, so the check that follows expects both undo and
        // redo to be grey.
        history = { r->snapshot() };
        check ("open");
    }

    // Keeps the first reason only, since later ones are often its consequences. It does not leave
    // the caller: the current step runs to its end, and the loops in run and undoAllAndRedoAll
    // stop when they see the text.
    void fail (const juce::String& why)
    {
        if (failure.isEmpty())
            failure = why;
    }

    //==============================================================================
    // What the user reaches now.
    int focused() { return r->fxRack().getFocusedLane(); }
    // Collected afresh on each call, because edits rebuild panels. Pointers from this and the
    // lists below must not be kept across an edit.
    std::vector<FX_UnitPanelBase*> focusedPanels()
    {
        std::vector<FX_UnitPanelBase*> panels;
        for (const auto& e : r->lane (focused()).getEntries())
            if (e.panel != nullptr)
                panels.push_back (e.panel.get());
        return panels;
    }
    std::vector<Mod_UnitPanelBase*> sourcePanels()
    {
        std::vector<Mod_UnitPanelBase*> panels;
        for (int i = 0; i < r->rack().getNumEntries(); ++i)
            if (auto* panel = r->rack().getEntryPanel (i))
                panels.push_back (panel);
        return panels;
    }
    std::vector<RackPanelBase*> allPanels()
    {
        std::vector<RackPanelBase*> panels;
        for (auto* p : focusedPanels())
            panels.push_back (p);
        for (auto* p : sourcePanels())
            panels.push_back (p);
        return panels;
    }
    std::vector<FX_UnFocusComp*> tilesOf (int laneIndex)
    {
        std::vector<FX_UnFocusComp*> tiles;
        auto& row = r->row (laneIndex);
        for (int i = 0; i < row.getNumTiles(); ++i)
            tiles.push_back (row.getTile (i));
        return tiles;
    }
    // One of the two lanes without focus. With lane 2 focused, 2 + 1 + 0 gives lane 0 and 2 + 1 +
    // 1 gives lane 1 after the remainder.
    int otherLane() { return (focused() + 1 + random.nextInt (2)) % 3; }
    // The modulatable controls the user can reach now: shown and enabled.
    std::vector<ModTargetPanel*> reachableTargets()
    {
        // Narrower than modTargets, which check uses whole to ask that slots are shown. A knob in
        // a folded unit, or outside any unit panel, is left out here, so callers can rely on
        // finding a parent RackPanelBase.
        std::vector<ModTargetPanel*> reachable;
        for (auto* t : r->modTargets())
            if (isShownInEditor (*t, *r->editor) && t->isEnabled())
                if (auto* unit = t->findParentComponentOfClass<RackPanelBase>(); unit != nullptr && ! unit->isFolded())
                    reachable.push_back (t);
        return reachable;
    }
    std::vector<AsgmKnob*> assignedSlots()
    {
        std::vector<AsgmKnob*> slots;
        for (auto* t : reachableTargets())
            for (int k = 0; k < ModTargetPanel::numSlots; ++k)
                if (t->slot (k).hasSource())
                    slots.push_back (&t->slot (k));
        return slots;
    }

    //==============================================================================
    // One edit by one of the editor's paths; empty when the chosen kind has nothing to act on.
    juce::String edit()
    {
        // Kinds with two case labels come up twice as often: adding an effect, moving between
        // lanes and assigning. The default is reached only by 18.
        switch (random.nextInt (19))
        {
            case 0: case 1:
            {
                const auto& slots = r->lane (focused()).getSlots();
                const auto& entry = AddComp::effectEntries()[(size_t) random.nextInt ((int) AddComp::effectEntries().size())];
                const int index = random.nextInt ((int) slots.size());
                // Read before the insert, so the log names the lane the unit was put in.
                const int laneIndex = focused();
                slots[(size_t) index]->insertModule (entry.first); // the slots are built anew
                return "add " + entry.second + " at slot " + juce::String (index) + " of lane " + juce::String (laneIndex);
            }
            case 2:
            {
                const auto& entry = AddComp::modulationEntries()[(size_t) random.nextInt ((int) AddComp::modulationEntries().size())];
                const int index = random.nextInt (r->rack().getNumSlots());
                r->rack().getSlot (index)->insertModule (entry.first); // the slots are built anew
                return "add " + entry.second + " at rack slot " + juce::String (index);
            }
            case 3:
                return menuCommand (pick (random, allPanels()), RackPanelBase::menuDuplicate, "duplicate");
            case 4:
                return cross (pick (random, focusedPanels()), "delete");
            case 5:
                return menuCommand (pick (random, allPanels()), RackPanelBase::menuInitialize, "initialize");
            case 6:
            {
                auto panels = focusedPanels();
                // With fewer than two panels there is no pair to move. The two picks may still be
                // the same panel, and that too counts as nothing to do.
                if (panels.size() < 2)
                    return {};
                auto* a = pick (random, panels);
                auto* b = pick (random, panels);
                if (a == b)
                    return {};
                // The text is an argument, so both ids are read before the drop runs and may
                // rebuild the panels.
                return dropUnit (*b, edittest::unitDragOf (*a), "move " + juce::String (a->getUnitId()) + " onto "
                                                                   + juce::String (b->getUnitId()));
            }
            case 7:
            {
                const int laneIndex = otherLane();
                auto tiles = tilesOf (laneIndex);
                auto* a = pick (random, tiles);
                auto* b = pick (random, tiles);
                // Both picks come from one list, so a null a means a null b as well. A lane with a
                // single tile ends here through a == b.
                if (a == nullptr || a == b)
                    return {};
                return dropUnit (*b, edittest::unitDragOf (*a), "move tile " + juce::String (a->getUnitId()) + " onto tile "
                                                                   + juce::String (b->getUnitId()) + " in lane " + juce::String (laneIndex));
            }
            case 8: case 9:
                return moveBetweenLanes();
            case 10:
            {
                auto panels = sourcePanels();
                auto* a = pick (random, panels);
                auto* b = pick (random, panels);
                if (a == nullptr || a == b)
                    return {};
                return dropUnit (*b, edittest::unitDragOf (*a), "swap " + juce::String (a->getUnitId()) + " with "
                                                                   + juce::String (b->getUnitId()));
            }
            case 11:
                if (auto* panel = pick (random, allPanels()))
                {
                    panel->mouseDoubleClick (zvtest::mouseAt (*panel, { 5.0f, 5.0f }, {}, 2));
                    return "fold " + juce::String (panel->getUnitId());
                }
                return {};
            case 12:
            {
                const int laneIndex = otherLane();
                r->focus (laneIndex);
                return "focus lane " + juce::String (laneIndex);
            }
            case 13: case 14:
                return assign();
            case 15:
                if (auto* slot = pick (random, assignedSlots()))
                {
                    // Covers -100 to 100, both ends included. The draw may equal the depth already
                    // set; step then sees an unchanged tree and expects no new undo step.
                    const int depth = random.nextInt (201) - 100;
                    // The synchronous notification runs the slider's listeners before setValue
                    // returns, so the edit has happened by the time step lets the editor settle.
                    slot->depthSlider.setValue (depth, juce::sendNotificationSync);
                    return "depth " + juce::String (depth) + " on a slot of " + juce::String (slot->getSourceId());
                }
                return {};
            case 16:
                if (auto* slot = pick (random, assignedSlots()))
                {
                    // Read first, because the slot no longer has this source once the menu's
                    // answer is handled.
                    const int id = slot->getSourceId();
                    slot->handleMenuResult (1);
                    return "remove an assignment of " + juce::String (id);
                }
                return {};
            case 17:
                return cross (pick (random, sourcePanels()), "delete source");
            default:
            {
                // The empty name is one of the choices, so clearing a macro's name is walked too.
                static const char* names[] = { "Cutoff", "Drive", "", "Space", "Macro 1" };
                const int m = random.nextInt (8);
                const juce::String name = names[random.nextInt ((int) std::size (names))];
                auto& label = r->main().routingView.macros.unit (m).name;
                // Goes through the label's own text editor as typing would. Passing false to
                // hideEditor keeps the typed text; true would throw it away and the rename would
                // never happen.
                label.showEditor();
                if (auto* typing = label.getCurrentTextEditor())
                    typing->setText (name);
                label.hideEditor (false);
                return "rename macro " + juce::String (m + 1) + " to \"" + name + "\"";
            }
        }
    }

    // The panel menu's answer, and the message the panel's cross posts (the panel may be gone
    // afterwards); empty when there is no panel.
    static juce::String menuCommand (RackPanelBase* panel, int item, const juce::String& what)
    {
        if (panel == nullptr)
            return {};
        // The text is built before the command, because the unit's id can't be read from a panel
        // that the command removed.
        const auto text = what + " " + juce::String (panel->getUnitId());
        panel->handlePanelMenuResult (item);
        return text;
    }
    static juce::String cross (RackPanelBase* panel, const juce::String& what)
    {
        if (panel == nullptr)
            return {};
        const auto text = what + " " + juce::String (panel->getUnitId());
        panel->handleCommandMessage (RackPanelBase::commandRemoveButton);
        return text;
    }

    // A refused drop is a failure here, so callers must pass only pairs that the editor has to
    // accept. The text comes back either way, so the log shows the refused edit too.
    template <typename Target>
    juce::String dropUnit (Target& target, const juce::DragAndDropTarget::SourceDetails& drag, const juce::String& what)
    {
        if (! edittest::dropAccepted (target, drag))
            fail (what + ": the drop was refused");
        return what;
    }

    // A unit to another lane, by one of the ways the user can.
    juce::String moveBetweenLanes()
    {
        const int other = otherLane();
        // The lane numbers 0, 1 and 2 add up to 3, so taking away two of them leaves the last:
        // focused 0 and other 2 give 1.
        const int third = 3 - focused() - other;
        // Both are drawn whichever way is chosen, and either may be null when its lane is empty.
        // Each case tests just the ones it uses, and an empty return makes step draw another edit.
        auto* tile = pick (random, tilesOf (other));
        auto* panel = pick (random, focusedPanels());
        switch (random.nextInt (6))
        {
            case 0:
                if (tile == nullptr || panel == nullptr)
                    return {};
                return dropUnit (*panel, edittest::unitDragOf (*tile), "tile " + juce::String (tile->getUnitId()) + " onto panel "
                                                                            + juce::String (panel->getUnitId()));
            case 1:
            {
                if (tile == nullptr)
                    return {};
                const auto what = "tile " + juce::String (tile->getUnitId()) + " into lane " + juce::String (focused());
                // Dropped on the lane itself and not on one of its units, which also works when
                // the lane is empty. itemDropped reports nothing back, so no refusal is noticed
                // here, unlike in dropUnit.
                r->lane (focused()).itemDropped (edittest::unitDragOf (*tile));
                return what;
            }
            case 2:
            {
                if (panel == nullptr)
                    return {};
                const auto what = "panel " + juce::String (panel->getUnitId()) + " onto row " + juce::String (other);
                r->row (other).itemDropped (edittest::unitDragOf (*panel));
                return what;
            }
            case 3:
                if (panel == nullptr || tile == nullptr)
                    return {};
                return dropUnit (*tile, edittest::unitDragOf (*panel), "panel " + juce::String (panel->getUnitId())
                                                                            + " onto tile " + juce::String (tile->getUnitId()));
            case 4:
            {
                // Moves between the two lanes without focus, so neither end of the drag is a full
                // panel.
                auto* target = pick (random, tilesOf (third));
                if (tile == nullptr || target == nullptr)
                    return {};
                return dropUnit (*target, edittest::unitDragOf (*tile), "tile " + juce::String (tile->getUnitId())
                                                                             + " onto tile " + juce::String (target->getUnitId()));
            }
            default:
            {
                if (tile == nullptr)
                    return {};
                const auto what = "tile " + juce::String (tile->getUnitId()) + " onto row " + juce::String (third);
                r->row (third).itemDropped (edittest::unitDragOf (*tile));
                return what;
            }
        }
    }

    // A source's grip or a macro's handle dragged onto a slot of a knob the user sees.
    juce::String assign()
    {
        auto* target = pick (random, reachableTargets());
        if (target == nullptr)
            return {};
        // Any slot of the knob may be drawn, including one that already has a source.
        auto& slot = target->slot (random.nextInt (ModTargetPanel::numSlots));
        auto grips = r->sourceGrips();
        juce::String what;
        auto drop = [&] (auto& handle)
        {
            what = "assign " + RestoredEditor::descriptionOf (handle);
            // The drop has to happen inside the callback, while the drag is on. The slots may
            // appear only after some messages have run, so the wait comes first; a knob that never
            // shows them is reported and gets no drop.
            r->dragSource (handle, [&]
            {
                if (! zvtest::pumpUntil ([&] { return target->areSlotsShown(); }))
                    fail (what + ": the knob shows no slots");
                else if (! RestoredEditor::dropOn (handle, slot))
                    fail (what + ": the slot refused the drop");
            });
        };
        // The grips the user can press: shown, with a size, enabled.
        std::vector<DdItem*> enabledGrips;
        for (auto* g : grips)
            if (g->isEnabled() && ! g->getBounds().isEmpty() && isShownInEditor (*g, *r->editor))
                enabledGrips.push_back (g);
        // The coin is tossed only if there is a grip to press. With an empty rack a macro's handle
        // is always taken, so assigning needs no source unit.
        if (! enabledGrips.empty() && random.nextBool())
            drop (*pick (random, enabledGrips));
        else
            drop (r->macroHandle (random.nextInt (8)));
        return what;
    }

    //==============================================================================
    // The project is consistent.
    void check (const juce::String& after)
    {
        auto problem = [&] (const juce::String& what) { fail (what + " (after " + after + ")"); };

        // Shared by the three lanes, so it catches an id repeated within one list as well as one
        // standing in two lists.
        std::set<int> seen;
        for (int i = 0; i < 3; ++i)
        {
            // The number passed is the length of the list's prefix: 3 for "FX:" here, 4 for "MOD:"
            // for the rack below.
            const auto ids = edittest::listIds (r->laneList (i), 3);
            for (int id : ids)
                if (id > 0 && ! seen.insert (id).second)
                    problem ("unit " + juce::String (id) + " is named twice in the lane lists: " + r->laneList (0) + " | "
                             + r->laneList (1) + " | " + r->laneList (2));
            // Compares whole lists, so the order of the panels must match too, not just which
            // units are there.
            if (ids != r->lane (i).getUnitIds())
                problem ("lane " + juce::String (i) + "'s panels differ from its list " + r->laneList (i));
        }
        std::vector<int> shown;
        for (int i = 0; i < r->rack().getNumEntries(); ++i)
            shown.push_back (r->rack().getEntryId (i));
        if (shown != edittest::listIds (r->rackList(), 4))
            problem ("the rack's panels differ from its list " + r->rackList());

        // The source's id is what follows the last equals sign of the entry, so a text ending in
        // "=12100" asks for source 12100.
        for (const auto& a : edittest::assignments (r->tree()))
            if (! SharedTable::modSourceExists (r->tree(), "Z_b", a.fromLastOccurrenceOf ("=", false, false).getIntValue()))
                problem ("a slot names a source the rack does not hold: " + a);

        if (! r->enginesFollowTree())
            problem ("the engines do not run what the tree says");

        // A macro's handle dragged: every knob of every lane and of the rack shows its slots;
        // every one the user sees takes the drop (asked, not dropped).
        auto& handle = r->macroHandle (0);
        r->dragSource (handle, [&]
        {
            auto targets = r->modTargets();
            // Each pass asks all the knobs again and succeeds only if they show their slots at the
            // same time. If the wait runs out the result is false.
            const bool allShown = zvtest::pumpUntil ([&]
            {
                for (auto* t : targets)
                    if (! t->areSlotsShown())
                        return false;
                return true;
            });
            if (! allShown)
                problem ("a knob shows no slots while a source is dragged");
            // Built by hand from the handle's own description, so each slot can be asked about the
            // drop without one being made.
            const juce::DragAndDropTarget::SourceDetails drag (handle.getDescription(), &handle, { 2, 2 });
            for (auto* t : reachableTargets())
                for (int k = 0; k < ModTargetPanel::numSlots; ++k)
                    if (t->slot (k).getBounds().isEmpty() || ! t->slot (k).isInterestedInDragSource (drag))
                        problem ("a knob the user sees takes no drop: unit "
                                 + juce::String (t->findParentComponentOfClass<RackPanelBase>()->getUnitId()) + ", knob at "
                                 + t->getBounds().toString() + ", slot " + juce::String (k) + " at "
                                 + t->slot (k).getBounds().toString());
        });

        // Position counts the edits that can be undone, and the entries after it those that can be
        // redone. With four trees and position 1 there is one to undo and 4 - 1 - 1 = 2 to redo,
        // and both buttons must be lit.
        if (r->p.undoManager.canUndo() != (position > 0))
            problem (juce::String ("Undo is ") + (r->p.undoManager.canUndo() ? "lit" : "grey") + " with "
                     + juce::String (position) + " edits to undo");
        if (r->p.undoManager.canRedo() != (position + 1 < (int) history.size()))
            problem (juce::String ("Redo is ") + (r->p.undoManager.canRedo() ? "lit" : "grey") + " with "
                     + juce::String ((int) history.size() - 1 - position) + " edits to redo");
    }

    // Compares with history[position], so a caller that expects a move must change position before
    // calling this.
    void expectTree (const juce::String& what)
    {
        const auto now = r->snapshot();
        if (now != history[(size_t) position])
            fail (what + " did not give the tree expected:\n" + edittest::firstDifference (history[(size_t) position], now));
    }

    // Presses the button and waits, but leaves position alone. The caller decides whether the
    // press should have moved, because only it knows if there was a step to take.
    void undoOrRedo (bool redo)
    {
        r->editor->undoOrRedo (redo);
        if (! r->settle())
            fail (juce::String (redo ? "redo" : "undo") + ": the editor never settled");
    }

    // One random step: an edit (or the undo or redo button) and every check after it.
    void step()
    {
        // The user's pause between two actions: the editor's grouping timer begins a new
        // transaction (while no list write is pending).
        r->p.undoManager.beginNewTransaction();
        // Of 24 draws, one is undo, one is redo, one loads a preset and the other 21 are edits.
        const int kind = random.nextInt (24);
        juce::String what;
        if (kind == 0 || kind == 1)
        {
            const bool redo = kind == 1;
            what = redo ? "redo" : "undo";
            undoOrRedo (redo);
            // At either end of history the press must do nothing. Position then stays, and
            // expectTree checks that the tree did too.
            if (redo ? position + 1 < (int) history.size() : position > 0)
                position += redo ? 1 : -1;
            expectTree (what);
        }
        else if (kind == 2)
        {
            const auto& file = presets[(size_t) random.nextInt ((int) presets.size())];
            if (random.nextBool())
            {
                const auto folder = presetFolder.getFullPathName();
                r->p.setPresetLocation (folder);
                // The menu is built before the file is looked up in presetFiles. Item numbers are
                // the index plus one, because a popup menu's result of 0 means that nothing was
                // chosen: the first file is item 1.
                r->editor->buildPresetMenu (folder, {});
                r->editor->menuItemChosen (r->editor->presetFiles.indexOf (file.getFullPathName()) + 1);
                what = "choose preset " + file.getFileName();
            }
            else
            {
                r->editor->filesDropped ({ file.getFullPathName() }, 10, 10);
                what = "drop preset " + file.getFileName();
            }
            if (! r->settle())
                fail (what + ": the editor never settled");
            // A load starts the history over with the loaded tree as its only entry. The check
            // below then demands that neither undo nor redo is lit, whatever edits came before.
            history = { r->snapshot() };
            position = 0;
        }
        else
        {
            // Draws again until an edit had something to act on. This ends even in an empty
            // project, because adding a unit, for one, never returns an empty text.
            while ((what = edit()).isEmpty())
                ;
            if (! r->settle())
                fail (what + ": the editor never settled");
            const auto now = r->snapshot();
            // An edit may leave the tree as it was, such as setting a name the macro already has.
            // History then stays the same, and check demands that undo and redo are as they were.
            if (now != history[(size_t) position])
            {
                // A new edit after an undo drops the trees that could have been redone. From A, B,
                // C at position 1, an edit that makes D leaves A, B, D at position 2.
                history.resize ((size_t) position + 1);
                history.push_back (now);
                ++position;
            }
        }
        log.add (what);
        check (what);
    }

    // Undo to the start, then redo to the end, one button press at a time: each press gives
    // the tree of the edit before or after, and the project stays consistent.
    void undoAllAndRedoAll()
    {
        // Takes exactly as many presses as there are edits since the opening or the last load.
        // Position moves before the two checks, which both read it. Ending at 0 lets the second
        // loop redo everything from the start.
        while (position > 0 && failure.isEmpty())
        {
            undoOrRedo (false);
            --position;
            expectTree ("undo back to edit " + juce::String (position));
            check ("undo back to edit " + juce::String (position));
        }
        while (position + 1 < (int) history.size() && failure.isEmpty())
        {
            undoOrRedo (true);
            ++position;
            expectTree ("redo forward to edit " + juce::String (position));
            check ("redo forward to edit " + juce::String (position));
        }
    }

    // Stops at the first failure, so the log ends with the step that caused it. If the constructor
    // already failed, no step runs at all.
    void run (int edits)
    {
        for (int i = 0; i < edits && failure.isEmpty(); ++i)
            step();
        if (failure.isEmpty())
            undoAllAndRedoAll();
    }

    juce::int64 seed;
    juce::Random random;
    juce::File presetFolder;
    std::vector<juce::File> presets;
    std::unique_ptr<RestoredEditor> r;
    std::vector<juce::String> history; // the trees the edits made; history[position] is now
    // Index into history, from 0 to its size less one; also the number of edits that undo can take
    // back.
    int position = 0;
    juce::StringArray log;
    juce::String failure;
};
} // namespace

TEST (EditWalk, RandomEditsKeepTheProjectConsistentAndEachIsOneUndoStep)
{
    const int sequences = environmentInt ("ZV_EDIT_WALK_SEQUENCES", 1);
    const int firstSeed = environmentInt ("ZV_EDIT_WALK_SEED", 5701);
    // A folder name not yet in use keeps this run away from files that another run may have left
    // or be using.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zv-edit-walk", "", false);
    folder.createDirectory();

    juce::StringArray failedSeeds;
    for (int s = 0; s < sequences; ++s)
    {
        // Walks use consecutive seeds, so three sequences from 5701 run 5701, 5702 and 5703, and
        // any one of them can be repeated alone.
        const int seed = firstSeed + s;
        Walk walk (seed, folder);
        // 20 to 50 steps. The length is drawn from the walk's own generator, after the
        // constructor's draws, so repeating a seed repeats the length as well.
        walk.run (20 + (int) (walk.random.nextInt (31)));
        if (walk.failure.isNotEmpty())
        {
            failedSeeds.add (juce::String (seed));
            // ADD_FAILURE does not end the test, so the remaining seeds still run and the folder
            // is still removed below.
            ADD_FAILURE() << "seed " << seed << " (ZV_EDIT_WALK_SEED=" << seed << " ZV_EDIT_WALK_SEQUENCES=1 repeats it): "
                          << walk.failure << "\nedits:\n  " << walk.log.joinIntoString ("\n  ");
        }
    }
    folder.deleteRecursively();
    std::cout << "edit walk: " << sequences << " sequences from seed " << firstSeed
              << (failedSeeds.isEmpty() ? juce::String (", all passed") : ", failed seeds " + failedSeeds.joinIntoString (" "))
              << std::endl;
}
