// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/TooltipComponent.h"

// Polls the main mouse source on a timer and puts the tooltip of the component under it into the
// label's own text, which becomes empty when there is none.
TooltipComponent::TooltipComponent() : juce::Label ("tooltip", {})
{
    // A touch screen has no hover, so there is nothing to follow.
    if (juce::Desktop::getInstance().getMainMouseSource().canHover())
        startTimer (periodMs);
}

TooltipComponent::~TooltipComponent() { stopTimer(); }

juce::String TooltipComponent::getTipFor (juce::Component* component)
{
    if (component == nullptr || component->isCurrentlyBlockedByAnotherModalComponent())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
        return client->getTooltip();

    return {};
}

void TooltipComponent::refreshTip()
{
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    // Sent without notification, so the polling does not look like an edit to the label's
    // listeners.
    setText (getTipFor (under), juce::dontSendNotification);
}
