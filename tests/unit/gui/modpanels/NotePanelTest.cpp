// The notepad panel on a master tree with its undo manager, in a test editor on screen:
// typing and undo, Trash2, the floating window and every way it closes (Escape too), the layout.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ModPanelFactory.h"
#include "gui/modpanels/Mod_NotePanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
constexpr int unitId = 25100;

struct NoteRig
{
    NoteRig() : tree (rig.unit ("M", unitId))
    {
        auto made = makeModUnitPanel (unitId, 25, tree, rig.undo, *rig.data);
        panel.reset (dynamic_cast<Mod_NotePanel*> (made.release()));
        rig.editor->addAndMakeVisible (*panel);
        panel->setAttaches (panel->getUnitTree());
        panel->setBounds (0, 0, Mod_NotePanel::width, 200);
    }

    // The editor on screen, so that showing and focus behave as in a host.
    void showOnScreen()
    {
        ignoreXErrors();
        window = std::make_unique<juce::DocumentWindow> ("note", juce::Colours::black, 0);
        window->setContentNonOwned (rig.editor.get(), true);
        window->setVisible (true);
        zvtest::pump (50);
    }

    juce::String stored() const { return tree.getProperty ("A_J_b").toString(); }

    Rig rig;
    juce::ValueTree tree;
    std::unique_ptr<Mod_NotePanel> panel;
    std::unique_ptr<juce::DocumentWindow> window;
};

bool hasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }
} // namespace

TEST (NotePanel, FrameLayoutAndDefaults)
{
    NoteRig n;
    auto& p = *n.panel;
    EXPECT_EQ (p.getPanelHeight(), 180);
    EXPECT_FALSE (p.getTitleBar().powerButton.isVisible());
    EXPECT_FALSE (p.getTitleBar().dragHandle.isVisible());
    EXPECT_EQ (p.getTitleBar().dragHandle.getDragDescription(), juce::String());
    // setAttaches created the empty text outside the undo history.
    EXPECT_TRUE (n.tree.hasProperty ("A_J_b"));
    EXPECT_FALSE (n.rig.undo.canUndo());
    EXPECT_EQ (p.editor.getTextToShowWhenEmpty(), "Enter your text here.");
    EXPECT_EQ (p.floatPanel.editor.getTextToShowWhenEmpty(), "Enter your text here.");
    EXPECT_TRUE (p.editor.isMultiLine());
    EXPECT_TRUE (p.editor.getReturnKeyStartsNewLine());
    EXPECT_EQ (p.editor.getFont().getHeight(), 14.0f);
    EXPECT_EQ (p.floatPanel.editor.getFont().getHeight(), 20.0f);
    EXPECT_EQ (p.getAccentColour(), unitAccentColour (p.theme->notepadColour));

    // Body 24 .. 180 wide, 200 high, margin 4: editor above a 24 px row split in halves.
    EXPECT_EQ (p.editor.getBounds(), juce::Rectangle<int> (28, 4, 148, 167));
    EXPECT_EQ (p.openButton.getBounds(), juce::Rectangle<int> (28 + 148 - 74, 172, 74, 24));
    EXPECT_EQ (p.trashButton.getBounds(), juce::Rectangle<int> (28, 172, 73, 24));
    EXPECT_EQ (p.openButton.getTooltip(), "Opens the float window.");
    EXPECT_EQ (p.trashButton.getTooltip(), "Clear current text.");

    // Folded, the editor keeps its place but nothing is laid out again.
    p.getFoldButton().setToggleState (true, juce::dontSendNotification);
    p.setBounds (0, 0, 24, 200);
    EXPECT_EQ (p.editor.getWidth(), 148);
}

TEST (NotePanel, TypingUndoAndTrash)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    NoteRig n;
    n.showOnScreen();
    auto& p = *n.panel;

    // Typed text reaches the tree through the undo manager; undo restores the previous text.
    n.rig.undo.beginNewTransaction();
    p.editor.grabKeyboardFocus();
    p.editor.insertTextAtCaret ("first");
    // The text is stored on a timer, later on a loaded machine: wait for it, bounded.
    zvtest::pumpUntil ([&] { return n.stored() == "first"; });
    EXPECT_EQ (n.stored(), "first");
    n.rig.undo.beginNewTransaction();
    p.editor.insertTextAtCaret (" line");
    zvtest::pumpUntil ([&] { return n.stored() == "first line"; });
    EXPECT_EQ (n.stored(), "first line");
    n.rig.undo.undo();
    EXPECT_EQ (n.stored(), "first");
    zvtest::pump (50);
    EXPECT_EQ (p.editor.getText(), "first");
    n.rig.undo.redo();
    zvtest::pump (50);
    EXPECT_EQ (p.editor.getText(), "first line");

    // Trash2 clears as one step of its own.
    p.trashButton.triggerClick();
    zvtest::pump (300);
    EXPECT_EQ (n.stored(), "");
    n.rig.undo.undo();
    EXPECT_EQ (n.stored(), "first line");
    n.rig.undo.redo();
    EXPECT_EQ (n.stored(), "");

    // On an empty text it adds no step.
    n.rig.undo.clearUndoHistory();
    p.trashButton.triggerClick();
    zvtest::pump (300);
    EXPECT_EQ (n.stored(), "");
    EXPECT_FALSE (n.rig.undo.canUndo());

    // A stored text that changes elsewhere (preset, undo) comes back with command 1000 and
    // after a re-sync; Initialize clears it.
    n.tree.setProperty ("A_J_b", "from a preset", nullptr);
    p.handleCommandMessage (1000);
    EXPECT_EQ (p.editor.getText(), "from a preset");
    p.initialize();
    zvtest::pump (300);
    EXPECT_EQ (n.stored(), "");
    n.tree.setProperty ("A_J_b", "again", nullptr);
    p.refreshAfterSync();
    EXPECT_EQ (p.editor.getText(), "again");
}

TEST (NotePanel, FloatingWindowOpensCentredAndEveryCloseRestoresThePanel)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    NoteRig n;
    n.showOnScreen();
    auto& p = *n.panel;
    auto& editor = *n.rig.editor; // 800 x 600
    n.tree.setProperty ("A_J_b", "shared text", nullptr);

    auto open = [&]
    {
        p.openButton.triggerClick();
        zvtest::pump (20);
        ASSERT_TRUE (p.isWindowOpen());
        EXPECT_EQ (p.window.getBounds(), juce::Rectangle<int> (160, 180, 480, 240));
        EXPECT_EQ (p.window.getName(), "NotePad");
        EXPECT_FALSE (p.editor.isVisible());
        EXPECT_TRUE (p.openButton.getToggleState());
        EXPECT_EQ (p.floatPanel.editor.getText(), n.stored());
        EXPECT_EQ (p.floatPanel.editor.getBounds(), p.floatPanel.getLocalBounds().reduced (12));
    };
    auto expectClosed = [&] (const char* how)
    {
        zvtest::pumpUntil ([&] { return ! p.isWindowOpen() && p.editor.isVisible() && ! p.openButton.getToggleState(); });
        EXPECT_FALSE (p.isWindowOpen()) << how;
        EXPECT_TRUE (p.editor.isVisible()) << how;
        EXPECT_FALSE (p.openButton.getToggleState()) << how;
    };

    // The window's editor writes the same property.
    open();
    p.floatPanel.editor.setText ("shared text, longer", true);
    EXPECT_EQ (n.stored(), "shared text, longer");
    {
        // A picture of the editor with the window open, for a look.
        zvtest::pump (50);
        auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (zvtest::keepPng (image, "notepad-window.png"));
        // The window's black text area inside its grey frame.
        const auto inner = editor.getLocalPoint (&p.floatPanel, juce::Point<int> (20, 60));
        EXPECT_LT (image.getPixelAt (inner.x, inner.y).getBrightness(), 0.05f);
        const auto frame = editor.getLocalPoint (&p.floatPanel, juce::Point<int> (4, 60));
        EXPECT_NEAR (image.getPixelAt (frame.x, frame.y).getBrightness(), juce::Colour (0xff353738).getBrightness(), 0.05f);
    }

    // Its close button, the "Open" toggle, backspace and removal by other means.
    p.window.closeButtonPressed();
    expectClosed ("close button");
    open();
    p.openButton.triggerClick();
    expectClosed ("Open toggle");
    open();
    EXPECT_FALSE (p.window.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    expectClosed ("backspace");
    open();
    EXPECT_TRUE (p.window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    expectClosed ("Escape");
    open();
    // Typing in the window, the text editor has the key first.
    p.floatPanel.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    expectClosed ("Escape in the text");
    EXPECT_EQ (n.stored(), "shared text, longer") << "the text stays";
    open();
    editor.removeChildComponent (&p.window);
    expectClosed ("removed by the editor");

    // Moved off the editor, the title bar stays reachable.
    open();
    p.window.setTopLeftPosition (2000, -300);
    EXPECT_TRUE (editor.getLocalBounds().intersects (p.window.getBounds().withHeight (22)));

    // Deleting the panel takes the window out of the editor.
    n.panel.reset();
    EXPECT_EQ (editor.findChildWithID ("25100"), nullptr);
}
