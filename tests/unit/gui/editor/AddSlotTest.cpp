// The add slot: its menus, geometry, painting and insertion; the add-menu and shape-combo looks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/AddComp.h"
#include "gui/frame/UnitContainers.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the container that holds the slots. The tests only add an AddComp as its child and
// never hand it over, so the slot has to find this interface through its parents. Calls are
// recorded and nothing is built.
struct FakeTarget : juce::Component, AddSlotTarget
{
    explicit FakeTarget (bool mod) : modRack (mod) {}
    bool isModulationRack() const override { return modRack; }
    void addNewUnit (int type, int index) override { added.push_back ({ type, index }); }
    bool canAddUnitOfType (int type) const override { return type != full; }
    bool modRack;
    // The one type reported as full. The default of -1 matches no type used here, so the others
    // stay allowed until a test sets it.
    int full = -1;
    // Each insertion as { type, index }, in call order, so comparing the whole vector also catches
    // an extra or a swapped call.
    std::vector<std::pair<int, int>> added;
};

// Lists the top level of the menu in order, since the iterator does not enter submenus by default.
// The flags are appended to enabled without clearing it, so pass an empty vector if positions are
// to match the items.
std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu, std::vector<bool>* enabled = nullptr)
{
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        items.push_back ({ it.getItem().itemID, it.getItem().text });
        if (enabled != nullptr)
            enabled->push_back (it.getItem().isEnabled);
    }
    return items;
}
} // namespace

TEST (AddSlot, MenusFollowTheContainerAndNeedAnEditor)
{
    paneltest::Rig rig;
    struct Case
    {
        bool inEditor, modRack;
        std::vector<std::pair<int, juce::String>> expected;
    };
    // The ids are not unique across containers: 10 and 15 stand for different units in an effect
    // lane and in the modulation rack, so ids and names are compared together.
    const std::vector<Case> cases {
        { true, false, { { 10, "Simple Delay" }, { 15, "Chorus" }, { 24, "Biquad" }, { 31, "OD/Dist" },
                         { 37, "Compressor" }, { 41, "Reverb" }, { 48, "Utility" } } },
        { true, true, { { 10, "LFO" }, { 13, "RND" }, { 15, "XY" }, { 25, "NOTEPAD" } } },
        { false, false, {} },
        { false, true, {} },
    };
    for (const auto& c : cases)
    {
        FakeTarget target (c.modRack);
        AddComp slot (2);
        target.addAndMakeVisible (slot);
        if (c.inEditor)
            rig.editor->addAndMakeVisible (target);
        EXPECT_EQ (itemsOf (slot.buildMenu()), c.expected) << c.inEditor << c.modRack;
        rig.editor->removeChildComponent (&target);
    }

    // A slot with no container offers nothing.
    AddComp loose (0);
    // The editor is present this time, so the empty menu can only come from the missing container.
    rig.editor->addAndMakeVisible (loose);
    EXPECT_EQ (loose.buildMenu().getNumItems(), 0);
}

TEST (AddSlot, InsertsAtItsIndexAndRefusesAFullType)
{
    paneltest::Rig rig;
    FakeTarget target (false);
    rig.editor->addAndMakeVisible (target);
    AddComp first (0), last (3);
    target.addAndMakeVisible (first);
    target.addAndMakeVisible (last);
    first.insertModule (15);
    last.insertModule (41);
    // FakeTarget::addNewUnit records whatever it is given, so the refusal of type 24 has to happen
    // in the slot before that call.
    target.full = 24;
    last.insertModule (24);
    const std::vector<std::pair<int, int>> expected { { 15, 0 }, { 41, 3 } };
    EXPECT_EQ (target.added, expected);

    std::vector<bool> enabled;
    itemsOf (first.buildMenu(), &enabled);
    // A full type stays in the menu greyed out, so the count is still seven. The assert also stops
    // the test before the indexing below could run past the end.
    ASSERT_EQ (enabled.size(), 7u);
    EXPECT_FALSE (enabled[2]); // Biquad: every instance is taken
    EXPECT_TRUE (enabled[0] && enabled[1] && enabled[3]);
}

TEST (AddSlot, GeometryTooltipAndPaint)
{
    AddComp slot (1);
    EXPECT_EQ (slot.getTooltip(), "Click to insert an audio effect module here");
    slot.setBounds (0, 0, 10, 100);
    // Band g = 100 - 2 * 33 = 34; y1 = 50 - 17 = 33; anchor at 90 % of the width, 3 bands up.
    EXPECT_EQ (slot.getMenuAnchor().getBounds(), juce::Rectangle<int> (9, 33 - 102, 10, 34));
    const auto box = slot.getIconPath().getBounds();
    EXPECT_NEAR (box.getWidth(), 10.0f, 0.01f);
    EXPECT_NEAR (box.getCentreY(), 50.0f, 0.01f);

    auto plain = zvtest::paintComponent (slot);
    EXPECT_TRUE (zvtest::near (zvtest::pixel (plain, 5, 50), juce::Colour (AddComp::iconColour)));
    // This point lies outside the icon and is still transparent. The same point is read again
    // below, where only the hover fill can colour it.
    EXPECT_EQ (zvtest::pixel (plain, 5, 10).getAlpha(), 0);

    slot.mouseEnter (zvtest::mouseAt (slot, { 5, 10 }));
    EXPECT_TRUE (slot.isHovered());
    auto lit = zvtest::paintComponent (slot);
    EXPECT_TRUE (zvtest::near (zvtest::pixel (lit, 5, 10), juce::Colour (AddComp::hoverColour)));
    slot.mouseExit (zvtest::mouseAt (slot, { 5, 10 }));
    EXPECT_FALSE (slot.isHovered());
}

struct MenuLooks : zvtest::LookTest
{
};

TEST_F (MenuLooks, AddMenuBackgroundIsDarkWithALightFrame)
{
    ZvShared<ZvCLAF_PopupMenu2> look;
    auto image = zvtest::paint (60, 40, [&] (juce::Graphics& g)
    { look->drawPopupMenuBackgroundWithOptions (g, 60, 40, juce::PopupMenu::Options()); });
    EXPECT_TRUE (zvtest::near (zvtest::pixel (image, 30, 20), juce::Colour (0xff202020)));
    // The background's grey has a brightness of about 0.13 (32 / 255), so 0.4 clearly tells the
    // frame from it.
    EXPECT_GT (zvtest::pixel (image, 0, 20).getBrightness(), 0.4f);
    EXPECT_GT (zvtest::pixel (image, 30, 0).getBrightness(), 0.4f);
}

TEST_F (MenuLooks, ShapeComboPicksTheIconTableByItemId)
{
    struct Case
    {
        const char* text;
        int table, index;
    };
    // The expected index counts from the start of its table and is held to the table's ends: "105"
    // gives 105 - 101 = 4, "200" would give 99 but stops at 5, and "230" stops at 9. Empty or
    // non-numeric text counts as 0 and lands on the first icon.
    const Case cases[] = { { "1", 0, 0 },    { "24", 0, 23 },  { "0", 0, 0 },    { "", 0, 0 },   { "99", 0, 23 },
                           { "101", 1, 0 },  { "105", 1, 4 },  { "200", 1, 5 },  { "201", 2, 0 }, { "230", 2, 9 },
                           { "abc", 0, 0 } };
    for (const auto& c : cases)
    {
        // No case expects -1, so an output left unwritten fails.
        int table = -1, index = -1;
        ZvCLAF_PlyFxMenu::iconForItem (c.text, table, index);
        EXPECT_EQ (table, c.table) << c.text;
        EXPECT_EQ (index, c.index) << c.text;
    }
}

TEST_F (MenuLooks, ShapeComboArrowLabelAndDisabledState)
{
    ZvShared<ZvCLAF_PlyFxMenu> look;
    juce::Component parent;
    parent.setBounds (0, 0, 200, 40);
    juce::ComboBox box;
    parent.addAndMakeVisible (box);
    box.setBounds (0, 0, 100, 20);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffff0000));
    box.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    box.setLookAndFeel (&look.get());
    box.addItem ("105", 105);
    box.setSelectedId (105, juce::dontSendNotification);

    // Without "arrowsize" the arrow takes 15 % of the width; the label gives up only 7 %.
    const auto arrow = look->arrowFor (100, 20, 0.15f);
    EXPECT_GE (arrow.getBounds().getX(), 85.0f - 0.01f);
    EXPECT_LE (arrow.getBounds().getRight(), 98.0f + 0.01f);
    EXPECT_GE (arrow.getBounds().getY(), 8.0f - 0.01f);
    juce::Label* label = nullptr;
    // JUCE's combo box keeps its label private and makes a new one when its look changes, so it is
    // searched for among the children, after setLookAndFeel.
    for (auto* c : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            label = l;
    ASSERT_NE (label, nullptr);
    look->positionComboBoxText (box, *label);
    // The width is 100 - 7 = 93, with 2 pixels off the top and bottom. The label therefore reaches
    // under the arrow's area, which starts at 85.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 2, 93, 16));
    EXPECT_EQ (label->getFont().getTypefaceName(), "Regular");

    // The arrow points down: wider at the top than at the bottom.
    auto image = zvtest::paintComponent (box);
    const auto arrowBox = arrow.getBounds();
    int topRed = 0, bottomRed = 0;
    for (int x = 80; x < 100; ++x)
    {
        topRed += zvtest::pixel (image, (float) x, arrowBox.getY() + 0.5f).getRed() > 128 ? 1 : 0;
        bottomRed += zvtest::pixel (image, (float) x, arrowBox.getBottom() - 1.0f).getRed() > 128 ? 1 : 0;
    }
    EXPECT_GT (topRed, bottomRed);
    // The icon of item 105 is stroked in the label's text colour.
    int lit = 0;
    // Stops at x = 80, short of the arrow, so its pixels cannot pass for the icon.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            lit += zvtest::pixel (image, (float) x, (float) y).getAlpha() > 100 ? 1 : 0;
    EXPECT_GT (lit, 10);

    // Only the parent is disabled; JUCE counts a component as disabled when an ancestor is.
    parent.setEnabled (false);
    auto off = zvtest::paintComponent (box);
    int iconPixels = 0, maxArrowAlpha = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const auto p = zvtest::pixel (off, (float) x, (float) y);
            if (x < 80)
                iconPixels += p.getAlpha() > 0 ? 1 : 0;
            else
                maxArrowAlpha = juce::jmax (maxArrowAlpha, (int) p.getAlpha());
        }
    EXPECT_EQ (iconPixels, 0);
    EXPECT_NEAR (maxArrowAlpha, 102, 4);
    box.setLookAndFeel (nullptr);
}

TEST (AddSlot, AClickOpensTheMenuAndDismissingItAddsNothing)
{
    paneltest::Rig rig;
    FakeTarget target (false);
    rig.editor->addAndMakeVisible (target);
    target.setBounds (0, 0, 200, 200);
    AddComp slot (1);
    target.addAndMakeVisible (slot);
    slot.setBounds (10, 50, 10, 100);
    slot.mouseEnter (zvtest::mouseAt (slot, { 5, 50 }));
    slot.mouseDown (zvtest::mouseAt (slot, { 5, 50 }));
    // The click itself clears the highlight that mouseEnter set, with no mouseExit sent.
    EXPECT_FALSE (slot.isHovered());
    // The menu window exists as soon as the click returns. Looked at before any message runs:
    // a menu closes itself on its next timer tick while JUCE deems the process not in front,
    // which depends on which windows earlier tests focused.
    EXPECT_GT (juce::PopupMenu::dismissAllActiveMenus() ? 1 : 0, 0) << "the menu was open";
    // Lets the dismissed menu deliver its result, which must not be taken for a chosen item.
    zvtest::pump (50);
    EXPECT_TRUE (target.added.empty());
    EXPECT_FALSE (slot.isHovered());

    // A disabled slot (or one whose parent is disabled) opens nothing.
    target.setEnabled (false);
    slot.mouseDown (zvtest::mouseAt (slot, { 5, 50 }));
    // The call returns whether a menu was open, so false shows that the click opened none.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}
