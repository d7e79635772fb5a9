// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/FxLane.h"

#include "gui/editor/FxRack.h"
#include "gui/editor/ZvPanelBase.h"
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/widgets/EditorServices.h"

#include <cmath>
#include <limits>

namespace
{
const juce::String emptyOrder { "FX:" };

} // namespace

bool readUnitDrag (const juce::var& description, int& unitId, int& sourceLane)
{
    const auto* items = description.getArray();
    if (items == nullptr || items->size() < 2)
        return false;
    const auto text = (*items)[0].toString();
    if (! text.endsWith ("_panel"))
        return false;
    unitId = unitIdFromDragText (text);
    sourceLane = (int) (*items)[1];
    return true;
}

void readUnitDrop (const juce::var& description, int& unitId, int& sourceLane)
{
    unitId = 0;
    sourceLane = -1;
    const auto* items = description.getArray();
    if (items == nullptr || items->isEmpty())
        return;
    unitId = unitIdFromDragText ((*items)[0].toString());
    if (items->size() >= 2)
        sourceLane = (int) (*items)[1];
}

bool isDragFromSameEditor (const juce::Component& target, const juce::DragAndDropTarget::SourceDetails& details)
{
    auto* source = details.sourceComponent.get();
    auto* mine = findEditorServices (&target);
    return source != nullptr && mine != nullptr && findEditorServices (source) == mine;
}

juce::StringArray laneOrderTokens (const juce::String& orderText)
{
    juce::StringArray tokens;
    tokens.addTokens (orderText.substring (3), " \n\r\t", "");
    tokens.removeEmptyStrings();
    return tokens;
}

std::vector<int> laneOrderIds (const juce::String& orderText)
{
    std::vector<int> ids;
    for (const auto& t : laneOrderTokens (orderText))
        ids.push_back (t.getIntValue());
    return ids;
}

//==============================================================================
FX_CenterContent::FX_CenterContent (int laneIndex, juce::Component& owner, juce::AudioProcessorValueTreeState&,
                                    juce::ValueTree& tree, juce::UndoManager& undo, MasterData& m)
    : lane (laneIndex), masterTree (tree), undoManager (&undo), orderProperty ("Z_c" + juce::String (laneIndex)),
      parent (&owner), model (&m),
      pendingOrderWrite ([this] { return masterTree.getProperty (orderProperty, emptyOrder).toString(); },
                         [this] { writeLaneOrder(); }, [this] { syncFromModel(); })
{
    juce::Component::SafePointer<FX_CenterContent> safe (this);
    juce::Timer::callAfterDelay (500, [safe]
    {
        if (safe != nullptr && ! safe->synced)
            safe->syncFromModel();
    });
}

FX_CenterContent::~FX_CenterContent()
{
    pendingOrderWrite.cancel();
    stopTimer (rebuildTilesTimer);
    units.clear();
    slots.clear();
}

int FX_CenterContent::indexOf (int unitId) const
{
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].unitId == unitId)
            return (int) i;
    return -1;
}

FX_UnitPanelBase* FX_CenterContent::findPanel (int unitId) const
{
    const int i = indexOf (unitId);
    return i >= 0 ? units[(size_t) i].panel.get() : nullptr;
}

std::vector<int> FX_CenterContent::getUnitIds() const
{
    std::vector<int> ids;
    for (const auto& e : units)
        ids.push_back (e.unitId);
    return ids;
}

std::unique_ptr<FX_UnitPanelBase> FX_CenterContent::buildPanel (int unitId, juce::ValueTree child)
{
    std::unique_ptr<FX_UnitPanelBase> panel;
    createUnitPanel (panel, unitId, unitId / 1000, child, *undoManager, *model, *this);
    if (panel != nullptr)
    {
        addAndMakeVisible (*panel);
        panel->setAttaches (panel->getUnitTree());
    }
    return panel;
}

void FX_CenterContent::addUnit (int unitId, int index, bool initialise)
{
    const juce::Identifier childName (childPrefix + juce::String (unitId));
    auto child = masterTree.getChildWithName (childName);
    if (! child.isValid())
    {
        // A new unit's tree is part of the edit; a listed unit whose tree is missing (from a
        // loaded document) gets an empty one outside the history, as reading is no edit.
        child = juce::ValueTree (childName);
        masterTree.appendChild (child, initialise ? undoManager : nullptr);
    }
    Entry entry;
    entry.unitId = unitId;
    entry.token = juce::String (unitId);
    entry.panel = buildPanel (unitId, child);
    if (entry.panel != nullptr && initialise)
        entry.panel->initialize();
    if (index < 0 || index > (int) units.size())
        units.push_back (std::move (entry));
    else
        units.insert (units.begin() + index, std::move (entry));
}

void FX_CenterContent::relayoutView()
{
    if (auto* view = dynamic_cast<FX_BandMainPanel*> (parent))
        view->resized();
}

void FX_CenterContent::addNewUnit (int type, int index)
{
    const int instance = nextFreeInstance (type);
    if (instance < 0)
        return; // every instance number of the type is in use
    const int unitId = type * 1000 + instance;
    // The unit's tree, its initial settings and (a moment later) the lane order: one step.
    undoManager->beginNewTransaction();
    addUnit (unitId, index, true);
    rebuildSlots();
    relayoutView();
    if (auto* view = dynamic_cast<FX_BandMainPanel*> (parent))
        view->scrollToUnit (unitId);
    pendingOrderWrite.schedule (10);
}

void FX_CenterContent::duplicateUnit (int sourceUnitId)
{
    const int type = sourceUnitId / 1000;
    const int instance = nextFreeInstance (type);
    if (instance < 0)
        return;
    const auto source = masterTree.getChildWithName (childPrefix + juce::String (sourceUnitId));
    const int newId = type * 1000 + instance;
    undoManager->beginNewTransaction();
    const juce::Identifier childName (childPrefix + juce::String (newId));
    juce::ValueTree copy (childName);
    if (source.isValid())
        copyTreeContents (source, copy);
    auto stale = masterTree.getChildWithName (childName);
    if (stale.isValid())
        masterTree.removeChild (stale, undoManager);
    masterTree.appendChild (copy, undoManager);

    Entry entry;
    entry.unitId = newId;
    entry.token = juce::String (newId);
    entry.panel = buildPanel (newId, copy);
    if (entry.panel != nullptr)
    {
        const int at = indexOf (sourceUnitId);
        const auto pos = at < 0 ? units.end() : units.begin() + at + 1;
        units.insert (pos, std::move (entry));
        rebuildSlots();
        relayoutView();
    }
    if (auto* view = dynamic_cast<FX_BandMainPanel*> (parent))
        view->scrollToUnit (newId);
    pendingOrderWrite.schedule (10);
}

void FX_CenterContent::eraseEntry (size_t index)
{
    auto panel = std::move (units[index].panel);
    units.erase (units.begin() + (long) index);
    if (panel != nullptr)
    {
        panel->aboutToBeRemoved();
        removeChildComponent (panel.get());
    }
}

bool FX_CenterContent::dropUnit (int unitId)
{
    const int i = indexOf (unitId);
    if (i < 0)
        return false;
    eraseEntry ((size_t) i);
    rebuildSlots();
    relayoutView();
    return true;
}

void FX_CenterContent::removeUnit (int unitId)
{
    undoManager->beginNewTransaction();
    dropUnit (unitId);
    pendingOrderWrite.schedule (10);
}

void FX_CenterContent::moveUnit (int fromLane, int unitId, int targetUnitId)
{
    auto* rack = findUnitAncestor<FX_MainPanel> (this);
    // An edit still waiting for its write keeps its own step (or, when the order was
    // replaced since, the lane follows the tree first).
    if (! pendingOrderWrite.flush())
        syncFromModel();
    FX_CenterContent* source = nullptr;
    if (fromLane != lane)
    {
        // Only a unit whose panel is built here is taken from the other lane; the rack is
        // needed to take it away there.
        if (rack == nullptr || indexOf (unitId) >= 0)
            return;
        // A unit the source lane does not hold is not moved (nothing to take away there).
        source = &rack->getLaneContent (juce::jlimit (0, 2, fromLane));
        if (source != this && ! source->pendingOrderWrite.flush())
            source->syncFromModel();
        if (source == this || source->indexOf (unitId) < 0)
            return;
        auto panel = buildPanel (unitId, masterTree.getChildWithName (childPrefix + juce::String (unitId)));
        if (panel == nullptr)
            return;
        Entry entry;
        entry.unitId = unitId;
        entry.token = juce::String (unitId);
        entry.panel = std::move (panel);
        units.push_back (std::move (entry));
        rebuildSlots();
        source->dropUnit (unitId);
        startTimer (rebuildTilesTimer, 10);
    }
    if (units.size() >= 2 && targetUnitId >= 0)
    {
        const int a = indexOf (unitId), b = indexOf (targetUnitId);
        if (a >= 0 && b >= 0 && a != b)
            std::swap (units[(size_t) a], units[(size_t) b]);
    }
    // Both lanes' orders in one transaction: one undo step takes the unit back whole, and the
    // unit is never in two lanes.
    undoManager->beginNewTransaction();
    writeLaneOrder();
    if (source != nullptr)
        source->writeLaneOrder();
    if (rack != nullptr)
        rack->resized();
    else
    {
        rebuildSlots();
        relayoutView();
    }
}

void FX_CenterContent::syncFromModel()
{
    // An edit whose order is not written yet is not in the tree: without this the sync would
    // undo it (drop a unit just inserted, bring back one just removed).
    pendingOrderWrite.flush();
    synced = true;
    if (! masterTree.hasProperty (orderProperty))
        masterTree.setProperty (orderProperty, emptyOrder, nullptr);
    const auto text = masterTree.getProperty (orderProperty, emptyOrder).toString();
    if (text.isNotEmpty())
    {
        const auto tokens = laneOrderTokens (text);
        std::vector<int> ids;
        for (const auto& t : tokens)
            ids.push_back (t.getIntValue());
        for (size_t k = 0; k < ids.size(); ++k)
        {
            if (const int i = indexOf (ids[k]); i < 0)
            {
                addUnit (ids[k], -1, false);
                units.back().token = tokens[(int) k]; // kept as written when no panel is built
            }
            else if (units[(size_t) i].panel == nullptr)
            {
                // A unit that got no panel before (a scope outside the editor) gets it now.
                const auto child = masterTree.getChildWithName (childPrefix + juce::String (ids[k]));
                if (child.isValid())
                    units[(size_t) i].panel = buildPanel (ids[k], child);
            }
        }
        for (const auto id : getUnitIds())
            if (std::find (ids.begin(), ids.end(), id) == ids.end())
                dropUnit (id);
        if (units.size() == ids.size() && ! ids.empty())
        {
            const auto before = getUnitIds();
            for (size_t i = 0; i < ids.size(); ++i)
                if (before[i] != ids[i])
                {
                    const int j = indexOf (ids[i]);
                    if (j >= 0 && (size_t) j != i)
                        std::swap (units[i], units[(size_t) j]);
                }
        }
    }
    else
    {
        while (! units.empty())
            eraseEntry (units.size() - 1);
    }
    rebuildSlots();
    relayoutView();
}

void FX_CenterContent::resyncAfterLoad()
{
    // The loaded order replaces the lane: an edit still waiting for its write must not
    // overwrite it.
    pendingOrderWrite.cancel();
    while (! units.empty())
        eraseEntry (units.size() - 1);
    slots.clear();
    syncFromModel();
}

juce::String FX_CenterContent::makeLaneOrderString() const
{
    juce::String s (emptyOrder);
    bool first = true;
    for (const auto& e : units)
    {
        // A unit without a panel keeps its place: the lane never drops it on its own.
        s << (first ? "" : " ") << (e.panel != nullptr ? juce::String (e.unitId) : e.token);
        first = false;
    }
    return s;
}

void FX_CenterContent::writeLaneOrder()
{
    pendingOrderWrite.cancel();
    const auto newText = units.empty() ? emptyOrder : makeLaneOrderString();
    const auto current = masterTree.getProperty (orderProperty, emptyOrder).toString();
    // Into the transaction of the edit that changed the lane.
    if (newText != current)
        masterTree.setProperty (orderProperty, newText, undoManager);
}

int FX_CenterContent::nextFreeInstance (int type) const
{
    const auto base = orderProperty.toString().dropLastCharacters (1);
    bool used[300] = {};
    for (int i = 0; i < 3; ++i)
    {
        const auto text = masterTree.getProperty (juce::Identifier (base + juce::String (i)), "").toString();
        if (text.isEmpty())
            continue;
        for (const auto id : laneOrderIds (text))
            if (id / 1000 == type)
            {
                const int n = id % 1000;
                if (n >= 100 && n <= 399)
                    used[n - 100] = true;
            }
    }
    for (int n = 0; n < 300; ++n)
        if (! used[n])
            return n + 100;
    return -1;
}

void FX_CenterContent::rebuildSlots()
{
    slots.clear();
    for (size_t i = 0; i <= units.size(); ++i)
    {
        auto slot = std::make_unique<AddComp> ((int) i);
        addAndMakeVisible (*slot);
        slots.push_back (std::move (slot));
    }
}

int FX_CenterContent::layoutUnits (juce::Rectangle<int> area)
{
    layoutArea = area;
    elementRects.clear();
    const int w = area.getWidth(), h = area.getHeight();
    const int g = juce::jmax (2, (int) (0.03f * (float) h));
    const int u = juce::jmax (0, h - 2 * g);
    const int s = juce::jmax (0, (int) (0.0086022f * (float) w));
    slotWidth = s;
    const int folded = theme->foldedUnitWidth;
    const int count = (int) (slots.size() + units.size());
    int x = g;
    for (int i = 0; i < count; ++i)
    {
        int width = s;
        if (i % 2 == 1)
        {
            const auto& e = units[(size_t) (i - 1) / 2];
            width = (e.panel == nullptr || e.panel->isFolded()) ? folded : juce::jmax (0, e.panel->getPanelHeight());
        }
        elementRects.add ({ x, g, width, u });
        x += width + g;
    }
    const int contentWidth = (elementRects.isEmpty() ? 0 : elementRects.getLast().getRight())
                             + juce::jmax (5, (int) (0.015f * (float) w));
    for (int i = 0; i < elementRects.size(); ++i)
    {
        const auto r = elementRects[i];
        if (i % 2 == 0)
        {
            if ((size_t) (i / 2) < slots.size())
            {
                const int p = (int) (0.2f * (float) r.getHeight());
                slots[(size_t) i / 2]->setBounds (r.getX(), r.getY() + p, r.getWidth(), juce::jmax (0, r.getHeight() - 2 * p));
                slots[(size_t) i / 2]->setVisible (true);
            }
        }
        else if (auto* panel = units[(size_t) (i - 1) / 2].panel.get())
        {
            panel->setBounds (r);
            panel->setVisible (true);
        }
    }
    return contentWidth;
}

void FX_CenterContent::visibilityChanged()
{
    for (auto& e : units)
        if (e.panel != nullptr)
            e.panel->setVisible (isVisible());
}

void FX_CenterContent::timerCallback (int timerId)
{
    stopTimer (timerId);
    if (timerId == rebuildTilesTimer)
        if (auto* rack = findUnitAncestor<FX_MainPanel> (this))
            rack->rebuildAllTiles();
}

void FX_CenterContent::showHighlight (bool show)
{
    if (auto* view = dynamic_cast<FX_BandMainPanel*> (parent))
        view->showDropHighlight (show);
}

bool FX_CenterContent::isInterestedInDragSource (const SourceDetails& details)
{
    int unitId = 0, sourceLane = -1;
    bool interested = readUnitDrag (details.description, unitId, sourceLane) && sourceLane != lane
                      && isDragFromSameEditor (*this, details);
    if (interested)
    {
        // The free end only: right of the last unit (an entry without a panel has no bounds,
        // so the last element's rectangle stands for it).
        const auto* last = units.empty() ? nullptr : units.back().panel.get();
        juce::Rectangle<int> lastBounds;
        if (last != nullptr)
            lastBounds = last->getScreenBounds();
        else if (! units.empty() && elementRects.size() >= 2)
            lastBounds = localAreaToGlobal (elementRects[elementRects.size() - 2]);
        if (! units.empty())
        {
            const auto mouseX = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().x;
            interested = mouseX >= (float) lastBounds.getRight();
        }
    }
    showHighlight (interested);
    return interested;
}

void FX_CenterContent::itemDragEnter (const SourceDetails&) { showHighlight (true); }

void FX_CenterContent::itemDragExit (const SourceDetails&) { showHighlight (false); }

void FX_CenterContent::itemDropped (const SourceDetails& details)
{
    int unitId = 0, sourceLane = -1;
    readUnitDrop (details.description, unitId, sourceLane);
    showHighlight (false);
    moveUnit (sourceLane, unitId, -1);
}

//==============================================================================
FX_BandMainPanel::FX_BandMainPanel (int laneIndex, juce::AudioProcessorValueTreeState& state, juce::ValueTree& tree,
                                    juce::UndoManager& undo, MasterData& m)
    : lane (laneIndex), content (laneIndex, *this, state, tree, undo, m), masterTree (tree),
      scrollProperty (juce::String ("z_") + (laneIndex == 0 ? "m" : laneIndex == 1 ? "n" : "o"))
{
    viewport.setSingleStepSizes (150, 16);
    viewport.recreateScrollbars();
    viewport.setScrollBarsShown (false, true, false, false);
    viewport.getHorizontalScrollBar().setAutoHide (false);
    viewport.getHorizontalScrollBar().setLookAndFeel (&baseLook.get());
    viewport.getHorizontalScrollBar().addListener (this);
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (dropHighlight);
    dropHighlight.setFill (juce::Colour (0x33ffffff));
    dropHighlight.setInterceptsMouseClicks (false, false);
    dropHighlight.setVisible (false);

    juce::Component::SafePointer<FX_BandMainPanel> safe (this);
    juce::Timer::callAfterDelay (2000, [safe]
    {
        if (safe != nullptr)
            safe->startTimer (0, 1000);
    });
}

FX_BandMainPanel::~FX_BandMainPanel()
{
    stopTimer (0);
    viewport.getHorizontalScrollBar().removeListener (this);
    viewport.getHorizontalScrollBar().setLookAndFeel (nullptr);
    viewport.setViewedComponent (nullptr, false);
}

double FX_BandMainPanel::storedScrollFraction() const
{
    const double f = masterTree.getProperty (scrollProperty, 0).toString().getDoubleValue();
    return std::isfinite (f) ? juce::jlimit (0.0, 1.0, f) : 0.0;
}

void FX_BandMainPanel::restoreScrollPosition()
{
    const int width = content.getWidth();
    if (width > 0)
        viewport.setViewPosition ((int) (width * storedScrollFraction()), 0);
}

void FX_BandMainPanel::saveScrollPosition()
{
    const int width = content.getWidth();
    if (width <= 0)
        return;
    const double f = (double) viewport.getViewPositionX() / (double) width;
    const double stored = masterTree.getProperty (scrollProperty, 0).toString().getDoubleValue();
    // Equal within the smallest normal double or one epsilon of the larger value.
    const double tolerance = juce::jmax (std::numeric_limits<double>::min(),
                                         std::numeric_limits<double>::epsilon() * juce::jmax (std::abs (stored), std::abs (f)));
    if (! (std::abs (stored - f) <= tolerance))
        masterTree.setProperty (scrollProperty, f, nullptr);
}

void FX_BandMainPanel::scrollToUnit (int unitId)
{
    auto* panel = content.findPanel (unitId);
    if (panel == nullptr)
        return;
    const int left = panel->getX(), right = panel->getRight();
    if (left <= 0 || right <= 0)
        return;
    const int viewX = viewport.getViewPositionX();
    const int slot = content.getSlotWidth();
    int newX;
    if (left < viewX)
        newX = left - 2 * slot;
    else if (viewX + viewport.getWidth() < right && content.getWidth() > 0)
        newX = right + 2 * slot - (int) viewport.getHorizontalScrollBar().getCurrentRangeSize();
    else
        return;
    viewport.setViewPosition (juce::jmax (0, newX), 0);
}

void FX_BandMainPanel::visibilityChanged() { content.setVisible (isVisible()); }

void FX_BandMainPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    viewportArea = { 2, 1, juce::jmax (0, W - 4), juce::jmax (0, H - 2) };
    const auto a = viewportArea;
    const int t = theme->scrollBarThickness;
    const int c = content.layoutUnits ({ a.getX(), a.getY(), a.getWidth(), juce::jmax (0, a.getHeight() - t) });
    viewport.setBounds (a);
    viewport.setScrollBarThickness (t);
    if (a.getWidth() < c)
        content.setBounds (a.getX(), a.getY(), c, a.getHeight() - juce::jmin (a.getHeight(), t));
    else
        content.setBounds (a);
    restoreScrollPosition();
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, (float) W, (float) H, 2.0f, 2.0f, true, true, true, true);
    dropHighlight.setPath (p);
}

void FX_BandMainPanel::timerCallback (int timerId)
{
    if (timerId == 0)
        saveScrollPosition();
}
