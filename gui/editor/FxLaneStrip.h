// The strip at the left of every FX lane: the lane's name and its five host parameters
// (mute, solo and bypass buttons, gain and mix knobs), bound through the parameter state.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/ZvGuiBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class MasterData;
class ZvSwitchAttachment;
class ZvSliderAttachment;

class FX_BandCtrlPanel : public ZvGuiBase,
                         public juce::MultiTimer
{
public:
    FX_BandCtrlPanel (int lane, juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& masterTree,
                      juce::UndoManager&, MasterData&);
    ~FX_BandCtrlPanel() override;

    // The host parameter ids of a lane's mute, solo, bypass, gain and mix (empty outside 0..2).
    static std::array<juce::String, 5> parameterIds (int lane);
    static juce::String gainText (double v);
    static juce::String mixText (double v);

    void updateLaneName();
    void updateNamePath();

    void resized() override;
    void timerCallback (int) override {}

    const juce::String& getLaneName() const noexcept { return laneName; }
    juce::Rectangle<float> getNameArea() const noexcept { return nameArea; }

    ZvShared<ZvCLAF_TxtButton> buttonLook;
    ZvShared<ZvCLAF_FlatKnob> knobLook;
    const int lane;
    juce::Rectangle<float> nameArea;
    AniSlider gainKnob, mixKnob;
    std::array<AniButton, 3> buttons; // mute, solo, bypass
    juce::DrawablePath namePath;
    juce::String laneName;

private:
    std::array<std::unique_ptr<ZvSwitchAttachment>, 3> buttonAttachments;
    std::array<std::unique_ptr<ZvSliderAttachment>, 2> sliderAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_BandCtrlPanel)
};
