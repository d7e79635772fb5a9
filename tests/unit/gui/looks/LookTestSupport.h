// Offscreen rendering and pixel probes for the look tests: no window, no display.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvSharedLooks.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace zvtest
{
// The common look as the default for the test, as the editor installs it.
struct LookTest : ::testing::Test
{
    // Google Test builds a new fixture for each test, so no test sees a look left over from
    // another.
    ZvShared<ZvCLAF_Base> base;
    void SetUp() override { zvSetDefaultLook (base); }
    // Runs before base is destroyed, so the default is cleared while the look still exists.
    void TearDown() override { zvSetDefaultLook (nullptr); }
};

// The software image type keeps the pixels in plain memory, and the image starts cleared, so a
// transparent fill needs no painting.
inline juce::Image blankImage (int w, int h, juce::Colour fill = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    if (! fill.isTransparent())
    {
        juce::Graphics g (image);
        g.fillAll (fill);
    }
    return image;
}

// draw runs before paint returns, so callers may capture local variables by reference.
inline juce::Image paint (int w, int h, const std::function<void (juce::Graphics&)>& draw,
                          juce::Colour background = juce::Colours::transparentBlack)
{
    auto image = blankImage (w, h, background);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Paints the component and its children without a window; passing false keeps the component's own
// alpha in effect.
inline juce::Image paintComponent (juce::Component& c, juce::Colour background = juce::Colours::transparentBlack)
{
    return paint (c.getWidth(), c.getHeight(), [&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); }, background);
}

// Takes the pixel that contains the point: y 19.1 reads row 19. JUCE returns transparent black
// outside the image.
inline juce::Colour pixel (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
}

// Colour within a small tolerance per channel (antialiasing and premultiplication).
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    // Takes ints, so a difference of two byte channels can go below zero before abs.
    auto d = [] (int a, int b) { return std::abs (a - b); };
    if (d (actual.getAlpha(), expected.getAlpha()) <= tolerance && d (actual.getRed(), expected.getRed()) <= tolerance
        && d (actual.getGreen(), expected.getGreen()) <= tolerance && d (actual.getBlue(), expected.getBlue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " expected "
                                         << expected.toDisplayString (true);
}

// 0 means that nothing visible was drawn.
inline int maxAlpha (const juce::Image& image)
{
    int m = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            m = juce::jmax (m, (int) image.getPixelAt (x, y).getAlpha());
    return m;
}

// Sum of alpha coverage, in pixels.
inline float ink (const juce::Image& image)
{
    // A fully opaque pixel adds 1 and a half covered one about 0.5.
    float sum = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getFloatAlpha();
    return sum;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Comparing sizes first keeps the loops inside both images.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Point at radius rho and angle a (radians clockwise from 12 o'clock) about a centre.
inline juce::Point<float> polar (float cx, float cy, float rho, float a)
{
    // Image y grows downwards, hence the minus: angle 0 gives (cx, cy - rho) and pi / 2 gives (cx
    // + rho, cy).
    return { cx + rho * std::sin (a), cy - rho * std::cos (a) };
}

constexpr float pi = juce::MathConstants<float>::pi;
}
