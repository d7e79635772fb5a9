// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ModEngineMain.h"
#include "modulation/ModEngineFactory.h"

namespace
{
// Compared with id / 1000, so it matches unit ids 14000 to 14999.
constexpr int envelopeFollowerType = 14;
} // namespace

ModEngineBuilder::ModEngineBuilder (juce::ValueTree& tree, MasterData& data)
    : EngineListBuilder (tree, data,
                         [&data] (int* dest)
                         {
                             int n = 0;
                             // The list is written on this thread, so a read never meets a write in progress.
                             data.modSources.readUnitIds (dest, n);
                             return n;
                         })
{
    // This class's own setFactory, so the default factory gets the same filter and side-chain hook
    // as a replacement.
    setFactory (createModEngine);
}

void ModEngineBuilder::setFactory (Factory f)
{
    // The qualified name reaches the base class; unqualified, this method would call itself
    // without end.
    EngineListBuilder::setFactory (
        [f = std::move (f)] (int id, juce::ValueTree& tree, MasterData& data) -> std::unique_ptr<ZvModEngineBase>
        {
            // The type is the id without its last three digits: 14003 gives 14. An empty factory
            // yields no engine instead of a failed call.
            if (f == nullptr || ! modTypeHasEngine (id / 1000))
                return nullptr;
            auto made = f (id, tree, data);
            // The envelope follower reads the side-chain block.
            if (made != nullptr && id / 1000 == envelopeFollowerType)
                made->setScratchBlock (data.scratch[0]);
            return made;
        });
}

ModEngineMain::ModEngineMain (juce::ValueTree& tree, MasterData& data)
    : masterData (data), builder (tree, data), shaperModel (tree, data)
{
    auto& rack = data.modSources;
    rack.onUnitsChanged = [this]
    {
        const juce::ScopedLock lock (masterData.treeLock);
        builder.rebuild();
    };
    rack.onReload = [this]
    {
        const juce::ScopedLock lock (masterData.treeLock);
        builder.reload();
    };
}

ModEngineMain::~ModEngineMain()
{
    // Both callbacks capture this, and the rack belongs to MasterData, so they are cleared before
    // this object goes.
    masterData.modSources.onUnitsChanged = nullptr;
    masterData.modSources.onReload = nullptr;
}

void ModEngineMain::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    builder.prepareAll (spec);
    reset();
}

void ModEngineMain::reset()
{
    for (int i = 0; i < count; ++i)
        engines[(size_t) i]->reset();
}

void ModEngineMain::takeNewList() noexcept
{
    auto* list = builder.takePending();
    if (list == nullptr)
        return;
    count = list->size;
    // Entries past count may still hold pointers from a longer earlier list, so every loop here
    // stops at count.
    std::copy (list->engines.begin(), list->engines.begin() + list->size, engines.begin());
    // Read before markTaken, after which nothing here touches the list again.
    const bool resetAll = list->resetOnSwap;
    builder.markTaken (list->serial);
    masterData.modSources.unitsChanged.store (false, std::memory_order_release);
    if (resetAll)
    {
        // Cleared only by a list that asks for a reset; an ordinary swap clears unitsChanged alone
        // and leaves the engines' state running.
        masterData.modSources.reload.store (false, std::memory_order_release);
        reset();
    }
}

void ModEngineMain::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Comes first so that a new list already runs in this block.
    takeNewList();

    // Before any engine runs, so an engine modulated by a macro reads this block's value.
    for (int k = 0; k < numMacros; ++k)
        masterData.sourceValues.publish (firstMacroKey + k, masterData.macros[(size_t) k]);

    for (int i = 0; i < count; ++i)
        engines[(size_t) i]->process (context);
    // A second pass, so display values go out after all engines have processed the block.
    for (int i = 0; i < count; ++i)
        engines[(size_t) i]->publishDisplayValues();
}

void ModEngineMain::restartSequences()
{
    // Counts each call, even when the list is empty.
    ++restarts;
    for (int i = 0; i < count; ++i)
        engines[(size_t) i]->restartSequence();
}
