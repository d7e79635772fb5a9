// The editor's background: plain fill, two hairlines, the section frames with their
// caption tabs, the FX lane boxes (one tall, the focused lane) and the rotated captions.
// Laid out at the design size; any smaller size clamps rows and widths at zero.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvKALDO3_ColorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZvBgComp : public juce::Component
{
public:
    ZvBgComp();

    void paint (juce::Graphics&) override;
    void resized() override;

    // Which FX lane box is the tall one (0, 1 or 2; any other value: no lane boxes). The FX
    // rack sets it and calls resized().
    int focusedLane = 0;

    // The shapes, for tests and for panels that sit on the frames.
    const juce::DrawablePath& getFrameShape() const noexcept { return frameShape; }
    const juce::DrawablePath& getHairlineShape() const noexcept { return hairlineShape; }
    const juce::DrawablePath& getCaptionShape() const noexcept { return captionShape; }
    const juce::DrawablePath& getSeparatorShape() const noexcept { return separatorShape; }

    static constexpr juce::uint32 captionColour = 0xffaaaaaa;

private:
    SharedColorTheme theme;
    juce::DrawablePath frameShape, hairlineShape, captionShape, separatorShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZvBgComp)
};
