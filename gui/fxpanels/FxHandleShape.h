// The look of the drag handles on the effect displays: a filled disc while the mouse is
// over it or holds it, a ring otherwise.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace fxhandle
{
// The ellipse in box, filled when hot, else its outline stroked lineWidth wide (mitered, butt).
inline juce::Path discOrRing (juce::Rectangle<float> box, float lineWidth, bool hot)
{
    juce::Path disc;
    disc.addEllipse (box);
    if (hot)
        return disc;
    juce::Path ring;
    juce::PathStrokeType (lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (ring, disc);
    return ring;
}
} // namespace fxhandle
