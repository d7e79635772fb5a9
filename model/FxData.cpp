// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FxData.h"

#include <cmath>

// Parses id lists from text and publishes a lane's order for other threads. Both FxData methods
// run their hook before raising flags, so a reader that acquires a flag also sees the hook's work.
int parseIdList (const juce::String& text, int prefixLength, int* dest, int capacity)
{
    if (text.isEmpty())
        return 0;
    juce::StringArray tokens;
    tokens.addTokens (text.substring (prefixLength), " \t\r\n", {});
    tokens.removeEmptyStrings (false);
    int n = 0;
    for (const auto& t : tokens)
    {
        if (n >= capacity)
            break;
        // Ids are whole numbers; a token that is no number, or absurdly large, is id 0.
        const double v = t.getDoubleValue();
        // The limit keeps the cast within int: "12 x 3e9" after the prefix gives 12, 0, 0.
        dest[n++] = std::isfinite (v) && std::abs (v) < 2.0e9 ? (int) v : 0;
    }
    return n;
}

void FxData::parseFxOrder()
{
    int ids[maxUnits];
    const auto text = masterTree.isValid() ? masterTree.getProperty ("Z_c" + juce::String (lane)).toString()
                                           : juce::String();
    const int n = parseIdList (text, 3, ids, maxUnits);
    fxIds.write (ids, n);
    if (onOrderParsed != nullptr)
        onOrderParsed();
    orderChanged.store (true, std::memory_order_release);
}

void FxData::requestReload()
{
    if (onReload != nullptr)
        onReload();
    // Stored before orderChanged, so a thread that acquires this call's orderChanged also sees
    // reload.
    reload.store (true, std::memory_order_release);
    orderChanged.store (true, std::memory_order_release);
}
