// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/AddComp.h"

#include "gui/frame/UnitContainers.h"
#include "gui/widgets/EditorServices.h"

namespace
{
// Draws a plus-shaped strip and, on a press, opens an asynchronous menu whose chosen type id goes
// to the enclosing AddSlotTarget as a new unit at slotIndex. The editor and the target are looked
// up among the parents at each use, so a slot outside them gives an empty menu and inserts
// nothing. The type ids double as menu item ids, and a result of 0 means the menu was dismissed.
juce::Path plusIcon()
{
    juce::Path p;
    const float pts[][2] = { { 3, 0 }, { 3, 3 }, { 0, 3 }, { 0, 5 }, { 3, 5 }, { 3, 8 },
                             { 5, 8 }, { 5, 5 }, { 8, 5 }, { 8, 3 }, { 5, 3 }, { 5, 0 } };
    p.startNewSubPath (pts[0][0], pts[0][1]);
    for (size_t i = 1; i < std::size (pts); ++i)
        p.lineTo (pts[i][0], pts[i][1]);
    p.closeSubPath();
    return p;
}
} // namespace

AddComp::AddComp (int index) : slotIndex (index)
{
    setTooltip (tooltipText);
    // The anchor only gives the menu a place to open at; clicks on it have to reach the strip.
    menuAnchor.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (menuAnchor);
}

const std::vector<std::pair<int, juce::String>>& AddComp::effectEntries()
{
    static const std::vector<std::pair<int, juce::String>> entries {
        { 10, "Simple Delay" }, { 15, "Chorus" }, { 24, "Biquad" }, { 31, "OD/Dist" },
        { 37, "Compressor" },   { 41, "Reverb" }, { 48, "Utility" }
    };
    return entries;
}

// Ids overlap with the effect list (10 is Simple Delay there and LFO here), so an id has a meaning
// only together with the kind of target.
const std::vector<std::pair<int, juce::String>>& AddComp::modulationEntries()
{
    static const std::vector<std::pair<int, juce::String>> entries {
        { 10, "LFO" }, { 13, "RND" }, { 15, "XY" }, { 25, "NOTEPAD" }
    };
    return entries;
}

juce::PopupMenu AddComp::buildMenu() const
{
    juce::PopupMenu menu;
    if (findEditorServices (this) == nullptr)
        return menu;
    auto* target = findUnitAncestor<AddSlotTarget> (this);
    if (target == nullptr)
        return menu;
    menu.setLookAndFeel (&menuLook.get());
    for (const auto& [type, text] : target->isModulationRack() ? modulationEntries() : effectEntries())
        // A type whose every instance number is taken cannot be added.
        menu.addItem (type, text, target->canAddUnitOfType (type), false);
    return menu;
}

void AddComp::openPopupMenu()
{
    auto* editor = findEditorServices (this);
    if (editor == nullptr)
        return;
    auto menu = buildMenu();
    if (menu.getNumItems() == 0)
        return;
    auto options = juce::PopupMenu::Options()
                       .withParentComponent (&editor->getEditorComponent())
                       .withTargetComponent (&menuAnchor);
    // The slot may be deleted while the menu is open; the safe pointer then reads null and the
    // choice is dropped.
    juce::Component::SafePointer<AddComp> safe (this);
    menu.showMenuAsync (options, [safe] (int result)
    {
        if (safe != nullptr && result > 0)
            safe->insertModule (result);
    });
    hovered = false;
    repaint();
}

void AddComp::insertModule (int type)
{
    // Asked again here because the last free instance may have been taken since the menu was
    // built.
    if (auto* target = findUnitAncestor<AddSlotTarget> (this))
        if (target->canAddUnitOfType (type))
            target->addNewUnit (type, slotIndex);
}

void AddComp::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void AddComp::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void AddComp::mouseDown (const juce::MouseEvent&)
{
    if (isEnabled())
        openPopupMenu();
}

void AddComp::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    if (hovered)
    {
        g.setColour (juce::Colour (hoverColour));
        g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, W - 2), (float) juce::jmax (0, H - 2), 2.0f);
    }
    g.setColour (juce::Colour (iconColour));
    g.fillPath (icon);
}

void AddComp::resized()
{
    const int W = getWidth(), H = getHeight();
    icon = plusIcon();
    if (W > 0 && H > 0)
        icon.applyTransform (icon.getTransformToScaleToFit (getLocalBounds().toFloat(), true, juce::Justification::centred));
    else
        icon.clear();
    // For H = 30: g = 30 - 2 * 9 = 12, y1 = 9 and the anchor's top is 9 - 36 = -27, above the
    // strip.
    const int g = juce::jmax (0, H - 2 * (int) (0.33f * (float) H));
    const int y1 = H / 2 - g / 2;
    menuAnchor.setBounds ((int) (0.9f * (float) juce::jmax (0, W)), y1 - 3 * g, juce::jmax (0, W), g);
}

void AddComp::componentBeingDeleted (juce::Component&)
{
    hovered = false;
    repaint();
}
