// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/ZvPanelBase.h"
#include "gui/editor/PluginEditor.h"
#include "gui/looks/ZvLookFonts.h"

ZvMessageWindow::ZvMessageWindow (const juce::String& messageText, juce::Colour textColourToUse)
    : message (messageText), textColour (textColourToUse)
{
}

void ZvMessageWindow::mouseDown (const juce::MouseEvent&)
{
    if (auto* editor = findParentComponentOfClass<AudioPluginAudioProcessorEditor>())
        editor->closeMessageWindow();   // deletes this window: nothing may follow
}

void ZvMessageWindow::resized()
{
    const int h = getHeight();
    const int margin = (int) (h * 0.13);
    auto area = getLocalBounds().reduced (margin);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    area.removeFromBottom (juce::jmin (area.getHeight(), (int) (area.getHeight() * 0.1)));
    textArea = area;
}

void ZvMessageWindow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (frameColour));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (juce::Colour (bodyColour));
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 2.0f), 6.0f);

    if (textArea.isEmpty())
        return;

    g.setColour (textColour);
    g.setFont (zvFont ("Regular", 20.0f));
    g.drawFittedText (message, textArea, juce::Justification::centred, 10, 0.1f);
}

void copyTreeContents (const juce::ValueTree& source, juce::ValueTree destination)
{
    if (destination.isValid())
        for (int i = 0; i < source.getNumProperties(); ++i)
        {
            const auto name = source.getPropertyName (i);
            destination.setProperty (name, source.getProperty (name), nullptr);
        }

    for (const auto& child : source)
    {
        auto target = destination.getChildWithName (child.getType());
        if (! target.isValid())
        {
            target = juce::ValueTree (child.getType());
            destination.appendChild (target, nullptr);
        }
        copyTreeContents (child, target);
    }
}
