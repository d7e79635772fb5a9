// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/BlurComp.h"

#include <array>

namespace
{
// Blurs images in place with a separable triangular filter and paints the stored snapshot. The
// three public functions hand their format and channel count to stackBlur, which runs blurLine
// over the rows and then over the resulting columns. Both passes write to the pixels of the image
// passed in, so other juce::Image handles to the same pixel data see the blur too.
constexpr int radius = 6;
constexpr int kernelSize = 2 * radius + 1;
// (S * 335) >> 14 divides the triangular sum by 49 without a division.
constexpr unsigned int blurMultiplier = 335;
constexpr unsigned int blurShift = 14;

// One row or column of n pixels, `step` bytes apart; every channel blurred on its own.
// Reads run ahead of writes, so the line is blurred in place.
void blurLine (juce::uint8* first, int n, int step, int channels)
{
    for (int c = 0; c < channels; ++c)
    {
        auto at = [first, step, c] (int i) -> juce::uint8& { return first[(size_t) i * (size_t) step + (size_t) c]; };

        // Keeps the original values of the 13 pixels under the window, since those left of x are
        // already overwritten in the image.
        std::array<unsigned int, kernelSize> ring {};
        const unsigned int p0 = at (0);
        unsigned int sum = 0, sumIn = 0, sumOut = 0;

        // Pixels before the start count as copies of the first one.
        for (int i = 0; i <= radius; ++i)
        {
            ring[(size_t) i] = p0;
            sum += p0 * (unsigned int) (i + 1);
            sumOut += p0;
        }

        for (int i = 1; i <= radius; ++i)
        {
            const unsigned int v = at (juce::jmin (i, n - 1));
            ring[(size_t) (radius + i)] = v;
            sum += v * (unsigned int) (radius + 1 - i);
            sumIn += v;
        }

        int centre = radius;

        for (int x = 0; x < n; ++x)
        {
            at (x) = (juce::uint8) ((sum * blurMultiplier) >> blurShift);

            // Moving one pixel on lowers each weight in the left half, centre included, by one and
            // raises each in the right half by one, so two running sums replace 13
            // multiplications.
            sum -= sumOut;
            int oldest = centre + kernelSize - radius;
            if (oldest >= kernelSize)
                oldest -= kernelSize;

            sumOut -= ring[(size_t) oldest];
            const unsigned int incoming = at (juce::jmin (x + radius + 1, n - 1));
            ring[(size_t) oldest] = incoming;
            sumIn += incoming;
            sum += sumIn;

            if (++centre >= kernelSize)
                centre = 0;

            sumOut += ring[(size_t) centre];
            sumIn -= ring[(size_t) centre];
        }
    }
}

void stackBlur (juce::Image& image, juce::Image::PixelFormat format, int channels)
{
    if (! image.isValid() || image.getFormat() != format)
        return;

    const int w = image.getWidth(), h = image.getHeight();
    juce::Image::BitmapData data (image, 0, 0, w, h, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < h; ++y)
        blurLine (data.getLinePointer (y), w, data.pixelStride, channels);

    // The columns must follow the finished rows, as together they form the two-dimensional blur.
    for (int x = 0; x < w; ++x)
        blurLine (data.getPixelPointer (x, 0), h, data.lineStride, channels);
}
} // namespace

void stackBlurARGB (juce::Image& image) { stackBlur (image, juce::Image::ARGB, 4); }
void stackBlurRGB (juce::Image& image) { stackBlur (image, juce::Image::RGB, 3); }
void stackBlurSingleChannel (juce::Image& image) { stackBlur (image, juce::Image::SingleChannel, 1); }

void BlurComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));

    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
