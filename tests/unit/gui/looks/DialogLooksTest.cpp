// The framework's file dialog as the common look lays it out: Escape in its name box
// cancels it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/gui/looks/LookTestSupport.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

using namespace juce;
using namespace zvtest;

namespace
{
// The first component of the type under root, or nullptr.
template <typename Type>
Type* first (Component& root)
{
    std::vector<Type*> found;
    collect (root, found);
    return found.empty() ? nullptr : found.front();
}
} // namespace

TEST_F (LookTest, EscapeInTheFileDialogsNameBoxCancelsIt)
{
    Component parent;
    parent.setSize (900, 700);
    const auto folder = File::getSpecialLocation (File::tempDirectory);
    bool answered = false;
    File result ("/not/answered");
    FileChooser chooser ("Save preset as...", folder, "", false, false, &parent);
    chooser.launchAsync (FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles,
                         [&] (const FileChooser& c)
                         {
                             answered = true;
                             result = c.getResult();
                         });
    auto* browser = first<FileBrowserComponent> (parent);
    ASSERT_NE (browser, nullptr);
    // The name box is the browser's own text editor (the path box is a combo box).
    TextEditor* nameBox = nullptr;
    for (auto* child : browser->getChildren())
        if (auto* editor = dynamic_cast<TextEditor*> (child))
            nameBox = editor;
    ASSERT_NE (nameBox, nullptr);

    nameBox->setText ("Lead");
    nameBox->keyPressed (KeyPress (KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&] { return answered; }));
    EXPECT_EQ (result, File()) << "a cancel, not the name typed";
    EXPECT_EQ (first<FileChooserDialogBox> (parent), nullptr) << "the dialog has gone";
}
