// Typeface words, embedded faces, point heights; the colour theme table; shared instances.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/gui/looks/LookTestSupport.h"
#include "gui/looks/ZvKALDO3_ColorTheme.h"

using namespace juce;
using zvtest::LookTest;

// Pins down how font names become embedded typefaces, how point sizes become JUCE heights, which
// values and positions the colour theme holds, and how shared looks live and die. A name is first
// mapped to a ZvFace, and zvTypeface turns that into a typeface; a Font reaches the same typefaces
// through the default look. The default look is global state, so the test that swaps it puts it
// back at the end. The shared instance tests rely on scopes to decide when a holder goes.
TEST (LookFonts, TypefaceWordsSelectFaces)
{
    const struct { const char* name; ZvFace face; } cases[] = {
        { "Thin", ZvFace::Regular }, { "Light", ZvFace::Regular }, { "Regular", ZvFace::Regular },
        { "Medium", ZvFace::Medium }, { "Numb", ZvFace::Medium },
        { "SemiBold", ZvFace::SemiBold },
        { "Bold", ZvFace::Bold }, { "Black", ZvFace::Bold },
        // compared exactly: other spellings and every other name give the medium weight
        { "medium", ZvFace::Medium }, { "bold", ZvFace::Medium }, { "Semibold", ZvFace::Medium },
        { "Arimo", ZvFace::Medium }, { "DejaVu Sans", ZvFace::Medium }, { "", ZvFace::Medium },
        { "<Sans-Serif>", ZvFace::Medium },
    };
    for (auto& c : cases)
        EXPECT_EQ (zvFaceForName (c.name), c.face) << c.name;
    // Asks JUCE for the name, since this is what a Font built without a name carries.
    EXPECT_EQ (zvFaceForName (Font::getDefaultSansSerifFontName()), ZvFace::Medium);
}

TEST (LookFonts, EmbeddedFacesAreArimoRegularAndBold)
{
    // Four weights share two embedded styles: Medium is drawn with Regular and SemiBold with Bold.
    const struct { ZvFace face; const char* style; } cases[] = {
        { ZvFace::Regular, "Regular" }, { ZvFace::Medium, "Regular" },
        { ZvFace::SemiBold, "Bold" }, { ZvFace::Bold, "Bold" },
    };
    for (auto& c : cases)
    {
        auto tf = zvTypeface (c.face);
        ASSERT_NE (tf, nullptr);
        EXPECT_EQ (tf->getName(), "Arimo");
        EXPECT_EQ (tf->getStyle(), c.style);
        // Compares addresses, so a second equal typeface built on each call would fail.
        EXPECT_EQ (tf.get(), zvTypeface (c.face).get()) << "created once";
    }
}

TEST_F (LookTest, DefaultLookResolvesEveryFontByItsName)
{
    // Expected faces are compared by pointer: "SemiBold" must yield the very object that Bold
    // yields, and an unknown name the one for Regular.
    const struct { const char* name; ZvFace face; } cases[] = {
        { "Light", ZvFace::Regular }, { "SemiBold", ZvFace::Bold }, { "Black", ZvFace::Bold },
        { "Medium", ZvFace::Regular }, { "Some System Font", ZvFace::Regular },
    };
    for (auto& c : cases)
        EXPECT_EQ (Font (c.name, 20.0f, Font::plain).getTypefacePtr().get(), zvTypeface (c.face).get()) << c.name;
    EXPECT_EQ (Font (20.0f).getTypefacePtr().get(), zvTypeface (ZvFace::Medium).get());
}

TEST_F (LookTest, FontsAreSizedInPoints)
{
    for (auto* face : { "Regular", "Bold", "Other" })
        for (float pt : { 9.0f, 13.0f, 20.0f })
        {
            const auto f = zvFont (face, pt);
            // The font keeps the name it was given, even an unknown one; the face is looked up
            // from that name later.
            EXPECT_EQ (f.getTypefaceName(), face);
            // A point size is the em size, while a JUCE font height is ascent plus descent. For 20
            // pt the height is 20 x 2288 / 2048, about 22.34.
            EXPECT_NEAR (zvPointHeight (f), pt, 0.01f);
            // Arimo: 2048 units per em, ascent plus descent 1854 + 434 units.
            EXPECT_NEAR (f.getHeight(), pt * 2288.0f / 2048.0f, 0.01f);
        }
}

TEST_F (LookTest, StyledTextDrawsInTheNamedFace)
{
    auto draw = [] (const String& text, const String& face)
    {
        // Sums the alpha of the whole image, so a heavier face shows up as more ink for the same
        // text and size.
        return zvtest::ink (zvtest::paint (200, 40, [&] (Graphics& g)
        {
            ZvCLAF_Base::drawStyledText (g, text, face, { 0.0f, 0.0f, 200.0f, 40.0f }, 20.0f, Colours::white,
                                         Justification::centred, 1.0f);
        }));
    };
    // An empty text must leave the image untouched.
    EXPECT_EQ (draw ({}, "Bold"), 0.0f);
    const auto regular = draw ("Macro", "Regular");
    EXPECT_GT (regular, 50.0f);
    EXPECT_GT (draw ("Macro", "Bold"), regular * 1.2f);
    EXPECT_GT (draw ("Macro", "SemiBold"), regular * 1.2f);
    EXPECT_NEAR (draw ("Macro", "Medium"), regular, regular * 0.01f);
}

// Whichever look is the default, our fonts, JUCE's default sans-serif (its own widgets' text)
// and the fallback for missing glyphs are outlined with the embedded faces, never with a
// font of the machine (the suite runs with none installed).
TEST (LookFonts, TextComesFromTheEmbeddedFacesUnderAnyDefaultLook)
{
    // Turns a fixed text into its glyph outlines, written as a string. Equal strings mean the same
    // shapes at the same positions, which a font of another family would not give.
    auto outline = [] (const Font& font)
    {
        GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "Rag 10k", 0.0f, 0.0f);
        Path p;
        glyphs.createPath (p);
        return p.toString();
    };

    // Both looks are declared before the table because its lambdas hold references to them, and
    // they must live until the default is reset at the end.
    ZvShared<ZvCLAF_Base> ours;
    LookAndFeel_V4 foreign;
    const struct { const char* name; std::function<void()> setUp; } defaults[] = {
        { "ours", [&] { zvSetDefaultLook (&ours.get()); } },
        { "JUCE's own", [] { zvSetDefaultLook (nullptr); } },
        // another look set as the default, then one of ours built
        { "a foreign look", [&]
          {
              // Bypasses zvSetDefaultLook, as foreign code would. Clearing the cache drops
              // typefaces resolved under the previous default, which would otherwise hide a wrong
              // lookup.
              LookAndFeel::setDefaultLookAndFeel (&foreign);
              Typeface::clearTypefaceCache();
              // Lives only until the lambda returns, so the checks below run after it has gone,
              // with the foreign look still the default.
              ZvCLAF_Base laterLook;
          } },
    };
    for (auto& d : defaults)
    {
        d.setUp();
        // Built after setUp in every round, because a JUCE Font holds on to its typeface once it
        // has resolved it. The bold flag on an unnamed font does not select the Bold face: the
        // name decides.
        const struct { Font font; ZvFace face; } cases[] = {
            { zvFont ("Bold", 20.0f), ZvFace::Bold },
            { zvFont ("SemiBold", 9.0f), ZvFace::SemiBold },
            { zvFont ("Regular", 13.0f), ZvFace::Regular },
            { zvFont ("Numb", 11.0f), ZvFace::Medium },
            { Font (17.0f), ZvFace::Medium },
            { Font (12.0f, Font::bold), ZvFace::Medium },
            { Font(), ZvFace::Medium },
            { Font (Font::getFallbackFontName(), Font::getFallbackFontStyle(), 10.0f), ZvFace::Medium },
        };
        for (auto& c : cases)
        {
            // Made straight from the typeface, without a lookup by name, and at the same height,
            // so only the face can make the outlines differ.
            const auto expected = outline (Font (zvTypeface (c.face)).withHeight (c.font.getHeight()));
            EXPECT_EQ (outline (c.font), expected) << d.name << ": " << c.font.getTypefaceName() << " "
                                                   << c.font.getTypefaceStyle() << " " << c.font.getHeight();
        }
        // Two empty outlines would also compare equal; this shows that there is something to
        // compare.
        EXPECT_FALSE (outline (zvFont ("Medium", 12.0f)).isEmpty()) << d.name;
    }
    // The foreign look is still the default here and is destroyed when the test ends, so the
    // default must be reset first.
    zvSetDefaultLook (nullptr);
}

//==============================================================================
TEST (ColorTheme, DerivedColoursAreShadesOfTheirSources)
{
    const ZvKALDO3_ColorTheme t;
    // Each colour is checked both against a literal and against its source, so changing a source
    // without its shades fails. darker() divides each channel by 1 plus the amount: 0x4b at 0.23
    // is 75 / 1.23, giving 60, or 0x3c.
    const struct { Colour value; uint32 argb; Colour source; float darker; } cases[] = {
        { t.titleBarColour, 0xff3c3c3c, t.unitBackground, 0.23f },
        { t.darkFill, 0xff171819, t.areaBackground, 0.05f },
        { t.toggleOffLight, 0xff393838, t.unitBackground, 0.3f },
        { t.toggleTextOn, 0xff393838, t.unitBackground, 0.3f },
        { t.toggleTextOff, 0xff949494, t.toggleOn, 0.4f },
    };
    for (auto& c : cases)
    {
        EXPECT_EQ (c.value.getARGB(), c.argb);
        EXPECT_EQ (c.source.darker (c.darker).getARGB(), c.argb);
    }
    EXPECT_EQ (t.titleBarColour, t.titleButtonOff);
    EXPECT_EQ (t.notepadColour, t.midiColour);
}

TEST (ColorTheme, EntriesKeepThePositionsTheEditorCounts)
{
    const ZvKALDO3_ColorTheme t;
    // Entries are addressed by position, so inserting or reordering one shifts the colours after
    // it and fails here.
    const std::pair<int, uint32> colours[] = {
        { 0, 0xffc0c0c0 }, { 1, 0xff303335 }, { 2, 0xff191a1b }, { 3, 0xffa9ddb8 }, { 4, 0xff5f9176 },
        { 5, 0xff4b4a4a }, { 6, 0xff3c3c3c }, { 7, 0xff171819 }, { 8, 0xffd0d0d0 }, { 9, 0xffa0a0a0 },
        { 10, 0xff3c3c3c }, { 11, 0xffc0c0c0 }, { 12, 0xff121212 }, { 13, 0xffd0d0d0 }, { 15, 0xff393838 },
        { 16, 0xff949494 }, { 17, 0xff00a960 }, { 25, 0xfffa8128 }, { 30, 0xff252525 }, { 31, 0xffc0c0c0 },
    };
    for (auto& [i, argb] : colours)
        EXPECT_EQ (t.colourAt (i).getARGB(), argb) << "colour " << i;

    const int ints[] = { 32, 28, 248, 208, 0, 208, 24, 80, 6, 8, 36, 2, 8, 24, 4, 52, 44, 200, 58 };
    // Adding or removing an integer in the theme stops the build until this table is brought in
    // line.
    static_assert (std::size (ints) == ZvKALDO3_ColorTheme::numInts);
    for (int i = 0; i < ZvKALDO3_ColorTheme::numInts; ++i)
        EXPECT_EQ (t.intAt (i), ints[i]) << "integer " << i;

    const float floats[] = { 2.0f, 4.0f, 2.0f, 20.0f, 40.0f, 2.0f };
    for (int i = 0; i < ZvKALDO3_ColorTheme::numFloats; ++i)
        EXPECT_EQ (t.floatAt (i), floats[i]) << "float " << i;

    // One past the last index, like a negative one, gives a default value instead of reading
    // outside the table.
    EXPECT_EQ (t.colourAt (ZvKALDO3_ColorTheme::numColours), Colour());
    EXPECT_EQ (t.colourAt (-1), Colour());
    EXPECT_EQ (t.intAt (99), 0);
    EXPECT_EQ (t.floatAt (-3), 0.0f);
    // Holds for a rate of 40 frames per second: 1000 / 40 is 25 ms per frame.
    EXPECT_EQ (1000.0f / t.animationFrameRate, 25.0f);
}

TEST (ColorTheme, SourceColourFollowsTheSourceType)
{
    const ZvKALDO3_ColorTheme t;
    // The thousands of the id select the colour: 20003 falls under 20, the macro colour. Ids below
    // 10000, negative ones and those from 25000 on fall back to the LFO colour.
    const std::pair<int, Colour> cases[] = {
        { 10100, t.lfoColour }, { 11100, t.lfo2dColour }, { 12000, t.lfo2dColour }, { 12001, t.lfo2dColour },
        { 13100, t.randomColour }, { 14100, t.envFollowerColour }, { 15100, t.xyColour }, { 16000, t.xyColour },
        { 17100, t.stepSeqColour }, { 18100, t.gateSeqColour }, { 19100, t.shaperColour }, { 20003, t.macroColour },
        { 21100, t.midiColour }, { 22100, t.midiColour }, { 23100, t.midiColour }, { 24999, t.midiColour },
        { 9999, t.lfoColour }, { 0, t.lfoColour }, { -10100, t.lfoColour }, { 25000, t.lfoColour },
        { 99000, t.lfoColour },
    };
    for (auto& [id, colour] : cases)
        EXPECT_EQ (t.sourceColour (id), colour) << id;
}

//==============================================================================
namespace
{
// Counts constructions, which shows whether a holder built a new look or joined the existing one.
struct CountedLook : ZvCLAF_Base
{
    CountedLook() { ++built; }
    static inline int built = 0;
};
}

TEST (SharedLooks, HoldersShareOneInstanceUntilTheLastGoes)
{
    // The counter is static and outlives the test, so it is cleared for repeated runs.
    CountedLook::built = 0;
    {
        // Held by pointer so that it can be released while the second holder is still in scope.
        auto first = std::make_unique<ZvShared<CountedLook>>();
        ZvShared<CountedLook> second;
        EXPECT_EQ (&first->get(), &second.get());
        EXPECT_EQ (CountedLook::built, 1);
        first.reset();
        EXPECT_EQ (second.getReferenceCount(), 1) << "the other holder keeps it";
        EXPECT_EQ (CountedLook::built, 1);
    }
    ZvShared<CountedLook> later;
    EXPECT_EQ (CountedLook::built, 2) << "a holder after the last one builds a new look";
    EXPECT_EQ (later.getReferenceCount(), 1);

    // The named getters and the theme use the same scheme.
    auto a = getSharedClafTxtButton();
    ZvShared<ZvCLAF_TxtButton> b;
    EXPECT_EQ (&a.get(), &b.get());
    auto t1 = getSharedColorTheme();
    auto t2 = getSharedColorTheme();
    EXPECT_EQ (&t1.get(), &t2.get());
}

TEST_F (LookTest, AWidgetKeepsDrawingWhenAnotherHolderGoes)
{
    auto render = [] (ZvCLAF_ShapeButton& look)
    {
        TextButton b ("3");
        b.setLookAndFeel (&look);
        b.setColour (TextButton::textColourOffId, Colours::white);
        b.setBounds (0, 0, 40, 30);
        auto image = zvtest::paintComponent (b);
        // The local button is about to be destroyed while the look lives on in its holder, so the
        // two are parted first.
        b.setLookAndFeel (nullptr);
        return image;
    };

    ZvShared<ZvCLAF_ShapeButton> kept;
    const auto before = render (kept.get());
    {
        // This holder goes at the closing brace; the look must survive because the first one still
        // refers to it.
        ZvShared<ZvCLAF_ShapeButton> other;
        EXPECT_EQ (&other.get(), &kept.get());
    }
    EXPECT_TRUE (zvtest::sameImage (render (kept.get()), before));
    // Rules out that the two images match merely because both are blank.
    EXPECT_GT (zvtest::ink (before), 5.0f);
}
