// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MasterData.h"

#include <cmath>

// Turns changes of the master tree's root properties into typed fields that other threads can
// read. After attachToMasterTree, valueTreePropertyChanged converts a root change to a float, and
// setValue picks the target from single characters of the id. The two list ids carry text, so for
// them setValue only starts a fresh read of the tree. The lanes are created here because setValue
// dereferences them without a check.
MasterData::MasterData()
{
    for (int i = 0; i < 3; ++i)
        lanes[(size_t) i] = std::make_unique<FxData> (i);
}

MasterData::~MasterData()
{
    if (masterTree.isValid())
        masterTree.removeListener (this);
}

void MasterData::attachToMasterTree (juce::ValueTree& tree)
{
    // A ValueTree is a reference-counted handle, so these copies all refer to the caller's data;
    // readModUnitList later reads its list through one of them.
    masterTree = tree;
    modSources.masterTree = tree;
    for (auto& lane : lanes)
        lane->masterTree = tree;
    tree.addListener (this);
}

float MasterData::rootDefault (const juce::String& id)
{
    // Absent band mode means three bands; every other root value defaults to 0.
    if (id.length() >= 3 && id.length() <= 4 && id[2] == 'a')
        return 2.0f;
    return 0.0f;
}

void MasterData::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // Unit children report their changes to a root listener too; only root properties count.
    if (tree.getType().toString() != "mastertree")
        return;
    const auto name = id.toString();
    // A property removed (for example by a loaded document that lacks it) takes its default.
    const float v = tree.hasProperty (id) ? tree.getProperty (id).toString().getFloatValue() : rootDefault (name);
    setValue (name, v);
}

namespace
{
// Non-finite values never reach the model: they read as the value's default.
float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }
// Clamps first, since casting an out-of-range float to int is undefined, then truncates towards
// zero. A NaN passes through jlimit, so callers apply finiteOr before this.
int toInt (float v) { return (int) juce::jlimit (-1.0e6f, 1.0e6f, v); }
} // namespace

void MasterData::setValue (const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    const auto first = id[0];
    const auto last = id.getLastCharacter();

    if (first == 'A')
    {
        // The last letter picks the macro, 'a' to 'h' giving 0 to 7; a character outside that
        // range lands on the nearest end.
        macros[(size_t) juce::jlimit (0, 7, (int) (last - 'a'))] = finiteOr (v, 0.0f);
        return;
    }
    // Dropped before the id[2] switch below, which could take a short id of these groups for a
    // root value.
    if (first == 'B' || first == 'D')
        return;
    if (first == 'C')
    {
        if (last >= 'a' && last <= 'l')
        {
            // Four consecutive letters belong to each lane: 'g' is offset 6, so 6 / 4 picks lane 1
            // and 6 % 4 = 2 picks its bypass.
            auto& lane = *lanes[(size_t) ((last - 'a') / 4)];
            switch ((last - 'a') % 4)
            {
                case 0: lane.mute = finiteOr (v, 0.0f) > 0.5f; break;
                case 1: lane.solo = finiteOr (v, 0.0f) > 0.5f; break;
                case 2: lane.bypass = finiteOr (v, 0.0f) > 0.5f; break;
                default: lane.gain = finiteOr (v, 0.5f); break;
            }
        }
        else if (last >= 'm' && last <= 'o')
            lanes[(size_t) (last - 'm')]->mix = finiteOr (v, 1.0f);
        return;
    }

    if (id.length() < 3 || id.length() > 4)
        return;

    switch (id[2])
    {
        case 'a':
            bandMode = toInt (finiteOr (v, 2.0f));
            // Raised after the mode is stored, so a thread that sees the flag set also sees the
            // new mode.
            latencyDirty.store (true);
            break;
        case 'b':
            // v is unused: the list is read from the tree, which must already hold the new text.
            modSources.readModUnitList();
            break;
        case 'c':
        {
            // "Z_c1" selects lane 1, an id ending in a non-digit selects lane 0, and digits above
            // 2 are held at lane 2.
            const int lane = juce::CharacterFunctions::isDigit (last) ? juce::jlimit (0, 2, (int) (last - '0')) : 0;
            lanes[(size_t) lane]->parseFxOrder();
            break;
        }
        case 'd': crossoverLow = finiteOr (v, 0.3333f); break;
        case 'e': crossoverHigh = finiteOr (v, 0.6666f); break;
        case 'g':
            midLanePosition = toInt (finiteOr (v, 0.0f));
            latencyDirty.store (true);
            break;
        case 'h':
            singleBandRouting = toInt (finiteOr (v, 0.0f));
            latencyDirty.store (true);
            break;
        case 'i': inputGainDb = finiteOr (v, 0.0f); break;
        case 'j': outputGainDb = finiteOr (v, 0.0f); break;
        case 'k': crossoverTwoBand = finiteOr (v, 0.5f); break;
        case 'p': masterMix = finiteOr (v, 1.0f); break;
        case 'q': masterPower = finiteOr (v, 1.0f) > 0.5f; break;
        default: break;
    }
}
