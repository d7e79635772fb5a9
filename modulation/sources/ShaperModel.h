// Keeps every shaper unit's engine supplied with its shape, editor or not: listens to the
// master tree on the message thread, parses a shaper unit's "edtrvt" child when the unit
// appears (also when a saved state is loaded) or its shape changes, stores the point list
// in MasterData and bumps the unit's "Z" property, which tells the engine to take it. An
// editor that stores its list itself flips the shape tree's "Z"; that is passed on too.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class MasterData;

class ShaperModel : private juce::ValueTree::Listener
{
public:
    static constexpr int shaperType = 19;

    // Publishes the shapes of the shaper units already in the tree.
    ShaperModel (juce::ValueTree masterTree, MasterData& master);
    ~ShaperModel() override;

    // Parses and publishes the shapes of every shaper unit in the tree.
    void refreshAll();

    // The unit id of a unit tree "M" + id of type 19, else 0.
    static int shaperUnitId (const juce::ValueTree& unit);

private:
    void refreshUnit (juce::ValueTree unit);
    void announceUnit (juce::ValueTree unit);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    juce::ValueTree tree;
    MasterData& master;

    JUCE_DECLARE_NON_COPYABLE (ShaperModel)
};
