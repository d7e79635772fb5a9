// The GUI's one colour record: colours, layout sizes and the hover frame rate that the
// panels and widgets read instead of literals. Constant after construction; one instance
// per process, shared by every holder.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

struct ZvKALDO3_ColorTheme
{
    ZvKALDO3_ColorTheme();

    // Colours, in field order (the editor also counts them by position: colourAt).
    const juce::Colour iconColour;
    const juce::Colour editorBackground;
    const juce::Colour areaBackground;
    const juce::Colour analyserColour;
    const juce::Colour meterColour;
    const juce::Colour unitBackground;
    const juce::Colour titleBarColour;
    const juce::Colour darkFill;
    const juce::Colour titleTextColour;
    const juce::Colour titleButtonOn;
    const juce::Colour titleButtonOff;
    const juce::Colour titleButtonTextOn;
    const juce::Colour titleButtonTextOff;
    const juce::Colour toggleOn;
    const juce::Colour toggleOffLight;
    const juce::Colour toggleTextOn;
    const juce::Colour toggleTextOff;
    const juce::Colour lfoColour;
    const juce::Colour lfo2dColour;
    const juce::Colour randomColour;
    const juce::Colour envFollowerColour;
    const juce::Colour xyColour;
    const juce::Colour stepSeqColour;
    const juce::Colour gateSeqColour;
    const juce::Colour shaperColour;
    const juce::Colour macroColour;
    const juce::Colour notepadColour;
    const juce::Colour midiColour;
    const juce::Colour lfoWaveColour;
    const juce::Colour popupButtonColour;
    const juce::Colour unfocusedLaneBackground;
    const juce::Colour unfocusedLaneForeground;

    // Sizes in pixels, in field order (intAt).
    const int topBarHeight;
    const int bottomBarHeight;
    const int routingAreaHeight;
    const int modRackHeight;
    const int spareSize;            // 0; keeps the following sizes at their positions
    const int routingSideWidth;
    const int meterWidth;
    const int bandStripWidth;
    const int outerMargin;
    const int areaGap;
    const int leftColumnWidth;
    const int laneGap;
    const int scrollBarThickness;
    const int foldedUnitWidth;
    const int unitMargin;
    const int unitRowHeight;
    const int knobSize;
    const int focusedLaneHeight;
    const int unfocusedLaneHeight;

    // Floats, in field order (floatAt).
    const float displayCornerRadius;
    const float areaCornerRadius;
    const float toggleCornerSize;
    const float areaTitleFontHeight;
    const float animationFrameRate;   // hover fades: one frame every 1000 / rate ms
    const float unitCornerRadius;

    static constexpr int numColours = 32;
    static constexpr int numInts = 19;
    static constexpr int numFloats = 6;

    // Entries by position among those of their kind; outside the table: transparent black, 0.
    juce::Colour colourAt (int index) const noexcept;
    int intAt (int index) const noexcept;
    float floatAt (int index) const noexcept;

    // Colour of a modulation source from its id (type = id / 1000).
    juce::Colour sourceColour (int sourceId) const noexcept;
};

using SharedColorTheme = juce::SharedResourcePointer<ZvKALDO3_ColorTheme>;

// A new holder of the process-wide theme, created on first use.
inline SharedColorTheme getSharedColorTheme() { return {}; }
