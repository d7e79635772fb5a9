// Every modulatable control of every effect type, through the panel the editor builds and
// the engine the lane builds: a source on that one control moves exactly the ring its
// panel draws, and no other knob-sum key of the unit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/widgets/ModTargetPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
struct Ring
{
    juce::String property;
    ModTargetPanel* control;
};

// The panel's modulatable knobs and buttons with the property each is bound to.
std::vector<Ring> ringsOf (FX_TablePnl& p)
{
    std::vector<Ring> rings;
    for (int i = 0; i < p.getNumControls(); ++i)
        if (auto* m = dynamic_cast<ModTargetPanel*> (p.getControl (i)))
            rings.push_back ({ p.getContent()[(size_t) i].property, m });
    return rings;
}
} // namespace

TEST (ModulationRings, EachControlsSourceMovesOnlyItsOwnRing)
{
    constexpr int source = 10001;
    constexpr float sourceValue = 0.5f, depthPercent = 40.0f, expected = 0.2f;
    // Knob sums live below the read-out keys (50 and up).
    constexpr int knobKeys = 50;
    int checked = 0;

    for (const auto& info : fxPanelTable())
    {
        Rig rig;
        EffectPanelScene<FX_TablePnl> scene (rig, info.type);
        ASSERT_NE (scene.panel, nullptr) << info.type;
        auto& panel = *scene.panel;
        const int id = panel.getUnitId();
        auto tree = panel.getUnitTree();
        const auto rings = ringsOf (panel);

        auto engine = createFxEngine (id, rig.master, *rig.data);
        ASSERT_NE (engine, nullptr) << info.type;
        engine->prepare ({ 48000.0, 256, 2 });
        rig.data->sourceValues.publish (source, sourceValue);
        juce::AudioBuffer<float> buffer (2, 256);

        for (const auto& assigned : rings)
        {
            SCOPED_TRACE (juce::String (info.title) + " " + assigned.property);
            tree.setProperty (assigned.property + "1", source, nullptr);
            tree.setProperty (assigned.property + "2", depthPercent, nullptr);
            for (int n = 0; n < 4; ++n)
            {
                juce::Random random (n);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (c, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
                juce::dsp::AudioBlock<float> block (buffer);
                engine->process (juce::dsp::ProcessContextReplacing<float> (block));
            }

            for (const auto& other : rings)
                EXPECT_FLOAT_EQ (other.control->readModulationSum(), &other == &assigned ? expected : 0.0f)
                    << "ring of " << other.property;
            for (int k = 0; k < knobKeys; ++k)
                if (id * 100 + k != assigned.control->displayKey)
                    EXPECT_EQ (rig.data->fxValues.read (id * 100 + k), 0.0f) << "key +" << k;

            tree.setProperty (assigned.property + "1", 0, nullptr);
            tree.setProperty (assigned.property + "2", 0.0f, nullptr);
            ++checked;
        }
    }
    // Every type but the scope has modulatable controls.
    EXPECT_GT (checked, 100);
}
