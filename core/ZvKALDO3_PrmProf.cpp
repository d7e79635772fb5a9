// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ZvKALDO3_PrmProf.h"

#include <cmath>

namespace
{
// A whole number printed without a decimal point; non-finite values print as 0
// so no host ever shows "nan" or an overflowed integer.
juce::String wholeNumberText (float v)
{
    // Casting NaN or infinity to an integer is undefined in C++, so the test has to come before
    // the cast. Finite values round down: 199.95 prints as 199.
    if (! std::isfinite (v))
        return "0";
    return juce::String ((juce::int64) std::floor (v));
}
} // namespace

// Maps 0 to 1 onto 20 Hz to 20 kHz evenly in pitch, as 20 * 1000^v. The two defaults of the table,
// 0.3333 and 0.6666, give about 199.95 and 1999.1, so they print as 199 and 1999.
juce::String ZvKALDO3_PrmProf::crossoverText (float v)
{
    // Single precision throughout, as the crossover curve itself is computed.
    const float lo = std::log (20.0f), hi = std::log (20000.0f);
    return wholeNumberText (std::exp (lo + v * (hi - lo)));
}

// NaN fails the comparison and reads as OFF.
juce::String ZvKALDO3_PrmProf::switchText (float v) { return v >= 0.5f ? "ON" : "OFF"; }

juce::String ZvKALDO3_PrmProf::bandGainText (float v)
{
    // 0 to 1 spans -12 to +12 dB: 0.5 prints 0.0dB and 0.75 prints 6.0dB.
    return juce::String (std::isfinite (v) ? v * 24.0f - 12.0f : 0.0f, 1) + "dB";
}

juce::String ZvKALDO3_PrmProf::levelText (float v)
{
    return juce::String (std::isfinite (v) ? v : 0.0f, 1) + "dB";
}

juce::String ZvKALDO3_PrmProf::macroText (float v) { return wholeNumberText (v * 100.0f); }

juce::String ZvKALDO3_PrmProf::percentText (float v) { return wholeNumberText (v * 100.0f) + "%"; }

// Fills the parallel lists from one static table, so that index i means the same parameter in each
// of them. The table is sized by numParams: an extra row does not compile until that constant is
// raised, while a missing one would leave a row with null pointers.
void ZvKALDO3_PrmProf::makeMyParamProfiles()
{
    struct Row
    {
        const char* id;
        const char* name;
        float start, end, interval, def;
        juce::String (*text) (float);
    };

    // Row order is the host's parameter order.
    static const Row rows[numParams] = {
        { "Z_d", "not-automation", 0, 1, 0, 0.3333f, crossoverText },
        { "Z_e", "not-automation", 0, 1, 0, 0.6666f, crossoverText },
        { "C_a", "Hi Band Mute", 0, 1, 1, 0, switchText },
        { "C_b", "Hi Band Solo", 0, 1, 1, 0, switchText },
        { "C_c", "Hi Band Bypass", 0, 1, 1, 0, switchText },
        { "C_d", "Hi Band Gain", 0, 1, 0, 0.5f, bandGainText },
        { "C_e", "Mid Band Mute", 0, 1, 1, 0, switchText },
        { "C_f", "Mid Band Solo", 0, 1, 1, 0, switchText },
        { "C_g", "Mid Band Bypass", 0, 1, 1, 0, switchText },
        { "C_h", "Mid Band Gain", 0, 1, 0, 0.5f, bandGainText },
        { "C_i", "Lo Band Mute", 0, 1, 1, 0, switchText },
        { "C_j", "Lo Band Solo", 0, 1, 1, 0, switchText },
        { "C_k", "Lo Band Bypass", 0, 1, 1, 0, switchText },
        { "C_l", "Lo Band Gain", 0, 1, 0, 0.5f, bandGainText },
        { "Z_i", "In Gain", -60, 6, 0.125f, 0, levelText },
        { "Z_j", "Out Gain", -60, 6, 0.125f, 0, levelText },
        { "A_a", "Macro1", 0, 1, 0, 0, macroText },
        { "A_b", "Macro2", 0, 1, 0, 0, macroText },
        { "A_c", "Macro3", 0, 1, 0, 0, macroText },
        { "A_d", "Macro4", 0, 1, 0, 0, macroText },
        { "A_e", "Macro5", 0, 1, 0, 0, macroText },
        { "A_f", "Macro6", 0, 1, 0, 0, macroText },
        { "A_g", "Macro7", 0, 1, 0, 0, macroText },
        { "A_h", "Macro8", 0, 1, 0, 0, macroText },
        { "C_m", "Hi Band Mix", 0, 1, 0, 1, percentText },
        { "C_n", "Mid Band Mix", 0, 1, 0, 1, percentText },
        { "C_o", "Lo Band Mix", 0, 1, 0, 1, percentText },
        { "Z_p", "Master Mix", 0, 1, 0, 1, percentText },
        { "Z_q", "Master Power", 0, 1, 1, 1, switchText },
    };

    // Emptying the lists first lets a second call rebuild the table instead of appending another
    // 29 rows.
    ids.clear();
    names.clear();
    labels.clear();
    ranges.clear();
    defaults.clear();
    valueToText.clear();
    nonAutomatable.clear();
    discrete.clear();

    for (const auto& r : rows)
    {
        ids.add (r.id);
        names.add (r.name);
        labels.add ({});
        // A skew of 1 makes the range linear; an interval of 0 leaves the value continuous.
        ranges.emplace_back (r.start, r.end, r.interval, 1.0f, false);
        defaults.push_back (r.def);
        // The lambda keeps its own copy of the function pointer. The maximum length a host passes
        // is ignored, so texts are not shortened.
        auto* fn = r.text;
        valueToText.push_back ([fn] (float v, int) { return fn (v); });
    }

    // The nine band switches, the two gains with their 0.125 dB step and the power switch.
    for (int row : { 2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 28 })
        discrete.add (row);
}
