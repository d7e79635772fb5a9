// The seven panels in the real editor's modulation rack, built from a loaded state.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "gui/modpanels/Mod_LfoPanel.h"
#include "gui/modpanels/Mod_MidiPanels.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

// Loads a saved state into the real processor, opens its editor and checks that the modulation
// rack holds the seven panels the state names, laid out and drawn. The state travels as it would
// from a host: XML text, binary block, setStateInformation. The editor builds its rack over time,
// so the test first pumps, then waits for the panel count and for the LFO's wave and centre line,
// and only then asserts.
TEST (ModPanelsInEditor, RackBuildsThePanelsOfALoadedState)
{
    AudioPluginAudioProcessor p;
    p.prepareToPlay (48000.0, 480);
    // Z_b lists the units of the rack, and each M element holds one unit's properties. Setting c
    // on unit 10100 makes the LFO bipolar, which the centre line checks depend on.
    auto xml = juce::parseXML (R"(<ZVKALDO3FREE pluginVersion="1.02" pname="t"><mastertree
        Z_b="MOD:10100 13100 14100 11100 21100 22100 23100"><M10100 c="1"/><M13100/><M14100/><M11100/>
        <M21100/><M22100/><M23100/></mastertree></ZVKALDO3FREE>)");
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    p.setStateInformation (block.getData(), (int) block.getSize());

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    zvtest::pump (2200);
    // The main panel and its rack come later on a loaded machine: wait for them, bounded.
    auto numPanels = [&]
    {
        std::vector<Mod_ContentPanel*> found;
        zvtest::collect (*editor, found);
        return found.size();
    };
    zvtest::pumpUntil ([&] { return numPanels() >= 7u; }, 10000);
    // Seven panels may exist before the LFO has drawn itself, so its wave and centre line get
    // their own wait.
    zvtest::pumpUntil ([&]
                       {
                           std::vector<Mod_LfoPanel*> found;
                           zvtest::collect (*editor, found);
                           return found.size() == 1 && ! found[0]->display.getWavePath().isEmpty() && found[0]->centreLine.isVisible();
                       });

    std::vector<Mod_ContentPanel*> panels;
    zvtest::collect (*editor, panels);
    ASSERT_EQ (panels.size(), 7u);
    for (auto* panel : panels)
    {
        EXPECT_GT (panel->getHeight(), 100) << panel->getUnitId();
        EXPECT_FALSE (panel->getDisplayBackgroundPath().isEmpty()) << panel->getUnitId();
    }
    std::vector<Mod_LfoPanel*> lfo;
    zvtest::collect (*editor, lfo);
    ASSERT_EQ (lfo.size(), 1u);
    EXPECT_TRUE (lfo[0]->display.isVisible());
    EXPECT_FALSE (lfo[0]->display.getWavePath().isEmpty());
    EXPECT_TRUE (lfo[0]->centreLine.isVisible());
    // The editor refers to the processor, so it has to go before the processor is released and
    // destroyed.
    editor.reset();
    p.releaseResources();
}
