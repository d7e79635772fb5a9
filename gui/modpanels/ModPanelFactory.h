// The modulation unit panels by unit type: which types have a panel, their titles and
// widths, and the panel of each. A type whose own panel is not built yet gets the plain
// unit frame (title strip, power, remove, fold, drag handle) at the panel's width.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/UnitPanelBases.h"

#include <functional>
#include <map>
#include <memory>

class MasterData;

// The title a panel of the type carries ("LFO", "MIDI NOTE", ...); empty for a type
// without a panel (12, 16, 20, the mod-wheel 24, anything else).
juce::String modPanelTitle (int type);
inline bool modTypeHasPanel (int type) { return modPanelTitle (type).isNotEmpty(); }
// The panel's width in the rack (0 without a panel).
int modPanelWidth (int type);
// The unit's accent: its theme colour with red, green and blue times 1 / 2.1.
juce::Colour modPanelAccent (int type);

// A unit frame with nothing inside: stands for a panel that has not been built yet.
class Mod_FramePanel : public Mod_UnitPanelBase
{
public:
    Mod_FramePanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo, MasterData& model,
                    int width, juce::Colour accent);

    void resized() override { layoutFrame(); }
    int getPanelHeight() override { return width; }
    void setAttaches (juce::ValueTree& tree) override;

private:
    int width;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_FramePanel)
};

// Builds the panel of one type; a type's own panel class registers one (replacing the frame).
using ModPanelMaker = std::function<std::unique_ptr<Mod_UnitPanelBase> (int unitId, juce::String title,
                                                                        juce::ValueTree& unitTree,
                                                                        juce::UndoManager& undo, MasterData& model)>;
// Sets the maker of a type that has a panel (message thread); returns the one it replaces
// (empty: the frame). An empty maker brings the frame back.
ModPanelMaker setModPanelMaker (int type, ModPanelMaker maker);

// The panel of a unit (unit id, its type, its tree "M" + id, which may be invalid);
// nullptr for a type without a panel.
std::unique_ptr<Mod_UnitPanelBase> makeModUnitPanel (int unitId, int type, juce::ValueTree unitTree,
                                                     juce::UndoManager& undo, MasterData& model);
