// Turns a modulation unit id (type x 1000 + instance) into its source engine, bound to
// the master tree's child "M" + id with all of that child's properties applied.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/ZvModEngineBase.h"

#include <memory>

// Whether a unit type has an engine at all: 10..24 except 12 and 16 (Y outputs) and
// 20 (macros); 25 (notepad) and anything outside the range have none.
bool modTypeHasEngine (int type) noexcept;

// nullptr for a unit without an engine, or whose engine is not built yet.
std::unique_ptr<ZvModEngineBase> createModEngine (int unitId, juce::ValueTree& masterTree, MasterData& data);
