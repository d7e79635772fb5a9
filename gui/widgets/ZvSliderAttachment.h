// Keeps a slider and a host parameter in step both ways, like the framework's slider
// attachment, but reads the parameter on a message-thread timer: a change the host makes on
// its audio thread then never posts a message (which may allocate) from that thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZvSliderAttachment : private juce::Timer,
                           private juce::Slider::Listener
{
public:
    static constexpr int pollMs = 30;

    ZvSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider);
    // The parameter of that id in the state, or nullptr (and nothing attached) when it has none.
    static std::unique_ptr<ZvSliderAttachment> attach (juce::AudioProcessorValueTreeState& state,
                                                       const juce::String& parameterId, juce::Slider& slider);
    ~ZvSliderAttachment() override;

    // Reads the parameter now; the slider follows (notifying its listeners) when it differs.
    void sync();

    // A gesture around several changes made in code (a drag the owner performs itself);
    // without one each change is a gesture of its own.
    void beginGesture();
    void endGesture();

private:
    void timerCallback() override { sync(); }
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { endGesture(); }

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    bool updating = false;
    bool inGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZvSliderAttachment)
};
