// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"

#include "engines/FxEngines.h"

namespace
{
// Picks an engine class from the type part of a unit id and builds it with the whole id. The
// template turns each concrete class into the same base pointer, which gives the switch one return
// type. Ownership passes to the caller, and so does the call to prepare, since nothing here makes
// it.
template <typename Engine>
std::unique_ptr<ZvFxEngineBase> make (int fxId, juce::ValueTree& masterTree, MasterData& data)
{
    return std::make_unique<Engine> (fxId, masterTree, data);
}
} // namespace

// The engine keeps a pointer to data and uses it again in its destructor, so data must outlive the
// engine. Live engines need distinct ids: destroying one erases the display keys from id x 100 to
// id x 100 + 99, whoever published them. If the tree has no child for the id, no properties are
// applied and the parameters keep their defaults.
std::unique_ptr<ZvFxEngineBase> createFxEngine (int fxId, juce::ValueTree& masterTree, MasterData& data)
{
    // Integer division drops the instance: 15003 gives 15, a chorus engine bound to child
    // "F15003". An instance of 1000 or more would carry into the next type's range.
    switch (fxId / 1000)
    {
        case 10: return make<SmpDlEngine> (fxId, masterTree, data);
        case 11: return make<GrnDlEngine> (fxId, masterTree, data);
        case 12: return make<FltDlEngine> (fxId, masterTree, data);
        case 13: return make<ModDlEngine> (fxId, masterTree, data);
        case 14: return make<TapeDlEngine> (fxId, masterTree, data);
        case 15: return make<ChorusEngine> (fxId, masterTree, data);
        case 16: return make<TriChorusEngine> (fxId, masterTree, data);
        case 17: return make<VibratoEngine> (fxId, masterTree, data);
        case 18: return make<FlangerEngine> (fxId, masterTree, data);
        case 19: return make<BbpFlangerEngine> (fxId, masterTree, data);
        case 20: return make<PhaserEngine> (fxId, masterTree, data);
        case 21: return make<DualCombEngine> (fxId, masterTree, data);
        case 22: return make<TrePanEngine> (fxId, masterTree, data);
        case 23: return make<WowFlutterEngine> (fxId, masterTree, data);
        case 24: return make<BiquadEngine> (fxId, masterTree, data);
        case 25: return make<LadderEngine> (fxId, masterTree, data);
        case 26: return make<ThrBndEQEngine> (fxId, masterTree, data);
        case 27: return make<FormantEngine> (fxId, masterTree, data);
        case 28: return make<TiltEqEngine> (fxId, masterTree, data);
        case 29: return make<LofiEngine> (fxId, masterTree, data);
        case 30: return make<ClipEngine> (fxId, masterTree, data);
        case 31: return make<OdDistEngine> (fxId, masterTree, data);
        case 32: return make<FoldEngine> (fxId, masterTree, data);
        case 33: return make<PlsMdEngine> (fxId, masterTree, data);
        case 34: return make<RingEngine> (fxId, masterTree, data);
        case 35: return make<GrnShftrEngine> (fxId, masterTree, data);
        case 36: return make<FrqShftrEngine> (fxId, masterTree, data);
        case 37: return make<CompEngine> (fxId, masterTree, data);
        case 38: return make<GateEngine> (fxId, masterTree, data);
        case 39: return make<EnvShprEngine> (fxId, masterTree, data);
        case 40: return make<LimiterEngine> (fxId, masterTree, data);
        case 41: return make<ReverbEngine> (fxId, masterTree, data);
        case 42: return make<ModverbEngine> (fxId, masterTree, data);
        case 43: return make<TremverbEngine> (fxId, masterTree, data);
        case 44: return make<TapeStpEngine> (fxId, masterTree, data);
        case 45: return make<ReverseEngine> (fxId, masterTree, data);
        case 46: return make<RepeatEngine> (fxId, masterTree, data);
        case 47: return make<TrigEnvEngine> (fxId, masterTree, data);
        case 48: return make<UtilEngine> (fxId, masterTree, data);
        case 49: return make<HaasEngine> (fxId, masterTree, data);
        case 50: return make<BassMonoEngine> (fxId, masterTree, data);
        case 51: return make<ScopeEngine> (fxId, masterTree, data);
        // 9999 gives 9 and 52000 gives 52, so both end here with nothing built, and the caller
        // must test the pointer before using it.
        default: return nullptr;
    }
}
