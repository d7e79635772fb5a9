// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"

#include "gui/fxpanels/FX_3BndEQPnl.h"
#include "gui/fxpanels/FX_BiquadPnl.h"
#include "gui/fxpanels/FX_LadderPnl.h"
#include "gui/fxpanels/FX_LofiPnl.h"
#include "gui/fxpanels/FX_ReverbColumnPnls.h"
#include "gui/fxpanels/FX_ModDlPnl.h"
#include "gui/fxpanels/FX_SmpDlPnl.h"
#include "gui/fxpanels/FX_TapeDlPnl.h"
#include "gui/fxpanels/FX_ClipPnl.h"
#include "gui/fxpanels/FX_DualCombPnl.h"
#include "gui/fxpanels/FX_DynamicsPnls.h"
#include "gui/fxpanels/FX_FltDlPnl.h"
#include "gui/fxpanels/FX_FoldPnl.h"
#include "gui/fxpanels/FX_GrnDlPnl.h"
#include "gui/fxpanels/FX_FormantPnl.h"
#include "gui/fxpanels/FX_ModFxPanels.h"
#include "gui/fxpanels/FX_NarrowPanels.h"
#include "gui/fxpanels/FX_OdDistPnl.h"
#include "gui/fxpanels/FX_RepeatPnl.h"
#include "gui/fxpanels/FX_ReversePnl.h"
#include "gui/fxpanels/FX_RvrbPnl.h"
#include "gui/fxpanels/FX_ScopePnl.h"
#include "gui/fxpanels/FX_ShifterPanels.h"
#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FX_TapeStpPnl.h"
#include "gui/fxpanels/FX_TiltEqPnl.h"
#include "gui/fxpanels/FX_TrePanPnl.h"
#include "gui/fxpanels/FX_TrigEnvPnl.h"
#include "gui/fxpanels/FX_WowFlutterPnl.h"
#include "gui/widgets/EditorServices.h"
#include "model/MasterData.h"

#include <mutex>

// Maps an effect type number to what the editor needs for it: title and width from one table, the
// panel class from a switch and the tile name from a second table. The types run without gaps from
// 10 to 51, so both tables are indexed by type - 10 and their order is part of the contract.
// createUnitPanel looks the type up through fxPanelInfo first and builds only when that finds an
// entry. The tile names live in an FxNameData object that callers share through
// getSharedFxNameData. A new type has to be entered in both tables, both range checks, the array
// sizes and the panel creation together.
const std::array<FxPanelInfo, 42>& fxPanelTable()
{
    // Built once on the first call and kept until the program ends, so references and pointers
    // into it stay valid. A row's position must equal its type minus 10: type 24 is read from
    // index 14, the BIQUAD row. The compiler rejects a row too many, but a missing one would leave
    // a zeroed entry with a null title at the end.
    static const std::array<FxPanelInfo, 42> table { {
        { 10, "DELAY", 262 },        { 11, "GRAIN DELAY", 383 }, { 12, "FILTER DELAY", 383 },
        { 13, "MOD DELAY", 383 },    { 14, "TAPE DELAY", 383 },  { 15, "CHORUS", 200 },
        { 16, "TRI CHORUS", 200 },   { 17, "VIBRATO", 148 },     { 18, "FLANGER", 200 },
        { 19, "BBP FLANGER", 200 },  { 20, "PHASER", 200 },      { 21, "DUAL COMB", 200 },
        { 22, "TREPAN", 200 },       { 23, "WOW FLUTTER", 148 }, { 24, "BIQUAD", 200 },
        { 25, "LADDER", 200 },       { 26, "3BAND EQ", 200 },    { 27, "FORMANT", 200 },
        { 28, "TILT EQ", 200 },      { 29, "LOFI", 262 },        { 30, "CLIPPER", 200 },
        { 31, "OD|DIST", 200 },      { 32, "FOLD DIST", 200 },   { 33, "PULSEMOD", 200 },
        { 34, "RINGMOD", 89 },       { 35, "PITCH SHIFTER", 148 }, { 36, "FREQ SHIFTER", 148 },
        { 37, "COMPRESSOR", 262 },   { 38, "GATE", 148 },        { 39, "ENV SHAPER", 89 },
        { 40, "LIMITER", 89 },       { 41, "REVERB", 200 },      { 42, "MODVERB", 271 },
        { 43, "TREMVERB", 271 },     { 44, "TAPE STOP", 89 },    { 45, "REVERSE", 262 },
        { 46, "REPEAT", 262 },       { 47, "ENVTRIG", 262 },     { 48, "UTILITY", 89 },
        { 49, "HAAS", 89 },          { 50, "BASS MONO", 89 },    { 51, "SCOPE", 200 },
    } };
    return table;
}

// The range check has to come before the cast: type 9 would give -1, which becomes a huge index as
// size_t. The result points into the static table, so the caller must not delete it. Type 41 gives
// index 31, the REVERB row.
const FxPanelInfo* fxPanelInfo (int type)
{
    if (type < 10 || type > 51)
        return nullptr;
    return &fxPanelTable()[(size_t) (type - 10)];
}

// The new panel is fully constructed before the assignment destroys the one out held, so both
// exist for a moment when a panel is replaced, and an exception from a constructor leaves the old
// one in place. unitTree is passed by value, but a ValueTree is a handle, so the panel works on
// the same shared data as the caller.
void createUnitPanel (std::unique_ptr<FX_UnitPanelBase>& out, int unitId, int type, juce::ValueTree unitTree,
                      juce::UndoManager& undo, MasterData& model, const juce::Component& laneContent)
{
    const auto* info = fxPanelInfo (type);
    // A caller that passes in a filled pointer cannot tell from out alone that nothing was built.
    if (info == nullptr)
        return;

    // The scope is handled ahead of the switch because it has a precondition and takes one more
    // constructor argument than the other panels.
    if (type == 51)
    {
        // The display reads the queue its engine feeds; outside an editor there is none.
        if (findEditorServices (&laneContent) == nullptr)
            return;
        // The claim is made for this unit before the panel's constructor runs and is handed over
        // as a temporary. If out still holds an earlier panel, that panel is alive while the claim
        // is made.
        out = std::make_unique<FX_ScopePnl> (unitId, info->title, unitTree, undo, model,
                                             ScopeQueueClaim (model.scopeQueues, unitId));
        return;
    }

    // Types 10 to 50 arrive here, and the constructors take the same five arguments, so only the
    // class differs from case to case. The case numbers must agree with the rows of fxPanelTable:
    // a swapped pair would compile and show one effect's title over another's controls.
    switch (type)
    {
        case 10: out = std::make_unique<FX_SmpDlPnl> (unitId, info->title, unitTree, undo, model); return;
        case 11: out = std::make_unique<FX_GrnDlPnl> (unitId, info->title, unitTree, undo, model); return;
        case 12: out = std::make_unique<FX_FltDlPnl> (unitId, info->title, unitTree, undo, model); return;
        case 13: out = std::make_unique<FX_ModDlPnl> (unitId, info->title, unitTree, undo, model); return;
        case 14: out = std::make_unique<FX_TapeDlPnl> (unitId, info->title, unitTree, undo, model); return;
        case 15: out = std::make_unique<FX_ChorusPnl> (unitId, info->title, unitTree, undo, model); return;
        case 16: out = std::make_unique<FX_TriChorusPnl> (unitId, info->title, unitTree, undo, model); return;
        case 17: out = std::make_unique<FX_VibratoPnl> (unitId, info->title, unitTree, undo, model); return;
        case 18: out = std::make_unique<FX_FlangerPnl> (unitId, info->title, unitTree, undo, model); return;
        case 19: out = std::make_unique<FX_BbpFlangerPnl> (unitId, info->title, unitTree, undo, model); return;
        case 20: out = std::make_unique<FX_PhaserPnl> (unitId, info->title, unitTree, undo, model); return;
        case 21: out = std::make_unique<FX_DualCombPnl> (unitId, info->title, unitTree, undo, model); return;
        case 22: out = std::make_unique<FX_TrePanPnl> (unitId, info->title, unitTree, undo, model); return;
        case 23: out = std::make_unique<FX_WowFlutterPnl> (unitId, info->title, unitTree, undo, model); return;
        case 24: out = std::make_unique<FX_BiquadPnl> (unitId, info->title, unitTree, undo, model); return;
        case 25: out = std::make_unique<FX_LadderPnl> (unitId, info->title, unitTree, undo, model); return;
        case 26: out = std::make_unique<FX_3BndEQPnl> (unitId, info->title, unitTree, undo, model); return;
        case 27: out = std::make_unique<FX_FormantPnl> (unitId, info->title, unitTree, undo, model); return;
        case 28: out = std::make_unique<FX_TiltEqPnl> (unitId, info->title, unitTree, undo, model); return;
        case 29: out = std::make_unique<FX_LofiPnl> (unitId, info->title, unitTree, undo, model); return;
        case 30: out = std::make_unique<FX_ClipPnl> (unitId, info->title, unitTree, undo, model); return;
        case 31: out = std::make_unique<FX_OdDistPnl> (unitId, info->title, unitTree, undo, model); return;
        case 32: out = std::make_unique<FX_FoldPnl> (unitId, info->title, unitTree, undo, model); return;
        case 33: out = std::make_unique<FX_PlsMdPnl> (unitId, info->title, unitTree, undo, model); return;
        case 34: out = std::make_unique<FX_RingPnl> (unitId, info->title, unitTree, undo, model); return;
        case 35: out = std::make_unique<FX_PchShftrPnl> (unitId, info->title, unitTree, undo, model); return;
        case 36: out = std::make_unique<FX_FrqShftrPnl> (unitId, info->title, unitTree, undo, model); return;
        case 37: out = std::make_unique<FX_CompPnl> (unitId, info->title, unitTree, undo, model); return;
        case 38: out = std::make_unique<FX_GatePnl> (unitId, info->title, unitTree, undo, model); return;
        case 39: out = std::make_unique<FX_EnvShprPnl> (unitId, info->title, unitTree, undo, model); return;
        case 40: out = std::make_unique<FX_LimiterPnl> (unitId, info->title, unitTree, undo, model); return;
        case 41: out = std::make_unique<FX_RvrbPnl> (unitId, info->title, unitTree, undo, model); return;
        case 42: out = std::make_unique<FX_ModverbPnl> (unitId, info->title, unitTree, undo, model); return;
        case 43: out = std::make_unique<FX_TremverbPnl> (unitId, info->title, unitTree, undo, model); return;
        case 44: out = std::make_unique<FX_TapeStpPnl> (unitId, info->title, unitTree, undo, model); return;
        case 45: out = std::make_unique<FX_ReversePnl> (unitId, info->title, unitTree, undo, model); return;
        case 46: out = std::make_unique<FX_RepeatPnl> (unitId, info->title, unitTree, undo, model); return;
        case 47: out = std::make_unique<FX_TrigEnvPnl> (unitId, info->title, unitTree, undo, model); return;
        case 48: out = std::make_unique<FX_UtilPnl> (unitId, info->title, unitTree, undo, model); return;
        case 49: out = std::make_unique<FX_HaasPnl> (unitId, info->title, unitTree, undo, model); return;
        case 50: out = std::make_unique<FX_BassMonoPnl> (unitId, info->title, unitTree, undo, model); return;
        // A type added to the table without a case would end here, with no panel built and no
        // error reported.
        default: break; // every type of the table has a case above
    }
}

namespace
{
// Builds the tile texts in type order. They are separate from the panel titles, so renaming an
// effect means changing both tables.
std::array<juce::String, 42> makeNames()
{
    // Seven names to a source line: type 24 has index 14 and so opens the third line with Biquad.
    // The line feeds split a name over two tile lines and are part of the text callers receive.
    const char* table[42] = {
        "Simple\nDelay", "Grain\nDelay", "Filter\nDelay", "Mod\nDelay", "Tape\nDelay", "Chorus", "TriChorus",
        "Vibrato",       "Flanger",      "BBP\nFlanger",  "Phaser",     "Dual\nComb",  "Tre/Pan", "Wow\nFlutter",
        "Biquad",        "Ladder",       "3Band\nEQ",     "Formant",    "TiltEQ",      "Lofi",    "Clipper",
        "OD/Dist",       "Fold\nDist",   "Pulse\nMod",    "RingMod",    "Pitch\nShifter", "Freq\nShifter", "Comp",
        "Gate",          "Env\nShaper",  "Limiter",       "Reverb",     "Modverb",     "Tremverb", "Tape\nStop",
        "Reverse",       "Repeat",       "Env\nTrig",     "Utility",    "Haas",        "Bass\nMod", "Scope",
    };
    std::array<juce::String, 42> names;
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = table[i];
    return names;
}
} // namespace

// names is const, so it has to be filled in the initialiser list and cannot change afterwards.
FxNameData::FxNameData() : names (makeNames()) {}

// Uses the same limits and offset as fxPanelInfo: type 11 reads names[1], "Grain" over "Delay".
// The returned String is a cheap counted reference to the same text.
juce::String FxNameData::nameOf (int type) const
{
    if (type < 10 || type > 51)
        return {};
    return names[(size_t) (type - 10)];
}

// Hands out one set of names to all who hold it at the same time. A caller has to keep the
// returned pointer for as long as it wants to share the set.
std::shared_ptr<FxNameData> getSharedFxNameData()
{
    static juce::SpinLock lock;
    // A weak pointer owns nothing, so the names are freed when the last holder lets go, and the
    // next call builds a fresh set. A static shared_ptr would keep them until the program exits.
    static std::weak_ptr<FxNameData> shared;
    // Held from the look-up to the store. Without it two callers arriving together could both find
    // nothing and build a set each.
    const juce::SpinLock::ScopedLockType hold (lock);
    // Null on the first call and again after the last holder has gone; otherwise p now shares
    // ownership and the set cannot vanish before the return.
    auto p = shared.lock();
    if (p == nullptr)
    {
        p = std::make_shared<FxNameData>();
        shared = p;
    }
    return p;
}
