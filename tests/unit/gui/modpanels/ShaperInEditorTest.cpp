// The shaper and notepad panels in the real editor, built from a loaded state: the shaper
// editor opens in the routing view at its designed size without changing what the unit
// plays, closes by "Close" and with its unit, and the whole editor is pictured with it open.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "gui/modpanels/Mod_NotePanel.h"
#include "gui/modpanels/Mod_ShaperPanel.h"
#include "gui/modpanels/Shaper_AdvancedPanel.h"
#include "modulation/sources/ShaperShape.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
template <typename T>
T* findFirst (juce::Component& c)
{
    if (auto* t = dynamic_cast<T*> (&c))
        return t;
    for (auto* child : c.getChildren())
        if (auto* t = findFirst<T> (*child))
            return t;
    return nullptr;
}

const char* const stateText = R"(<ZVKALDO3FREE pluginVersion="1.02" pname="t"><mastertree Z_b="MOD:19100 25100">
    <M19100 d0="0.9" e0="0"><edtrvt S1="0,0.25,0" S2="0.25,1,0.6" S3="0.5,0.5,-0.6" S4="0.75,0.75,0" S5="-1.,-1.,-1."/></M19100>
    <M25100 A_J_b="Verse: more wobble"/></mastertree></ZVKALDO3FREE>)";

void loadState (AudioPluginAudioProcessor& p)
{
    auto xml = juce::parseXML (stateText);
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::String shapeText (AudioPluginAudioProcessor& p)
{
    auto shape = p.masterTree.getChildWithName ("M19100").getChildWithName (shaper::shapeTreeType);
    juce::String s;
    for (int i = 1; i <= 5; ++i)
        s << shape["S" + juce::String (i)].toString() << " ";
    return s;
}

// The shaper's output over a number of blocks of silence.
std::vector<float> play (AudioPluginAudioProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (3, 480);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        out.push_back (p.masterData.sourceValues.read (19100));
    }
    return out;
}
} // namespace

TEST (ShaperInEditor, EditorOpensAtItsSizeChangesNoSampleAndCloses)
{
    AudioPluginAudioProcessor withEditor, alone;
    for (auto* p : { &withEditor, &alone })
    {
        p->prepareToPlay (48000.0, 480);
        loadState (*p);
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor (withEditor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    zvtest::pump (2200);
    // Later on a loaded machine: wait for the rack's panels, bounded.
    zvtest::pumpUntil ([&] { return findFirst<Mod_ShaperPanel> (*editor) != nullptr && findFirst<Mod_NotePanel> (*editor) != nullptr; }, 10000);

    auto* panel = findFirst<Mod_ShaperPanel> (*editor);
    ASSERT_NE (panel, nullptr);
    auto* note = findFirst<Mod_NotePanel> (*editor);
    ASSERT_NE (note, nullptr);
    EXPECT_EQ (note->editor.getText(), "Verse: more wobble");
    EXPECT_EQ (panel->display.getPoints().size(), 4u);
    const auto storedBefore = shapeText (withEditor);

    // Open: the editor replaces the routing view's content 50 ms later.
    panel->openButton.setToggleState (true, juce::sendNotificationSync);
    zvtest::pump (300);
    auto* main = findFirst<Plugin_MainPanel> (*editor);
    ASSERT_NE (main, nullptr);
    auto* window = dynamic_cast<Shaper_AdvancedPanel*> (main->routingView.getShaperEditor());
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (main->routingView.analyser.isVisible());
    EXPECT_EQ (window->shapeEditor.getNumPoints(), 4);
    EXPECT_EQ (window->shapeEditor.getDrawingArea().getWidth(), 832.0f);
    EXPECT_EQ (window->shapeEditor.getDrawingArea().getHeight(), 192.0f);

    // Its commit wrote nothing and the unit plays as before, sample for sample.
    EXPECT_EQ (shapeText (withEditor), storedBefore);
    const auto a = play (withEditor, 200), b = play (alone, 200);
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR (a[i], b[i], 1e-6f) << "block " << i;

    // The editor pictured with the shaper editor open.
    for (float scale : { 1.0f, 2.0f })
    {
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        EXPECT_TRUE (zvtest::keepPng (image, scale == 1.0f ? "shaper-editor-1x.png" : "shaper-editor-2x.png"));
        // A marker of the light point colour at P1 (x 0.25, y 1).
        const auto p1 = editor->getLocalPoint (&window->shapeEditor, window->shapeEditor.point (1).getBounds().getCentre());
        const auto c = image.getPixelAt ((int) (p1.x * scale), (int) (p1.y * scale));
        EXPECT_GT (c.getBrightness(), 0.6f) << p1.toString();
    }

    // An added point is stored after 100 ms; the editor's undo takes it back and the
    // markers follow.
    withEditor.undoManager.beginNewTransaction();
    window->shapeEditor.addPointAt ({ 9 + 832 * 7 / 8, 8 + 96 });
    ASSERT_EQ (window->shapeEditor.getNumPoints(), 5);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return shapeText (withEditor) != storedBefore; }));
    auto* pluginEditor = dynamic_cast<AudioPluginAudioProcessorEditor*> (editor.get());
    ASSERT_NE (pluginEditor, nullptr);
    pluginEditor->undoOrRedo (false);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return window->shapeEditor.getNumPoints() == 4; }));
    EXPECT_EQ (shapeText (withEditor), storedBefore);

    // "Close": the window goes, "Open" switches off, the routing view comes back.
    window->closeButton.triggerClick();
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return main->routingView.getShaperEditor() == nullptr && main->routingView.analyser.isVisible(); }));
    EXPECT_FALSE (panel->openButton.getToggleState());
    EXPECT_TRUE (main->routingView.analyser.isVisible());
    EXPECT_TRUE (panel->display.isVisible());

    // Open again, then remove the unit: the editor closes with it.
    panel->openButton.setToggleState (true, juce::sendNotificationSync);
    zvtest::pumpUntil ([&] { return main->routingView.getShaperEditor() != nullptr; });
    ASSERT_NE (main->routingView.getShaperEditor(), nullptr);
    main->modRack.getContent().removeUnit (19100);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return main->routingView.getShaperEditor() == nullptr && main->routingView.analyser.isVisible(); }));
    EXPECT_EQ (findFirst<Mod_ShaperPanel> (*editor), nullptr);
    EXPECT_TRUE (main->routingView.analyser.isVisible());

    editor.reset();
    for (auto* p : { &withEditor, &alone })
        p->releaseResources();
}
