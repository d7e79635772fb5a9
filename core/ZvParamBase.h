// The parameter side of the processor: host parameters, undo manager, master tree
// and the message-thread timers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ZvKALDO3_PrmProf.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ZvParamBase : public juce::MultiTimer,
                    public juce::AudioProcessorValueTreeState::Listener,
                    public juce::ValueTree::Listener
{
public:
    ZvParamBase (const juce::String& stateType, juce::AudioProcessor& processor);
    ~ZvParamBase() override;

    void timerCallback (int) override {}
    void parameterChanged (const juce::String&, float) override {}

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Registers for every host parameter, pushes each default once and creates the master tree.
    void attachParameters();

    void updateUndoRedoState();
    void undo();
    void redo();

    ZvKALDO3_PrmProf profile;
    // Declared before the parameter state, which keeps a pointer to it.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameterState;
    juce::ValueTree masterTree;
    juce::Value canUndo, canRedo;
    juce::Random random;
    const juce::String presetRootTag { "ZVKALDO3FREE" };

private:
    static ZvKALDO3_PrmProf makeProfile();
    bool attached = false;
};
