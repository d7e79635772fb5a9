// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_NotePanel.h"

#include "gui/looks/ZvLookFonts.h"
#include "gui/modpanels/ModIconButton.h"
#include "gui/widgets/EditorServices.h"
#include "gui/widgets/ZvBinding.h"

namespace
{
const char* const emptyHint = "Enter your text here.";

struct EditorStyle
{
    float fontHeight;
    juce::Colour hint, background, outline, focusedOutline, thumb;
};

// Shared by the panel's editor and the floating one. Lines do not wrap, and Return starts a new
// one. Font and text colour apply to text entered afterwards, so call this while the editor is
// still empty.
void setupNoteEditor (juce::TextEditor& e, const EditorStyle& s)
{
    e.setMultiLine (true, false);
    e.setReturnKeyStartsNewLine (true);
    e.setFont (juce::Font (zvTypeface (ZvFace::Regular)).withHeight (s.fontHeight));
    e.setTextToShowWhenEmpty (emptyHint, s.hint);
    e.setColour (juce::TextEditor::textColourId, juce::Colour (0xffd0d0d0));
    e.setColour (juce::TextEditor::backgroundColourId, s.background);
    e.setColour (juce::TextEditor::outlineColourId, s.outline);
    e.setColour (juce::TextEditor::focusedOutlineColourId, s.focusedOutline);
    e.setColour (juce::ScrollBar::thumbColourId, s.thumb);
}

// Yields null when no editor services are found for the component; callers must check for it.
juce::Component* findEditorComponent (const juce::Component* c)
{
    auto* services = findEditorServices (c);
    return services != nullptr ? &services->getEditorComponent() : nullptr;
}
} // namespace

//==============================================================================
NotePadFloatPanel::NotePadFloatPanel()
{
    setupNoteEditor (editor, { 20.0f, juce::Colour (0xff808080), juce::Colour (0xff000000), juce::Colour (0xff000000),
                               juce::Colour (0x66d0d0d0), juce::Colour (0x80d0d0d0) });
    addAndMakeVisible (editor);
    // The text editor keeps Escape to itself: here it closes the window, as Escape does
    // on the window.
    editor.onEscapeKey = [this]
    {
        // The window is looked up at key time, because this panel becomes its content only later.
        if (auto* window = findParentComponentOfClass<MyDocumentWindow>())
            window->closeButtonPressed();
    };
}

void NotePadFloatPanel::resized()
{
    editor.setBounds (12, 12, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 24));
}

//==============================================================================
MyDocumentWindow::MyDocumentWindow() : juce::DocumentWindow ("Notepad", juce::Colour (0xff353738), 0, false) {}

bool MyDocumentWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        closeButtonPressed();
        return true;
    }
    // 8 is the ASCII backspace code, tested beside JUCE's own constant. Unlike Escape, the key is
    // reported as unhandled and can travel on. Backspace typed in the text is consumed by the text
    // editor and does not get here.
    if (key.getKeyCode() == 8 || key.getKeyCode() == juce::KeyPress::backspaceKey)
        closeButtonPressed();
    return false;
}

void MyDocumentWindow::moved()
{
    juce::DocumentWindow::moved();
    // Keep the title bar reachable inside the editor, so the window can always be dragged back.
    if (auto* parent = getParentComponent())
    {
        const int grip = juce::jmin (40, getWidth());
        // At least 40 px stay inside at either side: a 300 px window in an 800 px parent may have
        // x from -260 to 760. The inner jmax keeps the upper limit from falling below the lower
        // one when the parent is very narrow.
        const int x = juce::jlimit (grip - getWidth(), juce::jmax (grip - getWidth(), parent->getWidth() - grip), getX());
        const int y = juce::jlimit (0, juce::jmax (0, parent->getHeight() - getTitleBarHeight()), getY());
        // Moving calls moved() again; the second pass finds the position within its limits, so the
        // recursion ends there.
        if (x != getX() || y != getY())
            setTopLeftPosition (x, y);
    }
}

// Closing only detaches the window from the editor and does not delete it, since the note panel
// owns it as a member. The component ID must equal unitId or nothing happens. The panel learns of
// the removal through its listener and timer 1.
void MyDocumentWindow::closeButtonPressed()
{
    if (getComponentID() != juce::String (unitId))
        return;
    if (auto* editor = findEditorComponent (this))
        if (auto* child = editor->findChildWithID (getComponentID()))
            editor->removeChildComponent (child);
}

//==============================================================================
Mod_NotePanel::Mod_NotePanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                              MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->notepadColour, {},
                        ToggleLook::icon)
{
    // Must match the component ID set from the same id further down, because closeButtonPressed
    // compares the two.
    window.unitId = id;

    // A notepad is no modulation source and has no on/off state.
    titleBar.powerButton.setVisible (false);
    titleBar.dragHandle.setVisible (false);

    setupNoteEditor (editor, { 14.0f, juce::Colour (0xff686868), theme->darkFill, theme->darkFill,
                               juce::Colour (0xffa0a0a0), juce::Colour (0xff000000) });
    editor.setScrollBarThickness (8);
    // Each change restarts the 200 ms timer, so storeText runs once after typing pauses rather
    // than at each key.
    editor.onTextChange = [this] { startTimer (0, storeDelayMs); };
    addAndMakeVisible (editor);

    setupModIconButton (openButton, "Open", true, "Opens the float window.", "0001", iconLook.get(), *this);
    setupModIconButton (trashButton, "Trash2", false, "Clear current text.", "0010", iconLook.get(), *this);
    openButton.onClick = [this] { toggleWindow(); };
    trashButton.onClick = [this]
    {
        // Clearing a text is one undo step of its own.
        if (editor.getText().isNotEmpty() && ! undoManager->isPerformingUndoRedo())
            undoManager->beginNewTransaction();
        editor.setText ({}, true);
        // Stores at once instead of waiting for the timer; it does nothing if the bound text value
        // has already written the empty text.
        storeText();
    };

    window.setComponentID (juce::String (id));
    floatPanel.setSize (100, 100);
    // The panel stays a member of this class, so the window must not delete it; false keeps the
    // window from resizing to fit it.
    window.setContentNonOwned (&floatPanel, false);
    window.setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, true);
    window.setTitleBarHeight (22);
    window.setResizable (true, true);
    window.setDropShadowEnabled (true);
    window.setUsingNativeTitleBar (false);
    window.addComponentListener (this);

    applyAccentToButtons();
}

Mod_NotePanel::~Mod_NotePanel()
{
    stopTimer (0);
    stopTimer (1);
    // Removed before the window is detached, so that the detaching does not call back into a panel
    // being destroyed.
    window.removeComponentListener (this);
    // The window is ours; it leaves the editor with us.
    if (auto* parent = window.getParentComponent())
        parent->removeChildComponent (&window);
    // iconLook is declared after the buttons and is released before them.
    for (auto* b : { &openButton, &trashButton })
        b->setLookAndFeel (nullptr);
}

void Mod_NotePanel::resized()
{
    layoutFrame();
    if (isFolded())
        return;
    const auto body = getBodyArea();
    const int m = theme->unitMargin;
    const int x0 = body.getX() + m, y0 = body.getY() + m;
    const int W = juce::jmax (0, body.getWidth() - 2 * m), H = juce::jmax (0, body.getHeight() - 2 * m);
    const int r = juce::jmin (H, 24);
    // For H = 200 the button row takes 24 px and the editor 175, with 1 px between them.
    editor.setBounds (x0, y0, W, H - r < 2 ? 0 : H - r - 1);
    // For W = 171, f is 85: Trash takes the left 85 px, then a 1 px gap, and Open ends flush with
    // the right edge.
    const int f = (int) (0.5 * W);
    openButton.setBounds (x0 + W - f, y0 + H - r, f, r);
    trashButton.setBounds (x0, y0 + H - r, juce::jmax (0, W - f - 1), r);
}

void Mod_NotePanel::handleCommandMessage (int id)
{
    if (id == 1000)
        reloadText();
    else
        Mod_ContentPanel::handleCommandMessage (id);
}

void Mod_NotePanel::initialize()
{
    if (editor.getText().isNotEmpty())
        editor.setText ({}, true);
}

void Mod_NotePanel::setAttaches (juce::ValueTree& tree)
{
    // The missing property is created without the undo manager, so this is no undo step; edits
    // made through the value bound below are.
    if (! tree.hasProperty (textId))
        tree.setProperty (textId, juce::String(), nullptr);
    editor.getTextValue().referTo (tree.getPropertyAsValue (textId, undoManager));
}

void Mod_NotePanel::refreshAfterSync()
{
    updatePowerState();
    reloadText();
}

// The notification starts the store timer, but storeText then finds equal texts and adds no undo
// step.
void Mod_NotePanel::reloadText()
{
    editor.setText (unitTree.getProperty (textId, juce::String()).toString(), true);
}

void Mod_NotePanel::storeText()
{
    const auto text = editor.getText();
    // The editor's text value refers to this same property, so it may already hold the text;
    // returning here avoids opening an empty transaction.
    if (unitTree.getProperty (textId, juce::String()).toString() == text)
        return;
    // No transaction may be opened while an undo or redo is still being carried out.
    if (! undoManager->isPerformingUndoRedo())
        undoManager->beginNewTransaction();
    unitTree.setProperty (textId, text, undoManager);
}

// Open means attached to the editor under this unit's ID, whatever the visibility flag says.
bool Mod_NotePanel::isWindowOpen() const
{
    auto* ed = findEditorComponent (this);
    return ed != nullptr && ed->findChildWithID (window.getComponentID()) != nullptr;
}

void Mod_NotePanel::toggleWindow()
{
    auto* ed = findEditorComponent (this);
    if (ed == nullptr)
    {
        openButton.setToggleState (false, juce::dontSendNotification);
        return;
    }
    if (auto* open = ed->findChildWithID (window.getComponentID()))
    {
        // Only detaches the window; the next check of timer 1 brings the panel's own editor back.
        ed->removeChildComponent (open);
        return;
    }

    // In an editor of 1000 by 500 the window is 600 by 200, placed at 200, 150.
    const int w = (int) (0.6 * ed->getWidth()), h = (int) (0.4 * ed->getHeight());
    window.setBounds ((ed->getWidth() - w) / 2, (ed->getHeight() - h) / 2, w, h);
    window.setName ("NotePad");
    floatPanel.unitTree = unitTree;
    // Both text editors refer to the same property, so they edit one text; the panel's own is
    // hidden while the window is open.
    floatPanel.editor.getTextValue().referTo (unitTree.getPropertyAsValue (textId, undoManager));
    editor.setVisible (false);
    window.setVisible (true);
    ed->addChildComponent (window);
    window.toFront (true);
    // Polling catches the window's removal whichever way it was closed.
    startTimer (1, windowCheckMs);
}

void Mod_NotePanel::componentParentHierarchyChanged (juce::Component& c)
{
    if (&c == &window && ! window.isShowing())
        openButton.setToggleState (false, juce::dontSendNotification);
}

void Mod_NotePanel::timerCallback (int id)
{
    if (id == 0)
    {
        // JUCE timers repeat, so stopping it makes the store a single shot.
        stopTimer (0);
        storeText();
    }
    else if (id == 1 && ! isWindowOpen())
    {
        stopTimer (1);
        editor.setVisible (true);
        openButton.setToggleState (false, juce::dontSendNotification);
    }
}
