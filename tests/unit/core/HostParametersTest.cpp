// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Checks the parameters a host sees against a literal table (identity, order, range, default),
// then their texts, their snapping, and undo and redo on the state tree. Each test builds its own
// processor, so no value set in one reaches another. The table is compared by index with the
// processor's flat parameter list, so moving a row changes what is tested. The helpers fetch
// parameters by ID, and values given in plain units are converted to the 0 to 1 form that JUCE
// parameters store.
struct ParamRow
{
    const char* id;
    const char* name;
    // Plain units, not 0 to 1. An interval of 0 means a continuous range, and such rows have
    // discrete false.
    float start, end, interval, def;
    bool discrete;
};

// The 29 host parameters in host order.
const ParamRow expectedRows[] = {
    { "Z_d", "not-automation", 0, 1, 0, 0.3333f, false },
    { "Z_e", "not-automation", 0, 1, 0, 0.6666f, false },
    { "C_a", "Hi Band Mute", 0, 1, 1, 0, true },
    { "C_b", "Hi Band Solo", 0, 1, 1, 0, true },
    { "C_c", "Hi Band Bypass", 0, 1, 1, 0, true },
    { "C_d", "Hi Band Gain", 0, 1, 0, 0.5f, false },
    { "C_e", "Mid Band Mute", 0, 1, 1, 0, true },
    { "C_f", "Mid Band Solo", 0, 1, 1, 0, true },
    { "C_g", "Mid Band Bypass", 0, 1, 1, 0, true },
    { "C_h", "Mid Band Gain", 0, 1, 0, 0.5f, false },
    { "C_i", "Lo Band Mute", 0, 1, 1, 0, true },
    { "C_j", "Lo Band Solo", 0, 1, 1, 0, true },
    { "C_k", "Lo Band Bypass", 0, 1, 1, 0, true },
    { "C_l", "Lo Band Gain", 0, 1, 0, 0.5f, false },
    { "Z_i", "In Gain", -60, 6, 0.125f, 0, true },
    { "Z_j", "Out Gain", -60, 6, 0.125f, 0, true },
    { "A_a", "Macro1", 0, 1, 0, 0, false },
    { "A_b", "Macro2", 0, 1, 0, 0, false },
    { "A_c", "Macro3", 0, 1, 0, 0, false },
    { "A_d", "Macro4", 0, 1, 0, 0, false },
    { "A_e", "Macro5", 0, 1, 0, 0, false },
    { "A_f", "Macro6", 0, 1, 0, 0, false },
    { "A_g", "Macro7", 0, 1, 0, 0, false },
    { "A_h", "Macro8", 0, 1, 0, 0, false },
    { "C_m", "Hi Band Mix", 0, 1, 0, 1, false },
    { "C_n", "Mid Band Mix", 0, 1, 0, 1, false },
    { "C_o", "Lo Band Mix", 0, 1, 0, 1, false },
    { "Z_p", "Master Mix", 0, 1, 0, 1, false },
    { "Z_q", "Master Power", 0, 1, 1, 1, true },
};

// Throws instead of returning null, so callers can use the reference unchecked; GoogleTest reports
// the exception as a failure of the running test.
juce::RangedAudioParameter& param (AudioPluginAudioProcessor& p, const char* id)
{
    auto* r = p.parameterState.getParameter (id);
    if (r == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *r;
}

std::string textAt (AudioPluginAudioProcessor& p, const char* id, float plain)
{
    // getText takes the 0 to 1 value, so the plain one is converted first: 0 dB on a -60 to 6
    // range becomes 60/66, about 0.909.
    auto& r = param (p, id);
    return r.getText (r.convertTo0to1 (plain), 1024).toStdString();
}
} // namespace

TEST (HostParameters, TableInHostOrder)
{
    AudioPluginAudioProcessor p;
    const auto& params = p.getParameters();
    // Must stop the test on a mismatch, because the loop indexes both lists up to 29.
    ASSERT_EQ (params.size(), 29);

    for (int i = 0; i < 29; ++i)
    {
        const auto& e = expectedRows[i];
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (r, nullptr) << i;
        EXPECT_EQ (r->getParameterID(), e.id) << i;
        EXPECT_EQ (r->getName (100), e.name) << e.id;
        EXPECT_EQ (r->getLabel(), "") << e.id;
        const auto& range = r->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start) << e.id;
        EXPECT_FLOAT_EQ (range.end, e.end) << e.id;
        EXPECT_FLOAT_EQ (range.interval, e.interval) << e.id;
        EXPECT_FLOAT_EQ (range.skew, 1.0f) << e.id;
        // Default and current value are stored as 0 to 1, so both are converted back before
        // comparing with the table. The second check shows that a fresh processor starts at its
        // defaults.
        EXPECT_FLOAT_EQ (r->convertFrom0to1 (r->getDefaultValue()), e.def) << e.id;
        EXPECT_FLOAT_EQ (r->convertFrom0to1 (r->getValue()), e.def) << e.id;
        EXPECT_EQ (r->isDiscrete(), e.discrete) << e.id;
        EXPECT_FALSE (r->isBoolean()) << e.id;
        EXPECT_TRUE (r->isAutomatable()) << e.id; // including the two named "not-automation"
        // The profile's own index must agree with the host order.
        EXPECT_EQ (p.profile.getParamIndex (e.id), i);
    }
    // The ID lookup is exact: another letter case, or a valid ID with a letter added, finds
    // nothing.
    EXPECT_EQ (p.profile.getParamIndex ("z_d"), -1);
    EXPECT_EQ (p.profile.getParamIndex ("Z_dd"), -1);
}

TEST (HostParameters, OneGroupNamedGlobal)
{
    AudioPluginAudioProcessor p;
    const auto& tree = p.getParameterTree();
    ASSERT_EQ (tree.getSubgroups (false).size(), 1);
    const auto* group = tree.getSubgroups (false)[0];
    EXPECT_EQ (group->getID(), "global");
    EXPECT_EQ (group->getName(), "Global");
    EXPECT_EQ (group->getParameters (false).size(), 29);
    // Compares pointers: the group and the flat list must hold the same object.
    EXPECT_EQ (group->getParameters (false)[0], p.getParameters()[0]);
}

TEST (HostParameters, TextsAtListedValues)
{
    AudioPluginAudioProcessor p;
    struct TextCase
    {
        const char* id;
        float plain;
        const char* text;
    };
    // Fractions are cut off, not rounded: 0.999 of 100 is 99.9 and reads 99. The crossovers follow
    // 20 * 1000^value, so 0.5 gives 632.46 and reads 632.
    const TextCase cases[] = {
        { "Z_d", 0.5f, "632" },     { "Z_d", 0.3333f, "199" }, { "Z_d", 0.0f, "20" },
        { "Z_e", 0.5f, "632" },     { "C_a", 1.0f, "ON" },     { "C_a", 0.0f, "OFF" },
        { "Z_q", 1.0f, "ON" },      { "C_d", 0.0f, "-12.0dB" }, { "C_d", 1.0f, "12.0dB" },
        { "C_d", 0.5f, "0.0dB" },   { "Z_i", 6.0f, "6.0dB" },  { "Z_i", -60.0f, "-60.0dB" },
        { "Z_j", 0.0f, "0.0dB" },   { "A_a", 0.999f, "99" },   { "A_a", 0.5f, "50" },
        { "A_h", 1.0f, "100" },     { "C_m", 0.005f, "0%" },   { "C_m", 1.0f, "100%" },
        { "Z_p", 0.5f, "50%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textAt (p, c.id, c.plain), c.text) << c.id << " at " << c.plain;

    // The top of the crossover curve is computed in single precision and may read 19999.
    const auto top = textAt (p, "Z_d", 1.0f);
    EXPECT_TRUE (top == "20000" || top == "19999") << top;

    // The switch text is ON from exactly 0.5, and OFF for NaN.
    EXPECT_EQ (ZvKALDO3_PrmProf::switchText (0.5f), "ON");
    EXPECT_EQ (ZvKALDO3_PrmProf::switchText (std::numeric_limits<float>::quiet_NaN()), "OFF");
    EXPECT_EQ (ZvKALDO3_PrmProf::switchText (0.4999f), "OFF");
}

TEST (HostParameters, StepsSnapAndSwitchesTakeOnlyEnds)
{
    AudioPluginAudioProcessor p;
    auto& inGain = param (p, "Z_i");
    // Steps count from the range's start: -3.06 lies 455.52 steps of 0.125 above -60, which rounds
    // to 456, or -3.0.
    inGain.setValueNotifyingHost (inGain.convertTo0to1 (-3.06f));
    EXPECT_FLOAT_EQ (inGain.convertFrom0to1 (inGain.getValue()), -3.0f);
    inGain.setValueNotifyingHost (inGain.convertTo0to1 (1.19f));
    EXPECT_FLOAT_EQ (inGain.convertFrom0to1 (inGain.getValue()), 1.25f);

    for (const char* id : { "C_a", "C_f", "C_k", "Z_q" })
    {
        auto& s = param (p, id);
        // Z_q starts at 1, so here 0.3 has to pull it down; the others start at 0 and are moved by
        // the 0.7 below.
        s.setValueNotifyingHost (0.3f);
        EXPECT_FLOAT_EQ (s.getValue(), 0.0f) << id;
        s.setValueNotifyingHost (0.7f);
        EXPECT_FLOAT_EQ (s.getValue(), 1.0f) << id;
    }
    // A typed text is read as its leading number in plain units, clamped to the range.
    EXPECT_FLOAT_EQ (inGain.convertFrom0to1 (inGain.getValueForText ("-12.5dB")), -12.5f);
    EXPECT_FLOAT_EQ (inGain.convertFrom0to1 (inGain.getValueForText ("40")), 6.0f);
}

TEST (ParameterState, UndoRedoStartEmptyAndNoOpWhenNothingToUndo)
{
    AudioPluginAudioProcessor p;
    // 7 is a marker that no true or false update would leave behind, so it shows whether undo or
    // redo wrote to the flag.
    p.canUndo = 7;
    p.undo();
    p.redo();
    EXPECT_EQ ((int) p.canUndo.getValue(), 7); // untouched when there is nothing to undo
    p.updateUndoRedoState();
    EXPECT_FALSE ((bool) p.canUndo.getValue());
    EXPECT_FALSE ((bool) p.canRedo.getValue());

    ASSERT_TRUE (p.masterTree.isValid());
    EXPECT_EQ (p.masterTree.getType().toString(), "mastertree");

    // Opens a separate transaction, so one undo takes back just the property change below. That
    // change is recorded because the undo manager is passed along.
    p.undoManager.beginNewTransaction();
    p.masterTree.setProperty ("Z_a", 1, &p.undoManager);
    p.updateUndoRedoState();
    EXPECT_TRUE ((bool) p.canUndo.getValue());
    p.undo();
    EXPECT_FALSE (p.masterTree.hasProperty ("Z_a"));
    // Nothing calls updateUndoRedoState after the undo, so undo itself must have refreshed the
    // flags.
    EXPECT_TRUE ((bool) p.canRedo.getValue());
    p.redo();
    EXPECT_EQ ((int) p.masterTree["Z_a"], 1);
}
