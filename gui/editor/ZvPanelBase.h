// The small pieces every panel of the editor stands on: the panel base (ZvGuiBase), the
// message window the editor lays over its content, and the recursive copy of one unit
// tree into another used when a unit is duplicated.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_IconButton.h"
#include "gui/widgets/BlurComp.h"
#include "gui/widgets/ZvGuiBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A framed box with a centred message and an OK button below it. OK, a click anywhere on
// the box, Escape and Return ask the editor that holds it to close it. Outside an editor
// they are ignored.
class ZvMessageWindow : public juce::Component
{
public:
    ZvMessageWindow (const juce::String& messageText, juce::Colour textColourToUse);
    ~ZvMessageWindow() override;

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::String& getMessage() const noexcept { return message; }
    juce::Rectangle<int> getTextArea() const noexcept { return textArea; }

    static constexpr juce::uint32 frameColour = 0xffa8a9a3;
    static constexpr juce::uint32 bodyColour = 0xff141516;

    juce::TextButton okButton { "OK" };

private:
    // Asks the enclosing editor to close (and so delete) this window.
    void requestClose();

    juce::String message;
    juce::Colour textColour;
    juce::Rectangle<int> textArea;
    juce::SharedResourcePointer<ZvCLAF_PresetButton> buttonLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZvMessageWindow)
};

// Copies every property and child of source into destination, recursively and without
// undo. A child goes into the destination's first child of its type (created when
// missing); properties only the destination has stay. Equal values notify nobody.
void copyTreeContents (const juce::ValueTree& source, juce::ValueTree destination);
