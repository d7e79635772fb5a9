// The widest state there is: every effect type spread over the three lanes of a three-band
// split, every modulation source type in the rack, every effect's knob "c" modulated by a
// source (the five delays have no knob "c": theirs is the ping-pong switch, on), and the
// triggers of the tape stop, reverse and repeat fired by the LFO.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace zvtest
{
// The source types of the rack, one unit each.
constexpr int allUnitsSourceTypes[] = { 10, 11, 13, 14, 15, 17, 18, 19, 21, 22, 23, 24 };

// Types 10..14, the delays, whose "c" is a switch (ping-pong), not a knob.
constexpr bool allUnitsHasKnobC (int type) { return type < 10 || type > 14; }

// An effect unit of the state as it stands there but without its modulation: switched on,
// knob "c" at the middle (a delay in ping-pong). Measured alone it is the part the whole is
// compared with.
inline juce::XmlElement allUnitsEffect (int type)
{
    juce::XmlElement fx ("F" + juce::String (type * 1000 + 1));
    fx.setAttribute ("a", 1);
    if (allUnitsHasKnobC (type))
        fx.setAttribute ("c0", 0.5);
    else
        fx.setAttribute ("c", 1);
    return fx;
}

// Adds the units and lists to a "mastertree" element.
inline void addAllUnits (juce::XmlElement& tree)
{
    const auto& sourceTypes = allUnitsSourceTypes;
    juce::String rack = "MOD:";
    for (int type : sourceTypes)
    {
        const int id = type * 1000 + 1;
        rack << " " << id;
        tree.createNewChildElement ("M" + juce::String (id))->setAttribute ("a", 1);
    }

    juce::String lanes[3] = { "FX:", "FX:", "FX:" };
    int n = 0;
    for (int type = 10; type <= 51; ++type, ++n)
    {
        const int id = type * 1000 + 1;
        lanes[n % 3] << " " << id;
        auto* fx = new juce::XmlElement (allUnitsEffect (type));
        tree.addChildElement (fx);
        if (allUnitsHasKnobC (type))
        {
            fx->setAttribute ("c1", sourceTypes[n % 12] * 1000 + 1);
            fx->setAttribute ("c2", 50);
        }
        // The triggered units' buttons, held and released by the LFO.
        const char* trigger = type == 44 ? "d" : (type == 45 || type == 46 ? "j" : nullptr);
        if (trigger != nullptr)
        {
            fx->setAttribute (juce::String (trigger) + "1", 10001);
            fx->setAttribute (juce::String (trigger) + "2", 100);
        }
    }
    tree.setAttribute ("Z_a", 2);
    tree.setAttribute ("Z_b", rack);
    for (int lane = 0; lane < 3; ++lane)
        tree.setAttribute ("Z_c" + juce::String (lane), lanes[lane]);
}

// The same units and lists added to a processor's master tree.
inline void addAllUnits (juce::ValueTree& masterTree)
{
    juce::XmlElement tree ("mastertree");
    addAllUnits (tree);
    for (int i = 0; i < tree.getNumAttributes(); ++i)
        masterTree.setProperty (tree.getAttributeName (i), tree.getAttributeValue (i), nullptr);
    for (auto* child : tree.getChildIterator())
        masterTree.appendChild (juce::ValueTree::fromXml (*child), nullptr);
}
} // namespace zvtest
