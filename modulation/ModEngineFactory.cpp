// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/ModEngineFactory.h"

#include "modulation/sources/ModSources.h"
#include "modulation/sources/MoreSources.h"
#include "modulation/sources/SeqEngines.h"
#include "modulation/sources/ShaperEngine.h"

namespace
{
// Gives each case of the switch below the same three-argument construction and returns the engine
// as a base pointer that the caller owns.
template <typename Engine>
std::unique_ptr<ZvModEngineBase> make (int unitId, juce::ValueTree& masterTree, MasterData& data)
{
    return std::make_unique<Engine> (unitId, masterTree, data);
}
} // namespace

// Takes the type, not the unit id. The accepted values are exactly the cases of createModEngine,
// so a new engine needs both changed.
bool modTypeHasEngine (int type) noexcept
{
    return type >= 10 && type <= 24 && type != 12 && type != 16 && type != 20;
}

// Integer division drops the instance number: 17003 / 1000 is 17 and makes a step sequencer
// engine.
std::unique_ptr<ZvModEngineBase> createModEngine (int unitId, juce::ValueTree& masterTree, MasterData& data)
{
    // One line per source type whose engine exists; the others make none yet.
    switch (unitId / 1000)
    {
        case 10: return make<ZvLfoEngine> (unitId, masterTree, data);
        case 13: return make<ZvRndEngine> (unitId, masterTree, data);
        // The base class keys a second output at unit id + 1000, so the Y of 15002 is 16002 and
        // type 16 gets no case.
        case 15: return make<ZvXyEngine> (unitId, masterTree, data);
        case 11: return make<ZvTwodLfoEngine> (unitId, masterTree, data);
        case 14: return make<ZvEnvfEngine> (unitId, masterTree, data);
        case 17: return make<ZvStepSeqEngine> (unitId, masterTree, data);
        case 18: return make<ZvGateSeqEngine> (unitId, masterTree, data);
        case 19: return make<ZvShaperEngine> (unitId, masterTree, data);
        case 21: return make<ZvMidiNoteEngine> (unitId, masterTree, data);
        case 22: return make<ZvMidiVelEngine> (unitId, masterTree, data);
        case 23: return make<ZvMidiCcEngine> (unitId, masterTree, data);
        case 24: return make<ZvMidiMwEngine> (unitId, masterTree, data);
        default: return nullptr;
    }
}
