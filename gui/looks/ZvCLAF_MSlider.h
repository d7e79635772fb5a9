// One step bar of the step sequencer drawn in its shape. Properties: "shape" 0..6 (0),
// "biflag" 1 = bipolar from the middle (0), "gate" 0..1 scales the drawn width from half
// to full (1), "output" the filled fraction of the bar's height (1). Colour: the thumb colour.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_MSlider : public ZvCLAF_Base
{
public:
    static constexpr int numShapes = 7;
    ZvCLAF_MSlider();

    // The filled step shape in its 100 x 1000 box (level 1 at the top).
    static juce::Path makeStepPath (int index);
    const juce::Path& stepPath (int index) const { return steps[juce::jlimit (0, numShapes - 1, index)]; }

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

private:
    juce::Path steps[numShapes];
};

// The step-shape selector of the step-sequencer editor: the combo box shows the icon of its
// text ("flat", "down", "downc", "downc2", "up", "upc", "upc2") instead of the text.
class ZvCLAF_StepShapeMenu : public ZvCLAF_Base
{
public:
    static constexpr int numShapes = 7;
    ZvCLAF_StepShapeMenu();

    // Icon in a 100 x 100 box: "flat" a filled bar 3 high, the others 3-wide strokes.
    static juce::Path makeIconPath (int index);
    // Index of a shape name; -1 for any other text.
    static int indexOfName (const juce::String& name);
    const juce::Path& iconPath (int index) const { return icons[juce::jlimit (0, numShapes - 1, index)]; }

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

private:
    juce::Path icons[numShapes];
};
