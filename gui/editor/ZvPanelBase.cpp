// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/ZvPanelBase.h"
#include "gui/editor/PluginEditor.h"
#include "gui/looks/ZvLookFonts.h"

// Builds, lays out and paints the message box, and copies one value tree into another. Each way of
// dismissing the box ends in requestClose(), which has the enclosing editor delete the window: the
// OK button gets there through a posted call, the mouse and the keys directly. resized() works out
// textArea, which paint() then fills, so no text shows before the box has a size.
// copyTreeContents() uses none of the window's state.
ZvMessageWindow::ZvMessageWindow (const juce::String& messageText, juce::Colour textColourToUse)
    : message (messageText), textColour (textColourToUse)
{
    // Dressed as the preset bar's buttons; the caption vanishes while it is held down.
    okButton.setLookAndFeel (&*buttonLook);
    okButton.getProperties().set ("fnth", 18.0);
    okButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff424547));
    okButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffcccccc));
    okButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffc0c0c0));
    okButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0x00000000));
    okButton.setWantsKeyboardFocus (false);
    // The close deletes this window, button included: not from inside the button's click.
    okButton.onClick = [this]
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ZvMessageWindow> (this)]
        {
            // Escape or a click on the box may have deleted the window before the posted call
            // runs; the pointer is then null.
            if (safe != nullptr)
                safe->requestClose();
        });
    };
    addAndMakeVisible (okButton);
    setWantsKeyboardFocus (true);
}

ZvMessageWindow::~ZvMessageWindow()
{
    // buttonLook is declared after okButton and so destroyed before it; the button must let go of
    // the look first.
    okButton.setLookAndFeel (nullptr);
}

void ZvMessageWindow::requestClose()
{
    if (auto* editor = findParentComponentOfClass<AudioPluginAudioProcessorEditor>())
        editor->closeMessageWindow();   // deletes this window: nothing may follow
}

void ZvMessageWindow::mouseDown (const juce::MouseEvent&)
{
    requestClose();
}

bool ZvMessageWindow::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey) && ! key.isKeyCode (juce::KeyPress::returnKey))
        return false;
    // Read before the close, since requestClose() deletes this window and no member may be touched
    // afterwards. Outside an editor the key counts as unhandled.
    const bool inEditor = findParentComponentOfClass<AudioPluginAudioProcessorEditor>() != nullptr;
    requestClose();
    return inEditor;
}

void ZvMessageWindow::resized()
{
    const int h = getHeight();
    const int margin = (int) (h * 0.13);
    auto area = getLocalBounds().reduced (margin);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    area.removeFromBottom (juce::jmin (area.getHeight(), (int) (area.getHeight() * 0.1)));
    textArea = area;

    // OK in the middle of the band below the text: 105 x 30 in the 700 x 280 window.
    const int bw = (int) (getWidth() * 0.15), bh = (int) (h * 0.11);
    // At 700 x 280 the margin is 36 and the text ends at 224, which leaves a band of 56 and puts
    // the 30 high button at y = 237. With no room for text the band is the margin.
    const int below = h - (textArea.isEmpty() ? margin : textArea.getBottom());
    okButton.setBounds ((getWidth() - bw) / 2, h - below + juce::jmax (0, below - bh) / 2, bw, juce::jmin (bh, below));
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

// A ValueTree is a handle to a shared node, so writing to the by-value destination changes the
// caller's tree.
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
        // Two source children of one type meet in the same target, where the later one's
        // properties win.
        auto target = destination.getChildWithName (child.getType());
        if (! target.isValid())
        {
            target = juce::ValueTree (child.getType());
            destination.appendChild (target, nullptr);
        }
        copyTreeContents (child, target);
    }
}
