// The shaper unit panel and its editor window on a master tree with its undo manager,
// inside a stand-in for the main panel that records the editor requests: defaults, value
// texts, layout, Open and Close, Dice, Bi, Initialize; the window's layout and closing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ModPanelFactory.h"
#include "gui/modpanels/Mod_ShaperPanel.h"
#include "gui/modpanels/Shaper_AdvancedPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "modulation/sources/ShaperShape.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
constexpr int unitId = 19100;

struct FakeHost : juce::Component, AdvancedEditorHost
{
    void openStepSeqAdvPanel (int id, juce::Component&) override { calls.push_back ({ "openStepSeq", { id } }); }
    void openShaperAdvPanel (int id, juce::Component&) override { calls.push_back ({ "openShaper", { id } }); }
    void closeStepSeqAdvPanel (int id) override { calls.push_back ({ "closeStepSeq", { id } }); }
    void closeShaperAdvPanel (int id) override { calls.push_back ({ "closeShaper", { id } }); }
    std::vector<Call> calls;
};

struct ShaperRig
{
    explicit ShaperRig (juce::String storedShape = {})
    {
        tree = rig.unit ("M", unitId);
        if (storedShape.isNotEmpty())
        {
            juce::ValueTree shape (shaper::shapeTreeType);
            juce::StringArray entries;
            entries.addTokens (storedShape, " ", "");
            for (int i = 0; i < entries.size(); ++i)
                shape.setProperty ("S" + juce::String (i + 1), entries[i], nullptr);
            tree.appendChild (shape, nullptr);
        }
        rig.editor->addAndMakeVisible (host);
        host.setBounds (0, 0, 400, 300);
        auto made = makeModUnitPanel (unitId, 19, tree, rig.undo, *rig.data);
        panel.reset (dynamic_cast<Mod_ShaperPanel*> (made.release()));
        host.addAndMakeVisible (*panel);
        panel->setAttaches (panel->getUnitTree());
        panel->setBounds (0, 0, Mod_ShaperPanel::width, 200);
    }
    juce::ValueTree shape() const { return tree.getChildWithName (shaper::shapeTreeType); }
    // A click as the user makes it: the button's click arrives as a message.
    static void click (juce::Button& b)
    {
        b.triggerClick();
        zvtest::pump (20);
    }
    juce::String stored() const
    {
        juce::String s;
        for (int i = 1; i <= shape().getNumProperties(); ++i)
            if (shape().hasProperty ("S" + juce::String (i)))
                s << (i > 1 ? " " : "") << shape()["S" + juce::String (i)].toString();
        return s;
    }

    Rig rig;
    juce::ValueTree tree;
    FakeHost host;
    std::unique_ptr<Mod_ShaperPanel> panel;
};
} // namespace

TEST (ShaperPanel, ANewUnitGetsTheDefaultShapeAndShowsIt)
{
    ShaperRig s;
    auto& p = *s.panel;
    EXPECT_EQ (s.stored(), "0.,0.,0. 0.5,1.,0. -1.,-1.,-1.");
    ASSERT_EQ (p.display.getPoints().size(), 2u);
    // Rising to the top at the middle, then the closing line down to the bottom right.
    const auto area = p.display.getDrawingArea();
    const auto bounds = p.display.getCurvePath().getBounds();
    EXPECT_NEAR (bounds.getX(), area.getX(), 2.0f);
    EXPECT_NEAR (bounds.getRight(), area.getRight(), 2.0f);
    EXPECT_NEAR (bounds.getY(), area.getY(), 2.0f);
    EXPECT_NEAR (bounds.getBottom(), area.getBottom(), 2.0f);
    EXPECT_TRUE (p.display.getCurvePath().contains (area.getX() + area.getWidth() * 0.75f, area.getCentreY()));
    // The engine has the same list.
    std::array<float, 600> flat {};
    int count = 0;
    ASSERT_TRUE (s.rig.data->shaperPoints.read (unitId, flat.data(), count));
    EXPECT_EQ (count, 6);
    EXPECT_EQ (flat[3], 0.5f);
    EXPECT_EQ (flat[4], 1.0f);
    EXPECT_EQ (p.getPanelHeight(), 262);
    EXPECT_EQ (p.getTitleBar().dragHandle.getDragDescription(), "MA19100");
    EXPECT_EQ (p.getAccentColour(), unitAccentColour (p.theme->shaperColour));
}

TEST (ShaperPanel, ValueTexts)
{
    ShaperRig s;
    auto& p = *s.panel;
    struct Case
    {
        const char* knob;
        double v;
        bool sync;
        const char* text;
    };
    const Case cases[] = {
        { "d", 0.0, false, "0.01 Hz" }, { "d", 0.3, false, "0.16 Hz" }, { "d", 1.0, false, "10.00 Hz" },
        { "d", 0.0, true, "64" },       { "d", 0.3, true, "3" },        { "d", 1.0, true, "1/64" },
        { "e", 0.999, false, "99" },    { "f", 0.5, false, "50" },      { "g", 1.0, false, "100" },
    };
    for (const auto& c : cases)
    {
        p.toggle ("b")->setToggleState (c.sync, juce::sendNotificationSync);
        EXPECT_EQ (p.knob (c.knob)->knob.getTextFromValue (c.v), c.text) << c.knob << " " << c.v;
    }
    const std::pair<const char*, const char*> tips[] = { { "d", "Sets the running speed." },
                                                         { "e", "Sets the jitter level." },
                                                         { "f", "Adjusts the smoothness." },
                                                         { "g", "Sets the output level." } };
    for (auto [k, tip] : tips)
        EXPECT_EQ (p.knob (k)->knob.getTooltip(), tip);
    EXPECT_EQ (p.toggle ("b")->getTooltip(), "BPM synced speed");
    // Defaults as bound.
    EXPECT_NEAR ((double) s.tree["d0"], 0.3, 1e-6);
    EXPECT_NEAR ((double) s.tree["g0"], 1.0, 1e-6);
}

TEST (ShaperPanel, Layout)
{
    ShaperRig s;
    auto& p = *s.panel;
    using R = juce::Rectangle<int>;
    const std::pair<juce::Component*, R> expected[] = {
        { &p.display, R (29, 5, 228, 103) },          { &p.position, R (32, 109, 222, 5) },
        { p.knob ("d"), R (28, 144, 56, 52) },       { p.knob ("e"), R (86, 144, 56, 52) },
        { p.knob ("f"), R (144, 144, 56, 52) },      { p.knob ("g"), R (202, 144, 56, 52) },
        { p.toggle ("b"), R (28, 117, 56, 22) },     { p.toggle ("c"), R (85, 117, 56, 22) },
        { &p.diceButton, R (142, 117, 56, 22) },     { &p.openButton, R (199, 117, 59, 22) },
    };
    for (auto& [c, r] : expected)
        EXPECT_EQ (c->getBounds(), r) << c->getName();
    EXPECT_EQ (p.getDisplayBackgroundPath().getBounds(), juce::Rectangle<float> (28, 4, 230, 112));
    EXPECT_EQ (p.diceButton.getProperties()["cnrflg"].toString(), "0000");
    EXPECT_EQ (p.openButton.getProperties()["cnrflg"].toString(), "0001");

    // A display narrower than 10 px draws its frame but no curve; folding disables it.
    p.display.setSize (9, 60);
    EXPECT_TRUE (p.display.getCurvePath().isEmpty());
    EXPECT_FALSE (p.display.getFramePath().isEmpty());
    p.getFoldButton().setToggleState (true, juce::dontSendNotification);
    p.setBounds (0, 0, 24, 200);
    EXPECT_FALSE (p.display.isEnabled());
    EXPECT_FALSE (p.display.isCurveVisible());
}

TEST (ShaperPanel, ACustomShapeRendersWithoutTheEditor)
{
    const juce::String custom = "0,0.25,0 0.25,1,0.6 0.5,0.5,-0.6 0.75,0.75,0 -1.,-1.,-1.";
    ShaperRig s (custom);
    EXPECT_EQ (s.stored(), custom.replace (" ", " ")) << "construction writes nothing";
    EXPECT_FALSE (s.rig.undo.canUndo());
    auto& d = s.panel->display;
    ASSERT_EQ (d.getPoints().size(), 4u);
    const auto area = d.getDrawingArea();
    // The top of the picture at 1/4, the bottom of the shape (0.25) at the start.
    EXPECT_NEAR (d.getCurvePath().getBounds().getY(), area.getY(), 2.0f);
    EXPECT_NEAR (d.getCurvePath().getBounds().getBottom(), area.getY() + area.getHeight() * 0.75f, 2.0f);
    EXPECT_TRUE (d.getCurvePath().contains (area.getX() + area.getWidth() * 0.25f, area.getY() + 0.5f));
}

TEST (ShaperPanel, OpenDiceBiAndInitialize)
{
    ShaperRig s;
    auto& p = *s.panel;
    auto& calls = s.host.calls;

    // Open: a new undo transaction, the picture hidden, no dice; the host opens the editor.
    ShaperRig::click (p.openButton);
    ASSERT_FALSE (calls.empty());
    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (calls.back(), (Call { "openShaper", { unitId } }));
    EXPECT_FALSE (p.display.isVisible());
    EXPECT_FALSE (p.diceButton.isEnabled());
    EXPECT_FALSE (p.position.isEnabled());
    // The editor changes the shape; its close (command 1000) switches Open off and redraws.
    s.shape().setProperty ("S2", "0.25,0.5,0", nullptr);
    p.handleCommandMessage (1000);
    EXPECT_FALSE (p.openButton.getToggleState());
    EXPECT_EQ (calls.back(), (Call { "closeShaper", { unitId } }));
    EXPECT_TRUE (p.display.isVisible());
    EXPECT_TRUE (p.diceButton.isEnabled());
    EXPECT_EQ (p.display.getPoints()[1].x, 0.25f);

    // Removing the unit with the editor open closes it; closed, nothing is asked.
    ShaperRig::click (p.openButton);
    calls.clear();
    p.aboutToBeRemoved();
    EXPECT_EQ (calls, (std::vector<Call> { { "closeShaper", { unitId } } }));
    p.handleCommandMessage (1000);
    calls.clear();
    p.aboutToBeRemoved();
    EXPECT_TRUE (calls.empty());

    // Dice: a new shape in one undo step.
    s.rig.undo.beginNewTransaction();
    const auto before = s.stored();
    ShaperRig::click (p.diceButton);
    EXPECT_NE (s.stored(), before);
    EXPECT_GE (p.display.getPoints().size(), 2u);
    s.rig.undo.undo();
    EXPECT_EQ (s.stored().substring (0, before.length()), before);

    // Bi: the centre line appears once the engine reports the unit bipolar.
    auto lineHeight = [&] { return p.display.getFramePath().getBounds(); };
    const auto frameOnly = lineHeight();
    s.rig.data->sourcePolarity.publish (unitId, 1);
    ShaperRig::click (*p.toggle ("c"));
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return p.display.getFramePath().contains (p.display.getDrawingArea().getCentre()); }));
    EXPECT_EQ (lineHeight(), frameOnly);

    // Initialize: default shape and knobs, sync and Bi off.
    s.tree.setProperty ("d0", 0.8, nullptr);
    ShaperRig::click (p.diceButton);
    p.initialize();
    EXPECT_EQ (s.stored().substring (0, 30), "0.,0.,0. 0.5,1.,0. -1.,-1.,-1.");
    EXPECT_NEAR ((double) s.tree["d0"], 0.3, 1e-6);
    EXPECT_FALSE (p.toggle ("c")->getToggleState());
    ASSERT_EQ (p.display.getPoints().size(), 2u);

    // Power off disables the controls, the picture and the bar.
    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (p.knob ("d")->isEnabled());
    EXPECT_FALSE (p.openButton.isEnabled());
    EXPECT_FALSE (p.position.isEnabled());
    EXPECT_FALSE (p.display.isEnabled());
}

TEST (ShaperPanel, PositionBarFollowsThePublishedPhase)
{
    Rig rig;
    ShaperPosPanel bar (unitId, *rig.data);
    bar.setBounds (0, 0, 102, 7);
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 0.5f, 50.0f }, { 1.0f, 100.0f }, { 7.0f, 100.0f } };
    for (auto [published, width] : cases)
    {
        rig.data->unitValues.publish (unitId * 100 + 50, published);
        bar.updatePath();
        EXPECT_FLOAT_EQ (bar.getBarPath().getBounds().getWidth(), width) << published;
        if (width > 0.0f)
            EXPECT_EQ (bar.getBarPath().getBounds().getY(), 1.0f);
    }
    // An unchanged position leaves the path as it is.
    const auto before = bar.getBarPath().getBounds();
    bar.updatePath();
    EXPECT_EQ (bar.getBarPath().getBounds(), before);
    // Not showing: no frames run.
    EXPECT_FALSE (bar.isAnimating());
}

TEST (ShaperEditorWindow, LayoutClosingAndDice)
{
    ShaperRig s;
    auto window = std::make_unique<Shaper_AdvancedPanel> (s.tree, s.rig.undo, *s.rig.data, unitId, *s.panel);
    s.host.addAndMakeVisible (*window);
    window->setBounds (0, 0, 800, 300);
    using R = juce::Rectangle<int>;
    EXPECT_EQ (window->shapeEditor.getBounds(), R (10, 0, 679, 295));
    EXPECT_EQ (window->position.getBounds(), R (19, 295, 661, 5));
    EXPECT_EQ (window->controls.getBounds(), R (694, 13, 96, 256));
    EXPECT_EQ (window->closeButton.getBounds(), R (780, 280, 18, 18));
    EXPECT_EQ (window->controls.dice.getBounds(), R (0, 0, 96, 30));
    EXPECT_EQ (window->closeButton.getTooltip(), "Closes the shape editor.");
    EXPECT_EQ (window->controls.dice.getTooltip(), "Randomizes the shape. Right-click resets it.");
    // The footer's hints over the point editor follow its add/delete gesture.
    auto& editor = window->shapeEditor;
    ASSERT_GE (editor.getNumPoints(), 2);
    const struct { int mode; const char* area; const char* point; } hints[] = {
        { 0, "Double-click adds a point, or deletes the one clicked.", "Moves the point. Double-click deletes it." },
        { 1, "Right-click adds a point, or deletes the one clicked.", "Moves the point. Right-click deletes it." },
    };
    for (auto& h : hints)
    {
        editor.setAddDeleteMode (h.mode);
        EXPECT_EQ (editor.getTooltip(), h.area);
        EXPECT_EQ (editor.point (1).getTooltip(), h.point);
        EXPECT_EQ (editor.point (0).getTooltip(), "Moves the first point. It cannot be deleted.");
        EXPECT_EQ (editor.handle (1).getTooltip(), "Bends the curve between two points.");
    }
    editor.setAddDeleteMode (0);
    // Never laid out: the switch stays at double-click.
    EXPECT_TRUE (window->addDelete.getBounds().isEmpty());
    EXPECT_TRUE (window->hint.getBounds().isEmpty());
    EXPECT_EQ (window->shapeEditor.getAddDeleteMode(), 0);
    // The switch, when clicked, sets the mode.
    window->addDelete.rightClick.triggerClick();
    zvtest::pump (20);
    EXPECT_EQ (window->shapeEditor.getAddDeleteMode(), 1);

    // Dice in the window: left a random shape as one undo step, right the default.
    s.rig.undo.beginNewTransaction();
    window->controls.applyDice (0);
    EXPECT_GE (window->shapeEditor.getNumPoints(), 2);
    window->controls.applyDice (1);
    EXPECT_EQ (s.stored().substring (0, 30), "0.,0.,0. 0.5,1.,0. -1.,-1.,-1.");

    // Close asks the host only after its click has returned.
    window->closeButton.triggerClick();
    zvtest::pump (30); // the click, then the close it posts
    ASSERT_FALSE (s.host.calls.empty());
    EXPECT_EQ (s.host.calls.back(), (Call { "closeShaper", { unitId } }));

    // The unit panel deleted under the window: a close request follows, asynchronously.
    s.host.calls.clear();
    s.panel.reset();
    EXPECT_TRUE (s.host.calls.empty());
    zvtest::pump (20);
    EXPECT_EQ (s.host.calls, (std::vector<Call> { { "closeShaper", { unitId } } }));
    window.reset();

    // Small sizes give zero extents, never negative ones.
    Shaper_AdvancedPanel tiny (s.tree, s.rig.undo, *s.rig.data, unitId, s.host);
    tiny.setBounds (0, 0, 19, 4);
    EXPECT_EQ (tiny.shapeEditor.getWidth(), 0);
    EXPECT_EQ (tiny.position.getHeight(), 4);
    EXPECT_EQ (tiny.shapeEditor.getHeight(), 0);
}

TEST (ShaperPanel, SnapshotWithTheNotepad)
{
    ShaperRig s ("0,0.25,0 0.25,1,0.6 0.5,0.5,-0.6 0.75,0.75,0 -1.,-1.,-1.");
    auto noteTree = s.rig.unit ("M", 25100);
    noteTree.setProperty ("A_J_b", "Verse: more wobble\nChorus: less", nullptr);
    auto note = makeModUnitPanel (25100, 25, noteTree, s.rig.undo, *s.rig.data);
    s.host.addAndMakeVisible (*note);
    note->setAttaches (note->getUnitTree());
    note->setBounds (Mod_ShaperPanel::width + 6, 0, note->getPanelHeight(), 200);
    s.rig.data->sourcePolarity.publish (unitId, 1);
    s.panel->toggle ("c")->setToggleState (true, juce::sendNotificationSync);
    s.panel->display.drawFrame();
    s.rig.data->unitValues.publish (unitId * 100 + 50, 0.4f);
    s.panel->position.updatePath();
    zvtest::pump (50);

    const auto area = juce::Rectangle<int> (0, 0, Mod_ShaperPanel::width + 6 + note->getPanelHeight(), 200);
    for (float scale : { 1.0f, 2.0f })
    {
        auto image = s.host.createComponentSnapshot (area, true, scale);
        EXPECT_TRUE (zvtest::keepPng (image, scale == 1.0f ? "shaper-notepad-1x.png" : "shaper-notepad-2x.png"));

        auto px = [&] (juce::Component& c, juce::Point<float> p)
        {
            const auto q = s.host.getLocalPoint (&c, p);
            return image.getPixelAt ((int) (q.x * scale), (int) (q.y * scale));
        };
        auto& d = s.panel->display;
        // The dark display and the light-blue curve at the shape's top (x 0.25).
        const auto bg = px (d, { 8.0f, d.getDrawingArea().getBottom() - 3.0f });
        EXPECT_LT (bg.getBrightness(), 0.2f);
        const auto top = juce::Point<float> (d.getDrawingArea().getX() + d.getDrawingArea().getWidth() * 0.25f,
                                             d.getDrawingArea().getY() + 0.5f);
        EXPECT_GT (px (d, top).getBlue(), bg.getBlue() + 60) << top.toString();
        // The bar 40 % long.
        auto& bar = s.panel->position;
        EXPECT_GT (px (bar, { bar.getWidth() * 0.3f, 3.0f }).getBrightness(), 0.5f);
        EXPECT_LT (px (bar, { bar.getWidth() * 0.6f, 3.0f }).getBrightness(), 0.3f);
    }
}
