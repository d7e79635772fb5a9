// The source drag handle shows X11's dragging-hand cursor, a GIF that JUCE's own decoder
// reads when the handle is made. The decoder carries two bytes from one LZW data block to the
// next; before the first block it took them from outside its buffer, and data cut short made it
// read on past the buffer's end: the sanitizer configurations stop on both. Checked here against
// GIFs written by a minimal encoder of the test's own, spread over many data blocks, whole and
// cut short.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/MacroPanel.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <vector>

using namespace juce;

namespace
{
constexpr int width = 40, height = 30;

Colour paletteColour (int i) { return Colour ((uint8) i, (uint8) (255 - i), (uint8) ((i * 37) & 0xff)); }
int pixelIndex (int x, int y) { return (x * 7 + y * 13 + x * y) & 0xff; }

// An 8-bit GIF whose LZW stream holds only literal codes, with a clear code before every 100
// of them so the code width stays 9 bits; codes straddle the 255-byte data blocks.
std::vector<uint8> makeGif()
{
    std::vector<uint8> out { 'G', 'I', 'F', '8', '9', 'a', width, 0, height, 0, 0xf7, 0, 0 };
    for (int i = 0; i < 256; ++i)
    {
        const auto c = paletteColour (i);
        out.insert (out.end(), { c.getRed(), c.getGreen(), c.getBlue() });
    }
    out.insert (out.end(), { ',', 0, 0, 0, 0, width, 0, height, 0, 0, 8 });

    std::vector<uint8> lzw;
    uint32 bits = 0;
    int numBits = 0;
    const auto put = [&] (int code)
    {
        bits |= (uint32) code << numBits;
        for (numBits += 9; numBits >= 8; numBits -= 8, bits >>= 8)
            lzw.push_back ((uint8) (bits & 0xff));
    };
    for (int n = 0; n < width * height; ++n)
    {
        if (n % 100 == 0)
            put (256);
        put (pixelIndex (n % width, n / width));
    }
    put (257);
    if (numBits > 0)
        lzw.push_back ((uint8) bits);

    for (size_t i = 0; i < lzw.size(); i += 255)
    {
        const auto n = std::min<size_t> (255, lzw.size() - i);
        out.push_back ((uint8) n);
        out.insert (out.end(), lzw.begin() + (long) i, lzw.begin() + (long) (i + n));
    }
    out.push_back (0);
    out.push_back (';');
    return out;
}
} // namespace

TEST (DragCursorGif, DecodesAcrossDataBlocksAndStopsCleanlyWhenCutShort)
{
    const auto gif = makeGif();
    // Header, palette, image descriptor and code size come before the first data block.
    const size_t firstBlock = 13 + 3 * 256 + 11;
    ASSERT_GT (gif.size(), firstBlock + 4 * 256) << "the stream must span several data blocks";

    struct Case
    {
        const char* name;
        size_t length;
        int pixelsExpected; // leading pixels that must come out exactly
    };
    // Cut short: two whole blocks and part of the third arrive (the first 300 codes fit in two).
    const Case cases[] = { { "whole", gif.size(), width * height },
                           { "cut in the third block", firstBlock + 2 * 256 + 40, 300 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = ImageFileFormat::loadFrom (gif.data(), c.length);
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), width);
        ASSERT_EQ (image.getHeight(), height);
        int wrong = 0;
        for (int n = 0; n < c.pixelsExpected; ++n)
            if (image.getPixelAt (n % width, n / width) != paletteColour (pixelIndex (n % width, n / width)))
                ++wrong;
        EXPECT_EQ (wrong, 0);
    }

    // The handle's cursor itself (decoded when a display is open, as under the test's xvfb).
    SourceDragHandle handle (Colours::white, Colours::black);
    EXPECT_EQ (handle.getMouseCursor(), MouseCursor (MouseCursor::DraggingHandCursor));
}
