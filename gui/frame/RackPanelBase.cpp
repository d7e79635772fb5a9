// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/frame/RackPanelBase.h"

#include "gui/frame/UnitContainers.h"
#include "gui/looks/ZvLookFonts.h"
#include "gui/widgets/EditorServices.h"
#include "gui/widgets/ZvBinding.h"
#include "model/MasterData.h"

namespace
{
// 255 - (255 - c) / f per channel, truncated; alpha kept.
juce::Colour brightenBy (juce::Colour c, float f)
{
    // An f above 1 moves a channel toward white: 64 with f = 2 gives 255 - 191 / 2 = 159.5, cut to
    // 159, while 255 stays 255. Keep f at 1 or more, so the result stays within 0 to 255 before
    // the narrowing cast.
    auto ch = [f] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) / f); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

void setFillIfChanged (juce::DrawablePath& d, juce::Colour c)
{
    // A gradient or image fill also carries a colour member, so matching colours alone would not
    // prove that the shape is drawn in plain c.
    if (d.getFill().colour != c || ! d.getFill().isColour())
        d.setFill (c);
}

void setupFrameButton (juce::TextButton& b, juce::Component& parent, const juce::String& name, const char* svgName,
                       double scale, bool toggles, const juce::String& tooltip, juce::LookAndFeel& look,
                       juce::Colour on, juce::Colour off, juce::Colour textOn, juce::Colour textOff)
{
    parent.addAndMakeVisible (b);
    b.setButtonText (name);
    b.getProperties().set ("svgname", svgName);
    b.getProperties().set ("scale", scale);
    // getLookAndFeel also reports a look inherited from a parent, so the button is left alone if
    // it already draws with this one. The button does not own the look; ~RackPanelBase clears the
    // pointer.
    if (&b.getLookAndFeel() != &look)
        b.setLookAndFeel (&look);
    b.setClickingTogglesState (toggles);
    b.setTooltip (tooltip);
    b.setColour (juce::TextButton::buttonOnColourId, on);
    b.setColour (juce::TextButton::buttonColourId, off);
    b.setColour (juce::TextButton::textColourOffId, textOff);
    b.setColour (juce::TextButton::textColourOnId, textOn);
}
} // namespace

int unitIdFromDragText (const juce::String& text) { return text.getIntValue(); }

//==============================================================================
DdItem::DdItem (juce::String d, juce::Colour icon, juce::Colour second, bool f)
    : description (std::move (d)), iconColour (icon), secondColour (second), flag (f)
{
    addAndMakeVisible (iconShape);
    // The icon covers the whole handle, so it has to let the mouse through for hover and drag
    // events to reach DdItem.
    iconShape.setInterceptsMouseClicks (false, false);
    setTooltip ("Drag and drop this modulator to a circle next to a parameter for assignment");
}

juce::Path DdItem::gripIcon()
{
    juce::Path p;
    // Left edges fall at x 22 and 60, top edges at y 6, 40 and 74, so the dots span 22 to 78 by 6
    // to 92. resized() fits those bounds, not the full 100 box.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            p.addEllipse (22.0f + 38.0f * (float) col, 6.0f + 34.0f * (float) row, 18.0f, 18.0f);
    return p;
}

void DdItem::setIconColour (juce::Colour c)
{
    iconColour = c;
    refreshLook();
}

juce::Colour DdItem::getIconFill() const { return iconShape.getFill().colour; }

void DdItem::refreshLook()
{
    // Disabling swaps in an empty path and leaves the fill as it was. iconPath keeps the scaled
    // grip, so enabling the handle again brings the icon back without a new layout.
    if (isEnabled())
    {
        setFillIfChanged (iconShape, hovered ? brightenBy (iconColour, 2.0f) : iconColour);
        iconShape.setPath (iconPath);
    }
    else
    {
        iconShape.setPath (juce::Path());
    }
    repaint();
}

void DdItem::resized()
{
    iconShape.setBounds (getLocalBounds());
    // Start again from the unscaled grip each time, because the transform below changes iconPath
    // in place.
    iconPath = gripIcon();
    // A 2 pixel margin; jmax stops sizes under 4 from going negative. A 20 x 20 handle gives a 16
    // x 16 box, and the 56 x 86 grip shrinks by 16 / 86 to about 10 x 16, centred.
    const auto box = juce::Rectangle<float> (2.0f, 2.0f, (float) juce::jmax (getWidth() - 4, 0),
                                             (float) juce::jmax (getHeight() - 4, 0));
    if (! box.isEmpty())
        iconPath.applyTransform (iconPath.getTransformToScaleToFit (box, true));
    else
        iconPath.clear();
    refreshLook();
}

void DdItem::setHovered (const juce::String& sourceId)
{
    if (auto* editor = findEditorServices (this))
        editor->getHoveredSourceValue() = sourceId;
}

void DdItem::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    // The hovered value carries the bare unit id: "MA12" becomes "12". An empty description gives
    // "-1", the same value mouseExit writes when the pointer leaves.
    const auto id = description.replace ("MA", "");
    setHovered (description.isEmpty() ? juce::String ("-1") : id);
    refreshLook();
}

void DdItem::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    setHovered ("-1");
    // mouseDrag raises this flag; both this handler and mouseUp lower it, so either event ends the
    // state.
    if (auto* editor = findEditorServices (this))
        editor->setModulationDragActive (false);
    refreshLook();
}

// The cursor stays hidden from the press until mouseUp, so the drag image stands in for it.
void DdItem::mouseDown (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::NoCursor); }

void DdItem::mouseUp (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (auto* editor = findEditorServices (this))
        editor->setModulationDragActive (false);
}

void DdItem::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // Drag events keep coming while the mouse moves. The isDragAndDropActive test lets just the
    // first one start a drag, and without a container above there is nothing to drag in.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    if (auto* editor = findEditorServices (this))
        editor->setModulationDragActive (true);

    auto snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    snapshot.multiplyAllAlphas (0.7f);
    // A ScaledImage is drawn at its pixel size divided by its scale, so 0.85 enlarges the
    // snapshot: 20 pixels show as about 23.5. The last argument lets the image leave the editor's
    // window.
    container->startDragging (description, this, juce::ScaledImage (snapshot, 0.85), true);
}

//==============================================================================
TitleBar::TitleBar (juce::String t, juce::Colour colour, RackPanelBase* o)
    : dragHandle ({}, juce::Colour (0xffb0b0b0), getSharedColorTheme()->titleBarColour, false),
      title (std::move (t)), barColour (colour), owner (o)
{
    // Children stack in the order they are added: strip, name, then handle. The owner is still
    // being constructed when it creates this strip, so the constructor may store the pointer but
    // must not call through it.
    addAndMakeVisible (background);
    background.setFill (barColour);
    addAndMakeVisible (titlePath);
    titlePath.setFill (theme->titleTextColour);
    addAndMakeVisible (dragHandle);
    // With both drawables transparent to the mouse, clicks on the strip reach TitleBar's own
    // handlers.
    background.setInterceptsMouseClicks (false, false);
    titlePath.setInterceptsMouseClicks (false, false);
}

void TitleBar::initPowerButton (juce::String name, juce::Colour on, juce::Colour off, juce::Colour textOn,
                                juce::Colour textOff)
{
    setupFrameButton (powerButton, *this, name, "power", 0.8, true, "Click to activate/deactivate this device.",
                      *svgLook, on, off, textOn, textOff);
}

void TitleBar::initDelButton (juce::String name, juce::Colour on, juce::Colour off, juce::Colour textOn,
                              juce::Colour textOff)
{
    setupFrameButton (delButton, *this, name, "del", 0.75, false, "Click to remove this device.", *svgLook, on, off,
                      textOn, textOff);
    // Removal is posted rather than done here, because it can delete the panel and with it the
    // button whose click is still running. The message reaches RackPanelBase::handleCommandMessage
    // later.
    delButton.onClick = [this]
    {
        if (owner != nullptr)
            owner->postCommandMessage (RackPanelBase::commandRemoveButton);
    };
}

juce::Colour TitleBar::getBarFill() const { return background.getFill().colour; }

void TitleBar::setAccentColour (juce::Colour c)
{
    barColour = c;
    // barColour keeps the plain colour even during a drop hover, so setDropHover (false) can
    // return to the new accent.
    setFillIfChanged (background, dropHover ? brightenBy (c, 1.5f) : c);
    for (auto* b : { &powerButton, &delButton })
    {
        // The on and off fills are made equal, so the toggle state does not show in the button's
        // background colour.
        b->setColour (juce::TextButton::buttonColourId, c);
        b->setColour (juce::TextButton::buttonOnColourId, c);
    }
    dragHandle.setSecondColour (c);
    dragHandle.repaint();
    repaint();
}

void TitleBar::setDropHover (bool over)
{
    dropHover = over;
    setFillIfChanged (background, over ? brightenBy (barColour, 1.5f) : barColour);
    repaint();
}

void TitleBar::setTitle (const juce::String& t)
{
    title = t;
    // The glyph outline is built in resized(), so a new name needs that pass even though the size
    // is unchanged.
    resized();
}

void TitleBar::updateBackground()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The shape depends on the fold state as well as the size. layoutFrame therefore calls this
    // itself, since setBounds with an unchanged size triggers no resized().
    const bool folded = owner != nullptr && owner->isFolded();
    juce::Path p;
    if (w > 0.0f && h > 0.0f)
        p.addRoundedRectangle (0.0f, 0.0f, w, h, 2.0f, 2.0f, true, folded, true, folded);
    background.setPath (p);
    repaint();
}

void TitleBar::resized()
{
    const int w = getWidth(), h = getHeight();
    const int side = juce::jmax (w - 2, 0);
    // For a 24 x 200 strip, the power button takes y 1 to 23, the remove button 25 to 47 and the
    // drag handle 178 to 198.
    powerButton.setBounds (1, 1, side, side);
    delButton.setBounds (1, w + 1, side, side);
    dragHandle.setBounds (2, h - w + 2, juce::jmax (w - 4, 0), juce::jmax (w - 4, 0));
    background.setBounds (getLocalBounds());
    titlePath.setBounds (getLocalBounds());

    // The name runs bottom to top between the remove button and the handle.
    const float fw = (float) w, fh = (float) h;
    // a is the length left for the name: 24 x 200 gives 200 - 72 - 2 = 126. At a height of 74 or
    // less it is 0 and no name is drawn.
    const float a = juce::jmax (fh - 3.0f * fw - 2.0f, 0.0f);
    // The text is set horizontally first, so the box is as wide as the name may be long and
    // overhangs the strip. For 24 x 200 it starts at x -44.7, y 49 and measures 113.4 x 126, with
    // its centre on the strip's middle at x 12.
    const juce::Rectangle<float> box (fw / 2.0f - 0.45f * a, juce::jmin (fh - fw - 1.0f, 2.0f * fw + 1.0f), 0.9f * a, a);
    titlePathData.clear();
    if (a > 0.0f && title.isNotEmpty())
    {
        juce::GlyphArrangement glyphs;
        // One line at most; a long name is squeezed to 80 percent of its width before it is
        // shortened.
        glyphs.addFittedText (zvFont ("Bold", 15.0f), title, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                              juce::Justification::centred, 1, 0.8f);
        glyphs.createPath (titlePathData);
        // Three quarters of a clockwise turn about the box's centre makes the name read upwards.
        // Scaling by 0.9 about the strip's centre then moves the text's middle from y 112 to 110.8
        // in the 24 x 200 case.
        titlePathData.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 1.5f,
                                                                       box.getCentreX(), box.getCentreY())
                                          .scaled (0.9f, 0.9f, fw / 2.0f, fh / 2.0f));
    }
    // Set even when the path is empty, so an old name disappears once the title is cleared or the
    // strip gets too short.
    titlePath.setPath (titlePathData);
    setFillIfChanged (titlePath, theme->titleTextColour);
    updateBackground();
}

void TitleBar::mouseDown (const juce::MouseEvent& e)
{
    // JUCE gives the event to the strip, not to its parent, so it is passed on for the panel to
    // open its menu on a right click.
    if (owner != nullptr)
        owner->mouseDown (e.getEventRelativeTo (owner));
}

void TitleBar::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (owner != nullptr)
        owner->mouseDoubleClick (e.getEventRelativeTo (owner));
}

void TitleBar::mouseDrag (const juce::MouseEvent& e)
{
    // Called for every drag event; startUnitDrag returns early once a drag is running, while the
    // scrolling below carries on.
    if (auto* panel = findUnitAncestor<RackPanelBase> (this))
        panel->startUnitDrag (e);

    // Scroll the lane or the rack while the unit is dragged near its edges.
    if (auto* area = findUnitAncestor<UnitScrollArea> (this))
        if (auto* viewport = area->getUnitViewport())
            if (auto* areaComponent = dynamic_cast<juce::Component*> (area))
            {
                const auto p = e.getEventRelativeTo (areaComponent).getPosition();
                const auto inViewport = viewport->getLocalPoint (areaComponent, p);
                // Scrolling starts within 60 pixels of the viewport's edge and moves at most 4
                // pixels per call. The auto-repeat begun in startUnitDrag keeps these calls coming
                // while the mouse is held still.
                viewport->autoScroll (inViewport.x, inViewport.y, 60, 4);
            }
}

//==============================================================================
RackPanelBg::RackPanelBg (juce::String, juce::Colour colour) : bodyColour (colour)
{
    addAndMakeVisible (bodyGroup);
    bodyGroup.addAndMakeVisible (body);
    body.setFill (bodyColour);
    // Added hidden and after the body, so it shows on top when a drop is possible.
    addChildComponent (highlight);
    highlight.setFill (juce::Colour (0xffffffff));
    bodyGroup.setInterceptsMouseClicks (false, false);
    highlight.setInterceptsMouseClicks (false, false);
}

void RackPanelBg::setBody (const juce::Path& shape, juce::Colour colour)
{
    bodyColour = colour;
    // The shape is in this component's coordinates, so all three children must fill it from the
    // origin. layoutFrame sizes the background before calling here for that reason.
    bodyGroup.setBounds (getLocalBounds());
    body.setBounds (getLocalBounds());
    highlight.setBounds (getLocalBounds());
    body.setPath (shape);
    setFillIfChanged (body, colour);
    repaint();
}

void RackPanelBg::showDropHighlight (bool show)
{
    if (show)
    {
        // The lines are inset by half a pixel: at 400 x 200 they run from x 0.5 to 399.5, at y 0.5
        // to 1.5 and 198.5 to 199.5.
        const float w = juce::jmax ((float) getWidth() - 1.0f, 0.0f);
        const float h = (float) getHeight();
        highlightPath.clear();
        highlightPath.addRectangle (0.5f, 0.5f, w, 1.0f);
        highlightPath.addRectangle (0.5f, juce::jmax (h - 1.5f, 0.0f), w, 1.0f);
        highlight.setBounds (getLocalBounds());
        highlight.setPath (highlightPath);
    }
    highlight.setVisible (show);
    repaint();
}

void RackPanelBg::mouseDown (const juce::MouseEvent& e)
{
    if (auto* panel = findUnitAncestor<RackPanelBase> (this))
        panel->mouseDown (e.getEventRelativeTo (panel));
}

void RackPanelBg::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* panel = findUnitAncestor<RackPanelBase> (this))
        panel->mouseDrag (e.getEventRelativeTo (panel));
}

//==============================================================================
RackPanelBase::RackPanelBase (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                              MasterData& m)
    : titleBar (title, getSharedColorTheme()->titleBarColour, this),
      background (title, getSharedColorTheme()->unitBackground),
      unitId (id), unitTree (tree), undoManager (&undo), model (&m)
{
    addAndMakeVisible (background);

    // Every panel sets the same colours on the one shared menu look.
    menuLook->setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff252525));
    menuLook->setColour (juce::PopupMenu::textColourId, juce::Colour (0xffc5c5c5));
    menuLook->setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff101010));
    menuLook->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffa5a5a5));

    accentColour = theme->titleBarColour;
    bodyColour = theme->unitBackground;

    addAndMakeVisible (titleBar);
    titleBar.setTooltip ("Double click to Fold/Unfold the panel. Right-click to open the menu.");

    foldButton.setClickingTogglesState (true);
    // Bound before finishFrame installs the fold callbacks, so taking over the stored state here
    // cannot ask the rack for a layout. unitTree shares its data with the caller's tree; the undo
    // manager and model are plain pointers that must outlive the panel.
    bindButtonToProperty (unitTree, undoManager, "z", false, foldButton);
    background.toBack();
}

RackPanelBase::~RackPanelBase()
{
    // TitleBar declares its svgLook after its buttons, so the look is released before they are
    // destroyed. Clearing the pointers first ensures that no button still refers to it then.
    for (auto* b : { &titleBar.powerButton, &titleBar.delButton, &foldButton })
        b->setLookAndFeel (nullptr);
}

bool RackPanelBase::isPowerOn() const
{
    if (! unitTree.isValid())
        return titleBar.powerButton.getToggleState();
    // A value of exactly 0.5 counts as off.
    return (double) unitTree.getProperty ("a", 1) > 0.5;
}

void RackPanelBase::initFoldButton (juce::Button& button, juce::String name, juce::Colour on, juce::Colour off,
                                    juce::Colour textOn, juce::Colour textOff)
{
    // A button of another type is left untouched.
    if (auto* tb = dynamic_cast<juce::TextButton*> (&button))
    {
        setupFrameButton (*tb, *this, name, "minimize", 0.9, true, "Minimize this panel", *svgLook, on, off, textOn,
                          textOff);
        // Never given bounds: folding is by double click on the title strip.
        tb->setBounds ({});
    }
}

void RackPanelBase::applyAccentToButtons()
{
    for (auto* b : { &titleBar.powerButton, &titleBar.delButton, &foldButton })
    {
        b->setColour (juce::TextButton::buttonColourId, accentColour);
        b->setColour (juce::TextButton::buttonOnColourId, accentColour);
    }
}

void RackPanelBase::layoutFrame()
{
    const int w = getWidth(), h = getHeight();
    background.setBounds (0, 0, w, h);
    bodyShape.clear();
    if (! isFolded())
    {
        // At 400 x 200 the strip gets 24 x 200 and the body starts at x 24 with a width of 376. A
        // panel narrower than the strip gives it all its width and leaves the body empty.
        const int t = juce::jmin (titleStripWidth, w);
        titleArea = juce::Rectangle<float> (0.0f, 0.0f, (float) t, (float) h);
        titleBar.setBounds (0, 0, t, h);
        bodyArea = { t, 0, w - t, h };
        if (w - t > 0 && h > 0)
            bodyShape.addRoundedRectangle ((float) t, 0.0f, (float) (w - t), (float) h, 2.0f, 2.0f, false, true, false,
                                           true);
    }
    else
    {
        titleArea = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h);
        titleBar.setBounds (0, 0, w, h);
        bodyArea = { w, 0, 0, h };
    }
    // Folded, bodyShape is still empty from the clear above, so this also wipes the old body.
    background.setBody (bodyShape, bodyColour);
    titleBar.updateBackground();
}

void RackPanelBase::finishFrame (std::function<void()> afterFold)
{
    const auto on = theme->titleButtonOn, off = theme->titleButtonOff;
    const auto textOn = theme->titleButtonTextOn, textOff = theme->titleButtonTextOff;
    titleBar.initPowerButton ("Power", on, off, textOn, textOff);
    juce::Component::SafePointer<RackPanelBase> safe (this);
    titleBar.powerButton.onClick = [safe]
    {
        if (safe != nullptr)
            safe->updatePowerState();
    };
    titleBar.initDelButton ("Remove", on, off, textOn, textOff);
    initFoldButton (foldButton, "Minimize", on, off, textOn, textOff);
    // The fold state the rack last laid this unit out with.
    auto laidOutFolded = std::make_shared<bool> (isFolded());
    // The shared pointer gives both fold callbacks one record of the state. It is updated before
    // the rack is asked to lay out, so a state change during that layout finds nothing new to do.
    auto relayout = [this, laidOutFolded]
    {
        *laidOutFolded = isFolded();
        if (auto* rack = findUnitAncestor<UnitRackLayout> (this))
            rack->relayoutUnits();
    };
    foldButton.onClick = [relayout, afterFold = std::move (afterFold)]
    {
        relayout();
        if (afterFold)
            afterFold();
    };
    // A fold state set by the tree (Initialize unfolds, undo, redo) takes its width at once too,
    // not only at the rack's next layout.
    foldButton.onStateChange = [this, relayout, laidOutFolded]
    {
        // JUCE also calls onStateChange when a button is hovered or pressed, so the comparison
        // filters those out. After a click, onClick has already updated the record and no second
        // layout follows. This route does not run afterFold.
        if (isFolded() != *laidOutFolded)
            relayout();
    };
}

UnitContainer* RackPanelBase::findContainer() const
{
    // effectUnit starts false, so an effect panel must set it before its container is looked up or
    // a drag description is made or read.
    if (effectUnit)
        return findUnitAncestor<FxUnitContainer> (this);
    return findUnitAncestor<ModUnitContainer> (this);
}

void RackPanelBase::duplicateUnit()
{
    if (auto* container = findContainer())
        container->duplicateUnit (unitId);
}

void RackPanelBase::removeUnit()
{
    if (auto* container = findContainer())
        container->removeUnit (unitId);
}

bool RackPanelBase::isInterestedInDrop (const SourceDetails& details)
{
    juce::String text;
    int lane = -1;
    if (! readDragDescription (details.description, text, lane))
        return false;
    // A modulation panel can read any text, including a handle's "MA12"; the suffix test turns
    // that away. A panel also refuses its own id.
    if (! text.endsWith ("_panel") || unitIdFromDragText (text) == unitId)
        return false;
    return isUnitDragFromThisEditor (details);
}

bool RackPanelBase::readDragDescription (const juce::var& description, juce::String& text, int& lane) const
{
    // Reset first, so the lane is -1 on failure too; text is left as it was in that case.
    lane = -1;
    if (! effectUnit)
    {
        if (description.isArray())
            return false;
        text = description.toString();
        return true;
    }
    const auto* items = description.getArray();
    if (items == nullptr || items->size() < 2)
        return false;
    text = (*items)[0].toString();
    lane = (int) (*items)[1];
    return true;
}

juce::var RackPanelBase::makeDragDescription() const
{
    // The cast is needed because getUnitIdString is a non-const virtual. Unit 17100 gives
    // "17100_panel"; as an effect in lane 2 it gives the pair "17100_panel", 2.
    const auto text = const_cast<RackPanelBase*> (this)->getUnitIdString() + "_panel";
    if (! effectUnit)
        return text;
    int lane = -1;
    if (auto* area = findUnitAncestor<UnitScrollArea> (this))
        lane = area->getLaneIndex();
    juce::Array<juce::var> pair;
    pair.add (text);
    pair.add (lane);
    return pair;
}

void RackPanelBase::startUnitDrag (const juce::MouseEvent& e)
{
    // A press must have lasted more than 40 ms, so a quick click or double click does not pick the
    // unit up.
    if (e.mouseDownTime == juce::Time() || (e.eventTime - e.mouseDownTime).inMilliseconds() <= 40)
        return;

    // Only from the strip above its bottom square (the handle's place).
    const auto p = e.getEventRelativeTo (&titleBar).position;
    // The test uses where the pointer is now, not where it was pressed. For a 24 x 200 strip, y
    // from 0 up to but not including 176 counts.
    const float top = titleArea.getY();
    const float bottom = top + juce::jmax (0.0f, titleArea.getHeight() - titleArea.getWidth());
    if (! (p.x >= titleArea.getX() && p.x < titleArea.getRight() && p.y >= top && p.y < bottom))
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    const int w = getWidth(), h = getHeight();
    auto snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    // The image is half size, and at least 1 x 1 so that rescaling has a valid target.
    auto image = snapshot.rescaled (juce::jmax (1, (int) (0.5 * w)), juce::jmax (1, (int) (0.5 * h)));
    image.multiplyAllAlphas (0.6f);
    // The offset places the image's corner relative to the pointer. A 400 x 200 panel gives a 200
    // x 100 image at (-80, -40), so the pointer sits 40 percent in from its left and top.
    const juce::Point<int> offset (-(int) (0.2 * w), -(int) (0.2 * h));
    container->startDragging (makeDragDescription(), this, juce::ScaledImage (image, 1.0), true, &offset);
    // Repeats drag events every 2 ms while the button is held, which lets TitleBar::mouseDrag go
    // on scrolling under a still mouse.
    juce::Desktop::getInstance().beginDragAutoRepeat (2);
}

void RackPanelBase::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        openPanelMenu (&background, e);
}

void RackPanelBase::mouseDoubleClick (const juce::MouseEvent&)
{
    // A fold is a step of its own, not part of whatever came just before.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    // The synchronous notification is what runs onClick, and so the rack's layout and afterFold.
    foldButton.setToggleState (! foldButton.getToggleState(), juce::sendNotificationSync);
}

void RackPanelBase::handleCommandMessage (int commandId)
{
    if (commandId == commandRemove || commandId == commandRemoveButton)
        removeUnit();
}

juce::PopupMenu RackPanelBase::createPanelMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook.get());
    menu.addItem (menuInitialize, "Initialize");
    menu.addSeparator();
    menu.addItem (menuDuplicate, "Duplicate");
    menu.addSeparator();
    menu.addItem (menuDelete, "Delete This Device");
    return menu;
}

void RackPanelBase::openPanelMenu (juce::Component* source, const juce::MouseEvent&)
{
    auto* editor = findEditorServices (this);
    if (editor == nullptr)
        return;
    // Menu sizes follow the editor's: 1000 x 800 gives a minimum width of 100 and items 8 high. An
    // editor without a size therefore opens no menu.
    auto& editorComponent = editor->getEditorComponent();
    if (editorComponent.getWidth() <= 0 || editorComponent.getHeight() <= 0 || source == nullptr)
        return;

    const auto mouse = juce::Desktop::getMousePosition();
    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 })
                       .withParentComponent (&editorComponent)
                       .withMinimumWidth ((int) (0.1 * editorComponent.getWidth()))
                       .withStandardItemHeight ((int) (0.01 * editorComponent.getHeight()))
                       .withMaximumNumColumns (16);
    // The menu answers later, and the panel may be gone by then.
    juce::Component::SafePointer<RackPanelBase> safe (this);
    createPanelMenu().showMenuAsync (options, [safe] (int result)
    {
        if (safe != nullptr)
            safe->handlePanelMenuResult (result);
    });
}

void RackPanelBase::handlePanelMenuResult (int result)
{
    // Each menu command is a step of its own.
    if (result != 0 && undoManager != nullptr)
        undoManager->beginNewTransaction();
    switch (result)
    {
        case menuInitialize: initialize(); break;
        case menuDuplicate: duplicateUnit(); break;
        // Can remove directly, unlike the title strip's button, because the menu's callback does
        // not run inside a click on one of the panel's own children.
        case menuDelete: removeUnit(); break;
        default: break;
    }
}

bool RackPanelBase::isUnitDragFromThisEditor (const SourceDetails& details) const
{
    auto* source = details.sourceComponent.get();
    if (source == nullptr)
        return false;
    auto* mine = findEditorServices (this);
    // Checking mine first keeps two components that both lack an editor from counting as a match.
    return mine != nullptr && findEditorServices (source) == mine;
}

bool RackPanelBase::isInterestedInDragSource (const SourceDetails& details)
{
    return isInterestedInDrop (details);
}

void RackPanelBase::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    background.showDropHighlight (true);
    titleBar.setDropHover (true);
}

void RackPanelBase::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    background.showDropHighlight (false);
    titleBar.setDropHover (false);
}

void RackPanelBase::itemDropped (const SourceDetails& details)
{
    // JUCE sends no itemDragExit on a drop, so the highlight is cleared here. It comes before
    // unitDropped, whose override may rearrange the units.
    itemDragExit (details);
    unitDropped (details);
}
