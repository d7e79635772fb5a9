// The step sequencer's panel and its large editor in the real editor chain: a new unit's
// defaults, Dice, the editor's layout, links and shapes with undo, the first/last range
// outside the undo history, every way the editor closes, and the value texts of both
// sequencers. Set ZV_PNG_DIR to keep the images.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "gui/modpanels/Mod_GateSeqPanel.h"
#include "gui/modpanels/Mod_StepSeqPanel.h"
#include "gui/modpanels/StepSeq_AdvancedPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "modulation/sources/SeqCores.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

namespace
{
constexpr int unitId = 17100;

juce::Image render (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

// The processor, its editor with the main panel built, and a step sequencer added to the
// modulation rack as a user adds one.
struct EditorScene
{
    EditorScene()
    {
        paneltest::ignoreXErrors();
        processor.prepareToPlay (48000.0, 480);
        editor.reset (dynamic_cast<AudioPluginAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setSize (AudioPluginAudioProcessorEditor::baseWidth, AudioPluginAudioProcessorEditor::baseHeight);
        // The editor builds its main panel a second after it opens, then clears the history.
        zvtest::pump (1100);
        zvtest::pumpUntil ([this] { return editor->getMainPanel() != nullptr; }, 10000);
        main = editor->getMainPanel();
        main->addAndMakeVisible (main->routingView);
        addUnit();
    }
    ~EditorScene()
    {
        editor.reset();
        processor.releaseResources();
    }

    Mod_CenterContent& rack() { return main->modRack.getContent(); }
    void addUnit()
    {
        processor.undoManager.beginNewTransaction();
        rack().addNewUnit (17, 0);
        zvtest::pumpUntil ([this] { return ! rack().isOrderWritePending(); });
    }
    Mod_StepSeqPanel* panel() { return dynamic_cast<Mod_StepSeqPanel*> (rack().findPanel (unitId)); }
    StepSeq_AdvancedPanel* stepEditor()
    {
        return dynamic_cast<StepSeq_AdvancedPanel*> (main->routingView.getStepSeqEditor());
    }
    juce::ValueTree unit() { return processor.masterTree.getChildWithName ("M" + juce::String (unitId)); }
    StepSeq_AdvancedPanel* openEditor()
    {
        panel()->open.triggerClick();
        return waitForEditor (unitId);
    }
    // The unit's editor opens 50 ms after Open, later on a loaded machine.
    StepSeq_AdvancedPanel* waitForEditor (int id)
    {
        zvtest::pumpUntil ([this, id] { return stepEditor() != nullptr && stepEditor()->getUnitId() == id; });
        return stepEditor();
    }

    AudioPluginAudioProcessor processor;
    std::unique_ptr<AudioPluginAudioProcessorEditor> editor;
    Plugin_MainPanel* main = nullptr;
};

// A press and release of the left or right mouse button in the middle of a button.
void clickWith (juce::Component& button, bool right)
{
    const juce::ModifierKeys mods (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    button.mouseDown (zvtest::mouseAt (button, centre, mods));
    button.mouseUp (zvtest::mouseAt (button, centre, mods));
}

// What a step bar of a multi-slider shows: its shape and the steps joined to it.
struct Shown
{
    int shape, joined;
    bool visible;
    bool operator== (const Shown& o) const { return shape == o.shape && joined == o.joined && visible == o.visible; }
};
Shown shownStep (Mslider& m, int k)
{
    auto& s = m.step (k);
    return { (int) s.getProperties()["shape"], (int) s.getProperties()["numconnect"], s.isVisible() };
}
// What the tree says the same step should show.
Shown expectedStep (const juce::ValueTree& unit, int k)
{
    auto link = [&] (int s) { return s >= 0 && s < 15 && unit.getProperty ("j" + juce::String (10 + s)).toString().getIntValue() > 0; };
    int joined = 0;
    while (link (k + joined))
        ++joined;
    return { juce::jlimit (0, 6, unit.getProperty ("i" + juce::String (10 + k)).toString().getIntValue()), joined,
             ! link (k - 1) };
}
} // namespace

TEST (StepSeqPanel, RateGateAndLevelTextsOfBothSequencers)
{
    paneltest::Rig rig;
    auto stepTree = rig.unit ("M", unitId);
    Mod_StepSeqPanel step (unitId, "STPSQ", stepTree, rig.undo, *rig.data);
    rig.editor->addAndMakeVisible (step);
    step.setAttaches (step.getUnitTree());
    auto gateTree = rig.unit ("M", 18100);
    Mod_GateSeqPanel gate (18100, "GATESQ", gateTree, rig.undo, *rig.data);
    rig.editor->addAndMakeVisible (gate);
    gate.setAttaches (gate.getUnitTree());

    SharedTablePtr curves;
    const auto hz = [&] (float v) { return juce::String (freeStepRate (*curves, v), 2) + " Hz"; };
    struct Case
    {
        bool stepSeq, sync;
        double v;
        juce::String text;
    };
    const Case cases[] = {
        { true, true, 0.63, "1/4" },      { true, true, 0.0, "64" },        { true, true, 1.0, "1/64" },
        { true, false, 0.0, "0.01 Hz" },  { true, false, 1.0, "64.00 Hz" }, { true, false, 0.85, "27.09 Hz" },
        { true, false, 0.63, hz (0.63f) }, { true, false, 2.0, "64.00 Hz" }, { true, false, -1.0, "0.01 Hz" },
        { false, true, 0.85, "1/16" },    { false, false, 0.85, "27.09 Hz" }, { false, false, 1.0, "64.00 Hz" },
    };
    for (const auto& c : cases)
    {
        auto* sync = c.stepSeq ? step.toggle ("b") : gate.toggle ("b");
        sync->setToggleState (c.sync, juce::sendNotificationSync);
        auto& rate = (c.stepSeq ? step.knob ("d") : gate.knob ("e"))->knob;
        EXPECT_EQ (rate.getTextFromValue (c.v), c.text) << (c.stepSeq ? "step " : "gate ") << c.sync << " " << c.v;
    }
    EXPECT_NE (hz (0.63f), "12.61 Hz") << "not the 20 Hz curve of the other rate knobs";
    EXPECT_EQ (gate.stepCount.getTextFromValue (7.9), "8");

    const std::tuple<const char*, double, const char*> others[] = {
        { "f", 0.0, "50%" }, { "f", 1.0, "100%" }, { "f", 0.51, "75%" }, { "e", 0.0, "0" },
        { "e", 0.999, "99" }, { "g", 1.0, "100" }, { "g", 0.5, "50" },
    };
    for (auto [letter, v, text] : others)
        EXPECT_EQ (step.knob (letter)->knob.getTextFromValue (v), text) << letter << " " << v;
}

TEST (StepSeqPanel, NewUnitDiceAndLayoutInTheEditor)
{
    EditorScene s;
    auto* p = s.panel();
    ASSERT_NE (p, nullptr);
    zvtest::pump (400);
    auto unit = s.unit();

    // A new unit: sync on, Rate "1/4", Gate "100%", Level "100", Jitter "0", steps 1..16, all flat at 0.
    auto text = [&] (const char* letter) { auto& k = p->knob (letter)->knob; return k.getTextFromValue (k.getValue()); };
    EXPECT_EQ (text ("d"), "1/4");
    EXPECT_EQ (text ("f"), "100%");
    EXPECT_EQ (text ("g"), "100");
    EXPECT_EQ (text ("e"), "0");
    EXPECT_EQ (p->range.getMinValue(), 0.0);
    EXPECT_EQ (p->range.getMaxValue(), 15.0);
    EXPECT_EQ ((int) unit.getProperty ("k"), 0);
    EXPECT_EQ ((int) unit.getProperty ("l"), 15);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ ((float) unit.getProperty ("h" + juce::String (10 + k)), 0.0f);
    EXPECT_EQ (p->getPanelHeight(), 262);

    // Layout: display 16 x 14 px steps under the range, four 56 px knobs, three 56 px buttons and Open.
    const int x = 24 + 4, y = 4, h = p->getHeight() - 8;
    EXPECT_EQ (p->display.getBounds(), juce::Rectangle<int> (x + 3, y + 18, 224, h - 52 - 5 - 23 - 18 - 3));
    EXPECT_EQ (p->range.getBounds(), juce::Rectangle<int> (x + 3, y + 3, 224, 14));
    EXPECT_EQ (p->display.steps.step (15).getBounds().getX(), 15 * 14);
    EXPECT_EQ (p->knob ("g")->getBounds(), juce::Rectangle<int> (x + 174, y + h - 52, 56, 52));
    EXPECT_EQ (p->open.getBounds(), juce::Rectangle<int> (x + 171, y + h - 52 - 5 - 22, 59, 22));

    // Dice: left click random steps, right click all cleared; the display follows 20 ms later.
    auto allShown = [&]
    {
        for (int k = 0; k < 16; ++k)
            if (! (shownStep (p->display.steps, k) == expectedStep (unit, k)))
                return false;
        return true;
    };
    auto clickDice = [&] (bool right) { clickWith (p->dice, right); };
    s.processor.undoManager.beginNewTransaction();
    clickDice (false);
    EXPECT_EQ (p->dice.rightClick, 0);
    juce::StringArray values;
    int links = 0, shaped = 0;
    for (int k = 0; k < 16; ++k)
    {
        values.addIfNotAlreadyThere (unit.getProperty ("h" + juce::String (10 + k)).toString());
        shaped += (int) unit.getProperty ("i" + juce::String (10 + k)) != 0 ? 1 : 0;
        links += k < 15 && (int) unit.getProperty ("j" + juce::String (10 + k)) != 0 ? 1 : 0;
    }
    EXPECT_GT (values.size(), 8);
    EXPECT_GT (shaped, 0);
    EXPECT_GT (links, 0);
    EXPECT_TRUE (zvtest::pumpUntil (allShown));

    // The writes joined the open transaction: one undo takes them all back.
    s.processor.undoManager.undo();
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ ((float) unit.getProperty ("h" + juce::String (10 + k)), 0.0f);

    clickDice (false);
    zvtest::pump (60);
    clickDice (true);
    EXPECT_EQ (p->dice.rightClick, 1);
    EXPECT_TRUE (zvtest::pumpUntil (allShown));
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ ((float) unit.getProperty ("h" + juce::String (10 + k)), 0.0f);
        EXPECT_EQ (shownStep (p->display.steps, k), (Shown { 0, 0, true })) << k;
    }

    // The unit panel's range writes through the undo manager.
    s.processor.undoManager.beginNewTransaction();
    p->range.setMinValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) unit.getProperty ("k"), 2);
    s.processor.undoManager.undo();
    EXPECT_EQ ((int) unit.getProperty ("k"), 0);

    // Power off hides the range and greys the rest; folding greys the display only.
    p->getTitleBar().powerButton.triggerClick();
    zvtest::pump (20);
    EXPECT_FALSE (p->range.isVisible());
    for (juce::Component* c : { (juce::Component*) &p->display, (juce::Component*) &p->dice, (juce::Component*) &p->open,
                                (juce::Component*) p->knob ("d"), (juce::Component*) p->toggle ("c") })
        EXPECT_FALSE (c->isEnabled());
    p->getTitleBar().powerButton.triggerClick();
    zvtest::pump (20);
    EXPECT_TRUE (p->range.isVisible());
    EXPECT_TRUE (p->display.isEnabled());
    const auto knobBounds = p->knob ("d")->getBounds();
    p->getFoldButton().setToggleState (true, juce::sendNotificationSync);
    p->resized();
    EXPECT_FALSE (p->display.isEnabled());
    EXPECT_EQ (p->knob ("d")->getBounds(), knobBounds);
    p->getFoldButton().setToggleState (false, juce::sendNotificationSync);

    // Initialize: every control and step back to a new unit's.
    unit.setProperty ("h12", 0.7f, nullptr);
    unit.setProperty ("i12", 4, nullptr);
    unit.setProperty ("j12", 1, nullptr);
    p->knob ("f")->knob.setValue (0.2, juce::sendNotificationSync);
    p->toggle ("b")->setToggleState (false, juce::sendNotificationSync);
    p->toggle ("c")->setToggleState (true, juce::sendNotificationSync);
    p->range.setMinValue (4.0, juce::sendNotificationSync);
    p->initialize();
    zvtest::pump (60);
    EXPECT_EQ ((float) unit.getProperty ("h12"), 0.0f);
    EXPECT_EQ (shownStep (p->display.steps, 12), (Shown { 0, 0, true }));
    EXPECT_EQ (text ("f"), "100%");
    EXPECT_EQ (text ("d"), "1/4");
    EXPECT_FALSE ((bool) unit.getProperty ("c"));
    EXPECT_EQ ((int) p->display.steps.step (0).getProperties()["biflag"], 0);
    EXPECT_EQ ((int) unit.getProperty ("k"), 0);

    for (float scale : { 1.0f, 2.0f })
        zvtest::keepPng (render (*p, scale), scale == 1.0f ? "stepseq-panel-1x.png" : "stepseq-panel-2x.png");
}

TEST (StepSeqPanel, EditorLinksShapesRangeAndClose)
{
    EditorScene s;
    auto* p = s.panel();
    ASSERT_NE (p, nullptr);
    zvtest::pump (400);
    auto unit = s.unit();
    auto& undo = s.processor.undoManager;

    auto* ed = s.openEditor();
    ASSERT_NE (ed, nullptr);
    EXPECT_EQ (ed->getBounds(), s.main->routingView.getEditorArea());
    EXPECT_FALSE (s.main->routingView.analyser.isVisible());
    EXPECT_TRUE (p->open.getToggleState());
    EXPECT_FALSE (p->display.isVisible());
    EXPECT_FALSE (p->range.isVisible());
    EXPECT_FALSE (p->dice.isEnabled());

    // The six rectangles at 1000 x 420.
    ed->setSize (1000, 420);
    EXPECT_EQ (ed->range.getBounds(), juce::Rectangle<int> (15, 3, 832, 14));
    EXPECT_EQ (ed->steps.getBounds(), juce::Rectangle<int> (15, 22, 832, 228));
    EXPECT_EQ (ed->links.getBounds(), juce::Rectangle<int> (15, 252, 832, 33));
    EXPECT_EQ (ed->shapes.getBounds(), juce::Rectangle<int> (15, 287, 832, 124));
    EXPECT_EQ (ed->dice.getBounds(), juce::Rectangle<int> (865, 21, 125, 53));
    EXPECT_EQ (ed->close.getBounds(), juce::Rectangle<int> (974, 394, 19, 19));
    EXPECT_EQ (ed->steps.step (15).getBounds().getX(), 15 * 52) << "full-size steps";
    EXPECT_EQ (ed->links.link (3).getBounds().getX(), 4 * 52) << "the link of j13 stands in the fifth column";
    auto& first = ed->shapes.selector (0);
    EXPECT_EQ (first.buttons[3].getBounds(), juce::Rectangle<int> (0, 93, 26, 31));
    EXPECT_EQ (first.buttons[6].getBounds(), juce::Rectangle<int> (26, 93, 26, 31));
    EXPECT_FALSE (first.buttons[3].isConnectedOnBottom());
    EXPECT_FALSE (first.buttons[3].isConnectedOnLeft());
    EXPECT_TRUE (first.buttons[3].isConnectedOnRight());
    EXPECT_FALSE (first.buttons[6].isConnectedOnRight());

    // Link j13: the fifth step joins the fourth and its selector rests; unlinked, it returns.
    ed->links.link (3).triggerClick();
    zvtest::pump (20);
    EXPECT_TRUE ((bool) unit.getProperty ("j13"));
    EXPECT_FALSE (ed->shapes.selector (4).isEnabled());
    EXPECT_TRUE (ed->shapes.selector (3).isEnabled());
    EXPECT_EQ (shownStep (ed->steps, 3), (Shown { 0, 1, true }));
    EXPECT_FALSE (ed->steps.step (4).isVisible());
    ed->links.link (3).triggerClick();
    zvtest::pump (20);
    EXPECT_TRUE (ed->shapes.selector (4).isEnabled());
    EXPECT_TRUE (ed->steps.step (4).isVisible());

    // "Up curve shape" on the first step: "i10" = 5 and the step redrawn at once; undo
    // brings the old shape back to the tree, the selector and the step.
    undo.beginNewTransaction();
    EXPECT_EQ (first.buttons[5].getTooltip(), "Up curve shape");
    first.buttons[5].triggerClick();
    zvtest::pump (10);
    EXPECT_EQ ((int) unit.getProperty ("i10"), 5);
    EXPECT_EQ (shownStep (ed->steps, 0).shape, 5);
    undo.beginNewTransaction();
    undo.undo();
    zvtest::pump (20);
    EXPECT_EQ ((int) unit.getProperty ("i10"), 0);
    EXPECT_TRUE (first.buttons[0].getToggleState());
    EXPECT_FALSE (first.buttons[5].getToggleState());
    EXPECT_EQ (first.currentShape, 0);
    EXPECT_EQ (shownStep (ed->steps, 0).shape, 0);

    // First and last step moved in the editor: no undo step.
    undo.beginNewTransaction();
    const int before = undo.getNumActionsInCurrentTransaction();
    ed->range.setMinValue (3.0, juce::sendNotificationSync);
    ed->range.setMaxValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) unit.getProperty ("k"), 3);
    EXPECT_EQ ((int) unit.getProperty ("l"), 9);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), before);
    EXPECT_EQ (p->range.getMinValue(), 3.0) << "the panel's range follows the tree";

    // Dice in the editor: right click clears, the steps follow 20 ms later.
    for (int k = 0; k < 16; ++k)
        unit.setProperty ("i" + juce::String (10 + k), k % 7, nullptr);
    unit.setProperty ("j20", 1, nullptr);
    zvtest::pump (20);
    clickWith (ed->dice, true);
    zvtest::pump (60);
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ (shownStep (ed->steps, k), (Shown { 0, 0, true })) << k;
        EXPECT_TRUE (ed->shapes.selector (k).buttons[0].getToggleState()) << k;
        EXPECT_TRUE (ed->shapes.selector (k).isEnabled()) << k;
    }

    // Gate, Level and Bi reach the editor's steps.
    p->knob ("f")->knob.setValue (0.25, juce::sendNotificationSync);
    p->toggle ("c")->triggerClick();
    zvtest::pump (40);
    // The steps follow on a timer, later on a loaded machine: wait for them, bounded.
    zvtest::pumpUntil ([&] { return (float) ed->steps.step (0).getProperties()["gate"] == 0.25f && (int) ed->steps.step (0).getProperties()["biflag"] == 1; });
    EXPECT_FLOAT_EQ ((float) ed->steps.step (0).getProperties()["gate"], 0.25f);
    EXPECT_EQ ((int) ed->steps.step (0).getProperties()["biflag"], 1);

    // A picture of the real editor with the step editor open.
    for (int k = 0; k < 16; ++k)
    {
        unit.setProperty ("h" + juce::String (10 + k), 0.1 + 0.05 * k, nullptr);
        unit.setProperty ("i" + juce::String (10 + k), k % 7, nullptr);
    }
    unit.setProperty ("j15", 1, nullptr);
    ed->setBounds (s.main->routingView.getEditorArea());
    zvtest::pump (60);
    s.processor.masterData.unitValues.publish (unitId * 100 + 50, 2.0f);
    zvtest::pump (150);
    zvtest::keepPng (render (*s.editor, 1.0f), "stepseq-editor-open-1x.png");
    zvtest::keepPng (render (*ed, 2.0f), "stepseq-editor-2x.png");

    // Close: the editor goes, Open goes off and the display, range and Dice come back.
    ed->close.triggerClick();
    zvtest::pump (20);
    EXPECT_EQ (s.stepEditor(), nullptr);
    EXPECT_FALSE (p->open.getToggleState());
    EXPECT_TRUE (p->display.isVisible());
    EXPECT_TRUE (p->range.isVisible());
    EXPECT_TRUE (p->dice.isEnabled());
    zvtest::pump (150);
    zvtest::pumpUntil ([&] { return s.main->routingView.analyser.isVisible(); }); // later under load
    EXPECT_TRUE (s.main->routingView.analyser.isVisible());
    EXPECT_EQ (shownStep (p->display.steps, 5), (Shown { 5, 1, true })) << "the steps as the editor left them";
}

TEST (StepSeqPanel, EveryCloseLeavesNothingBehind)
{
    EditorScene s;
    zvtest::pump (400);
    auto& view = s.main->routingView;

    // Removing the unit with its editor open closes the editor first.
    ASSERT_NE (s.openEditor(), nullptr);
    s.rack().removeUnit (unitId);
    EXPECT_EQ (s.stepEditor(), nullptr);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return view.analyser.isVisible(); }));

    // A state load rebuilds the rack: the editor goes with its panel.
    s.addUnit();
    ASSERT_NE (s.openEditor(), nullptr);
    juce::XmlElement state ("ZVKALDO3FREE");
    state.createNewChildElement ("mastertree")->setAttribute ("Z_b", "MOD:17100 17101");
    s.processor.loadStateXml (&state, "Loaded");
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return s.stepEditor() == nullptr && s.rack().findPanel (17101) != nullptr; }));
    EXPECT_EQ (s.stepEditor(), nullptr);
    ASSERT_NE (s.panel(), nullptr);
    EXPECT_FALSE (s.panel()->open.getToggleState());

    // Opening another unit's editor closes the first and switches its Open off; a late
    // close of the first leaves the second open.
    ASSERT_NE (s.openEditor(), nullptr);
    auto* second = dynamic_cast<Mod_StepSeqPanel*> (s.rack().findPanel (17101));
    ASSERT_NE (second, nullptr);
    second->open.triggerClick();
    ASSERT_NE (s.waitForEditor (17101), nullptr);
    EXPECT_EQ (s.stepEditor()->getUnitId(), 17101);
    EXPECT_FALSE (s.panel()->open.getToggleState());
    s.main->closeStepSeqAdvPanel (unitId);
    zvtest::pump (20);
    ASSERT_NE (s.stepEditor(), nullptr);
    EXPECT_TRUE (second->open.getToggleState());
    second->open.triggerClick();
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return s.stepEditor() == nullptr; }));

    // Open switched off again within the 50 ms: no editor appears.
    s.panel()->open.triggerClick();
    s.panel()->open.triggerClick();
    zvtest::pump (120);
    EXPECT_EQ (s.stepEditor(), nullptr);

    // Undoing the insert of a unit whose editor is open.
    s.processor.undoManager.beginNewTransaction();
    s.rack().addNewUnit (17, 0);
    zvtest::pump (60);
    auto* added = dynamic_cast<Mod_StepSeqPanel*> (s.rack().findPanel (17102));
    ASSERT_NE (added, nullptr);
    added->open.triggerClick();
    ASSERT_NE (s.waitForEditor (17102), nullptr);
    s.editor->undoOrRedo (false);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return s.rack().findPanel (17102) == nullptr && s.stepEditor() == nullptr; }));
    EXPECT_EQ (s.stepEditor(), nullptr);

    // A unit panel deleted without warning: the editor closes on a later message, never
    // inside the panel's deletion.
    auto stray = std::make_unique<juce::Component>();
    view.openStepSeqAdvPanel (unitId, *stray);
    ASSERT_NE (s.waitForEditor (unitId), nullptr);
    stray.reset();
    EXPECT_NE (s.stepEditor(), nullptr) << "not inside the deletion";
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return s.stepEditor() == nullptr; }));

    // And the editor still open when the whole editor window goes.
    ASSERT_NE (s.openEditor(), nullptr);
    s.editor.reset();
}

TEST (StepSeqPanel, StoredShapesAndStepsOutOfRangeAreClamped)
{
    EditorScene s;
    zvtest::pump (400);
    auto unit = s.unit();
    auto* p = s.panel();
    const std::pair<juce::var, int> cases[] = { { 99, 6 }, { -5, 0 }, { "abc", 0 }, { 6, 6 }, { 3, 3 },
                                                { std::numeric_limits<double>::quiet_NaN(), 0 } };
    for (int k = 0; k < (int) std::size (cases); ++k)
        unit.setProperty ("i" + juce::String (10 + k), cases[k].first, nullptr);
    unit.setProperty ("k", -3, nullptr);
    unit.setProperty ("l", 40, nullptr);
    p->refreshSteps();
    auto* ed = s.openEditor();
    ASSERT_NE (ed, nullptr);
    ed->setSize (1000, 420);
    zvtest::pump (40);
    for (int k = 0; k < (int) std::size (cases); ++k)
    {
        EXPECT_EQ (shownStep (p->display.steps, k).shape, cases[k].second) << k;
        EXPECT_EQ (shownStep (ed->steps, k).shape, cases[k].second) << k;
        EXPECT_TRUE (ed->shapes.selector (k).buttons[(size_t) cases[k].second].getToggleState()) << k;
    }
    // The range shows steps 1 and 16: the inner edges of the first and the last cell drawn.
    auto edges = [] (juce::Component& range, int cell)
    {
        auto image = render (range, 1.0f);
        const int w = range.getWidth();
        return image.getPixelAt (cell - 1, 1) != image.getPixelAt (cell / 2, 1)
               && image.getPixelAt (w - cell, 1) != image.getPixelAt (w - cell / 2, 1);
    };
    EXPECT_TRUE (edges (ed->range, 52));
    ed->close.triggerClick();
    zvtest::pump (20);
    EXPECT_TRUE (edges (p->range, 14));
}
