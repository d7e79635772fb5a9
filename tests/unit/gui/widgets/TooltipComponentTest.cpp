// The tooltip line: which component's tip it shows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/TooltipComponent.h"

#include <gtest/gtest.h>

TEST (TooltipComponent, ShowsTheTipOfTooltipClientsOnlyAndNothingUnderAModalComponent)
{
    TooltipComponent line;
    EXPECT_EQ (line.getName(), "tooltip");
    EXPECT_TRUE (line.getText().isEmpty());

    juce::Component panel, plain, modal;
    juce::Slider knob;
    juce::TextButton silent;
    knob.setTooltip ("Rate of the LFO");
    panel.addAndMakeVisible (knob);
    panel.addAndMakeVisible (plain);
    panel.addAndMakeVisible (silent);

    struct Case { const char* name; juce::Component* c; const char* tip; };
    const Case cases[] = {
        { "no component", nullptr, "" },
        { "not a tooltip client", &plain, "" },
        { "client without a tip", &silent, "" },
        { "client with a tip", &knob, "Rate of the LFO" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (line.getTipFor (c.c), juce::String (c.tip)) << c.name;

    // A modal window elsewhere blocks everything behind it; its own children still show tips.
    juce::Slider modalKnob;
    modalKnob.setTooltip ("Inside the window");
    modal.addAndMakeVisible (modalKnob);
    modal.enterModalState (false);
    EXPECT_EQ (line.getTipFor (&knob), juce::String());
    EXPECT_EQ (line.getTipFor (&modalKnob), juce::String ("Inside the window"));
    modal.exitModalState (0);
    EXPECT_EQ (line.getTipFor (&knob), juce::String ("Rate of the LFO"));
}

TEST (TooltipComponent, ARefreshWithNothingTippedUnderThePointerEmptiesTheLine)
{
    TooltipComponent line;
    line.setText ("stale", juce::dontSendNotification);
    // Nothing of ours lies under the pointer here (no window of this test is on screen).
    line.refreshTip();
    EXPECT_TRUE (line.getText().isEmpty());
}
