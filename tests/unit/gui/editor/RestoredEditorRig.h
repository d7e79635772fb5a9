// The plug-in as a host runs it: a state restored through the host's call, then the real
// editor opened over it, with audio running so that the engines follow every edit. Helpers
// wait for the editor's deferred work, read the lanes, the rack and the engines, and compare
// master trees property for property.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "gui/widgets/MBtnPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "modulation/ModEngineFactory.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace edittest
{
// The editor's own view settings, kept outside the undo history on purpose: the focused
// lane, the scroll positions, and the shaper's change counters ("Z").
inline bool isViewProperty (const juce::ValueTree& tree, const juce::Identifier& name)
{
    static const std::set<juce::String> master { "Z_f", "Z_l", "z_m", "z_n", "z_o" };
    return name.toString() == "Z" || (tree.getParent().isValid() == false && master.count (name.toString()) > 0);
}

// A tree as text for comparison: properties sorted by name (view settings left out),
// children sorted by type, each property as its text.
inline juce::String describe (const juce::ValueTree& tree, const juce::String& indent = {})
{
    std::map<juce::String, juce::String> properties;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (! isViewProperty (tree, name))
            properties[name.toString()] = tree.getProperty (name).toString();
    }
    std::multimap<juce::String, juce::String> children;
    for (const auto& child : tree)
        children.insert ({ child.getType().toString(), describe (child, indent + "  ") });

    juce::String text = indent + tree.getType().toString();
    for (const auto& [name, value] : properties)
        text << " " << name << "=\"" << value << "\"";
    text << "\n";
    for (const auto& [type, child] : children)
        text << child;
    return text;
}

// The first line where two descriptions differ, for a readable failure.
inline juce::String firstDifference (const juce::String& expected, const juce::String& actual)
{
    juce::StringArray a, b;
    a.addLines (expected);
    b.addLines (actual);
    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "expected: " + a[i].trim() + "\n  actual: " + b[i].trim();
    return {};
}

// A state document holding the master tree given as XML text (its root tag "mastertree").
inline std::unique_ptr<juce::XmlElement> stateDocument (const juce::String& masterTreeXml)
{
    auto state = std::make_unique<juce::XmlElement> ("ZVKALDO3FREE");
    state->setAttribute ("pluginVersion", 1.02);
    state->setAttribute ("pname", "Test");
    if (auto tree = juce::parseXML (masterTreeXml))
        state->addChildElement (tree.release());
    return state;
}

// The ids of a lane or rack list text after its prefix ("FX:" three, "MOD:" four).
inline std::vector<int> listIds (const juce::String& text, int prefixLength)
{
    juce::StringArray tokens;
    tokens.addTokens (text.substring (prefixLength), " \t\r\n", "");
    tokens.removeEmptyStrings();
    std::vector<int> ids;
    for (const auto& t : tokens)
        ids.push_back (t.getIntValue());
    return ids;
}

struct RestoredEditor
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    // Restores the state as a host does (when one is given), then opens the editor over it.
    explicit RestoredEditor (const juce::XmlElement* state)
    {
        p.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
        if (state != nullptr)
            restore (*state);
        open();
    }

    ~RestoredEditor()
    {
        editor.reset();
        p.releaseResources();
    }

    // The host's editor window: made, shown, its deferred build waited for.
    void open()
    {
        editor.reset (dynamic_cast<AudioPluginAudioProcessorEditor*> (p.createEditorIfNeeded()));
        EXPECT_NE (editor, nullptr);
        if (editor == nullptr)
            return;
        editor->setVisible (true);
        EXPECT_TRUE (zvtest::pumpUntil ([this] { return editor->getMainPanel() != nullptr; }, 10000));
        settle();
    }

    // The host's state call: the document as the host stores it.
    void restore (const juce::XmlElement& state)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    Plugin_MainPanel& main() { return *editor->getMainPanel(); }
    FX_MainPanel& fxRack() { return main().fxRack; }
    FX_CenterContent& lane (int i) { return fxRack().getLaneContent (i); }
    Mod_CenterContent& rack() { return main().modRack.getContent(); }
    juce::ValueTree tree() { return p.masterTree; }
    juce::String laneList (int i) { return p.masterTree.getProperty ("Z_c" + juce::String (i)).toString(); }
    juce::String rackList() { return p.masterTree.getProperty ("Z_b").toString(); }
    juce::String snapshot() { return describe (p.masterTree); }

    void runAudio (int blocks)
    {
        juce::AudioBuffer<float> buffer (3, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, ch < 2 ? 0.1f * std::sin (0.03f * (float) (clock + i)) : 0.0f);
            p.processBlock (buffer, midi);
            clock += blockSize;
        }
    }

    // The ids the engines run, lane by lane and in the rack, and the ids the tree says they
    // should run (a unit of a type without an engine runs none).
    std::vector<int> laneEngineIds (int laneIndex)
    {
        std::vector<int> ids;
        auto& l = p.engine->getLane (laneIndex);
        for (int i = 0; i < l.getNumEngines(); ++i)
            ids.push_back (l.getEngine (i)->getFxId());
        return ids;
    }
    std::vector<int> laneTreeIds (int laneIndex)
    {
        std::vector<int> ids;
        for (int id : listIds (laneList (laneIndex), 3))
            if (id / 1000 >= 10 && id / 1000 <= 51)
                ids.push_back (id);
        return ids;
    }
    std::vector<int> rackEngineIds()
    {
        std::vector<int> ids;
        auto& m = p.engine->getModEngine();
        for (int i = 0; i < m.getNumEngines(); ++i)
            ids.push_back (m.getEngine (i)->getUnitId());
        return ids;
    }
    std::vector<int> rackTreeIds()
    {
        std::vector<int> ids;
        for (int id : listIds (rackList(), 4))
            if (id > 0 && modTypeHasEngine (id / 1000))
                ids.push_back (id);
        return ids;
    }
    bool enginesFollowTree()
    {
        for (int i = 0; i < 3; ++i)
            if (laneEngineIds (i) != laneTreeIds (i))
                return false;
        return rackEngineIds() == rackTreeIds();
    }

    // Whether the editor and the processor have finished what an edit, an undo or a load set
    // going: the delayed list writes, tile rebuilds, re-syncs after undo and loads, the undo
    // history clear after a build or a preset, the rack list's debounce.
    bool isIdle()
    {
        // The routing view (with the macros) joins the main panel a second after its build.
        if (editor == nullptr || editor->getMainPanel() == nullptr || main().routingView.getParentComponent() == nullptr)
            return false;
        if (! rack().hasSynced() || rack().isOrderWritePending())
            return false;
        for (int i = 0; i < 3; ++i)
            if (! lane (i).hasSynced() || lane (i).isOrderWritePending()
                || lane (i).isTimerRunning (FX_CenterContent::rebuildTilesTimer))
                return false;
        using E = AudioPluginAudioProcessorEditor;
        for (int id : { (int) E::resyncTimer, (int) E::clearUndoTimer })
            if (editor->isTimerRunning (id))
                return false;
        // The processor's editor refresh after a load (4), its engine reload (12), and the
        // rack list's change on its way to the slots (the debounce, then timer 2's signal).
        return ! p.isTimerRunning (4) && ! p.isTimerRunning (12) && ! p.masterData.modSources.isListChangePending()
               && ! p.masterData.modSources.unitsChangedForGui.load();
    }

    // Waits (bounded) until everything is idle and the engines run what the tree says. The
    // messages already posted (a widget following its property, a posted command) are
    // dispatched first: nothing here can see them waiting.
    bool settle (int maxMs = 15000)
    {
        zvtest::pump (5);
        return zvtest::pumpUntil ([this]
                                  {
                                      runAudio (2);
                                      return isIdle() && enginesFollowTree();
                                  },
                                  maxMs);
    }

    // The modulatable controls of every unit panel: the three lanes' and the rack's.
    std::vector<ModTargetPanel*> modTargets()
    {
        std::vector<ModTargetPanel*> all;
        for (int i = 0; i < 3; ++i)
            zvtest::collect (lane (i), all);
        zvtest::collect (rack(), all);
        return all;
    }

    // What the user reaches: the tile of a unit in a collapsed lane, a unit's panel in any
    // lane or in the rack, the lane rows, the sources' grips and the macros' handles.
    FX_UnFocusComp* tileOf (int laneIndex, int unitId)
    {
        auto& row = fxRack().getCollapsedView (laneIndex).row;
        for (int i = 0; i < row.getNumTiles(); ++i)
            if (row.getTile (i)->getUnitId() == unitId)
                return row.getTile (i);
        return nullptr;
    }
    FX_UnitPanelBase* panelOf (int unitId)
    {
        for (int i = 0; i < 3; ++i)
            if (auto* panel = lane (i).findPanel (unitId))
                return panel;
        return nullptr;
    }
    Mod_UnitPanelBase* sourcePanelOf (int unitId) { return rack().findPanel (unitId); }
    FX_UnFocusBndPnl& row (int laneIndex) { return fxRack().getCollapsedView (laneIndex).row; }
    SourceDragHandle& macroHandle (int i) { return main().routingView.macros.unit (i).handle; }
    std::vector<DdItem*> sourceGrips()
    {
        std::vector<DdItem*> all, shown;
        zvtest::collect (rack(), all);
        for (auto* grip : all)
            if (grip->getDragDescription().startsWith ("MA") && grip->isVisible())
                shown.push_back (grip);
        return shown;
    }
    // Clicks a collapsed lane's row, as the user focuses a lane.
    void focus (int laneIndex)
    {
        if (fxRack().getFocusedLane() != laneIndex)
            row (laneIndex).mouseDown (zvtest::mouseAt (row (laneIndex), { 4.0f, 4.0f }));
    }

    // A grip's or a macro handle's drag as the user makes it: the handle is dragged (every
    // knob is told to show its slots), then released; in between, during.
    template <typename Handle, typename During>
    void dragSource (Handle& handle, During&& during)
    {
        handle.mouseDrag (zvtest::mouseAt (handle, { 2.0f, 2.0f }));
        during();
        handle.mouseUp (zvtest::mouseAt (handle, { 2.0f, 2.0f }));
    }
    static juce::String descriptionOf (DdItem& grip) { return grip.getDragDescription(); }
    static juce::String descriptionOf (SourceDragHandle& handle) { return handle.getDescription(); }

    // Whether every modulatable control of the lane or rack area shows its slots (the drag
    // signal takes a timer's turn to arrive).
    bool slotsShownIn (juce::Component& area)
    {
        std::vector<ModTargetPanel*> targets;
        zvtest::collect (area, targets);
        for (auto* t : targets)
            if (! t->areSlotsShown())
                return false;
        return true;
    }

    // Drops a source's handle on a slot as the drag-and-drop machinery does: asked first,
    // entered, dropped. False when the slot refuses the drag.
    template <typename Handle>
    static bool dropOn (Handle& handle, AsgmKnob& slot)
    {
        const juce::DragAndDropTarget::SourceDetails details (descriptionOf (handle), &handle, { 2, 2 });
        if (! slot.isInterestedInDragSource (details))
            return false;
        slot.itemDragEnter (details);
        slot.itemDropped (details);
        return true;
    }

    AudioPluginAudioProcessor p;
    std::unique_ptr<AudioPluginAudioProcessorEditor> editor;
    juce::int64 clock = 0;
};

inline juce::DragAndDropTarget::SourceDetails unitDragOf (RackPanelBase& panel)
{
    return { panel.makeDragDescription(), &panel, { 2, 2 } };
}
inline juce::DragAndDropTarget::SourceDetails unitDragOf (FX_UnFocusComp& tile)
{
    return { tile.makeDragDescription(), &tile, { 2, 2 } };
}

// A unit drop as the drag-and-drop machinery makes it on a target that says where it takes
// one (a panel, a tile): asked first, then dropped. False when the target refuses it.
template <typename Target>
bool dropAccepted (Target& target, const juce::DragAndDropTarget::SourceDetails& drag)
{
    if (! target.isInterestedInDragSource (drag))
        return false;
    target.itemDropped (drag);
    return true;
}

// Every modulation slot of the tree's units that names a source: "unit.property=source".
inline juce::StringArray assignments (const juce::ValueTree& master)
{
    juce::StringArray found;
    for (const auto& unit : master)
        for (int i = 0; i < unit.getNumProperties(); ++i)
        {
            const auto name = unit.getPropertyName (i).toString();
            if (name.length() == 2 && juce::CharacterFunctions::isLetter (name[0])
                && (name[1] == '1' || name[1] == '3' || name[1] == '5') && unit.getProperty (name).toString().getIntValue() > 0)
                found.add (unit.getType().toString() + "." + name + "=" + unit.getProperty (name).toString());
        }
    return found;
}
} // namespace edittest
