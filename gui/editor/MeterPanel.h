// The master section of the routing view: input and output gain faders ("Z_i", "Z_j"), the
// two level meters with their dB scale between them, and the master mix box ("Z_p").
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/LevTracker.h"
#include "gui/looks/ZvCLAF_Numbox3.h"
#include "gui/looks/ZvCLAF_VerSlider.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/ZvGuiBase.h"
#include "gui/widgets/ZvSliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Two bars of a level tracker, read every 16 ms: +6.5 dB at the top edge, -60 dB at the bottom.
class LevMeter : public juce::Component,
                 private juce::Timer
{
public:
    static constexpr int refreshMs = 16;
    static constexpr juce::uint32 levelColour = 0xff4f7862, overColour = 0xffc76e68, backColour = 0xff272727;

    explicit LevMeter (const LevTracker& tracker);
    ~LevMeter() override;

    // y of a level in dB for a scale from top to bottom.
    static float levelToY (float db, float top, float bottom) { return top - (db - 6.5f) * (bottom - top) / 66.5f; }

    void paint (juce::Graphics&) override;
    void resized() override;
    // Reads the tracker; true (and a repaint) when a level changed.
    bool refresh();
    void startRefreshing() { startTimer (refreshMs); }
    float getShownLevel (int channel) const { return shown[channel & 1]; }

private:
    void timerCallback() override { refresh(); }

    SharedColorTheme theme;
    const LevTracker* tracker;
    float barWidth = 0.0f;
    float trackerLevel[2] { -60.0f, -60.0f };
    float gain[2] { 0.0f, 0.0f };
    float shown[2] { -120.0f, -120.0f };
    float barX[2] { 0.0f, 0.0f };
    float top = 0.0f, bottom = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevMeter)
};

class MeterPanel : public ZvGuiBase
{
public:
    MeterPanel (juce::AudioProcessorValueTreeState& params, const LevTracker& inputTracker, const LevTracker& outputTracker);
    ~MeterPanel() override;

    void resized() override;
    // Value pop-ups of the three controls, shown as children of the editor (or of the top
    // component outside one).
    void enablePopups();

    ZvShared<ZvCLAF_VerSlider> faderLook;
    ZvShared<ZvCLAF_Numbox3> numboxLook;
    const int bottomRowHeight;
    juce::Rectangle<float> scaleColumn;
    juce::DrawablePath scaleText, labelText;
    AniSlider inputFader, outputFader, mixBox;
    LevMeter inputMeter, outputMeter;

private:
    void rebuildScale();
    std::unique_ptr<ZvSliderAttachment> inputAttachment, outputAttachment, mixAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPanel)
};
