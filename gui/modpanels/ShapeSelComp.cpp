// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ShapeSelComp.h"
#include "gui/widgets/EditorServices.h"
#include "gui/widgets/ZvBinding.h"

// Turns a click on the selector into a choice in the combo box below it. The overlay looks up its
// selector and calls showPopup, which hands a new icon grid to a call-out box placed beside the
// combo. A click in the grid goes through choose, which dismisses the box and selects the matching
// id. The combo box is the shared state: it tells the grid which icon to light, takes the choice,
// and is what attachToProperty binds to the unit's tree. The grid can outlive its selector, so it
// reaches it through a safe pointer.
void ShapeSelCompOverlay::mouseDown (const juce::MouseEvent&)
{
    if (auto* selector = findParentComponentOfClass<ShapeSelComp>())
        selector->showPopup();
}

//==============================================================================
ShapeSelComp::ShapeSelComp (int modeIn) : mode (juce::jlimit (0, 2, modeIn))
{
    addAndMakeVisible (combo);
    combo.setLookAndFeel (&menuLook.get());
    combo.getProperties().set ("fontsize", 0.5);
    combo.getProperties().set ("arrowsize", 0.2);
    combo.getProperties().set ("typ", mode);
    combo.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff4a4a4a));
    combo.setColour (juce::ComboBox::textColourId, juce::Colour (0xffc0c0c0));
    combo.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff909090));
    // Only the grid chooses: the combo box's own menu never opens.
    combo.setInterceptsMouseClicks (false, false);

    const int base = textBaseFor (mode);
    // Ids start at 1 because a combo box uses 0 for no selection. In mode 1 the base is 100, so
    // ids 1 to 6 carry the texts 101 to 106.
    for (int i = 1; i <= numItemsFor (mode); ++i)
        combo.addItem (juce::String (base + i), i);

    // Added after the combo, so it lies in front of it and gets the clicks.
    addAndMakeVisible (overlay);
}

// The combo must let go of the look while both still exist.
ShapeSelComp::~ShapeSelComp() { combo.setLookAndFeel (nullptr); }

void ShapeSelComp::attachToProperty (juce::ValueTree& unitTree, juce::UndoManager* undo, const juce::String& name,
                                     int defaultId)
{
    bindComboToProperty (unitTree, undo, juce::Identifier (name), defaultId, combo);
}

void ShapeSelComp::resized()
{
    combo.setBounds (getLocalBounds());
    overlay.setBounds (getLocalBounds());
}

// Columns take 0.0475 of the editor's width in each mode, so the four-column grid of mode 0 is
// twice as wide as the others. An editor of 1000 x 600 gives 190 x 144 in mode 0 and 95 x 72 in
// mode 1.
juce::Rectangle<int> ShapeSelComp::popupSizeFor (int mode, int editorWidth, int editorHeight)
{
    const float w = mode == 0 ? 0.19f : 0.095f;
    const float h = mode == 1 ? 0.12f : 0.24f;
    return { 0, 0, juce::jmax (0, (int) (w * (float) editorWidth)), juce::jmax (0, (int) (h * (float) editorHeight)) };
}

void ShapeSelComp::showPopup()
{
    auto* services = findEditorServices (this);
    if (services == nullptr)
        return;
    auto& editor = services->getEditorComponent();

    auto panel = std::make_unique<PlyFxPanel> (mode, combo.getSelectedItemIndex(), *this);
    // The size must be set before the launch, since the call-out box fits itself around its
    // content.
    panel->setBounds (popupSizeFor (mode, editor.getWidth(), editor.getHeight()));

    // The box becomes a child of the editor, so the area it points at has to be in the editor's
    // coordinates.
    const auto target = editor.getLocalArea (&combo, combo.getLocalBounds());
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (panel), target, &editor);
    box.setColour (juce::BubbleComponent::backgroundColourId, theme->colourAt (29));
    box.setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xff707070));
}

//==============================================================================
PlyFxPanel::PlyFxPanel (int modeIn, int selectedIndex, ShapeSelComp& ownerIn) : mode (modeIn), owner (&ownerIn)
{
    const auto base = theme->colourAt (29);
    // Moves a channel towards white, keeping about 88 % of its distance: 0 becomes 31 and 255
    // stays 255. Alpha is passed on unchanged.
    auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (255.0f - (float) c) * 0.877193f); };
    const juce::Colour off (lighten (base.getRed()), lighten (base.getGreen()), lighten (base.getBlue()), base.getAlpha());
    const auto on = theme->colourAt (13);

    for (int k = 0; k < numButtons; ++k)
    {
        auto& b = buttons[(size_t) k];
        addAndMakeVisible (b);
        b.setLookAndFeel (&buttonLook.get());
        b.setClickingTogglesState (true);
        b.setRadioGroupId (radioGroup, juce::dontSendNotification);
        b.getProperties().set ("typ", mode);
        b.getProperties().set ("wave", k);
        b.setColour (juce::TextButton::buttonOnColourId, on);
        b.setColour (juce::TextButton::buttonColourId, off);
        b.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff101010));
        b.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff888888));
        b.onColour = on;
        b.offColour = off;
        b.onAmount = 0.6f;
        b.offAmount = 0.1f;
        b.onClick = [this, k] { choose (k); };
    }
    // An index of -1, meaning nothing selected, lights the first button. No notification is sent,
    // or opening the grid would already make a choice.
    const int first = selectedIndex < 0 ? 0 : juce::jmin (selectedIndex, numButtons - 1);
    buttons[(size_t) first].setToggleState (true, juce::dontSendNotification);
}

PlyFxPanel::~PlyFxPanel()
{
    for (auto& b : buttons)
        b.setLookAndFeel (nullptr);
}

// Dismissing only posts a message, so this panel is still alive for the lines after it.
void PlyFxPanel::choose (int index)
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    // The selector may have gone with its panel (a state load) while the box was open.
    if (auto* selector = owner.getComponent())
    {
        auto& combo = selector->getComboBox();
        // The id is the index plus 1: button 4 selects id 5.
        combo.setSelectedId (combo.getItemId (index), juce::sendNotificationAsync);
    }
}

void PlyFxPanel::resized()
{
    // Leaves 2 px at the left, right and bottom and 3 px at the top. Cell sizes are cut to whole
    // pixels: 190 x 144 in mode 0 gives cells of 46 x 23, so button 5 (row 1, column 1) sits at
    // 48, 26.
    const int W = juce::jmax (0, getWidth() - 4);
    const int H = juce::jmax (0, juce::jmax (0, getHeight() - 1) - 4);
    int cw = 0, ch = 0, cols = 2, rows = 0;
    switch (mode)
    {
        case 0: cw = (int) ((float) W * 0.25f); ch = (int) ((float) H * 0.166666f); cols = 4; rows = 6; break;
        case 1: cw = (int) ((float) W * 0.5f); ch = (int) ((float) H * 0.333333f); rows = 3; break;
        default: cw = (int) ((float) W * 0.5f); ch = (int) ((float) H * 0.2f); rows = 5; break;
    }
    for (int k = 0; k < numButtons; ++k)
    {
        // All 24 buttons exist in every mode. Those past the last row, from 6 in mode 1 and from
        // 10 in mode 2, get empty bounds and so can't be seen or clicked.
        const int r = k / cols, c = k % cols;
        if (r < rows)
            buttons[(size_t) k].setBounds (2 + c * cw, 3 + r * ch, cw, ch);
        else
            buttons[(size_t) k].setBounds ({});
    }
}
