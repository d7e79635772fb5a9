// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ZvParamBase.h"
#include "core/ZvHostParameter.h"

// Builds the host parameters from the profile table and connects them to a JUCE parameter state
// with undo. The member order matters: this function fills the profile first, because
// createParameterLayout reads it while the parameter state is being constructed. Listening starts
// later, in attachParameters, and ends in the destructor. undo and redo step the shared undo
// manager and then refresh the two observable flags.
ZvKALDO3_PrmProf ZvParamBase::makeProfile()
{
    ZvKALDO3_PrmProf p;
    p.makeMyParamProfiles();
    return p;
}

ZvParamBase::ZvParamBase (const juce::String& stateType, juce::AudioProcessor& processor)
    : profile (makeProfile()),
      parameterState (processor, &undoManager, juce::Identifier (stateType), createParameterLayout())
{
    random.setSeedRandomly();
    // Whatever building the parameters recorded is dropped, so the user cannot undo past the
    // starting state.
    undoManager.clearUndoHistory();
}

ZvParamBase::~ZvParamBase()
{
    // The parameter state is a member and still exists here; afterwards it must not hold a pointer
    // to this object.
    if (attached)
        for (int i = 0; i < profile.getNumParams(); ++i)
            parameterState.removeParameterListener (profile.getParamId (i), this);
}

juce::AudioProcessorValueTreeState::ParameterLayout ZvParamBase::createParameterLayout()
{
    auto group = std::make_unique<juce::AudioProcessorParameterGroup> ("global", "Global", " | ");

    for (int i = 0; i < profile.getNumParams(); ++i)
        group->addChild (std::make_unique<ZvHostParameter> (juce::ParameterID { profile.getParamId (i), 1 },
                                                            profile.getParamName (i),
                                                            profile.getParamRange (i),
                                                            profile.getParamDefault (i),
                                                            profile.getValueToText (i),
                                                            profile.isDiscrete (i),
                                                            profile.isAutomatable (i),
                                                            profile.getParamLabel (i)));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::move (group));
    return layout;
}

void ZvParamBase::attachParameters()
{
    for (int i = 0; i < profile.getNumParams(); ++i)
    {
        // A second call does not register again, but it does push the defaults and replace the
        // master tree.
        if (! attached)
            parameterState.addParameterListener (profile.getParamId (i), this);
        // Calls the virtual handler directly, so an override in a derived class receives the
        // table's default without the host parameter being changed.
        parameterChanged (profile.getParamId (i), profile.getParamDefault (i));
    }
    attached = true;
    masterTree = juce::ValueTree ("mastertree");
}

void ZvParamBase::updateUndoRedoState()
{
    canUndo = undoManager.canUndo();
    canRedo = undoManager.canRedo();
}

void ZvParamBase::undo()
{
    // With nothing to undo, the flags are left untouched.
    if (undoManager.canUndo())
    {
        undoManager.undo();
        updateUndoRedoState();
    }
}

void ZvParamBase::redo()
{
    if (undoManager.canRedo())
    {
        undoManager.redo();
        updateUndoRedoState();
    }
}
