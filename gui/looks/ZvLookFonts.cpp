// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvLookFonts.h"
#include "ZvFontData.h"

ZvFace zvFaceForName (const juce::String& name) noexcept
{
    if (name == "Thin" || name == "Light" || name == "Regular")
        return ZvFace::Regular;
    if (name == "SemiBold")
        return ZvFace::SemiBold;
    if (name == "Bold" || name == "Black")
        return ZvFace::Bold;
    return ZvFace::Medium;
}

juce::Typeface::Ptr zvTypeface (ZvFace face)
{
    static const juce::Typeface::Ptr regular =
        juce::Typeface::createSystemTypefaceFor (ZvFontData::ArimoRegular_ttf, (size_t) ZvFontData::ArimoRegular_ttfSize);
    static const juce::Typeface::Ptr bold =
        juce::Typeface::createSystemTypefaceFor (ZvFontData::ArimoBold_ttf, (size_t) ZvFontData::ArimoBold_ttfSize);

    return (face == ZvFace::SemiBold || face == ZvFace::Bold) ? bold : regular;
}

juce::Font zvFont (const juce::String& typefaceName, float pointHeight)
{
    // Measured with our own face, so the size is right even before the default look is set.
    const auto factor = zvTypeface (zvFaceForName (typefaceName))->getHeightToPointsFactor();
    return juce::Font (typefaceName, juce::jmax (0.0f, pointHeight) / factor, juce::Font::plain);
}

float zvPointHeight (const juce::Font& font)
{
    return font.getHeight() * zvTypeface (zvFaceForName (font.getTypefaceName()))->getHeightToPointsFactor();
}

void zvSetDefaultLook (juce::LookAndFeel* look)
{
    juce::LookAndFeel::setDefaultLookAndFeel (look);
    juce::Typeface::clearTypefaceCache();
}
