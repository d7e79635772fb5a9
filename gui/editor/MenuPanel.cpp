// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/MenuPanel.h"

#include "gui/editor/ZvPresetActions.h"

MenuPanel::MenuPanel()
{
    struct Setup
    {
        juce::TextButton& button;
        const char* id;
        const char* caption;
        const char* tooltip;
        int edges;
    };
    constexpr int lr = juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight;
    const Setup setups[] = {
        { menuButton, "menu", "Menu", "Opens plugin menu", lr },
        { presetButton, "preset", "", "Selects preset", lr },
        { prevButton, "preset_left", "<", "Previous preset", lr },
        { nextButton, "preset_right", ">", "Next preset", lr },
        { saveButton, "save", "Save", "Overwrites the existing preset", lr },
        { saveAsButton, "saveas", "Save as", "Saves as a new preset", juce::Button::ConnectedOnLeft },
        { undoButton, "undo", "Undo", "Undo", juce::Button::ConnectedOnRight },
        { redoButton, "redo", "Redo", "Redo", juce::Button::ConnectedOnLeft },
    };
    for (auto& s : setups)
    {
        addAndMakeVisible (s.button);
        s.button.setComponentID (s.id);
        s.button.setButtonText (s.caption);
        s.button.setTooltip (s.tooltip);
        s.button.setConnectedEdges (s.edges);
        s.button.setLookAndFeel (&*look);
        s.button.setColour (juce::TextButton::buttonColourId, theme->editorBackground.brighter (0.1f));
        s.button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffcccccc));
        s.button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffc0c0c0));
        // Transparent while held down: the caption vanishes until release.
        s.button.setColour (juce::TextButton::textColourOnId, juce::Colour (0x00000000));
    }
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    menuButton.onClick = [this]
    {
        menuButton.setState (juce::Button::buttonNormal);
        if (auto* actions = findActions())
            actions->openMyPluginMenu (&menuButton, findEditorComponent());
    };
    presetButton.onClick = [this]
    {
        if (auto* actions = findActions())
            actions->openPresetMenu (&presetButton, findEditorComponent());
        presetButton.setState (juce::Button::buttonNormal);
    };
    prevButton.onClick = [this]
    {
        if (auto* actions = findActions())
            actions->stepPreset (false);
    };
    nextButton.onClick = [this]
    {
        if (auto* actions = findActions())
            actions->stepPreset (true);
    };
    saveButton.onClick = [this]
    {
        openOverWritePresetWndw();
        saveButton.setState (juce::Button::buttonNormal);
    };
    saveAsButton.onClick = [this]
    {
        if (auto* actions = findActions())
            actions->menuItemChosen (ZvMainMenuHandler::idSaveAs);
        saveAsButton.setState (juce::Button::buttonNormal);
    };
    undoButton.onClick = [this]
    {
        if (auto* actions = findActions())
            actions->undoOrRedo (false);
    };
    redoButton.onClick = [this]
    {
        if (auto* actions = findActions())
            actions->undoOrRedo (true);
    };
}

MenuPanel::~MenuPanel()
{
    presetName.removeListener (this);
    for (auto* b : { &menuButton, &presetButton, &prevButton, &nextButton, &saveButton, &saveAsButton, &undoButton,
                     &redoButton })
        b->setLookAndFeel (nullptr);
}

ZvPresetActions* MenuPanel::findActions() const
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* actions = dynamic_cast<ZvPresetActions*> (c))
            return actions;
    return nullptr;
}

juce::Component* MenuPanel::findEditorComponent() const
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<ZvPresetActions*> (c) != nullptr)
            return c;
    return nullptr;
}

void MenuPanel::setPresetNameValue (juce::Value value)
{
    presetName.removeListener (this);
    presetName.referTo (value);
    presetName.addListener (this);
    const auto text = presetName.toString();
    presetButton.setButtonText (text.isEmpty() ? juce::String ("Preset") : text);
}

void MenuPanel::valueChanged (juce::Value& v)
{
    if (v.refersToSameSourceAs (presetName) && v.toString().isNotEmpty())
        presetButton.setButtonText (v.toString());
}

void MenuPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int top = 5, h = juce::jmax (0, H - 10);
    const int inner = juce::jmax (0, W - 4);
    const int right = juce::jmin (inner, 85);
    const int rest = inner - right;
    const int gap = juce::jmin (rest, 24);
    const int rowWidth = rest - gap;

    const int u = juce::jmin (rowWidth, (int) ((float) rowWidth * 0.13f));
    const int arrow = (int) ((float) u * 0.38f);
    const int widths[] = { u, (int) ((float) u * 0.7f), (int) ((float) u * 3.6f), arrow, arrow, (int) ((float) u * 0.76f) };

    slots.clear();
    int x = 2, free = rowWidth;
    for (int w : widths)
    {
        const int width = juce::jmin (w, free);
        slots.emplace_back (x, top, width, h);
        x += width;
        free -= width;
    }
    slots.emplace_back (x, top, free, h);   // "saveas": what is left of the row

    juce::TextButton* row[] = { &menuButton, &presetButton, &prevButton, &nextButton, &saveButton, &saveAsButton };
    for (size_t i = 0; i < std::size (row); ++i)
    {
        const auto& s = slots[i + 1];
        row[i]->setBounds (s.getX() + 1, top, juce::jmax (0, s.getWidth() - 1), h);
    }

    const int v = juce::jmin (right, 43);
    undoButton.setBounds (rest + 2, top, juce::jmax (0, v - 1), h);
    redoButton.setBounds (rest + 2 + v, top, right - v, h);
}

juce::PopupMenu MenuPanel::createOverwriteMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (overwriteId, "Overwrite");
    menu.addItem (saveAsNewId, "Save as new");
    return menu;
}

void MenuPanel::openOverWritePresetWndw()
{
    auto* editor = findEditorComponent();
    if (editor == nullptr)
        return;
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (&saveButton)
                       .withParentComponent (editor)
                       .withMinimumWidth (saveButton.getWidth())
                       .withStandardItemHeight ((int) (1.5 * saveButton.getHeight()));
    juce::Component::SafePointer<MenuPanel> self (this);
    createOverwriteMenu().showMenuAsync (options, [self] (int result)
                                         {
                                             if (self != nullptr && result > 999)
                                                 self->overwriteChoiceMade (result - 1000);
                                         });
}

void MenuPanel::overwriteChoiceMade (int choice)
{
    auto* actions = findActions();
    if (actions == nullptr)
        return;
    if (choice == 0)
        actions->menuItemChosen (ZvMainMenuHandler::idSaveOver);
    else if (choice == 1)
        actions->menuItemChosen (ZvMainMenuHandler::idSaveAs);
}
