// The GUI's one shared colour record. The processor holds a reference for its whole
// life, so the theme outlives every opening and closing of the editor.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

struct ZvKALDO3_ColorTheme
{
    juce::Colour background { 0xff1c1f24 };
    juce::Colour text { 0xffe6e6e6 };
    juce::Colour accent { 0xff4fb3bf };
};

using SharedColorTheme = juce::SharedResourcePointer<ZvKALDO3_ColorTheme>;

// A new holder of the process-wide theme, created on first use.
inline SharedColorTheme getSharedColorTheme() { return {}; }
