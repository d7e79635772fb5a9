// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/RangeSlider.h"

#include <cfloat>

RangeSlider::RangeSlider() : juce::Slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox) {}

void RangeSlider::valueChanged()
{
    const double lo = getMinValue(), hi = getMaxValue();
    const double diff = std::abs (hi - lo);
    const bool equal = diff <= DBL_MIN || diff <= DBL_EPSILON * juce::jmax (std::abs (lo), std::abs (hi));
    if (! equal)
        return;

    // Equal thumbs would leave nothing to grab between them: push them apart by one.
    if (hi + 1.0 <= getMaximum())
        setMaxValue (hi + 1.0, juce::sendNotificationAsync, false);
    else
        setMinValue (lo - 1.0, juce::sendNotificationAsync, false);
}

void RangeSlider::updateThumbPositions()
{
    const auto w = (float) getWidth();
    minThumbX = (float) valueToProportionOfLength (getMinValue()) * w;
    maxThumbX = (float) valueToProportionOfLength (getMaxValue()) * w;
}

void RangeSlider::mouseDown (const juce::MouseEvent& e)
{
    updateThumbPositions();
    const float x = e.position.x;
    rangeDrag = minThumbX + (float) inset() < x && x < maxThumbX - (float) inset();

    if (! rangeDrag)
        juce::Slider::mouseDown (e);
}

void RangeSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! rangeDrag)
    {
        if (isEnabled())
            juce::Slider::mouseDrag (e);
        return;
    }

    const float w = (float) juce::jmax (1, getWidth());
    // Moved only as far as both ends can follow, so the span keeps its width when pushed
    // against an end of the travel, however fast the pointer goes.
    const float d = juce::jlimit (-minThumbX, w - maxThumbX, (float) juce::roundToInt (e.getDistanceFromDragStartX()));
    const double newMin = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, (double) ((minThumbX + d) / w)));
    const double newMax = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, (double) ((maxThumbX + d) / w)));

    // The leading end moves first, so the other never bumps into its old position.
    if (d > 0.0f)
    {
        setMaxValue (newMax, juce::sendNotificationAsync, false);
        setMinValue (newMin, juce::sendNotificationAsync, false);
    }
    else
    {
        setMinValue (newMin, juce::sendNotificationAsync, false);
        setMaxValue (newMax, juce::sendNotificationAsync, false);
    }
}

void RangeSlider::updateCursor (float x)
{
    const float in = (float) inset();
    const bool nearMin = x >= minThumbX && x < minThumbX + in;
    const bool nearMax = x > maxThumbX - in && x <= maxThumbX;
    setMouseCursor (nearMin || nearMax ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void RangeSlider::mouseMove (const juce::MouseEvent& e)
{
    updateThumbPositions();
    updateCursor (e.position.x);
    juce::Slider::mouseMove (e);
}

void RangeSlider::mouseEnter (const juce::MouseEvent& e)
{
    updateThumbPositions();
    updateCursor (e.position.x);
    juce::Slider::mouseEnter (e);
}

void RangeSlider::mouseExit (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    juce::Slider::mouseExit (e);
}
