// The seven knob-column and read-out panels in the real editor's lane, built from a loaded
// state, with audio running: each panel is its type's, and the shifters' read-outs show
// what their engines apply.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "gui/fxpanels/FX_NarrowPanels.h"
#include "gui/fxpanels/FX_OdDistPnl.h"
#include "gui/fxpanels/FX_ShifterPanels.h"
#include "gui/fxpanels/FxSelector.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

TEST (ShifterReadoutsInEditor, LaneOfSevenWithAudioRunning)
{
    AudioPluginAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (48000.0, 480);
    // Tune at position 31 (+7 st) and Fine 0.85 (+0.35); a coarse shift of 44.19 Hz plus 12.5 Hz fine.
    auto xml = juce::parseXML (R"(<ZVKALDO3FREE pluginVersion="1.02" pname="t"><mastertree Z_f="0"
        Z_c0="FX:48100 40100 34100 50100 36100 31100 35100"><F48100/><F40100/><F34100/><F50100/>
        <F36100 b0="0.6" c0="0.625"/><F31100 b="2"/><F35100 b0="0.6458323" c0="0.85"/></mastertree></ZVKALDO3FREE>)");
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    p.setStateInformation (block.getData(), (int) block.getSize());

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::AudioBuffer<float> audio (3, 480);
    juce::MidiBuffer midi;
    auto run = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 480; ++i)
                    audio.setSample (ch, i, 0.25f * (float) std::sin (0.0576 * (b * 480 + i)));
            p.processBlock (audio, midi);
        }
    };
    run (20);
    zvtest::pump (2200);
    // The main panel and its lanes come later on a loaded machine, and the readouts poll on
    // a timer: wait for each, bounded.
    auto numPanels = [&]
    {
        std::vector<FX_TablePnl*> found;
        zvtest::collect (*editor, found);
        return found.size();
    };
    zvtest::pumpUntil ([&] { return numPanels() >= 7u; }, 10000);
    run (60); // past the shifter's control glide
    zvtest::pump (300);
    zvtest::pumpUntil ([&]
                       {
                           std::vector<FX_PchShftrPnl*> ps;
                           std::vector<FX_FrqShftrPnl*> fs;
                           zvtest::collect (*editor, ps);
                           zvtest::collect (*editor, fs);
                           return ps.size() == 1 && fs.size() == 1 && ps[0]->getReadoutText() == "+7.35 st"
                                  && fs[0]->getReadoutText() == "+56.7 Hz";
                       });

    std::vector<FX_TablePnl*> panels;
    zvtest::collect (*editor, panels);
    ASSERT_EQ (panels.size(), 7u);
    std::vector<FX_PchShftrPnl*> pitch;
    std::vector<FX_FrqShftrPnl*> shift;
    std::vector<FX_OdDistPnl*> od;
    zvtest::collect (*editor, pitch);
    zvtest::collect (*editor, shift);
    zvtest::collect (*editor, od);
    ASSERT_EQ (pitch.size(), 1u);
    ASSERT_EQ (shift.size(), 1u);
    ASSERT_EQ (od.size(), 1u);
    for (auto* panel : panels)
        EXPECT_GT (panel->getHeight(), 100) << panel->getUnitId();
    EXPECT_EQ (pitch[0]->getReadoutText(), "+7.35 st");
    EXPECT_EQ (shift[0]->getReadoutText(), "+56.7 Hz");
    EXPECT_TRUE (pitch[0]->getLabelPath().isVisible());
    EXPECT_EQ (od[0]->getModeSelector().getSelectedIndex(), 2);
    editor.reset();
    p.releaseResources();
}
