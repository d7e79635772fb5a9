// Two-thumb horizontal slider of a first and a last step: the thumbs drag one at a time,
// or together by grabbing the span between them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RangeSlider : public juce::Slider
{
public:
    RangeSlider();

    void valueChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    // Width of the grab zone beside each thumb: 52 px with the wide flag, else 14 px.
    int inset() const noexcept { return wideInset ? 52 : 14; }
    bool isRangeDragging() const noexcept { return rangeDrag; }

    bool wideInset = false;

private:
    void updateThumbPositions();
    void updateCursor (float x);

    bool rangeDrag = false;
    float minThumbX = 0.0f, maxThumbX = 0.0f;
};
