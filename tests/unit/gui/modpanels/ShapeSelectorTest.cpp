// The wave-shape selector: items per family, the icon grid in its call-out box, the choice
// written through the undo manager, and a grid outliving its selector.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ShapeSelComp.h"
#include "model/MasterData.h"
#include "tests/unit/gui/widgets/TestEditor.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Checks a combo box whose clicks are taken by an overlay that opens a grid of icon buttons in a
// call-out box. The rig puts one selector into a test editor, and box() and grid() find the popup
// again by searching the editor's children, so no test holds on to a box that may have closed. A
// choice travels from a grid button to the selector, then to the property it is attached to, and
// undo brings it back. Much of this arrives as messages, so the tests pump the message loop before
// they look at results. The last test needs no popup and reads rendered pixels instead.
struct SelectorRig
{
    explicit SelectorRig (int mode) : selector (std::make_unique<ShapeSelComp> (mode))
    {
        editor.setSize (1276, 836);
        editor.addAndMakeVisible (*selector);
        selector->setBounds (100, 300, 40, 20);
    }
    ~SelectorRig()
    {
        // The boxes go first, while the selector and the editor they refer to still exist.
        closeBoxes();
        selector.reset();
    }

    juce::CallOutBox* box()
    {
        for (auto* c : editor.getChildren())
            if (auto* b = dynamic_cast<juce::CallOutBox*> (c))
                return b;
        return nullptr;
    }
    PlyFxPanel* grid()
    {
        auto* b = box();
        // The call-out box adds its content as its first child, so index 0 is the grid. The result
        // is null when no box is open or the content is of another type.
        return b != nullptr && b->getNumChildComponents() > 0 ? dynamic_cast<PlyFxPanel*> (b->getChildComponent (0)) : nullptr;
    }
    void closeBoxes()
    {
        while (auto* b = box())
        {
            // dismiss() only posts a message, so the box is still a child of the editor until the
            // loop has run.
            b->dismiss();
            zvtest::pump (30);
            // The same box still being there after the wait means it did not close; leaving here
            // keeps the loop from running forever.
            if (box() == b)
                break;
        }
    }

    // Order matters: the editor takes references to data, master and undo, so it is declared after
    // them and destroyed before them.
    MasterData data;
    juce::ValueTree master { "mastertree" };
    juce::ValueTree unit { master.getOrCreateChildWithName ("M10100", nullptr) };
    juce::UndoManager undo;
    zvtest::TestEditor editor { data, master, undo };
    std::unique_ptr<ShapeSelComp> selector;
};
} // namespace

TEST (ShapeSelector, ItemsOfEachFamilyAndAComboBoxThatTakesNoClicks)
{
    const struct { int mode, count; const char* first; const char* last; } cases[] = {
        { 0, 24, "1", "24" }, { 1, 6, "101", "106" }, { 2, 10, "201", "210" },
    };
    for (const auto& c : cases)
    {
        ShapeSelComp s (c.mode);
        auto& combo = s.getComboBox();
        EXPECT_EQ (combo.getNumItems(), c.count) << c.mode;
        EXPECT_EQ (combo.getItemText (0), c.first);
        // Item indexes start at 0 and ids at 1, while the text depends on the family: in mode 2
        // the last item has index 9, id 10 and text "210".
        EXPECT_EQ (combo.getItemText (c.count - 1), c.last);
        EXPECT_EQ (combo.getItemId (0), 1);
        EXPECT_EQ (combo.getItemId (c.count - 1), c.count);
        EXPECT_EQ ((int) combo.getProperties()["typ"], c.mode);
        // Both start as true, so the check below passes only if the call really cleared them.
        bool self = true, children = true;
        combo.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << "the combo box's own menu never opens";
        // JUCE paints later children over earlier ones and offers them the mouse first, so index 1
        // puts the overlay in front of the combo box at index 0.
        EXPECT_EQ (s.getIndexOfChildComponent (&s.getOverlay()), 1) << "the overlay lies on top";
        s.setBounds (0, 0, 50, 20);
        EXPECT_EQ (combo.getBounds(), s.getOverlay().getBounds());
    }
}

TEST (ShapeSelector, GridSizesAndCellsFollowTheEditor)
{
    const struct { int mode; juce::Rectangle<int> size; int rows, cols; } cases[] = {
        { 0, { 0, 0, 242, 200 }, 6, 4 }, { 1, { 0, 0, 121, 100 }, 3, 2 }, { 2, { 0, 0, 121, 200 }, 5, 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ShapeSelComp::popupSizeFor (c.mode, 1276, 836), c.size) << c.mode;
        SelectorRig r (c.mode);
        r.selector->getOverlay().mouseDown (zvtest::mouseAt (r.selector->getOverlay(), { 5.0f, 5.0f }));
        auto* grid = r.grid();
        ASSERT_NE (grid, nullptr) << c.mode;
        EXPECT_EQ (grid->getLocalBounds(), c.size);
        EXPECT_EQ (r.box()->findColour (juce::BubbleComponent::backgroundColourId).getARGB(), 0xff212223u);

        // The cells share what is left after the margins, and fractions are cut off. Mode 0: W =
        // 238 and H = 195, so a cell is 59 by 32, and button 5 (column 1, row 1) lies at x 61, y
        // 35.
        const int W = c.size.getWidth() - 4, H = c.size.getHeight() - 1 - 4;
        const int cw = c.cols == 4 ? (int) (W * 0.25f) : (int) (W * 0.5f);
        const int ch = (int) (H * (c.rows == 6 ? 0.166666f : (c.rows == 3 ? 0.333333f : 0.2f)));
        for (int k = 0; k < PlyFxPanel::numButtons; ++k)
        {
            // All modes have the same number of buttons; those past the mode's last cell must keep
            // empty bounds.
            const bool laidOut = k < c.rows * c.cols;
            const auto expected = laidOut ? juce::Rectangle<int> (2 + (k % c.cols) * cw, 3 + (k / c.cols) * ch, cw, ch)
                                          : juce::Rectangle<int>();
            EXPECT_EQ (grid->getButton (k).getBounds(), expected) << "mode " << c.mode << " button " << k;
            EXPECT_EQ ((int) grid->getButton (k).getProperties()["wave"], k);
        }
        r.closeBoxes();
    }
    // The grid scales with the window.
    EXPECT_EQ (ShapeSelComp::popupSizeFor (0, 2552, 1672), juce::Rectangle<int> (0, 0, 484, 401));
    // An editor without a usable size gives an empty rectangle, not a negative one.
    EXPECT_EQ (ShapeSelComp::popupSizeFor (2, -5, 0), juce::Rectangle<int> ());
}

TEST (ShapeSelector, AChoiceIsWrittenThroughTheUndoManagerAndUndone)
{
    SelectorRig r (0);
    r.selector->attachToProperty (r.unit, &r.undo, "d", 1);
    EXPECT_EQ ((int) r.unit.getProperty ("d"), 1);
    // Empties the history so that the undo below can only take back the click.
    r.undo.clearUndoHistory();

    r.selector->showPopup();
    auto* grid = r.grid();
    ASSERT_NE (grid, nullptr);
    EXPECT_TRUE (grid->getButton (0).getToggleState()) << "the current choice is marked";

    // Gives the choice its own transaction, so a single undo() reverts it and nothing else.
    r.undo.beginNewTransaction();
    // Button k stands for item id k + 1, so button 6 stores 7. The click is delivered as a
    // message, hence the pump that follows.
    grid->getButton (6).triggerClick(); // third icon of the second row
    zvtest::pump (50);
    EXPECT_EQ ((int) r.unit.getProperty ("d"), 7);
    EXPECT_EQ (r.selector->getComboBox().getText(), "7") << "the icon the look draws";
    EXPECT_EQ (r.box(), nullptr) << "the box closed";

    r.undo.undo();
    zvtest::pump (20);
    EXPECT_EQ ((int) r.unit.getProperty ("d"), 1);
    EXPECT_EQ (r.selector->getComboBox().getSelectedId(), 1);
    EXPECT_EQ (r.selector->getComboBox().getText(), "1");

    // A stored id that names no item: nothing selected, the grid marks the first icon.
    r.unit.setProperty ("d", 40, nullptr);
    zvtest::pump (20);
    // JUCE reports 0 when no item is selected; mode 0 has only ids 1 to 24, so 40 matches none.
    EXPECT_EQ (r.selector->getComboBox().getSelectedId(), 0);
    r.selector->showPopup();
    ASSERT_NE (r.grid(), nullptr);
    EXPECT_TRUE (r.grid()->getButton (0).getToggleState());
    r.closeBoxes();
}

TEST (ShapeSelector, AGridWhoseSelectorWentOnlyCloses)
{
    SelectorRig r (2);
    r.selector->attachToProperty (r.unit, &r.undo, "d", 1);
    r.selector->showPopup();
    // The pointer stays usable after the selector is gone, because the box holding the grid is a
    // child of the editor.
    auto* grid = r.grid();
    ASSERT_NE (grid, nullptr);

    r.selector.reset(); // its panel was rebuilt by a state load while the box was open
    grid->getButton (3).triggerClick();
    zvtest::pump (50);
    EXPECT_EQ (r.box(), nullptr);
    // Button 3 would have stored 4; the value from attaching remains.
    EXPECT_EQ ((int) r.unit.getProperty ("d"), 1);

    // Outside an editor a click opens nothing.
    ShapeSelComp loose (0);
    // This selector has no parent, so there is no editor above it to hold a box.
    loose.setBounds (0, 0, 30, 20);
    loose.getOverlay().mouseDown (zvtest::mouseAt (loose.getOverlay(), { 3.0f, 3.0f }));
    EXPECT_EQ (r.box(), nullptr);
}

namespace
{
// Renders a component at a scale (1 or 2) the way the editor draws it.
juce::Image render (juce::Component& c, float scale)
{
    juce::Image im (juce::Image::ARGB, (int) (c.getWidth() * scale), (int) (c.getHeight() * scale), true);
    juce::Graphics g (im);
    // Scaling the graphics context makes the component draw at the higher resolution, instead of
    // enlarging a finished 1x picture.
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return im;
}

} // namespace

TEST (ShapeSelector, GridAndSelectorDrawTheirIcons)
{
    const struct { int mode; int w, h; int cells; } cases[] = { { 0, 242, 200, 24 }, { 1, 121, 100, 6 }, { 2, 121, 200, 10 } };
    for (const auto& c : cases)
    {
        ShapeSelComp owner (c.mode);
        // The grid refers to its owner, so the owner is declared first and outlives it. The 2 is
        // the zero-based cell to mark, tested below as k == 2.
        PlyFxPanel grid (c.mode, 2, owner);
        grid.setBounds (0, 0, c.w, c.h);
        for (float scale : { 1.0f, 2.0f })
        {
            const auto im = render (grid, scale);
            zvtest::keepPng (im, "selector-grid-" + juce::String (c.mode) + "-" + juce::String ((int) scale) + "x.png");
            for (int k = 0; k < c.cells; ++k)
            {
                const auto r = grid.getButton (k).getBounds().toFloat() * scale;
                int icon = 0;
                // A pixel just inside the corner serves as the cell's background; every pixel in
                // the cell that differs from it counts towards the icon.
                const auto fill = im.getPixelAt ((int) r.getX() + 2, (int) r.getY() + 2);
                for (int y = (int) r.getY(); y < (int) r.getBottom(); ++y)
                    for (int x = (int) r.getX(); x < (int) r.getRight(); ++x)
                        icon += im.getPixelAt (x, y) != fill;
                // The threshold grows with the scale: more than 10 pixels at 1x, more than 20 at
                // 2x.
                EXPECT_GT (icon, 10 * scale) << "mode " << c.mode << " cell " << k << " draws its icon";
                const bool on = k == 2;
                EXPECT_EQ (fill.getARGB(), on ? 0xffd0d0d0u : juce::Colour (grid.getButton (k).findColour (juce::TextButton::buttonColourId)).getARGB())
                    << "mode " << c.mode << " cell " << k;
            }
        }
        owner.setBounds (0, 0, 60, 24);
        // Selects the third item without notifying listeners, since only the drawing matters here.
        owner.getComboBox().setSelectedId (3, juce::dontSendNotification);
        const auto im = render (owner, 2.0f);
        zvtest::keepPng (im, "selector-" + juce::String (c.mode) + "-2x.png");
        int lit = 0;
        // At 2x the picture is 120 by 48, and only the left 90 columns are searched for bright
        // pixels.
        for (int y = 0; y < im.getHeight(); ++y)
            for (int x = 0; x < im.getWidth() * 3 / 4; ++x)
                lit += im.getPixelAt (x, y).getBrightness() > 0.5f;
        EXPECT_GT (lit, 20) << "the chosen icon shows, mode " << c.mode;
    }
}
