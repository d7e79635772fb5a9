// The embedded Arimo faces and the rule that picks one from a font's typeface name.
// JUCE resolves every font through the default look-and-feel and caches the result, so the
// common look must be the default before the first text is measured or drawn
// (zvSetDefaultLook does both steps).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

enum class ZvFace { Regular, Medium, SemiBold, Bold };

// "Thin", "Light", "Regular" -> Regular; "Medium", "Numb" -> Medium; "SemiBold" -> SemiBold;
// "Bold", "Black" -> Bold; every other name (case-sensitive) -> Medium.
ZvFace zvFaceForName (const juce::String& typefaceName) noexcept;

// The embedded typeface of a face, created once on first request. Medium is drawn with
// the regular file and SemiBold with the bold one.
juce::Typeface::Ptr zvTypeface (ZvFace face);

// A plain font named by a typeface word whose size is a point height: the em size, as
// JUCE 8 measures points (JUCE 7 on Linux reads points differently).
juce::Font zvFont (const juce::String& typefaceName, float pointHeight);

// The point height of a font, measured with the face its name selects.
float zvPointHeight (const juce::Font& font);

// Makes a look the process-wide default (nullptr: JUCE's own) and drops the typefaces
// JUCE cached through the previous one.
void zvSetDefaultLook (juce::LookAndFeel* look);
