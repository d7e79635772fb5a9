// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/Mod_MainPanel.h"
#include "dsp/utility/NearlyEqual.h"
#include "gui/editor/ZvPanelBase.h"
#include "gui/modpanels/ModPanelFactory.h"
#include "model/UnitLists.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps a row of unit panels matched to an order text in the model tree and places them in a
// scrolling view. Edits run from the panels to the tree: a method changes entries, rebuilds the
// slots, lays out and schedules a short-delayed write of the order text. Syncs run the other way,
// so they first flush or cancel that write and then build, drop and reorder entries from the text.
// Layout starts in the main panel's resized(), which asks the content for its width and then
// restores the scroll position. Whenever the number of entries changes, rebuildSlots() must come
// before the next layout, as the two lists are placed alternately.
const juce::String emptyOrder { "MOD:" };

juce::Identifier unitChildType (int unitId) { return juce::Identifier ("M" + juce::String (unitId)); }

// The leading decimal digits of a token, as atol reads them (sign and leading blanks too).
int readLeadingInt (const juce::String& token)
{
    return (int) std::atol (token.toRawUTF8());
}
} // namespace

// The prefix itself is four characters long, so a bare "MOD:" yields no ids, while "MOD:1100 2101"
// yields 1100 and 2101. Duplicates are kept here; the syncs skip an id that already has an entry.
juce::Array<int> parseUnitOrder (const juce::String& text)
{
    juce::Array<int> ids;
    if (text.length() < 5)
        return ids;
    juce::StringArray tokens;
    // The empty last argument means that quote characters do not group tokens.
    tokens.addTokens (text.substring (4), " \t\r\n", {});
    for (auto& token : tokens)
        if (token.isNotEmpty())
            ids.add (readLeadingInt (token));
    return ids;
}

//==============================================================================
Mod_CenterContent::Mod_CenterContent (Mod_MainPanel& parentIn, juce::AudioProcessorValueTreeState&,
                                      juce::ValueTree& tree, juce::UndoManager& undo, MasterData& m)
    : masterTree (tree), undoManager (undo), parent (parentIn), model (m),
      pendingOrderWrite ([this] { return masterTree.getProperty (orderId, emptyOrder).toString(); },
                         [this] { writeUnitOrder(); }, [this] { syncFromModel(); })
{
    // The first sync waits until construction is over. The weak reference covers a rack that is
    // deleted within that half second.
    juce::WeakReference<Mod_CenterContent> weak (this);
    juce::Timer::callAfterDelay (500, [weak]
    {
        if (auto* self = weak.get())
            self->syncFromModel();
    });
}

Mod_CenterContent::~Mod_CenterContent()
{
    // Cancelled before the entries go: a write running after that would store an empty rack.
    pendingOrderWrite.cancel();
    deleteAllEntries();
    slots.clear();
}

// Gives -1 for an id that is not in the rack; callers test for this before they index entries.
int Mod_CenterContent::indexOf (int unitId) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == unitId)
            return (int) i;
    return -1;
}

Mod_UnitPanelBase* Mod_CenterContent::findPanel (int unitId) const
{
    const int i = indexOf (unitId);
    return i >= 0 ? entries[(size_t) i].panel.get() : nullptr;
}

// Reads the rectangles of the last layout, so relayout() has to run after an insertion before the
// answer fits. Entry 1, for example, is item 3 of the cache.
juce::Rectangle<int> Mod_CenterContent::getEntryBounds (int unitId) const
{
    const int i = indexOf (unitId);
    const int item = 2 * i + 1; // slot 0, entry 0, slot 1, ...
    return i >= 0 && item < layoutCache.size() ? layoutCache[item] : juce::Rectangle<int>();
}

void Mod_CenterContent::deleteEntry (size_t index)
{
    auto& entry = entries[index];
    if (entry.panel != nullptr)
    {
        // An open editor of the unit closes before its panel goes.
        entry.panel->aboutToBeRemoved();
        // Detached while the panel still exists; the erase below destroys it and ends the life of
        // the reference held here.
        removeChildComponent (entry.panel.get());
    }
    entries.erase (entries.begin() + (std::ptrdiff_t) index);
}

void Mod_CenterContent::deleteAllEntries()
{
    // From the back, so no remaining entry has to move.
    while (! entries.empty())
        deleteEntry (entries.size() - 1);
}

// Goes through the parent because the content's size and the scroll position depend on the layout
// too. As a side effect the view returns to its stored position, so scrolling to a unit has to
// follow this call.
void Mod_CenterContent::relayout() { parent.resized(); }

juce::String Mod_CenterContent::readOrder()
{
    // The default is stored without the undo manager, so merely reading the order leaves nothing
    // to undo.
    if (masterTree.isValid() && ! masterTree.hasProperty (orderId))
        masterTree.setProperty (orderId, emptyOrder, nullptr);
    return masterTree.getProperty (orderId, emptyOrder).toString();
}

int Mod_CenterContent::layoutUnits (juce::Rectangle<int> area)
{
    lastArea = area;
    layoutCache.clearQuick();

    // For an area of 1000 by 410 this gives a gap of 12, an item height of 386 and a slot width of
    // 8. The first slot then starts at x 12 and the first panel at 12 + 8 + 12 = 32.
    const int g = juce::jmax (2, (int) ((float) area.getHeight() * 0.03f));
    const int h = juce::jmax (0, area.getHeight() - 2 * g);
    const int s = juce::jmax (0, (int) ((float) area.getWidth() * 0.0086022f));
    const int folded = theme->foldedUnitWidth;

    int x = g;
    // Even items are slots and odd items are entries. The alternation holds because rebuildSlots()
    // makes one slot more than there are entries.
    const size_t numItems = slots.size() + entries.size();
    for (size_t item = 0; item < numItems; ++item)
    {
        int w = s;
        if (item % 2 == 1)
        {
            const auto& entry = entries[item / 2];
            // An entry without a panel still takes up a folded unit's width. For an open panel the
            // value of getPanelHeight() serves as its width in this sideways row.
            w = entry.panel == nullptr || entry.panel->isFolded() ? folded : juce::jmax (0, entry.panel->getPanelHeight());
        }
        layoutCache.add ({ x, g, w, h });
        x += w + g;
    }
    const int right = layoutCache.isEmpty() ? 0 : layoutCache.getLast().getRight();
    const int width = right + juce::jmax (5, (int) ((float) area.getWidth() * 0.015f));

    if (! slots.empty())
    {
        // A slot loses a fifth of the height at each end and stays centred beside the panels: of
        // 386 it loses 77 twice and keeps 232.
        const int shrink = (int) (0.2f * (float) h);
        for (int item = 0; item < layoutCache.size(); ++item)
        {
            const auto r = layoutCache[item];
            if (item % 2 == 0)
            {
                if (auto* slot = slots[(size_t) item / 2].get())
                    slot->setBounds (r.getX(), r.getY() + shrink, r.getWidth(), juce::jmax (0, h - 2 * shrink));
            }
            else if (auto* panel = entries[(size_t) item / 2].panel.get())
            {
                panel->setBounds (r);
            }
        }
        // Kept for scrollToUnit(), which leaves two slot widths of space beside the unit.
        slotWidth = layoutCache.getFirst().getWidth();
    }
    return width;
}

void Mod_CenterContent::createUnitPanel (std::unique_ptr<Mod_UnitPanelBase>& out, int unitId, int type,
                                         juce::ValueTree unitTree)
{
    if (auto made = makeModUnitPanel (unitId, type, unitTree, undoManager, model))
        out = std::move (made);
}

namespace
{
// An id is type * 1000 + instance, so 3105 is instance 105 of type 3. Ids of other types are
// ignored and duplicates count once.
juce::Array<int> instancesOf (const juce::Array<int>& ids, int type)
{
    juce::Array<int> kept;
    for (int id : ids)
        if (id / 1000 == type)
            kept.addIfNotAlreadyThere (id % 1000);
    kept.sort();
    return kept;
}
} // namespace

// With 100, 101 and 103 in use the result is 102. A full range gives 100 even though it is taken,
// so callers check hasFreeInstance() first.
int Mod_CenterContent::nextFreeInstance (int type) const
{
    const auto used = instancesOf (parseUnitOrder (masterTree.getProperty (orderId, emptyOrder).toString()), type);
    int n = firstInstance;
    if (! used.isEmpty())
    {
        for (;;)
        {
            if (n > lastInstance)
            {
                n = firstInstance;
                break;
            }
            if (! used.contains (n))
                break;
            ++n;
        }
    }
    return n;
}

bool Mod_CenterContent::hasFreeInstance (int type) const
{
    const auto used = instancesOf (parseUnitOrder (masterTree.getProperty (orderId, emptyOrder).toString()), type);
    for (int n = firstInstance; n <= lastInstance; ++n)
        if (! used.contains (n))
            return true;
    return false;
}

void Mod_CenterContent::addUnit (int unitId, int index, bool init, bool noCreate)
{
    // A child left behind by an earlier removal is found here and reused, with the settings it
    // still holds.
    auto child = masterTree.getChildWithName (unitChildType (unitId));
    if (! child.isValid() && ! noCreate && masterTree.isValid())
    {
        // A new unit's tree joins the edit's transaction: it comes and goes with its order
        // change. A listed unit whose tree is missing (a loaded document) gets an empty one
        // outside the history, as reading is no edit.
        child = juce::ValueTree (unitChildType (unitId));
        masterTree.appendChild (child, init ? &undoManager : nullptr);
    }

    // The entry is made even if the factory has no panel for the type. The id then keeps its place
    // and is written back with the rest of the order.
    Entry entry;
    entry.id = unitId;
    createUnitPanel (entry.panel, unitId, unitId / 1000, child);
    if (auto* panel = entry.panel.get())
    {
        addAndMakeVisible (panel);
        panel->setAttaches (panel->getUnitTree());
        if (init)
            panel->initialize();
    }

    // The syncs pass -1 to append and let followOrder() sort afterwards. An index equal to the
    // size also lands at the end, which is what the last slot needs.
    if (index < 0 || index > (int) entries.size())
        entries.push_back (std::move (entry));
    else
        entries.insert (entries.begin() + index, std::move (entry));
}

// Slot i stands before entry i, and one more follows the last entry. Every slot is made anew, so a
// pointer from getSlot() does not outlive this call.
void Mod_CenterContent::rebuildSlots()
{
    slots.clear();
    for (size_t i = 0; i <= entries.size(); ++i)
    {
        auto slot = std::make_unique<AddComp> ((int) i);
        addAndMakeVisible (slot.get());
        slots.push_back (std::move (slot));
    }
}

void Mod_CenterContent::addNewUnit (int type, int index)
{
    if (! canAddUnitOfType (type))
        return; // every instance of the type is in use: no live unit is overwritten
    // If type 3 has only instance 100 in use, the new id is 3101.
    const int id = type * 1000 + nextFreeInstance (type);
    // The unit's tree, its initial settings and (a moment later) the rack order: one step.
    undoManager.beginNewTransaction();
    addUnit (id, index, true, false);
    rebuildSlots();
    relayout();
    parent.scrollToUnit (id);
    // The panel is already in place while the order text still lacks the unit; syncFromModel()
    // flushes this write before it compares the two.
    scheduleUnitOrderWrite (10);
}

void Mod_CenterContent::duplicateUnit (int unitId)
{
    const int type = unitId / 1000;
    const int at = indexOf (unitId);
    // The instance check matters because nextFreeInstance() falls back to 100 on a full range, and
    // the child of that unit would be replaced below.
    if (at < 0 || ! hasFreeInstance (type) || ! masterTree.isValid())
        return;
    const auto source = masterTree.getChildWithName (unitChildType (unitId));
    const int newId = type * 1000 + nextFreeInstance (type);
    undoManager.beginNewTransaction();

    juce::ValueTree copy (unitChildType (newId));
    // Filled before it joins the master tree, so the history gets one action for the whole child
    // and not one for each property.
    copyTreeContents (source, copy);
    // A removed unit leaves its child in the tree, so the new id may already have one. Taking it
    // out through the undo manager lets undo bring those settings back.
    auto old = masterTree.getChildWithName (unitChildType (newId));
    if (old.isValid())
        masterTree.removeChild (old, &undoManager);
    masterTree.appendChild (copy, &undoManager);

    Entry entry;
    entry.id = newId;
    // A ValueTree is a handle to shared data, so the panel edits the very child appended above.
    // There is no initialize() call here, as the settings come from the source unit.
    createUnitPanel (entry.panel, newId, type, copy);
    if (auto* panel = entry.panel.get())
    {
        addAndMakeVisible (panel);
        panel->setAttaches (panel->getUnitTree());
    }
    entries.insert (entries.begin() + at + 1, std::move (entry));
    rebuildSlots();
    relayout();
    parent.scrollToUnit (newId);
    scheduleUnitOrderWrite (10);
}

bool Mod_CenterContent::dropEntry (int unitId)
{
    const int at = indexOf (unitId);
    if (at < 0)
        return false;
    deleteEntry ((size_t) at);
    rebuildSlots();
    relayout();
    return true;
}

void Mod_CenterContent::removeUnit (int unitId)
{
    // One step: the slots that name the unit are cleared with it, so no slot ever names a
    // source the rack does not hold, and undo brings both back. The child "M" + id stays
    // with its settings: undoing the order change brings it back.
    undoManager.beginNewTransaction();
    if (masterTree.isValid())
        clearAssignmentsOf (masterTree, unitId, &undoManager);
    dropEntry (unitId);
    scheduleUnitOrderWrite (10);
}

// Changes only the entries and the layout; the order text stays as it is until writeUnitOrder()
// runs. The number of entries is the same, so the slots can stay.
bool Mod_CenterContent::swapUnits (int firstId, int secondId)
{
    const int i = indexOf (firstId), j = indexOf (secondId);
    if (entries.size() < 2 || i < 0 || j < 0)
        return false;
    std::swap (entries[(size_t) i], entries[(size_t) j]);
    relayout();
    return true;
}

// Entries 1100 and 2101 give "MOD:1100 2101", which parseUnitOrder() reads back to the same ids.
// Entries without a panel are included, so their units are not lost from the list.
juce::String Mod_CenterContent::makeUnitOrderString() const
{
    juce::String text (emptyOrder);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (i > 0)
            text << ' ';
        text << entries[i].id;
    }
    return text;
}

void Mod_CenterContent::scheduleUnitOrderWrite (int delayMs) { pendingOrderWrite.schedule (delayMs); }

void Mod_CenterContent::writeUnitOrder()
{
    // The whole rack is written: a delayed write still pending has nothing left to do.
    pendingOrderWrite.cancel();
    // The comparison below keeps an unchanged order from adding an action to the history.
    const auto text = entries.empty() ? emptyOrder : makeUnitOrderString();
    // Into the transaction of the edit that changed the rack.
    if (masterTree.isValid() && masterTree.getProperty (orderId, emptyOrder).toString() != text)
        masterTree.setProperty (orderId, text, &undoManager);
}

void Mod_CenterContent::followOrder (const juce::Array<int>& ids)
{
    // Counts down because dropEntry() erases from the list being walked.
    for (int i = (int) entries.size(); --i >= 0;)
        if (! ids.contains (entries[(size_t) i].id))
            dropEntry (entries[(size_t) i].id);

    // Sorts by swapping each id into its place: 1100 2100 3100 with the target 3100 1100 2100
    // becomes 3100 2100 1100 and then the target. The sizes differ when the text holds an id
    // twice, and the entries then keep their present order.
    if (ids.size() == (int) entries.size() && ! ids.isEmpty())
        for (int i = 0; i < ids.size(); ++i)
            if (entries[(size_t) i].id != ids[i])
            {
                const int from = indexOf (ids[i]);
                if (from >= 0)
                    std::swap (entries[(size_t) i], entries[(size_t) from]);
            }
    // Needed even when nothing was dropped: entries appended by addUnit() have no slots of their
    // own yet.
    rebuildSlots();
    relayout();
}

void Mod_CenterContent::syncFromModel()
{
    // An edit whose order is not written yet (the write comes 10 ms after an insert) is not
    // in the tree: without this a sync in between, such as the one 500 ms after the rack is
    // built, would drop the unit just inserted.
    pendingOrderWrite.flush();
    synced = true;
    const auto text = readOrder();
    if (text.isNotEmpty())
    {
        // Panels whose ids are still listed stay alive, and only missing ones are built. A bare
        // "MOD:" passes through here as well: it has no ids, so followOrder() drops each entry.
        const auto ids = parseUnitOrder (text);
        for (int id : ids)
            if (indexOf (id) < 0)
                addUnit (id, -1, false, false);
        followOrder (ids);
    }
    else
    {
        deleteAllEntries();
        rebuildSlots();
        relayout();
    }
    relayout();
}

void Mod_CenterContent::resyncAfterLoad()
{
    // The loaded order replaces the rack: an edit still waiting for its write must not
    // overwrite it.
    pendingOrderWrite.cancel();
    synced = true;
    const auto text = readOrder();
    // Unlike syncFromModel(), this drops panels even if their ids are listed again, so none
    // carries over from the rack before the load.
    deleteAllEntries();
    slots.clear();

    if (text.isNotEmpty())
    {
        const auto ids = parseUnitOrder (text);
        for (int id : ids)
        {
            if (indexOf (id) >= 0)
                continue;
            // A listed unit whose tree is missing gets an empty one, so its panel binds
            // to a live tree (outside the history: the load is not an edit).
            if (modTypeHasPanel (id / 1000) && masterTree.isValid()
                && ! masterTree.getChildWithName (unitChildType (id)).isValid())
                masterTree.appendChild (juce::ValueTree (unitChildType (id)), nullptr);
            // No child is created in this call: types with a panel have theirs by now, and a type
            // without one is only listed by its id.
            addUnit (id, -1, false, true);
        }
        followOrder (ids);
    }
    else
    {
        rebuildSlots();
        relayout();
    }
    relayout();
}

//==============================================================================
Mod_MainPanel::Mod_MainPanel (juce::AudioProcessorValueTreeState& state, juce::ValueTree& tree, juce::UndoManager& undo,
                              MasterData& m)
    : content (*this, state, tree, undo, m), masterTree (tree), undoManager (undo)
{
    addAndMakeVisible (viewport);
    // The false leaves ownership here, as the content is a member and must not be deleted by the
    // viewport.
    viewport.setViewedComponent (&content, false);
    viewport.recreateScrollbars();
    viewport.setSingleStepSizes (150, 16);
    viewport.setScrollBarsShown (false, true, false, false);
    auto& bar = viewport.getHorizontalScrollBar();
    bar.setAutoHide (false);
    bar.addListener (this);
    bar.setLookAndFeel (&baseLook.get());

    // Storing starts well after the first sync at 500 ms. While the rack is still empty the view
    // sits at 0, and storing that would overwrite the saved position.
    juce::WeakReference<Mod_MainPanel> weak (this);
    juce::Timer::callAfterDelay (2000, [weak]
    {
        if (auto* self = weak.get())
            self->startTimer (scrollStoreTimer, 1000);
    });
}

Mod_MainPanel::~Mod_MainPanel()
{
    stopTimer (scrollStoreTimer);
    viewport.getHorizontalScrollBar().removeListener (this);
    // The bar gives up the look, and the viewport its content, while both still exist. The content
    // is declared after the viewport and is therefore destroyed before it.
    viewport.getHorizontalScrollBar().setLookAndFeel (nullptr);
    viewport.setViewedComponent (nullptr, false);
}

void Mod_MainPanel::resized()
{
    const auto r = juce::Rectangle<int> (2, 1, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 2));
    const int T = theme->scrollBarThickness;
    // The strip for the scroll bar is taken off before the layout, so panels keep the same height
    // whether or not the bar is needed.
    const auto area = juce::Rectangle<int> (2, r.getY(), r.getWidth(), juce::jmax (0, r.getHeight() - T));
    contentWidth = content.layoutUnits (area);

    viewportRect = r;
    viewport.setBounds (r);
    viewport.setScrollBarThickness (T > 0 ? T : getLookAndFeel().getDefaultScrollbarWidth());

    // With a width of 1500 in a view of 1000 by 400 and a bar of 12, the content becomes 1500 by
    // 388. Narrower content fills the whole view, and no scrolling is needed.
    if (contentWidth > r.getWidth())
        content.setSize (contentWidth, r.getHeight() - juce::jmin (r.getHeight(), T));
    else
        content.setSize (r.getWidth(), r.getHeight());
    restoreScrollPosition();
}

double Mod_MainPanel::getStoredScrollFraction() const
{
    const double f = (double) masterTree.getProperty (scrollId, 0.0);
    // The finite test comes first because NaN fails both comparisons in jlimit and would pass
    // through it.
    return std::isfinite (f) ? juce::jlimit (0.0, 1.0, f) : 0.0;
}

void Mod_MainPanel::restoreScrollPosition()
{
    // A fraction of 0.25 puts a content of 1200 at x 300, and at 400 once it has grown to 1600.
    if (contentWidth > 0)
        viewport.setViewPosition ((int) ((double) contentWidth * getStoredScrollFraction()), 0);
}

void Mod_MainPanel::storeScrollPosition()
{
    if (contentWidth <= 0 || ! masterTree.isValid())
        return;
    // The same divisor as in restoreScrollPosition(), so the two calls undo each other up to
    // rounding. The comparison below spares the tree a change message each second while the view
    // rests.
    const double f = (double) viewport.getViewPositionX() / (double) contentWidth;
    const double stored = (double) masterTree.getProperty (scrollId, 0.0);
    if (! nearlyEqual (f, stored))
        masterTree.setProperty (scrollId, f, nullptr); // a view position, not an edit
}

void Mod_MainPanel::timerCallback (int timerId)
{
    if (timerId == scrollStoreTimer)
        storeScrollPosition();
}

void Mod_MainPanel::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    // Without a notification, as this is itself a listener call and would otherwise be entered
    // again.
    if (bar != nullptr)
        bar->setCurrentRangeStart (newRangeStart, juce::dontSendNotification);
}

void Mod_MainPanel::scrollToUnit (int unitId)
{
    if (content.findPanel (unitId) == nullptr)
        return;
    const auto r = content.getEntryBounds (unitId);
    const int left = r.getX(), right = r.getRight();
    // An entry that has not been laid out has an empty rectangle. A placed entry starts right of
    // the first slot, so its left edge is above 0.
    if (left <= 0 || right <= 0)
        return;
    const int viewX = viewport.getViewPositionX();
    const int slot = content.getSlotWidth();
    int x;
    // Scrolls only when the unit is partly or wholly outside the view. To the left, a unit at x
    // 320 with slots of 8 puts the view at 304.
    if (left < viewX)
        x = left - 2 * slot;
    else
    {
        if (right <= viewX + viewport.getViewWidth())
            return;
        if (contentWidth <= 0)
            return;
        // Brings the right edge into view with the same space beside it: an edge at 1500, slots of
        // 8 and a visible range of 1000 give 516, so the view ends at 1516.
        x = right + 2 * slot - (int) viewport.getHorizontalScrollBar().getCurrentRangeSize();
    }
    viewport.setViewPosition (juce::jmax (0, x), 0);
}

void Mod_MainPanel::rebuildAfterLoad()
{
    // The entries are replaced first, so the loop re-binds the new panels. Entries without a panel
    // are passed over.
    content.resyncAfterLoad();
    for (int i = 0; i < content.getNumEntries(); ++i)
        if (auto* panel = content.getEntryPanel (i))
            panel->reattach();
}

void Mod_MainPanel::followUndoRedo()
{
    // The sync keeps panels whose units are still listed, so these have to re-read values that the
    // undo or redo changed beneath them.
    content.syncFromModel();
    for (int i = 0; i < content.getNumEntries(); ++i)
        if (auto* panel = content.getEntryPanel (i))
            panel->refreshAfterSync();
}
