// The embedded Arimo faces and the rule that picks one from a font's typeface name.
// JUCE resolves a font without a face of its own through the default look-and-feel, and any
// other look than ours asks the system's fonts (none may be installed). So our fonts carry
// their embedded face from the start (zvFont, zvEmbedded), and the default look, whichever
// it is, draws JUCE's default sans-serif with the embedded face too (zvSetDefaultLook, and
// every look of ours when it is built).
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
// JUCE 8 measures points (JUCE 7 on Linux reads points differently). It carries the
// embedded face its name selects.
juce::Font zvFont (const juce::String& typefaceName, float pointHeight);

// The same font (name, height, scale, kerning, underline) carrying the embedded face its
// name selects, so it draws the same whichever look is the default.
juce::Font zvEmbedded (const juce::Font& font);

// The point height of a font, measured with the face its name selects.
float zvPointHeight (const juce::Font& font);

// Makes a look the process-wide default (nullptr: JUCE's own) and drops the typefaces
// JUCE cached through the previous one.
void zvSetDefaultLook (juce::LookAndFeel* look);

// Makes the current default look draw JUCE's default sans-serif with the embedded face
// (ours do already). Message thread.
void zvEmbedDefaultSans();
