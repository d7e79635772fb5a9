// Turns an effect unit id (type x 1000 + instance) into its engine, bound to the
// master tree's child "F" + id with all of that child's properties applied.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/ZvFxEngineBase.h"

#include <memory>

// nullptr for a type outside 10..51.
std::unique_ptr<ZvFxEngineBase> createFxEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);
