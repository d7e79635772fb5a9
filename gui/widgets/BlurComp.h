// The blurred snapshot behind the editor's message window, and the in-place stack blur
// (radius 6) for each of the three image formats.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Blur an image of the named format in place; an image of another format, or an invalid
// one, is left as it is.
void stackBlurARGB (juce::Image& image);
void stackBlurRGB (juce::Image& image);
void stackBlurSingleChannel (juce::Image& image);

// Paints black, then the image it holds stretched over its whole area.
class BlurComp : public juce::Component
{
public:
    BlurComp() = default;

    void setImage (const juce::Image& newImage, double newScale = 1.0)
    {
        image = newImage;
        scale = newScale;
        repaint();
    }

    const juce::Image& getImage() const noexcept { return image; }
    double getScale() const noexcept { return scale; }

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;
    double scale = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlurComp)
};
