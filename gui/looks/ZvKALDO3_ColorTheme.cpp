// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvKALDO3_ColorTheme.h"

namespace
{
using T = ZvKALDO3_ColorTheme;

// The position of an entry here is the index colourAt takes, so the order has to follow the field
// order in the header. Moving or inserting an entry shifts the later positions: lfoColour is 17
// only because seventeen entries stand before it.
constexpr const juce::Colour T::* colourFields[] = {
    &T::iconColour, &T::editorBackground, &T::areaBackground, &T::analyserColour, &T::meterColour,
    &T::unitBackground, &T::titleBarColour, &T::darkFill, &T::titleTextColour, &T::titleButtonOn,
    &T::titleButtonOff, &T::titleButtonTextOn, &T::titleButtonTextOff, &T::toggleOn, &T::toggleOffLight,
    &T::toggleTextOn, &T::toggleTextOff, &T::lfoColour, &T::lfo2dColour, &T::randomColour,
    &T::envFollowerColour, &T::xyColour, &T::stepSeqColour, &T::gateSeqColour, &T::shaperColour,
    &T::macroColour, &T::notepadColour, &T::midiColour, &T::lfoWaveColour, &T::popupButtonColour,
    &T::unfocusedLaneBackground, &T::unfocusedLaneForeground
};

// spareSize holds position 4 so that routingSideWidth stays at 5. Dropping it would make intAt
// return the wrong size from there on.
constexpr const int T::* intFields[] = {
    &T::topBarHeight, &T::bottomBarHeight, &T::routingAreaHeight, &T::modRackHeight, &T::spareSize,
    &T::routingSideWidth, &T::meterWidth, &T::bandStripWidth, &T::outerMargin, &T::areaGap,
    &T::leftColumnWidth, &T::laneGap, &T::scrollBarThickness, &T::foldedUnitWidth, &T::unitMargin,
    &T::unitRowHeight, &T::knobSize, &T::focusedLaneHeight, &T::unfocusedLaneHeight
};

constexpr const float T::* floatFields[] = {
    &T::displayCornerRadius, &T::areaCornerRadius, &T::toggleCornerSize,
    &T::areaTitleFontHeight, &T::animationFrameRate, &T::unitCornerRadius
};

// The lookups check an index against these header counts and not against the tables, so a count
// larger than its table would let them read past its end. The asserts compare lengths only; two
// swapped entries still compile.
static_assert (std::size (colourFields) == T::numColours);
static_assert (std::size (intFields) == T::numInts);
static_assert (std::size (floatFields) == T::numFloats);

// These bases stand apart from the fields because the constructor derives further shades from
// them. Changing one moves its derived colours too, while the fields given as literals stay as
// they are.
const juce::Colour unitBg { 0xff4b4a4a };
const juce::Colour areaBg { 0xff191a1b };
const juce::Colour toggleOnBase { 0xffd0d0d0 };
}

// darker (x) divides red, green and blue by 1 + x, drops the fraction and keeps alpha. For unitBg
// and 0.23, 0x4b is 75, 75 / 1.23 = 60.9, which gives 60 or 0x3c. The hex values beside the
// derived colours are such results and need updating with their base.
ZvKALDO3_ColorTheme::ZvKALDO3_ColorTheme()
    : iconColour (0xffc0c0c0),
      editorBackground (0xff303335),
      areaBackground (areaBg),
      analyserColour (0xffa9ddb8),
      meterColour (0xff5f9176),
      unitBackground (unitBg),
      titleBarColour (unitBg.darker (0.23f)),        // 0xff3c3c3c
      darkFill (areaBg.darker (0.05f)),              // 0xff171819
      titleTextColour (0xffd0d0d0),
      titleButtonOn (0xffa0a0a0),
      titleButtonOff (0xff3c3c3c),
      titleButtonTextOn (0xffc0c0c0),
      titleButtonTextOff (0xff121212),
      toggleOn (toggleOnBase),
      toggleOffLight (unitBg.darker (0.3f)),         // 0xff393838
      toggleTextOn (unitBg.darker (0.3f)),           // 0xff393838
      toggleTextOff (toggleOnBase.darker (0.4f)),    // 0xff949494
      lfoColour (0xff00a960),
      lfo2dColour (0xff9fc24d),
      randomColour (0xfff8c100),
      envFollowerColour (0xffc82c55),
      xyColour (0xfff8a39d),
      stepSeqColour (0xff915da3),
      gateSeqColour (0xff2cb4ad),
      shaperColour (0xff7ecef4),
      macroColour (0xfffa8128),
      notepadColour (0xffcbd4db),
      midiColour (0xffcbd4db),
      lfoWaveColour (0xffc0c0c0),
      popupButtonColour (0xff212223),
      unfocusedLaneBackground (0xff252525),
      unfocusedLaneForeground (0xffc0c0c0),
      topBarHeight (32),
      bottomBarHeight (28),
      routingAreaHeight (248),
      modRackHeight (208),
      spareSize (0),
      routingSideWidth (208),
      meterWidth (24),
      bandStripWidth (80),
      outerMargin (6),
      areaGap (8),
      leftColumnWidth (36),
      laneGap (2),
      scrollBarThickness (8),
      foldedUnitWidth (24),
      unitMargin (4),
      unitRowHeight (52),
      knobSize (44),
      focusedLaneHeight (200),
      unfocusedLaneHeight (58),
      displayCornerRadius (2.0f),
      areaCornerRadius (4.0f),
      toggleCornerSize (2.0f),
      areaTitleFontHeight (20.0f),
      animationFrameRate (40.0f),
      unitCornerRadius (2.0f)
{
}

// Valid positions run from 0 to 31; -1 and 32 both give transparent black, so a bad index draws
// nothing instead of reading outside the table.
juce::Colour ZvKALDO3_ColorTheme::colourAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numColours) ? this->*colourFields[index] : juce::Colour();
}

// A result of 0 is ambiguous: position 4 (spareSize) holds 0, and so does the answer for an index
// outside the table.
int ZvKALDO3_ColorTheme::intAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numInts) ? this->*intFields[index] : 0;
}

// Position 4 gives the animation rate, 40, which means a frame every 25 ms. An index outside the
// table gives 0, so a caller dividing by the result has to pass a valid one.
float ZvKALDO3_ColorTheme::floatAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numFloats) ? this->*floatFields[index] : 0.0f;
}

juce::Colour ZvKALDO3_ColorTheme::sourceColour (int sourceId) const noexcept
{
    // Integer division drops the last three digits, so 12034 gives type 12 and lfo2dColour.
    // Sources of the same type therefore share a colour whatever their number.
    switch (sourceId / 1000)
    {
        case 10: return lfoColour;
        case 11: case 12: return lfo2dColour;
        case 13: return randomColour;
        case 14: return envFollowerColour;
        case 15: case 16: return xyColour;
        case 17: return stepSeqColour;
        case 18: return gateSeqColour;
        case 19: return shaperColour;
        case 20: return macroColour;
        case 21: case 22: case 23: case 24: return midiColour;
        // Types below 10 or above 24, negative ids included, fall back to the LFO colour, so a
        // caller gets a visible colour even for an unknown id.
        default: return lfoColour;
    }
}
