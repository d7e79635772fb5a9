// The modulation panels on a master tree with its undo manager: what their controls
// write, what the envelope follower's toggles and filter change, the 2-D LFO's second
// output, reset, and that a state survives save and load unchanged.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_EnvfPanel.h"
#include "gui/modpanels/Mod_GateSeqPanel.h"
#include "gui/modpanels/Mod_LfoPanel.h"
#include "gui/modpanels/Mod_MidiPanels.h"
#include "gui/modpanels/Mod_RndPanel.h"
#include "gui/modpanels/Mod_TdLfoPanel.h"
#include "gui/modpanels/Mod_XyPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
using Factory = std::function<std::unique_ptr<Mod_ContentPanel> (int, juce::ValueTree&, juce::UndoManager&, MasterData&)>;

// Runs the same checks over nine modulation panel types and then tests single panels in depth. A
// table from types() pairs each unit id with a factory and its expected width and accent colour;
// Placed builds the panel through that factory on a unit tree of the Rig and attaches it. The
// tests act through controls, tree properties or drops and read the result back from the tree, the
// undo history or the controls. Clicks are delivered by the message loop, so a short pump stands
// between an action and its check.
template <typename Panel>
Factory make (const char* title)
{
    // The title is captured as a bare pointer, which is fine for string literals, as they live as
    // long as the program. A temporary string would not do.
    return [title] (int id, juce::ValueTree& t, juce::UndoManager& u, MasterData& m)
    { return std::make_unique<Panel> (id, title, t, u, m); };
}

// What the shared tests need to know about one panel type. A new type also needs an entry in the
// table of expected defaults, where a missing id throws.
struct Type
{
    int id;
    Factory factory;
    // Compared with getPanelHeight(), which is the panel's width in the rack.
    int width;
    juce::Colour accent;
};

// The order is part of the contract: the single-panel tests pick entries by index, 0 for the LFO,
// 2 for the envelope follower, 3 for the 2-D LFO, 4 for MIDI note and 6 for MIDI CC. Add new types
// at the end.
std::vector<Type> types()
{
    const ZvKALDO3_ColorTheme t;
    // Scales each colour channel and cuts off the fraction, leaving alpha alone: 0x60 is 96, times
    // 0.4761905 is 45.7, stored as 45. The accents are compared exactly, so rounding instead would
    // fail.
    auto dark = [] (juce::Colour c)
    { return juce::Colour ((juce::uint8) (c.getRed() * 0.4761905f), (juce::uint8) (c.getGreen() * 0.4761905f),
                           (juce::uint8) (c.getBlue() * 0.4761905f), c.getAlpha()); };
    return {
        { 10100, make<Mod_LfoPanel> ("LFO"), 148, dark (juce::Colour (0xff00a960)) },
        { 13100, make<Mod_RndPanel> ("RND"), 148, dark (juce::Colour (0xfff8c100)) },
        { 14100, make<Mod_EnvfPanel> ("ENVF"), 200, dark (juce::Colour (0xffc82c55)) },
        { 11100, make<Mod_TdLfoPanel> ("2DLFO"), 180, dark (juce::Colour (0xff9fc24d)) },
        { 21100, make<Mod_MidiNotePanel> ("MIDI NOTE"), 89, dark (juce::Colour (0xffcbd4db)) },
        { 22100, make<Mod_MidiVelPanel> ("MIDI VELO"), 89, dark (juce::Colour (0xffcbd4db)) },
        { 23100, make<Mod_MidiCcPanel> ("MIDI CC"), 89, dark (juce::Colour (0xffcbd4db)) },
        { 15100, make<Mod_XyPanel> ("XY"), 148, dark (juce::Colour (0xfff8a39d)) },
        { 18100, make<Mod_GateSeqPanel> ("GATESQ"), 148, dark (t.gateSeqColour) },
    };
}

// One attached panel of any type. The tree is declared before the panel, so it is ready when the
// factory receives it by reference and outlives the panel on destruction. The Rig must outlive
// both.
struct Placed
{
    Placed (Rig& rig, const Type& type) : tree (rig.unit ("M", type.id))
    {
        panel = type.factory (type.id, tree, rig.undo, *rig.data);
        rig.editor->addAndMakeVisible (*panel);
        panel->setAttaches (panel->getUnitTree());
        panel->setBounds (0, 0, panel->getPanelHeight(), 200);
    }
    juce::ValueTree tree;
    std::unique_ptr<Mod_ContentPanel> panel;
};
} // namespace

TEST (ModPanels, FixedValuesAndDefaults)
{
    // Defaults each type writes on a bare unit tree, by property.
    const std::map<int, juce::StringPairArray> expected = [] {
        std::map<int, juce::StringPairArray> m;
        // Values are kept as text and compared as numbers later, so one table can hold switches,
        // ids and fractions alike.
        auto set = [&m] (int id, std::initializer_list<std::pair<const char*, const char*>> list)
        {
            for (auto& [k, v] : list)
                m[id].set (k, v);
        };
        set (10100, { { "a", "1" }, { "b", "0" }, { "c", "0" }, { "d", "1" }, { "e", "17" }, { "f0", "0.3" },
                      { "g0", "0" }, { "h0", "1" }, { "i", "0" }, { "j", "0" } });
        set (13100, { { "b", "0" }, { "c", "0" }, { "d", "0" }, { "e0", "0.3" }, { "f0", "0" }, { "g0", "1" } });
        set (14100, { { "b", "0" }, { "g", "0" }, { "c0", "0.5" }, { "d0", "0.5" }, { "e0", "0" }, { "f0", "0.3" },
                      { "h0", "0.8728" }, { "i", "0" } });
        set (11100, { { "b", "0" }, { "c", "1" }, { "d0", "0.3" }, { "e0", "0" }, { "f0", "1" } });
        set (21100, { { "b", "0" }, { "c", "60" }, { "d", "2" } });
        set (22100, { { "a", "1" } });
        set (23100, { { "b", "0" }, { "c", "0" } });
        set (15100, { { "a", "1" }, { "b0", "0.5" }, { "c0", "0.5" } });
        set (18100, { { "a", "1" }, { "b", "1" }, { "c", "1" }, { "d", "1" }, { "e0", "0.85" }, { "f0", "1" },
                      { "h0", "15" }, { "g10", "0" }, { "g25", "0" } });
        return m;
    }();

    for (const auto& type : types())
    {
        // A new rig for each type keeps the undo history empty, so canUndo() below speaks for this
        // panel alone.
        Rig rig;
        Placed p (rig, type);
        EXPECT_EQ (p.panel->getPanelHeight(), type.width) << type.id;
        EXPECT_EQ (p.panel->getAccentColour(), type.accent) << type.id;
        EXPECT_FALSE (rig.undo.canUndo()) << type.id << ": defaults are written outside the history";
        const auto& props = expected.at (type.id);
        for (auto& key : props.getAllKeys())
        {
            // Asserted first, because a missing property would read as 0 and pass wherever the
            // default is 0.
            ASSERT_TRUE (p.tree.hasProperty (juce::Identifier (key))) << type.id << " " << key;
            EXPECT_NEAR ((double) p.tree.getProperty (juce::Identifier (key)), props[key].getDoubleValue(), 1e-6)
                << type.id << " " << key;
        }
        // Every knob's ring reads its own live key.
        for (const auto& row : p.panel->getContent())
            if (auto* k = p.panel->knob (row.property))
                EXPECT_EQ (k->displayKey, type.id * 100 + row.knobIndex) << type.id << " " << row.property;
    }
}

TEST (ModPanels, StateSurvivesSaveAndLoad)
{
    for (const auto& type : types())
    {
        Rig rig;
        juce::String saved;
        {
            Placed p (rig, type);
            // Non-default values in every table row and a modulation slot.
            for (const auto& row : p.panel->getContent())
            {
                if (row.kind == PanelControl::Kind::modKnob)
                {
                    // A knob row spreads over several properties, its name plus a digit: 0 holds
                    // the knob's value and 1 the source of its first modulation slot. The source
                    // 20103 is what must later mark macro 3.
                    p.tree.setProperty (row.property + "0", 0.625, &rig.undo);
                    p.tree.setProperty (row.property + "1", 20103, &rig.undo);
                    p.tree.setProperty (row.property + "2", -40.0, &rig.undo);
                }
                else
                {
                    p.tree.setProperty (row.property, true, &rig.undo);
                }
            }
            zvtest::pump (20);
            // Taken after the pump, so that anything the panel writes in response to the changes
            // is part of the saved text.
            saved = p.tree.toXmlString();
        }
        // A fresh master tree loaded from the text: binding the panel writes nothing.
        Rig other;
        auto loaded = juce::ValueTree::fromXml (saved);
        ASSERT_TRUE (loaded.isValid());
        // Added without an undo manager, so any undo step found later can only come from the
        // panel.
        other.master.appendChild (loaded, nullptr);
        // A ValueTree handle shares its data, so a deep copy made before binding is needed to
        // notice whether the panel writes anything.
        auto copy = loaded.createCopy();
        {
            // The comparison can only succeed if the rig hands back the loaded unit for this id
            // and does not start a new one.
            Placed again (other, type);
            zvtest::pump (20);
            EXPECT_TRUE (again.tree.isEquivalentTo (copy)) << type.id << "\n"
                                                           << again.tree.toXmlString() << "\nvs\n"
                                                           << copy.toXmlString();
            EXPECT_FALSE (other.undo.canUndo()) << type.id;
            // The panel marks an entry for each macro used in its slots. Types without knob rows
            // have no slot to load, so there the entry stays 0.
            int used[8] = {};
            again.panel->collectUsedMacros (used);
            const bool hasKnobs = std::any_of (again.panel->getContent().begin(), again.panel->getContent().end(),
                                               [] (auto& r) { return r.kind == PanelControl::Kind::modKnob; });
            EXPECT_EQ (used[3], hasKnobs ? 1 : 0) << type.id << ": macro 3 is marked from a loaded slot";
        }
    }
}

TEST (ModPanels, InitializeRestoresDefaults)
{
    for (const auto& type : types())
    {
        Rig rig;
        Placed p (rig, type);
        for (const auto& row : p.panel->getContent())
        {
            if (row.kind == PanelControl::Kind::modKnob)
            {
                p.tree.setProperty (row.property + "0", 0.77, &rig.undo);
                // Puts a source into a further slot property, so the reset has to clear modulation
                // as well as the knob's own value.
                p.tree.setProperty (row.property + "3", 10101, &rig.undo);
            }
            else
            {
                p.tree.setProperty (row.property, true, &rig.undo);
            }
        }
        // Switched off as well, so that initialize has to bring the power state back.
        p.tree.setProperty ("a", false, &rig.undo);
        zvtest::pump (20);
        p.panel->initialize();
        zvtest::pump (20);
        EXPECT_TRUE ((bool) p.tree.getProperty ("a")) << type.id;
        for (const auto& row : p.panel->getContent())
        {
            if (row.kind == PanelControl::Kind::modKnob)
            {
                EXPECT_FLOAT_EQ ((float) p.tree.getProperty (row.property + "0"), row.defaultValue) << type.id;
                EXPECT_EQ ((int) p.tree.getProperty (row.property + "3"), 0) << type.id << " " << row.property;
            }
            else
            {
                // Table defaults are floats even for switches, so anything above 0.5 counts as on.
                EXPECT_EQ ((bool) p.tree.getProperty (row.property), row.defaultValue > 0.5f) << type.id;
            }
        }
    }
}

TEST (ModPanels, EnvelopeFollowerDynamicModeAndFilter)
{
    Rig rig;
    const auto t = types()[2];
    Placed p (rig, t);
    auto& panel = static_cast<Mod_EnvfPanel&> (*p.panel);
    // Applies the rules for which controls are enabled, so the checks below start from a known
    // state: with g and i both 0, Thresh and Freq are off.
    panel.updatePowerState();
    auto* thresh = panel.knob ("h");
    auto* freq = panel.knob ("d");
    EXPECT_EQ (panel.knob ("e")->knob.getName(), "Rise");
    EXPECT_EQ (panel.knob ("f")->knob.getName(), "Fall");
    EXPECT_FALSE (thresh->isEnabled());
    EXPECT_FALSE (freq->isEnabled());

    panel.toggle ("g")->triggerClick();
    zvtest::pump (20);
    EXPECT_TRUE ((bool) p.tree.getProperty ("g"));
    // The same two knobs change their meaning in dynamic mode, so name and tooltip are swapped
    // while the properties e and f stay.
    EXPECT_EQ (panel.knob ("e")->knob.getName(), "Atk/Rel");
    EXPECT_EQ (panel.knob ("f")->knob.getName(), "Hold");
    EXPECT_EQ (panel.knob ("e")->knob.getTooltip(), "Adjusts the attack/release time of the envelope.");
    EXPECT_TRUE (thresh->isEnabled());
    EXPECT_EQ (thresh->knob.getTextFromValue (0.8728), "-7.64 dB");
    EXPECT_EQ (panel.knob ("c")->knob.getTextFromValue (0.5), "0.0dB");
    EXPECT_EQ (freq->knob.getTextFromValue (0.75), "3.82 kHz");

    // A filter click writes "i" as one undo step and enables Freq; undo lights the old
    // button again after one turn of the message loop.
    rig.undo.beginNewTransaction();
    // The button's index is the value written: button 2 stores 2 in i.
    panel.filter.buttons[2]->triggerClick();
    zvtest::pump (20);
    EXPECT_EQ ((int) p.tree.getProperty ("i"), 2);
    EXPECT_TRUE (freq->isEnabled());
    ASSERT_TRUE (rig.undo.undo());
    // The tree has already changed, but the buttons follow later through the message loop, so the
    // old picture must still be there.
    EXPECT_TRUE (panel.filter.buttons[2]->getToggleState()) << "not before the loop turns";
    zvtest::pump (20);
    EXPECT_EQ ((int) p.tree.getProperty ("i"), 0);
    EXPECT_TRUE (panel.filter.buttons[0]->getToggleState());
    EXPECT_FALSE (panel.filter.buttons[2]->getToggleState());
    // Has the enabled states worked out again from the restored tree; with the filter back at 0,
    // Freq must be off.
    panel.refreshAfterSync();
    EXPECT_FALSE (freq->isEnabled());

    // Power off disables everything whatever DYN and the filter say.
    panel.getTitleBar().powerButton.triggerClick();
    zvtest::pump (20);
    // DYN is still on at this point, so a disabled Thresh shows that power takes precedence.
    EXPECT_FALSE (thresh->isEnabled());
    EXPECT_FALSE (panel.filter.isEnabled());
    EXPECT_FALSE (panel.display.isEnabled());

    // DYN off restores the labels and disables Thresh.
    panel.getTitleBar().powerButton.triggerClick();
    panel.toggle ("g")->triggerClick();
    zvtest::pump (20);
    EXPECT_EQ (panel.knob ("e")->knob.getName(), "Rise");
    EXPECT_FALSE (thresh->isEnabled());
}

TEST (ModPanels, TdLfoSecondOutputAndLetters)
{
    Rig rig;
    const auto t = types()[3];
    Placed p (rig, t);
    auto& panel = static_cast<Mod_TdLfoPanel&> (*p.panel);
    // The drag text ends in the source id. One unit offers two sources: X uses its own id 11100, Y
    // uses 11100 + 1000 = 12100.
    EXPECT_EQ (panel.xHandle.getDragDescription(), "MA11100");
    EXPECT_EQ (panel.yHandle.getDragDescription(), "MA12100");

    // A ring of another unit's knob takes the Y output as source id + 1000.
    Placed target (rig, types()[0]);
    // The 2-D LFO is 180 wide, so starting at 200 keeps the two panels from overlapping.
    target.panel->setTopLeftPosition (200, 0);
    auto& slot = target.panel->knob ("f")->slot (0);
    // Stands in for a real mouse drag: the slot is asked and then given the drop directly, with
    // the handle as source component.
    const juce::DragAndDropTarget::SourceDetails drop (panel.yHandle.getDragDescription(), &panel.yHandle, { 2, 2 });
    ASSERT_TRUE (slot.isInterestedInDragSource (drop));
    slot.itemDropped (drop);
    // Slot 0 of knob f stores its source in f1.
    EXPECT_EQ ((int) target.tree.getProperty ("f1"), 12100);

    // The letters sit inside their boxes; off, they hide with the handles disabled.
    const auto letters = panel.letters.getPath().getBounds();
    const auto xBox = panel.getLetterBox (0).toFloat(), yBox = panel.getLetterBox (1).toFloat();
    ASSERT_FALSE (letters.isEmpty());
    EXPECT_TRUE (xBox.getUnion (yBox).expanded (0.5f).contains (letters)) << letters.toString();
    // The union above would also accept both letters in one box. These two checks make the drawing
    // start in the X box and reach into the Y box.
    EXPECT_LT (letters.getX(), xBox.getRight());
    EXPECT_GT (letters.getRight(), yBox.getX());
    panel.getTitleBar().powerButton.triggerClick();
    zvtest::pump (20);
    EXPECT_FALSE (panel.letters.isVisible());
    EXPECT_FALSE (panel.yHandle.isEnabled());
    EXPECT_FALSE (panel.getTitleBar().dragHandle.isVisible());
}

TEST (ModPanels, LfoTextsFollowSync)
{
    Rig rig;
    Placed p (rig, types()[0]);
    auto& rate = p.panel->knob ("f")->knob;
    EXPECT_EQ (rate.getTextFromValue (0.3), "0.31 Hz");
    // Switching sync on changes only how the rate is read: the same 0.3 goes from a frequency to a
    // plain number.
    p.panel->toggle ("b")->triggerClick();
    zvtest::pump (20);
    EXPECT_EQ (rate.getTextFromValue (0.3), "3");
    // The text shows the share of each wave: 0.25 leaves 75 for the first and 25 for the second.
    EXPECT_EQ (p.panel->knob ("g")->knob.getTextFromValue (0.25), "75  |  25");
    EXPECT_EQ (p.panel->knob ("h")->knob.getTextFromValue (1.0), "100");

    Rig midi;
    Placed note (midi, types()[4]);
    auto& boxes = static_cast<Mod_MidiPanelBase&> (*note.panel).boxes;
    // The stored choice counts from zero while the text counts from one, so 2 reads as three
    // octaves.
    EXPECT_EQ (boxes[1]->getTextFromValue (2.0), "3 oct");
    Placed cc (midi, types()[6]);
    EXPECT_EQ (static_cast<Mod_MidiPanelBase&> (*cc.panel).boxes[0]->getTextFromValue (130.0), "CC 120");
}

TEST (ModPanels, LayoutRules)
{
    Rig rig;
    {
        Placed p (rig, types()[3]);
        auto& panel = static_cast<Mod_TdLfoPanel&> (*p.panel);
        // All columns below are offsets from this 28, the first pixel right of the title strip and
        // its margin.
        const int x = 24 + 4; // title strip and margin
        struct Case
        {
            const char* what;
            juce::Rectangle<int> actual;
            int x, w;
        };
        // The column under the display is 83 wide. Sync is flush with its right end, at 28 + 83 -
        // 29 = 82, and the letter boxes fill it as 41 + 1 + 41. The knobs start 3 px to its right,
        // at x + 86.
        const Case cases[] = {
            { "display", panel.display.getBounds(), x, 83 },
            { "sync", panel.toggle ("b")->getBounds(), x + 83 - 29, 29 },
            { "selector", panel.shapeSelector.getBounds(), x + 1, 51 },
            { "Rate", panel.knob ("d")->getBounds(), x + 86, 60 },
            { "Size", panel.knob ("f")->getBounds(), x + 86, 60 },
            { "X letters", panel.getLetterBox (0), x, 41 },
            { "Y letters", panel.getLetterBox (1), x + 42, 41 },
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (c.actual.getX(), c.x) << c.what;
            EXPECT_EQ (c.actual.getWidth(), c.w) << c.what;
        }
        EXPECT_EQ (panel.knob ("f")->getBottom(), 4 + 1 + 192 - 2) << "Size sits at the bottom";
        // Knobs in the column are stacked 58 px apart, counted up from the bottom one, so moving
        // Size moves the others with it.
        EXPECT_EQ (panel.knob ("e")->getY(), panel.knob ("f")->getY() - 58);
    }
    {
        // The filter buttons in a 52 px row: 11 px high at 1, 13, 25, 37.
        EnvFiltButton filter;
        filter.setBounds (0, 0, 60, 52);
        // Each button takes 12 px including a 1 px gap, so the last one ends at 37 + 11 = 48,
        // inside the 52 px row.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (filter.buttons[i]->getY(), 1 + 12 * i);
            EXPECT_EQ (filter.buttons[i]->getHeight(), 11);
            EXPECT_EQ (filter.buttons[i]->getX(), 5);
            EXPECT_EQ (filter.buttons[i]->getWidth(), 50);
        }
    }
    {
        // MIDI rows of 23 px from the bottom; folded, only the title strip is laid out.
        Placed p (rig, types()[4]);
        auto& panel = static_cast<Mod_MidiPanelBase&> (*p.panel);
        // The usable height for a 200 px panel is 191. Three rows of 23 take 69 from the bottom,
        // which leaves the display 191 - 69 = 122 px from y 5, ending at 127, 1 px above the first
        // box at 128.
        const int H = 200 - 8 - 1;
        EXPECT_EQ (panel.toggle ("b")->getBounds(), juce::Rectangle<int> (28, 5 + H - 23 + 1, 89 - 24 - 8, 22));
        EXPECT_EQ (panel.boxes[0]->getBounds(), juce::Rectangle<int> (28, 5 + H - 69 + 1, 57, 22));
        EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (28, 5, 57, H - 69));
        panel.getFoldButton().setToggleState (true, juce::sendNotificationSync);
        // The test sets the folded width itself, as toggling the button alone does not stand for
        // the rack's part of folding.
        panel.setSize (24, 200);
        EXPECT_FALSE (panel.display.isEnabled());
    }
}
