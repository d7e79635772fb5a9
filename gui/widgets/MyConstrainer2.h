// Keeps a horizontally dragged handle on its line, inside the window its owner sets at
// each press.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MyConstrainer2 : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override
    {
        juce::ignoreUnused (previous, limits, isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);

        if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
            return;

        const int left = x - offset;
        bounds.setX (bounds.getX() < left ? left : juce::jmin (left + width, bounds.getX()));
        bounds.setY (y);
    }

    // The allowed area (height is carried but not used) and an offset subtracted from x.
    int x = 0, y = 0, width = 0, height = 0;
    int offset = 0;
};
