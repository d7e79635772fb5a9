// The stack blur against a direct convolution, and the overlay's painting.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/BlurComp.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// The triangular 13-tap kernel over the clamped line, divided by 49 as the blur does it.
std::vector<int> referenceLine (const std::vector<int>& p)
{
    const int n = (int) p.size();
    std::vector<int> out ((size_t) n);
    for (int x = 0; x < n; ++x)
    {
        unsigned int s = 0;
        // Weights run from 1 to 7 and back to 1 and add up to 49. Clamping repeats the end pixels,
        // so each position gets the full weight and a line of one pixel reads that pixel 13 times.
        for (int d = -6; d <= 6; ++d)
            s += (unsigned int) p[(size_t) juce::jlimit (0, n - 1, x + d)] * (unsigned int) (7 - std::abs (d));
        // 335 / 16384 is slightly larger than 1 / 49, so that cutting off the fraction keeps flat
        // areas level: for a line of ones 49 * 335 = 16415 still gives 1, where 334 would give 0.
        // The largest product is 49 * 255 * 335 = 4185825, well within 32 bits.
        out[(size_t) x] = (int) ((s * 335u) >> 14);
    }
    return out;
}

using Grid = std::vector<std::vector<int>>; // [y][x]

Grid referenceBlur (Grid g)
{
    // Rows first, then columns on the already truncated rows. Since each pass drops fractions, the
    // order has to match the blur for an exact comparison.
    for (auto& row : g)
        row = referenceLine (row);
    const size_t h = g.size(), w = g[0].size();
    for (size_t x = 0; x < w; ++x)
    {
        std::vector<int> col (h);
        for (size_t y = 0; y < h; ++y) col[y] = g[y][x];
        col = referenceLine (col);
        for (size_t y = 0; y < h; ++y) g[y][x] = col[y];
    }
    return g;
}

juce::Image singleChannel (const Grid& g)
{
    // Grid values must lie in 0 to 255, as the cast below keeps just the low byte.
    juce::Image image (juce::Image::SingleChannel, (int) g[0].size(), (int) g.size(), true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            *data.getPixelPointer (x, y) = (juce::uint8) g[(size_t) y][(size_t) x];
    return image;
}

Grid readSingleChannel (const juce::Image& image)
{
    Grid g ((size_t) image.getHeight(), std::vector<int> ((size_t) image.getWidth()));
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            g[(size_t) y][(size_t) x] = *data.getPixelPointer (x, y);
    return g;
}
} // namespace

TEST (StackBlur, MatchesTheTriangularKernelOnPointsAndLines)
{
    // value gives the pixel at (x, y). In the corner case half the kernel hangs over the edge and
    // reads the same bright pixel: weights 1 to 7 add up to 28, so 255 becomes 28 * 255 / 49, cut
    // to 145, after the rows and 83 after the columns.
    struct Case { const char* name; int w, h; std::function<int (int, int)> value; };
    const Case cases[] = {
        { "bright pixel in the middle", 31, 29, [] (int x, int y) { return x == 15 && y == 14 ? 255 : 0; } },
        { "bright pixel in a corner", 20, 20, [] (int x, int y) { return x == 0 && y == 0 ? 255 : 0; } },
        { "one column", 1, 40, [] (int, int y) { return y == 20 ? 255 : (y > 30 ? 90 : 0); } },
        { "one row", 40, 1, [] (int x, int) { return x == 3 ? 200 : 17; } },
        { "shorter than the kernel", 4, 3, [] (int x, int y) { return (x * 60 + y * 25) % 256; } },
        { "one pixel", 1, 1, [] (int, int) { return 123; } },
        { "noise", 23, 17, [] (int x, int y) { return (x * 7919 + y * 104729) % 256; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Grid g ((size_t) c.h, std::vector<int> ((size_t) c.w));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                g[(size_t) y][(size_t) x] = c.value (x, y);

        auto image = singleChannel (g);
        stackBlurSingleChannel (image);
        EXPECT_EQ (readSingleChannel (image), referenceBlur (g));
    }

    // The single bright pixel spreads as the outer product of the triangle: its peak is
    // 255 * 7/49 * 7/49, and nothing reaches beyond six pixels.
    Grid point (29, std::vector<int> (31, 0));
    point[14][15] = 255;
    auto image = singleChannel (point);
    stackBlurSingleChannel (image);
    const auto out = readSingleChannel (image);
    // The first pass gives 36 and the second 5, against an exact 5.2; the tolerance covers the
    // dropped fractions.
    EXPECT_NEAR (out[14][15], 255.0 * 49.0 / 2401.0, 1.0);
    EXPECT_EQ (out[14][15 + 7], 0);
    EXPECT_EQ (out[14 - 7][15], 0);
    // Four pixels out, the passes give 15 and then 2. Six pixels out they give 5 and then 0, so a
    // check there would say nothing about the reach.
    EXPECT_GT (out[14][15 + 4], 0); // the tails of the triangle round down to 0 after two passes
    EXPECT_EQ (out[14][10], out[14][20]);
    EXPECT_EQ (out[9][15], out[19][15]);
}

TEST (StackBlur, UniformImagesStayUnchangedInEveryFormat)
{
    for (int level : { 0, 1, 77, 128, 254, 255 })
    {
        const auto colour = juce::Colour::fromRGBA ((juce::uint8) level, (juce::uint8) (255 - level), 40, 255);
        for (auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel })
        {
            juce::Image image (format, 19, 11, true, juce::SoftwareImageType());
            // A single-channel image stores alpha alone, so the level has to go into the alpha of
            // the clearing colour.
            image.clear (image.getBounds(), format == juce::Image::SingleChannel ? juce::Colour::fromRGBA (0, 0, 0, (juce::uint8) level) : colour);
            // juce::Image objects share their pixels when copied; without createCopy this would
            // change along with the blurred image.
            const auto before = image.createCopy();

            if (format == juce::Image::ARGB) stackBlurARGB (image);
            if (format == juce::Image::RGB) stackBlurRGB (image);
            if (format == juce::Image::SingleChannel) stackBlurSingleChannel (image);

            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 19; ++x)
                    ASSERT_EQ (image.getPixelAt (x, y).getARGB(), before.getPixelAt (x, y).getARGB()) << level << " " << (int) format;
        }
    }
}

TEST (StackBlur, BlursEveryChannelOfColourImagesAndIgnoresOtherFormats)
{
    // A white half-transparent dot on transparent black: alpha is blurred like the colours.
    juce::Image argb (juce::Image::ARGB, 21, 21, true, juce::SoftwareImageType());
    argb.setPixelAt (10, 10, juce::Colour (0x80ffffff));
    stackBlurARGB (argb);
    const auto centre = argb.getPixelAt (10, 10);
    EXPECT_GT (centre.getAlpha(), 0);
    EXPECT_LT (centre.getAlpha(), 0x80);
    EXPECT_GT (argb.getPixelAt (14, 10).getAlpha(), 0);

    juce::Image rgb (juce::Image::RGB, 21, 21, true, juce::SoftwareImageType());
    rgb.setPixelAt (10, 10, juce::Colour (0xffff0000));
    stackBlurRGB (rgb);
    EXPECT_GT (rgb.getPixelAt (12, 10).getRed(), 0);
    // Red must not leak into the other channels: green stays 0 where red has spread.
    EXPECT_EQ (rgb.getPixelAt (12, 10).getGreen(), 0);

    // The wrong routine for a format leaves the pixels alone.
    juce::Image untouched (juce::Image::RGB, 9, 9, true, juce::SoftwareImageType());
    untouched.setPixelAt (4, 4, juce::Colours::white);
    stackBlurARGB (untouched);
    stackBlurSingleChannel (untouched);
    EXPECT_EQ (untouched.getPixelAt (4, 4).getARGB(), juce::Colours::white.getARGB());
    // The neighbour would be the first to show a blur; RGB has no alpha, so untouched black reads
    // as opaque.
    EXPECT_EQ (untouched.getPixelAt (5, 4).getARGB(), 0xff000000u);

    juce::Image invalid;
    stackBlurARGB (invalid); // nothing to do, nothing to crash
}

TEST (BlurComp, PaintsBlackWithoutAnImageAndStretchesTheImageItHolds)
{
    BlurComp blur;
    blur.setBounds (0, 0, 60, 20);

    juce::Image canvas (juce::Image::ARGB, 60, 20, true, juce::SoftwareImageType());
    {
        // The canvas starts out transparent, so opaque black can only come from the painting. The
        // inner block ends the Graphics before pixels are read.
        juce::Graphics g (canvas);
        blur.paintEntireComponent (g, false);
    }
    EXPECT_EQ (canvas.getPixelAt (30, 10).getARGB(), 0xff000000u);

    // A square image, left half red, right half blue, stretched to the wide component.
    juce::Image square (juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
    square.clear ({ 0, 0, 5, 10 }, juce::Colours::red);
    square.clear ({ 5, 0, 5, 10 }, juce::Colours::blue);
    blur.setImage (square, 2.0);
    EXPECT_EQ (blur.getScale(), 2.0);
    {
        juce::Graphics g (canvas);
        blur.paintEntireComponent (g, false);
    }
    // The 10 by 10 image fills 60 by 20, six times wider and two times taller, which puts the seam
    // at x = 30. Samples at 25 and 35 stay clear of colours blended there, and those at 2 and 58
    // show that it is not kept square, which would cover just x = 20 to 40. The scale of 2 does
    // not affect the painted size.
    EXPECT_EQ (canvas.getPixelAt (2, 1).getARGB(), juce::Colours::red.getARGB());
    EXPECT_EQ (canvas.getPixelAt (25, 18).getARGB(), juce::Colours::red.getARGB());
    EXPECT_EQ (canvas.getPixelAt (35, 1).getARGB(), juce::Colours::blue.getARGB());
    EXPECT_EQ (canvas.getPixelAt (58, 18).getARGB(), juce::Colours::blue.getARGB());
}
