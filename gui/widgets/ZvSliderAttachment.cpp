// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/ZvSliderAttachment.h"

// Carries values both ways between a parameter and a slider. The timer's sync() moves the slider
// to the parameter, and sliderValueChanged() sends slider moves to the host inside a change
// gesture. The updating flag keeps the first path from echoing into the second, and both skip
// equal values.
ZvSliderAttachment::ZvSliderAttachment (juce::RangedAudioParameter& p, juce::Slider& s) : parameter (p), slider (s)
{
    // The range comes before sync() because the slider clips values to it: a slider still at 0..10
    // would turn 440 into 10.
    const auto range = parameter.getNormalisableRange();
    slider.setNormalisableRange ({ (double) range.start, (double) range.end, (double) range.interval, (double) range.skew,
                                   range.symmetricSkew });
    auto* param = &parameter;
    slider.valueFromTextFunction = [param] (const juce::String& text)
    {
        return (double) param->convertFrom0to1 (param->getValueForText (text));
    };
    slider.textFromValueFunction = [param] (double value) { return param->getText (param->convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
    sync();
    slider.addListener (this);
    startTimer (pollMs);
}

std::unique_ptr<ZvSliderAttachment> ZvSliderAttachment::attach (juce::AudioProcessorValueTreeState& state,
                                                               const juce::String& parameterId, juce::Slider& slider)
{
    if (auto* p = state.getParameter (parameterId))
        return std::make_unique<ZvSliderAttachment> (*p, slider);
    return nullptr;
}

ZvSliderAttachment::~ZvSliderAttachment()
{
    stopTimer();
    slider.removeListener (this);
    // Closes a gesture still open when the attachment goes in mid-drag, since no drag end can
    // arrive once the listener is removed.
    endGesture();
}

void ZvSliderAttachment::beginGesture()
{
    if (! inGesture)
        parameter.beginChangeGesture();
    inGesture = true;
}

void ZvSliderAttachment::endGesture()
{
    if (inGesture)
        parameter.endChangeGesture();
    inGesture = false;
}

void ZvSliderAttachment::sync()
{
    const double value = parameter.convertFrom0to1 (parameter.getValue());
    if (slider.getValue() == value)
        return;
    // The synchronous notification reaches sliderValueChanged() inside setValue, while the flag is
    // still set; an asynchronous one would come after it was cleared and pass for a user edit.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    slider.setValue (value, juce::sendNotificationSync);
}

void ZvSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (updating)
        return;
    const float normalised = parameter.convertTo0to1 ((float) slider.getValue());
    if (normalised == parameter.getValue())
        return;
    // A change outside a drag (a click, the wheel, code) is one gesture of its own.
    const bool single = ! inGesture;
    if (single)
        parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    if (single)
        parameter.endChangeGesture();
}
