// What the editor shows for each effect type: the panel the FX lane content builds for a
// unit (its class, title and width), and the short names of the collapsed unit tiles.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/UnitPanelBases.h"

#include <array>
#include <memory>

struct FxPanelInfo
{
    int type;
    const char* title;
    int width;
};

// The 42 effect types in type order (10..51).
const std::array<FxPanelInfo, 42>& fxPanelTable();
// The entry of a type, or nullptr outside 10..51.
const FxPanelInfo* fxPanelInfo (int type);

// Builds the panel of unitId's type into out (deleting what out held) with its title and
// width, on the lane content's undo manager and model. Nothing, and out unchanged, for a
// type outside 10..51, and for the scope (51) when laneContent is not inside an editor.
// The caller shows the panel, adds it and calls its setAttaches.
void createUnitPanel (std::unique_ptr<FX_UnitPanelBase>& out, int unitId, int type, juce::ValueTree unitTree,
                      juce::UndoManager& undo, MasterData& model, const juce::Component& laneContent);

// The 42 short names of the effect types; a two-line name holds one line feed.
class FxNameData
{
public:
    FxNameData();
    // The name of a type; empty outside 10..51.
    juce::String nameOf (int type) const;
    const std::array<juce::String, 42> names;
};

std::shared_ptr<FxNameData> getSharedFxNameData();
