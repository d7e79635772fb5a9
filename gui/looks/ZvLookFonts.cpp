// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvLookFonts.h"
#include "ZvFontData.h"

#include <map>
#include <mutex>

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

namespace
{
// Em size over ascent plus descent, read from the font file's "head" and "hhea" tables: a
// point height is the em size. (JUCE 7's own factor on Linux is the ascent share, which
// would draw every text about a tenth too large.)
float emOverHeight (const void* data, size_t size)
{
    auto* bytes = static_cast<const juce::uint8*> (data);
    auto u16 = [bytes] (size_t at) { return (int) ((bytes[at] << 8) | bytes[at + 1]); };
    auto s16 = [&u16] (size_t at) { return (int) (juce::int16) u16 (at); };
    auto u32 = [bytes] (size_t at) { return ((juce::uint32) bytes[at] << 24) | ((juce::uint32) bytes[at + 1] << 16)
                                          | ((juce::uint32) bytes[at + 2] << 8) | (juce::uint32) bytes[at + 3]; };
    if (size < 12)
        return 0.0f;

    size_t head = 0, hhea = 0;
    const auto numTables = (size_t) u16 (4);
    for (size_t i = 0; i < numTables && 12 + 16 * (i + 1) <= size; ++i)
    {
        const auto record = 12 + 16 * i;
        const auto tag = u32 (record);
        const auto offset = (size_t) u32 (record + 8);
        if (tag == 0x68656164 && offset + 20 <= size) head = offset;   // "head"
        if (tag == 0x68686561 && offset + 8 <= size)  hhea = offset;   // "hhea"
    }
    if (head == 0 || hhea == 0)
        return 0.0f;

    const auto unitsPerEm = u16 (head + 18);
    const auto height = s16 (hhea + 4) - s16 (hhea + 6);
    return unitsPerEm > 0 && height > 0 ? (float) unitsPerEm / (float) height : 0.0f;
}

float heightToPoints (ZvFace face)
{
    static const float regular = emOverHeight (ZvFontData::ArimoRegular_ttf, (size_t) ZvFontData::ArimoRegular_ttfSize);
    static const float bold = emOverHeight (ZvFontData::ArimoBold_ttf, (size_t) ZvFontData::ArimoBold_ttfSize);
    const auto factor = (face == ZvFace::SemiBold || face == ZvFace::Bold) ? bold : regular;
    return factor > 0.0f ? factor : zvTypeface (face)->getHeightToPointsFactor();
}
}

namespace
{
// An embedded face under a typeface word: a font built on it keeps the word as its name
// (the looks read it) and needs no lookup by name.
class NamedFace final : public juce::Typeface
{
public:
    NamedFace (const juce::String& name, juce::Typeface::Ptr embedded)
        : Typeface (name, "Regular"), face (std::move (embedded))
    {
    }

    float getAscent() const override { return face->getAscent(); }
    float getDescent() const override { return face->getDescent(); }
    float getHeightToPointsFactor() const override { return face->getHeightToPointsFactor(); }
    float getStringWidth (const juce::String& text) override { return face->getStringWidth (text); }
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        face->getGlyphPositions (text, glyphs, xOffsets);
    }
    bool getOutlineForGlyph (int glyph, juce::Path& path) override { return face->getOutlineForGlyph (glyph, path); }
    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
    {
        return face->getEdgeTableForGlyph (glyph, transform, fontHeight);
    }
    bool isHinted() const override { return face->isHinted(); }

private:
    const juce::Typeface::Ptr face;
};

juce::Typeface::Ptr namedFace (const juce::String& name)
{
    // Few names exist (the typeface words the looks use), so each is kept for the process.
    static std::mutex lock;
    static std::map<juce::String, juce::Typeface::Ptr> faces;
    const std::lock_guard<std::mutex> hold (lock);
    auto& face = faces[name];
    if (face == nullptr)
        face = new NamedFace (name, zvTypeface (zvFaceForName (name)));
    return face;
}
}

juce::Font zvEmbedded (const juce::Font& font)
{
    auto name = font.getTypefaceName();
    if (name.isEmpty())
        name = juce::Font::getDefaultSansSerifFontName();
    juce::Font embedded (namedFace (name));
    embedded.setHeight (font.getHeight());
    embedded.setHorizontalScale (font.getHorizontalScale());
    embedded.setExtraKerningFactor (font.getExtraKerningFactor());
    embedded.setUnderline (font.isUnderlined());
    return embedded;
}

juce::Font zvFont (const juce::String& typefaceName, float pointHeight)
{
    // Measured with our own face, so the size is right whichever look is the default.
    return zvEmbedded (juce::Font (typefaceName, juce::jmax (0.0f, pointHeight) / heightToPoints (zvFaceForName (typefaceName)),
                                   juce::Font::plain));
}

float zvPointHeight (const juce::Font& font)
{
    return font.getHeight() * heightToPoints (zvFaceForName (font.getTypefaceName()));
}

void zvSetDefaultLook (juce::LookAndFeel* look)
{
    juce::LookAndFeel::setDefaultLookAndFeel (look);
    juce::Typeface::clearTypefaceCache();
    zvEmbedDefaultSans();
}

void zvEmbedDefaultSans()
{
    // Changes (and drops the cached typefaces) only the first time for a look.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (zvTypeface (ZvFace::Medium));
}
