// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModParam.h"

#include <cmath>

// Routes a property by its last digit to the base value, a slot's source or a slot's depth, and
// recomputes the modulated flag after each slot write. A name without a final digit counts as
// digit 0.
void ModParam::setField (ModParam& p, const juce::String& propertyName, float v)
{
    const auto last = propertyName.length() < 2 ? propertyName : propertyName.getLastCharacters (1);
    const int d = juce::CharacterFunctions::isDigit (last[0]) ? (int) (last[0] - '0') : 0;

    switch (d)
    {
        case 0:
            p.value = v;
            break;
        case 1: case 3: case 5:
            // Ids are whole numbers; a non-finite one names no source.
            p.source[(d - 1) / 2] = std::isfinite (v) && std::abs (v) < 2.0e9f ? (int) v : 0;
            updateModulated (p);
            break;
        case 2: case 4: case 6:
            // Digit 4 gives index 4 / 2 - 1 = 1, the slot that digit 3 fills; 50 percent is stored
            // as 0.5.
            p.depth[d / 2 - 1] = v * 0.01f;
            updateModulated (p);
            break;
        default:
            break;
    }
}

void ModParam::updateModulated (ModParam& p)
{
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = any || (p.source[i] > 0 && ! (p.depth[i] == 0.0f)); // a NaN depth counts as not 0
    p.modulated = any;
}
