// The transfer curves of the distortion panels: a shape function sampled across its input
// range, fitted to a target box (independent x and y scales, so every shape fills the box
// whatever its level) and turned into a stroke outline; and the display's centre axes.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fxcurve
{
// points samples at u = (i / points - 0.5) * 2 * range, i = 0 .. points - 1 (with
// throughEnd, i / (points - 1), so the last sample lies at +range), placed at
// (x0 + xScale u, -f(u)); the path is then fitted into target and stroked with thickness
// clamp(0.03 target height, 1, 3). Empty when the target is empty.
juce::Path strokedCurve (const std::function<float (float)>& f, int points, float range, float x0, float xScale,
                         juce::Rectangle<float> target, bool throughEnd = false);

// A 1-px horizontal bar through the box's middle and a 0.5-px vertical one.
juce::Path centreAxes (juce::Rectangle<float> box);
} // namespace fxcurve
