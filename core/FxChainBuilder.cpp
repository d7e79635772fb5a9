// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FxChainBuilder.h"

FxChainBuilder::FxChainBuilder (int lane, juce::ValueTree& tree, MasterData& data)
    : EngineListBuilder (tree, data,
                         [&data, lane] (int* dest)
                         {
                             int n = 0;
                             // The list is written on this thread, so a read never meets a write in progress.
                             data.lanes[(size_t) lane]->readFxIds (dest, n);
                             return n;
                         })
{
}
