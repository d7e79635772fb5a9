// What a unit panel needs of the containers it sits in. The unit panels find these among
// their parents (never through stored pointers): the FX lane content and the modulation
// rack content hold the panels, the lane strips and the rack scroll them, and the FX rack
// and the modulation rack lay them out. Panels reach the editor's shell only through these
// and EditorServices.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a panel's menu and remove button ask of the container holding the unit, of either
// kind.
class UnitContainer
{
public:
    virtual ~UnitContainer() = default;

    virtual void duplicateUnit (int unitId) = 0;
    virtual void removeUnit (int unitId) = 0;
};

// The FX lane content: the row of effect unit panels of one lane.
class FxUnitContainer : public UnitContainer
{
public:
    // Brings droppedId, dragged from sourceLane (-1: from outside a lane), into this lane
    // at the place of targetId; only the lanes' order lists change.
    virtual void moveUnit (int sourceLane, int droppedId, int targetId) = 0;
};

// The modulation rack content: the row of modulation unit panels.
class ModUnitContainer : public UnitContainer
{
public:
    // Exchanges the two units' places and lays the rack out again; false, and nothing
    // changes, when either is not in the rack or the rack holds fewer than two units.
    virtual bool swapUnits (int firstId, int secondId) = 0;
    // Writes the rack list "Z_b" through the undo manager, into the current transaction (the
    // edit's), when it changed: at once, or after delayMs.
    virtual void writeUnitOrder() = 0;
    virtual void scheduleUnitOrderWrite (int delayMs) = 0;
};

// The FX rack (all three lanes) or the modulation rack: lays its units out again, with the
// folded ones at the title strip's width.
class UnitRackLayout
{
public:
    virtual ~UnitRackLayout() = default;
    virtual void relayoutUnits() = 0;
};

// A lane strip or the modulation rack: the viewport its units scroll in while a unit is
// dragged, and its lane (0 Hi, 1 Mid, 2 Lo; -1 for the modulation rack).
class UnitScrollArea
{
public:
    virtual ~UnitScrollArea() = default;
    virtual juce::Viewport* getUnitViewport() = 0;
    virtual int getLaneIndex() const = 0;
};

// The editor's main panel: shows the step-sequencer and shaper editors in its routing view
// (at most one at a time). A close tells the unit's panel (command 1000), which switches
// its "Open" toggle off.
class AdvancedEditorHost
{
public:
    virtual ~AdvancedEditorHost() = default;
    virtual void openStepSeqAdvPanel (int unitId, juce::Component& unitPanel) = 0;
    virtual void openShaperAdvPanel (int unitId, juce::Component& unitPanel) = 0;
    virtual void closeStepSeqAdvPanel (int unitId) = 0;
    virtual void closeShaperAdvPanel (int unitId) = 0;
};

// What the routing view asks of an editor it shows: to close itself (through the main
// panel, so its unit panel's toggle goes off too), and to follow the model after undo,
// redo and state loads.
class RoutingEditor
{
public:
    virtual ~RoutingEditor() = default;
    virtual void requestClose() = 0;
    virtual void refreshFromModel() {}
};

// The plug-in editor: the step sequencers' step data the processor keeps (which steps are
// linked, each step's shape) and the reset of a unit's steps (mode 1 random, any other the
// defaults).
class StepSeqStepAccess
{
public:
    virtual ~StepSeqStepAccess() = default;
    virtual void getStepSeqStepFlags (int unitId, bool flags[15]) = 0;
    virtual void getStepSeqStepShapes (int unitId, int shapes[16]) = 0;
    virtual void resetStepSeqSteps (int unitId, int mode) = 0;
};

// The nearest ancestor of c of the given kind, or nullptr.
template <typename Kind>
Kind* findUnitAncestor (const juce::Component* c)
{
    for (auto* p = c != nullptr ? c->getParentComponent() : nullptr; p != nullptr; p = p->getParentComponent())
        if (auto* k = dynamic_cast<Kind*> (p))
            return k;
    return nullptr;
}

// Exchanges the places of two ids in a unit list; false, and nothing changes, when the
// list holds fewer than two entries or either id is not in it.
inline bool swapEntries (juce::Array<int>& ids, int first, int second)
{
    const int i = ids.indexOf (first), j = ids.indexOf (second);
    if (ids.size() < 2 || i < 0 || j < 0)
        return false;
    ids.swap (i, j);
    return true;
}
