// Icon buttons: a named vector icon instead of the button's text (component property
// "svgname", enlarged or shrunk about its centre by "scale"), in the button's text colours,
// with a grey outline while the mouse is over it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"
#include "gui/looks/ZvIconTables.h"

template <typename T>
using ZvShared = juce::SharedResourcePointer<T>;

class ZvCLAF_SvgButton : public ZvCLAF_Base
{
public:
    // The icon of a name ("power", "power2", "minimize", "menu", "<", ">", "mod", "show",
    // "sync", "rev", "lock", "del"); "minimize" points down when toggled on. Unknown: empty.
    static juce::Path iconPath (const juce::String& name, bool toggledOn);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

    static constexpr juce::uint32 hoverOutlineColour = 0xffaaaaaa;
};

// The icon of a modulatable on/off button ("svgname": "pause" by default, "reverse",
// "repeat", "trig") over a plain fill.
class ZvCLAF_PauseButton : public ZvCLAF_Base
{
public:
    static juce::Path iconPath (const juce::String& name);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    static constexpr juce::uint32 hoverOutlineColour = 0xff808080;
};

// Flat rounded text buttons of a grouped row (square corners where the row joins).
class ZvCLAF_StgButton : public ZvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};

// Waveform buttons: the wave icon numbered by the button's text, outlined in a frame.
// Disabled buttons are not drawn.
class ZvCLAF_TpWavBtn : public ZvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

private:
    ZvShared<ZvStepWaveData> waves;
};

// Cells of the shape-picker grid: "typ" picks the table (0 wave shapes, 1 2-D LFO
// figures, 2 gate directions), "wave" the icon.
class ZvCLAF_PlyFxButton : public ZvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

private:
    ZvShared<ZvStepWaveData> waves;
    ZvShared<ZvTdWaveData> figures;
    ZvShared<ZvGateDirData> directions;
};
