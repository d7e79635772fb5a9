// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/FxRack.h"

#include "gui/editor/PluginEditor.h"
#include "gui/looks/ZvLookFonts.h"

namespace
{
// Each channel moves towards 255 by dividing its distance to 255 by 1 + amount, and the cast drops
// the fraction. With amount 0.5 a channel of 100 gives 255 - 155 / 1.5 = 151.67, stored as 151.
// Alpha is kept.
juce::Colour brighterTruncated (juce::Colour c, float amount)
{
    auto ch = [amount] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / (1.0f + amount)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

// Divides each channel by 1 + amount and drops the fraction: with amount 0.1 a channel of 100
// becomes 90. Alpha is kept, and amount 0 returns the colour as it came.
juce::Colour darkerTruncated (juce::Colour c, float amount)
{
    auto ch = [amount] (juce::uint8 v) { return (juce::uint8) ((float) v / (1.0f + amount)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}
} // namespace

//==============================================================================
TitleBar2::TitleBar2 (int id, FX_UnFocusComp& owner) : unitId (id), tile (&owner)
{
    // The accent is the resting colour that hover and drop highlight both go back to, so it is
    // stored apart from the current fill. The owner is still being constructed at this point (its
    // row and display name come later), so nothing may be called on it here.
    accent = darkerTruncated (theme->colourAt (6), 0.1f);
    background.setFill (accent);
    icon.setFill (juce::Colour (0xff000000));
    for (auto* d : { &background, &icon })
    {
        // The drawables let the mouse through, so that enter, exit and drag arrive at the grip
        // itself.
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
}

// Three dots of diameter 80 in one column. Their absolute position has no meaning, since resized()
// scales the path into the grip; only the proportions count.
juce::Path TitleBar2::dotsIcon()
{
    juce::Path p;
    for (float y : { -258.46f, -480.0f, -701.54f })
        p.addEllipse (480.0f - 40.0f, y - 40.0f, 80.0f, 80.0f);
    return p;
}

juce::Colour TitleBar2::getBackgroundFill() const
{
    return background.getFill().colour;
}

// Works from the accent and not from the current fill, so repeated calls with true don't brighten
// the bar further.
void TitleBar2::setDropHighlight (bool on)
{
    background.setFill (on ? brighterTruncated (accent, 0.5f) : accent);
}

// Hover and drop highlight share one fill, and the last call wins: leaving with the mouse restores
// the accent even if a drop highlight was set.
void TitleBar2::mouseEnter (const juce::MouseEvent&) { background.setFill (juce::Colour (0xffc0c0c0)); }

void TitleBar2::mouseExit (const juce::MouseEvent&) { background.setFill (accent); }

// Runs for every mouse move of the drag. The event is converted to the tile's coordinates, and
// startTileDrag() decides whether a drag really begins.
void TitleBar2::mouseDrag (const juce::MouseEvent& e) { tile->startTileDrag (e.getEventRelativeTo (tile)); }

void TitleBar2::mouseDoubleClick (const juce::MouseEvent&) {}

void TitleBar2::resized()
{
    const int W = getWidth(), H = getHeight();
    juce::Path bg;
    // Only the left corners are round; the tile's body rounds the right ones, so the two together
    // read as one shape.
    bg.addRoundedRectangle (0.0f, 0.0f, (float) W, (float) H, 2.0f, 2.0f, true, false, true, false);
    background.setPath (bg);
    auto dots = dotsIcon();
    const juce::Rectangle<float> area (2.0f, 12.0f, (float) juce::jmax (0, W - 4), (float) juce::jmax (0, H - 24));
    // A grip no taller than 24 or no wider than 4 leaves no room for the dots. The path is then
    // emptied, as it can't be scaled into an empty area.
    if (! area.isEmpty())
        dots.applyTransform (dots.getTransformToScaleToFit (area, true, juce::Justification::centred));
    else
        dots.clear();
    icon.setPath (dots);
}

//==============================================================================
FX_UnFocusComp::FX_UnFocusComp (int id, FX_UnFocusBndPnl& owner)
    : names (getSharedFxNameData()), unitId (id), grip (id, *this), row (&owner)
{
    // The integer division picks the name, so ids within the same thousand share one: 3001 and
    // 3002 both look up 3.
    displayName = names->nameOf (unitId / 1000);
    background.setFill (theme->colourAt (30));
    namePath.setFill (theme->colourAt (31));
    outline.setFill (juce::Colour (0xffc0c0c0));
    for (auto* d : { &background, &namePath, &outline })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    // The loop above has made the outline visible along with the others; it must stay hidden until
    // a drag enters.
    outline.setVisible (false);
    addAndMakeVisible (grip);
}

void FX_UnFocusComp::resized()
{
    const int W = getWidth(), H = getHeight();
    // In a tile 64 wide, k is 15: the grip covers 0 to 14, one pixel stays free, and the body
    // takes the 49 pixels from 15 on. The minimum keeps the body's width from going negative in a
    // very narrow tile.
    const int k = juce::jmin (W, 15);
    grip.setBounds (0, 0, juce::jmax (0, k - 1), H);
    juce::Path bg;
    bg.addRoundedRectangle ((float) k, 0.0f, (float) (W - k), (float) H, 2.0f, 2.0f, false, true, false, true);
    background.setPath (bg);
    juce::Path frame;
    // The half-pixel inset centres the 1 px stroke on pixel rows and columns, which keeps the line
    // sharp and inside the tile.
    frame.addRoundedRectangle ((float) k + 0.5f, 0.5f, (float) juce::jmax (0, W - k - 1), (float) juce::jmax (0, H - 1),
                               2.0f, 2.0f, false, true, false, true);
    juce::Path stroked;
    juce::PathStrokeType (1.0f).createStrokedPath (stroked, frame);
    outline.setPath (stroked);
    juce::GlyphArrangement glyphs;
    // The name is laid out on a single line, squeezed to no less than 80% of its width, and kept
    // as a path, so it is laid out again only when the tile is resized.
    glyphs.addFittedText (zvFont ("SemiBold", 10.0f), displayName, (float) k, 0.0f, (float) (W - k), (float) H,
                          juce::Justification::centred, 1, 0.8f);
    juce::Path text;
    glyphs.createPath (text);
    namePath.setPath (text);
}

// Moving from the bare row onto a tile makes the row receive a mouse exit. Passing the tile's own
// enter on switches the row's hover outline back on.
void FX_UnFocusComp::mouseEnter (const juce::MouseEvent& e) { row->mouseEnter (e.getEventRelativeTo (row)); }

void FX_UnFocusComp::mouseExit (const juce::MouseEvent& e) { row->mouseExit (e.getEventRelativeTo (row)); }

// A click on a tile counts as a click on the row and focuses its lane. Focusing rebuilds the
// tiles, which deletes this one, so the call has to stay the last statement.
void FX_UnFocusComp::mouseDown (const juce::MouseEvent& e) { row->mouseDown (e.getEventRelativeTo (row)); }

void FX_UnFocusComp::startTileDrag (const juce::MouseEvent& e)
{
    // Moves within the first 40 ms of the press are ignored, so a quick click with a slightly
    // shaking hand doesn't turn into a drag.
    if ((e.eventTime - e.mouseDownTime).inMilliseconds() <= 40)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Drag events keep coming while a drag runs, so one already under way must not be started a
    // second time.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    image.multiplyAllAlphas (0.6f);
    // Puts the pointer at 20% of the image's width and half its height: a tile of 64 by 50 gives
    // the offset (-12, -25).
    const juce::Point<int> offset (-(int) (0.2f * (float) getWidth()), -(int) (0.5f * (float) getHeight()));
    container->startDragging (makeDragDescription(), this, juce::ScaledImage (image, 1.0), true, &offset);
    // Repeats the drag events every 2 ms even while the mouse rests, so the drag keeps being
    // updated without movement.
    juce::Desktop::getInstance().beginDragAutoRepeat (2);
}

// Unit 3001 in lane 1 gives ["3001_panel", 1]. The drop targets below get the id and the lane back
// from this pair, so its format must match what they read.
juce::var FX_UnFocusComp::makeDragDescription() const
{
    juce::Array<juce::var> description;
    description.add (juce::String (unitId) + "_panel");
    description.add (row != nullptr ? row->getLane() : -1);
    return description;
}

// A tile refuses only its own unit and drags from another editor. The source lane is read but not
// compared, so units of the same lane are accepted here, unlike in the row's own check.
bool FX_UnFocusComp::isInterestedInDragSource (const SourceDetails& details)
{
    int id = 0, lane = -1;
    return readUnitDrag (details.description, id, lane) && id != unitId && isDragFromSameEditor (*this, details);
}

void FX_UnFocusComp::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    outline.setVisible (true);
    grip.setDropHighlight (true);
}

void FX_UnFocusComp::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    outline.setVisible (false);
    grip.setDropHighlight (false);
}

void FX_UnFocusComp::itemDropped (const SourceDetails& details)
{
    // JUCE may not send an exit after a drop, so the highlight is cleared here first.
    itemDragExit (details);
    unitPaelIsDropped (details);
}

// Hands the move to the target lane's content, with this tile's unit as the third argument; a drop
// on the free part of the row passes -1 there instead.
void FX_UnFocusComp::unitPaelIsDropped (const SourceDetails& details)
{
    int id = 0, sourceLane = -1;
    readUnitDrop (details.description, id, sourceLane);
    const int targetLane = juce::jlimit (0, 2, row != nullptr ? row->getLane() : -1);
    if (auto* rack = findUnitAncestor<FX_MainPanel> (this))
        rack->getLaneContent (targetLane).moveUnit (sourceLane, id, unitId);
    // Rebuilding deletes every tile of the row, this one included, so it waits until the drop
    // handler has returned. The safe pointer covers the case that the tile is already gone after
    // the 100 ms.
    juce::Component::SafePointer<FX_UnFocusComp> safe (this);
    juce::Timer::callAfterDelay (100, [safe]
    {
        if (safe != nullptr && safe->row != nullptr)
            safe->row->rebuildTiles();
    });
}

//==============================================================================
FX_UnFocusBndPnl::FX_UnFocusBndPnl (int laneIndex, FX_UnFocusBndPnlView& owner, juce::ValueTree& tree)
    : lane (laneIndex), masterTree (tree), orderProperty ("Z_c" + juce::String (laneIndex)), view (&owner)
{
    hoverOutline.setFill (juce::Colour (0xffd1de4c));
    hoverOutline.setInterceptsMouseClicks (false, false);
    addChildComponent (hoverOutline);
}

// Reads the order afresh from the tree on each call; lane 1 uses the property "Z_c1", and a
// missing one counts as "FX:". The ids are appended, so the caller must pass an empty vector to
// get just this lane.
void FX_UnFocusBndPnl::readLaneUnitIds (std::vector<int>& ids) const
{
    for (auto id : laneOrderIds (masterTree.getProperty (orderProperty, "FX:").toString()))
        ids.push_back (id);
}

// Throws all tiles away and creates them again in the stored order. Pointers from getTile() don't
// survive this call.
void FX_UnFocusBndPnl::rebuildTiles()
{
    tiles.clear();
    const int W = getWidth(), H = getHeight();
    juce::Path frame;
    frame.addRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, W - 2), (float) juce::jmax (0, H - 2), 1.0f);
    juce::Path stroked;
    juce::PathStrokeType (1.0f).createStrokedPath (stroked, frame);
    hoverOutline.setPath (stroked);
    std::vector<int> ids;
    readLaneUnitIds (ids);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto* tile = tiles.add (new FX_UnFocusComp (ids[i], *this));
        addAndMakeVisible (tile);
        // Tiles are 64 wide with gaps of 4: the third one (i = 2) runs from 144 to 208.
        // FX_UnFocusBndPnlView::resized() computes the row's width from the same 68 per tile, so
        // both must change together.
        tile->setBounds (8 + 68 * (int) i, 5, 64, juce::jmax (0, H - 9));
    }
}

void FX_UnFocusBndPnl::mouseEnter (const juce::MouseEvent&) { hoverOutline.setVisible (true); }

void FX_UnFocusBndPnl::mouseExit (const juce::MouseEvent&) { hoverOutline.setVisible (false); }

// Also reached through the tiles, which forward their clicks here. Outside a rack it does nothing.
void FX_UnFocusBndPnl::mouseDown (const juce::MouseEvent&)
{
    if (auto* rack = findUnitAncestor<FX_MainPanel> (this))
        rack->focusLane (lane);
}

// Reacts to the row's own visible flag; showing or hiding the view around it doesn't call this.
void FX_UnFocusBndPnl::visibilityChanged()
{
    if (isVisible())
        rebuildTiles();
}

// The outline and the tiles' height depend on the row's size. A changed order at the same size
// doesn't come through here, which is why others call rebuildTiles() directly.
void FX_UnFocusBndPnl::resized() { rebuildTiles(); }

// Accepts units of other lanes, and only to the right of the last tile, since over the tiles the
// tiles themselves are the targets. An empty row accepts them anywhere. The query also sets the
// highlight, so the highlight follows the pointer in and out of the free part.
bool FX_UnFocusBndPnl::isInterestedInDragSource (const SourceDetails& details)
{
    int id = 0, sourceLane = -1;
    bool interested = readUnitDrag (details.description, id, sourceLane) && sourceLane != lane
                      && isDragFromSameEditor (*this, details);
    if (interested && ! tiles.isEmpty())
    {
        // Both sides of the comparison are in screen coordinates, which keeps it right when the
        // row is scrolled.
        const auto mouseX = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().x;
        interested = mouseX >= (float) tiles.getLast()->getScreenBounds().getRight();
    }
    view->showHighlight (interested);
    return interested;
}

void FX_UnFocusBndPnl::itemDragEnter (const SourceDetails&) { view->showHighlight (true); }

void FX_UnFocusBndPnl::itemDragExit (const SourceDetails&) { view->showHighlight (false); }

void FX_UnFocusBndPnl::itemDropped (const SourceDetails& details)
{
    int id = 0, sourceLane = -1;
    readUnitDrop (details.description, id, sourceLane);
    if (auto* rack = findUnitAncestor<FX_MainPanel> (this))
        rack->getLaneContent (juce::jlimit (0, 2, lane)).moveUnit (sourceLane, id, -1);
    // The row itself outlives its tiles, so unlike a tile it can rebuild within its own drop
    // handler.
    rebuildTiles();
    view->showHighlight (false);
}

//==============================================================================
FX_UnFocusBndPnlView::FX_UnFocusBndPnlView (int lane, juce::ValueTree& masterTree) : row (lane, *this, masterTree)
{
    viewport.setSingleStepSizes (150, 16);
    // This replaces the scroll bar objects, so the settings made on the horizontal bar must come
    // after it.
    viewport.recreateScrollbars();
    viewport.setScrollBarsShown (false, true, false, false);
    viewport.getHorizontalScrollBar().setAutoHide (false);
    viewport.getHorizontalScrollBar().setLookAndFeel (&baseLook.get());
    // The row is a member of this view, so the viewport must not delete it (false).
    viewport.setViewedComponent (&row, false);
    addAndMakeVisible (viewport);
    highlight.setFill (juce::Colour (0x33ffffff));
    highlight.setInterceptsMouseClicks (false, false);
    addChildComponent (highlight);
}

// Members are destroyed in reverse order, the row before the viewport, so the viewport lets go of
// the row first. The bar also drops its look before the shared one is released.
FX_UnFocusBndPnlView::~FX_UnFocusBndPnlView()
{
    viewport.getHorizontalScrollBar().setLookAndFeel (nullptr);
    viewport.setViewedComponent (nullptr, false);
}

void FX_UnFocusBndPnlView::resized()
{
    const int W = getWidth(), H = getHeight();
    juce::Path p;
    p.addRoundedRectangle (3.0f, 1.0f, (float) juce::jmax (0, W - 4), (float) juce::jmax (0, H - 8), 2.0f);
    highlight.setPath (p);
    viewport.setBounds (2, 1, juce::jmax (0, W - 4), juce::jmax (0, H - 2));
    viewport.setScrollBarThickness (6);
    std::vector<int> ids;
    row.readLaneUnitIds (ids);
    // Five tiles need 12 + 68 * 5 = 352 pixels; a wider viewport stretches the row, so its free
    // part still takes clicks and drops. The height leaves out the 6 pixels of the scroll bar.
    row.setSize (juce::jmax (viewport.getWidth(), 12 + 68 * (int) ids.size()), juce::jmax (0, viewport.getHeight() - 6));
}

//==============================================================================
FX_MainPanel::FX_MainPanel (juce::AudioProcessorValueTreeState& state, juce::ValueTree& tree, juce::UndoManager& undo,
                            MasterData& model)
    : masterTree (tree), undoManager (undo)
{
    // Every lane gets both an open and a collapsed view for good; a focus change only swaps which
    // one is visible.
    for (int i = 0; i < 3; ++i)
    {
        strips[(size_t) i] = std::make_unique<FX_BandCtrlPanel> (i, state, tree, undo, model);
        laneViews[(size_t) i] = std::make_unique<FX_BandMainPanel> (i, state, tree, undo, model);
        collapsedViews[(size_t) i] = std::make_unique<FX_UnFocusBndPnlView> (i, tree);
    }
    for (auto& s : strips)
        addAndMakeVisible (*s);
    for (auto& v : laneViews)
        addAndMakeVisible (*v);
    for (auto& v : collapsedViews)
        addAndMakeVisible (*v);

    juce::Component::SafePointer<FX_MainPanel> safe (this);
    // The panel has no editor around it while it is being constructed, so the stored focus is
    // applied half a second later. The editor may be closed by then, hence the safe pointer.
    // focusLane() ends in resized(), which hides the unfocused lanes again.
    juce::Timer::callAfterDelay (500, [safe]
    {
        if (safe == nullptr)
            return;
        for (auto& v : safe->laneViews)
            v->setVisible (true);
        safe->focusLane (safe->getFocusedLane());
    });
}

FX_MainPanel::~FX_MainPanel()
{
    // The lane contents go before the strips and the collapsed rows that refer to them.
    for (auto& v : laneViews)
        v.reset();
}

int FX_MainPanel::getFocusedLane() const
{
    // Going through a string reads the value whether the tree holds it as a number or, as after
    // loading from XML, as text.
    return masterTree.getProperty ("Z_f", 0).toString().getIntValue();
}

void FX_MainPanel::rebuildAllTiles()
{
    for (auto& v : collapsedViews)
        v->row.rebuildTiles();
}

// The focus is written without the undo manager, so undo never changes it, but a new transaction
// starts, so edits before and after the switch are undone separately.
void FX_MainPanel::focusLane (int lane)
{
    rebuildAllTiles();
    undoManager.beginNewTransaction();
    masterTree.setProperty ("Z_f", lane, nullptr);
    if (auto* editor = findUnitAncestor<AudioPluginAudioProcessorEditor> (this))
    {
        editor->getBackground().focusedLane = lane;
        // The background's size hasn't changed, so its layout must be called by hand to follow the
        // new focus. The same goes for resized() below.
        editor->getBackground().resized();
    }
    resized();
}

bool FX_MainPanel::isOrderWritePending()
{
    for (auto& v : laneViews)
        if (v->content.isOrderWritePending())
            return true;
    return false;
}

// Each lane is synced before its entries are walked, so the power state reaches the panels that
// exist afterwards. Entries without a panel are skipped.
void FX_MainPanel::refreshAfterUndo()
{
    for (auto& v : laneViews)
    {
        v->content.syncFromModel();
        for (const auto& e : v->content.getEntries())
            if (e.panel != nullptr)
                e.panel->powerToggled();
    }
    rebuildAllTiles();
    resized();
}

void FX_MainPanel::refreshAfterLoad()
{
    for (auto& v : laneViews)
    {
        v->content.resyncAfterLoad();
        for (const auto& e : v->content.getEntries())
            if (e.panel != nullptr)
                e.panel->reattach();
    }
    rebuildAllTiles();
    // The loaded state may bring another focused lane, so this goes through focusLane(), which
    // also updates the background.
    focusLane (getFocusedLane());
}

void FX_MainPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int left = theme->intAt (11) + theme->intAt (10);
    const int b = juce::jmin (theme->bandStripWidth, juce::jmax (0, W - left));
    // The strips keep fixed heights whatever lane is focused. At a height of 320 the cells are
    // 106, 108 and 106; the middle one loses 2 more below, so all three strips end up 102 high.
    const int c0 = juce::jmin (H, 106);
    const int c1 = juce::jmin (H - c0, 108);
    const int c2 = H - c0 - c1;
    const juce::Rectangle<int> cells[] = { { left, 0, b, c0 }, { left, c0, b, c1 }, { left, c0 + c1, b, c2 } };
    for (int i = 0; i < 3; ++i)
    {
        auto r = cells[i].reduced (2);
        if (i == 1)
            r = r.withTrimmedTop (1).withTrimmedBottom (1);
        strips[(size_t) i]->setBounds (r.getX(), r.getY(), juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));
    }

    const int x = left + b, width = juce::jmax (0, W - left) - b;
    const int focused = getFocusedLane();
    // y is the top of the next lane and R the height still free. Each lane takes at most R, so in
    // a short rack the lower lanes shrink first, down to nothing.
    int y = 0, R = H;
    for (int i = 0; i < 3; ++i)
    {
        const int g = i == 0 ? 0 : theme->laneGap;
        auto& view = *laneViews[(size_t) i];
        auto& collapsed = *collapsedViews[(size_t) i];
        if (i == focused)
        {
            const int h = juce::jmin (R, g + theme->focusedLaneHeight);
            view.setVisible (true);
            view.setEnabled (true);
            // An open lane's bounds include the gap above it, while a collapsed one starts below
            // the gap. The explicit resized() lays the lane out even if its bounds stay the same.
            view.setBounds (x, y, width, h);
            view.resized();
            collapsed.setVisible (false);
            y += h;
            R -= h;
        }
        else
        {
            const int h = juce::jmin (R, g + theme->unfocusedLaneHeight);
            collapsed.setVisible (true);
            collapsed.setBounds (x, y + g, width, juce::jmax (0, h - g));
            view.setVisible (false);
            view.setEnabled (false);
            y += h;
            R -= h;
        }
    }
}
