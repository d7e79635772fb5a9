// The preset bar: layout, captions, what each button calls in the editor around it, the
// Save question; and pictures of the bar with a long preset name and of the About box.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/MenuPanel.h"
#include "gui/editor/PluginEditor.h"
#include "gui/editor/ZvPanelBase.h"
#include "gui/editor/ZvPresetActions.h"

#include "tests/support/TemporaryHome.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace juce;

namespace
{
// Stands in for the editor: a component that is the preset actions, recording the calls.
struct FakeEditor : Component, ZvPresetActions
{
    explicit FakeEditor (AudioPluginAudioProcessor& p) : ZvPresetActions (p) {}
    void menuItemChosen (int id) override { chosen.push_back (id); }
    void undoOrRedo (bool redo) override { undoRedo.push_back (redo); }
    std::vector<int> chosen;
    std::vector<bool> undoRedo;
};

Image render (Component& c, float scale)
{
    Image image (Image::ARGB, roundToInt ((float) c.getWidth() * scale), roundToInt ((float) c.getHeight() * scale), true,
                 SoftwareImageType());
    Graphics g (image);
    g.fillAll (Colour (0xff191a1b));
    g.addTransform (AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

struct MenuPanelTest : zvtest::LookTest
{
    TemporaryHome home;
    AudioPluginAudioProcessor processor;
    FakeEditor editor { processor };
    MenuPanel bar;

    void SetUp() override
    {
        LookTest::SetUp();
        editor.setSize (800, 60);
        editor.addAndMakeVisible (bar);
    }
};
} // namespace

TEST_F (MenuPanelTest, LayoutFollowsTheRowRatios)
{
    bar.setBounds (0, 0, 700, 40);
    const struct { TextButton* b; Rectangle<int> r; } expected[] = {
        { &bar.menuButton, { 79, 5, 52, 30 } },  { &bar.presetButton, { 132, 5, 272, 30 } },
        { &bar.prevButton, { 405, 5, 27, 30 } }, { &bar.nextButton, { 433, 5, 27, 30 } },
        { &bar.saveButton, { 461, 5, 56, 30 } }, { &bar.saveAsButton, { 518, 5, 71, 30 } },
        { &bar.undoButton, { 613, 5, 42, 30 } }, { &bar.redoButton, { 656, 5, 42, 30 } },
    };
    for (auto& e : expected)
        EXPECT_EQ (e.b->getBounds(), e.r) << e.b->getComponentID();

    // Narrow bars: the undo pair takes what there is, the row gets nothing.
    for (int w : { 60, 89, 100, 113 })
    {
        bar.setBounds (0, 0, w, 40);
        for (auto* b : { &bar.menuButton, &bar.presetButton, &bar.prevButton, &bar.nextButton, &bar.saveButton,
                         &bar.saveAsButton })
            EXPECT_EQ (b->getWidth(), 0) << w << " " << b->getComponentID();
        EXPECT_EQ (bar.undoButton.getWidth() + 1 + bar.redoButton.getWidth(), juce::jmin (w - 4, 85)) << w;
    }

    // Ids, tooltips, edges and colours of the bar.
    const struct { TextButton* b; const char* id; const char* tip; } ids[] = {
        { &bar.menuButton, "menu", "Opens plugin menu" }, { &bar.presetButton, "preset", "Selects preset" },
        { &bar.prevButton, "preset_left", "Previous preset" }, { &bar.nextButton, "preset_right", "Next preset" },
        { &bar.saveButton, "save", "Overwrites the existing preset" }, { &bar.saveAsButton, "saveas", "Saves as a new preset" },
        { &bar.undoButton, "undo", "Undo" }, { &bar.redoButton, "redo", "Redo" },
    };
    for (auto& k : ids)
    {
        EXPECT_EQ (k.b->getComponentID(), k.id);
        EXPECT_EQ (k.b->getTooltip(), k.tip);
        EXPECT_EQ (k.b->findColour (TextButton::buttonColourId), Colour (0xff424547));
        EXPECT_EQ (k.b->findColour (TextButton::textColourOnId), Colour (0x00000000));
    }
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_FALSE (bar.redoButton.isEnabled());
    EXPECT_TRUE (bar.saveAsButton.isConnectedOnLeft() && ! bar.saveAsButton.isConnectedOnRight());
    EXPECT_TRUE (bar.undoButton.isConnectedOnRight() && ! bar.undoButton.isConnectedOnLeft());
}

TEST_F (MenuPanelTest, PresetCaptionFollowsTheName)
{
    EXPECT_EQ (bar.presetButton.getButtonText(), "");
    bar.setPresetNameValue (processor.presetName);
    EXPECT_EQ (bar.presetButton.getButtonText(), "Preset") << "a first, empty name";
    processor.setPresetName ("Bass");
    MessageManager::getInstance()->runDispatchLoopUntil (20);   // values tell their listeners asynchronously
    EXPECT_EQ (bar.presetButton.getButtonText(), "Bass");
    processor.setPresetName ({});
    MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (bar.presetButton.getButtonText(), "Bass") << "an empty name keeps the caption";
}

TEST_F (MenuPanelTest, ButtonsCallTheEditor)
{
    bar.setBounds (0, 0, 700, 40);
    bar.saveAsButton.triggerClick();
    bar.undoButton.setEnabled (true);
    bar.redoButton.setEnabled (true);
    bar.undoButton.triggerClick();
    bar.redoButton.triggerClick();
    MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (editor.chosen, std::vector<int> { 100000002 });
    EXPECT_EQ (editor.undoRedo, (std::vector<bool> { false, true }));

    // The Save question's answers.
    bar.overwriteChoiceMade (0);
    bar.overwriteChoiceMade (1);
    bar.overwriteChoiceMade (2);
    EXPECT_EQ (editor.chosen, (std::vector<int> { 100000002, 100000001, 100000002 }));

    // Outside an editor nothing is called.
    MenuPanel loose;
    loose.overwriteChoiceMade (0);
    loose.saveAsButton.triggerClick();
    MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (editor.chosen.size(), 3u);
}

TEST_F (MenuPanelTest, SaveQuestionOffersOverwriteAndSaveAsNew)
{
    auto entries = [this]
    {
        StringArray texts;
        const auto menu = bar.createOverwriteMenu();
        for (PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (String (it.getItem().itemID) + " " + it.getItem().text);
        return texts;
    };
    EXPECT_EQ (entries(), StringArray ({ "1000 Overwrite", "1001 Save as new" }));
    const auto file = home.home.getChildFile ("Lead Synth.zvkld3fr");
    processor.setCurrentPresetFile (file.getFullPathName());
    EXPECT_EQ (entries(), StringArray ({ "1000 Overwrite", "1001 Save as new" }));
}

TEST_F (MenuPanelTest, PicturesOfTheBarAndTheAboutBox)
{
    // The bar as the main panel places it (618 x 29), with a name too long for its button.
    bar.setBounds (0, 0, 618, 29);
    bar.setPresetNameValue (processor.presetName);
    processor.setPresetName ("Very Long Preset Name For A Wide Evolving Pad With Tape Delay");
    MessageManager::getInstance()->runDispatchLoopUntil (20);
    bar.undoButton.setEnabled (true);
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = render (bar, scale);
        EXPECT_TRUE (zvtest::keepPng (image, "preset-bar-" + String ((int) scale) + "x.png"));
        // Button fill inside the preset button, between its caption and its edge.
        EXPECT_TRUE (zvtest::near (image.getPixelAt ((int) (110 * scale), (int) (8 * scale)), Colour (0xff424547)));
    }
    const auto name = render (bar, 1.0f);
    EXPECT_GT (zvtest::ink (name.getClippedImage (bar.presetButton.getBounds())), 0.0f);

    ZvMessageWindow about (ZvPresetActions::aboutText(), Colour (0xffdddddd));
    about.setSize (700, 280);
    for (float scale : { 1.0f, 2.0f })
        EXPECT_TRUE (zvtest::keepPng (render (about, scale), "about-" + String ((int) scale) + "x.png"));
}

TEST_F (MenuPanelTest, ReplaceQuestionDrawsItsIconInsideAndItsTextOnceAndAnswersEscape)
{
    if (Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    paneltest::ignoreXErrors();
    std::optional<bool> answer;
    editor.services.confirmOverwrite (home.home.getChildFile ("Lead.zvkld3fr"), [&] (bool replace) { answer = replace; });
    AlertWindow* box = nullptr;
    for (int i = 0; i < TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<AlertWindow*> (TopLevelWindow::getTopLevelWindow (i)))
            box = w;
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getAlertType(), MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (box->getNumButtons(), 2);

    // The icon lies in the column left of the text, inside the frame.
    const auto area = ZvCLAF_Base::alertIconArea (*box);
    EXPECT_FALSE (area.isEmpty());
    EXPECT_TRUE (box->getLocalBounds().reduced (1).contains (area)) << area.toString();
    EXPECT_LE (area.getRight(), 80);

    for (float scale : { 0.7f, 1.0f, 2.0f })
        EXPECT_TRUE (zvtest::keepPng (render (*box, scale), "replace-question-" + String (scale) + "x.png"));
    const auto image = render (*box, 1.0f);
    const auto background = box->findColour (AlertWindow::backgroundColourId);
    // The corner above and left of the icon is plain background (the framework's own box
    // puts a part of a large icon there and cuts the rest off).
    EXPECT_TRUE (zvtest::near (image.getPixelAt (10, 10), background, 6)) << image.getPixelAt (10, 10).toDisplayString (true);
    int tinted = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! zvtest::near (image.getPixelAt (x, y), background, 6))
                ++tinted;
    EXPECT_GT (tinted, area.getWidth() * area.getHeight() / 4) << "the icon is there";

    // The copy of the message kept for screen readers is not drawn over the box.
    std::vector<Label*> labels;
    zvtest::collect (*box, labels);
    ASSERT_EQ (labels.size(), 1u);
    EXPECT_TRUE (labels[0]->getText().endsWith ("Lead.zvkld3fr already exists. Replace it?")) << labels[0]->getText();
    EXPECT_EQ (zvtest::maxAlpha (zvtest::paintComponent (*labels[0])), 0);

    // Escape is Cancel.
    EXPECT_TRUE (static_cast<Component*> (box)->keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return answer.has_value(); }));
    EXPECT_EQ (answer, std::optional<bool> (false));
}

//==============================================================================
// The real editor carries out the commands: messages in its message window, zoom on its
// own size, the bar in its main panel, drops loaded like menu choices.

TEST (EditorPresetCommands, MessagesZoomBarAndDrops)
{
    TemporaryHome home;
    AudioPluginAudioProcessor processor;
    std::unique_ptr<AudioPluginAudioProcessorEditor> editor (
        dynamic_cast<AudioPluginAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    editor->createMainPanel();
    auto* panel = editor->getMainPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getUndoButton(), &panel->presetBar.undoButton);

    // The bar sits where the main panel puts it and shows the preset name.
    EXPECT_EQ (panel->presetBar.getBounds(), Rectangle<int> (329, 2, 618, 29));
    processor.setPresetName ("Bass");
    MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (panel->presetBar.presetButton.getButtonText(), "Bass");

    // A missing preset folder: the message window says so.
    processor.setPresetLocation (home.home.getChildFile ("gone").getFullPathName());
    editor->menuItemChosen (ZvMainMenuHandler::idOpenPresetFolder);
    ASSERT_NE (editor->getMessageWindow(), nullptr);
    EXPECT_EQ (editor->getMessageWindow()->getMessage(), "Preset folder not found");
    editor->closeMessageWindow();

    editor->menuItemChosen (ZvMainMenuHandler::idAbout);
    ASSERT_NE (editor->getMessageWindow(), nullptr);
    EXPECT_EQ (editor->getMessageWindow()->getMessage(), ZvPresetActions::aboutText());
    editor->closeMessageWindow();

    // Zoom and reset resize the editor itself and store the factor.
    editor->menuItemChosen (100000019);
    EXPECT_EQ (editor->getBounds().getWidth(), 638);
    EXPECT_EQ (editor->getBounds().getHeight(), 418);
    EXPECT_FLOAT_EQ (processor.getWindowScaleFactor(), 0.5f);
    editor->menuItemChosen (ZvMainMenuHandler::idResetSize);
    EXPECT_EQ (editor->getWidth(), 1276);
    EXPECT_EQ (editor->getHeight(), 836);

    // The Resize menu ticks the zoom in force, also when the screen could not hold the one
    // chosen (200 % shrinks to fit a screen of fewer than 1704 lines).
    auto tickedPercents = [&]
    {
        const auto menu = editor->createPluginMenu (ZvMainMenuHandler::zoomOf (*editor));
        PopupMenu::MenuItemIterator it (menu);
        while (it.next() && it.getItem().text != "Resize") {}
        Array<int> ticked;
        for (PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
            if (sub.getItem().isTicked)
                ticked.add (sub.getItem().text.getIntValue());
        return ticked;
    };
    EXPECT_EQ (tickedPercents(), Array<int> (100));
    editor->menuItemChosen (ZvMainMenuHandler::idZoomLast);
    const auto ticked = tickedPercents();
    ASSERT_EQ (ticked.size(), 1);
    EXPECT_NEAR (ticked[0], editor->getWidth() * 100.0 / 1276.0, 5.0) << editor->getWidth();
    if (editor->getWidth() < 2552)
        EXPECT_NE (ticked[0], 200);
    editor->menuItemChosen (ZvMainMenuHandler::idResetSize);

    // A dropped preset loads like a menu choice (name, file, folder); capitals are not taken.
    const auto folder = home.home.getChildFile ("drops");
    folder.createDirectory();
    const auto pad = folder.getChildFile ("Pad.zvkld3fr");
    ASSERT_TRUE (zvpresets::writePreset (*processor.createPresetXml(), pad).wasOk());
    const auto caps = folder.getChildFile ("Caps.ZVKLD3FR");
    ASSERT_TRUE (pad.copyFileTo (caps));
    editor->filesDropped ({ caps.getFullPathName() }, 0, 0);
    EXPECT_EQ (processor.getPresetName(), "Bass");
    editor->filesDropped ({ pad.getFullPathName(), caps.getFullPathName() }, 0, 0);
    EXPECT_EQ (processor.getPresetName(), "Pad");
    EXPECT_EQ (processor.getCurrentPresetFile(), pad.getFullPathName());
    EXPECT_EQ (processor.getLastPresetFolder(), folder.getFullPathName());
    editor.reset();
}
