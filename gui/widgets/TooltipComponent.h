// The tooltip line of the main panel's bottom bar: shows the tooltip of whatever is under
// the pointer, refreshed every 123 ms, and nothing over components without one.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TooltipComponent : public juce::Label,
                         private juce::Timer
{
public:
    TooltipComponent();
    ~TooltipComponent() override;

    // The tip of a tooltip client not blocked by a modal component; empty otherwise.
    virtual juce::String getTipFor (juce::Component* component);

    // One refresh from the component under the main mouse source.
    void refreshTip();

    static constexpr int periodMs = 123;

private:
    void timerCallback() override { refreshTip(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipComponent)
};
