// The text buttons modulation panels put beside their table toggles ("Dice", "Open",
// "Trash2"...): drawn by the icon look, in the toggles' colours and hover amounts, with
// their own corner rounding.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/ZvBinding.h"
#include "gui/widgets/ZvGuiBase.h"

// corners: the "cnrflg" flags of the four corners, one character each.
inline void setupModIconButton (AniButton& button, const juce::String& text, bool toggles, const juce::String& tooltip,
                                const juce::String& corners, juce::LookAndFeel& iconLook, ZvGuiBase& parent)
{
    const auto& theme = parent.theme;
    setupTextButton (button, text, toggles, 12.0f, theme->toggleCornerSize, 0, theme->toggleOn, theme->darkFill,
                     theme->toggleTextOn, theme->toggleTextOff, tooltip, parent);
    button.setLookAndFeel (&iconLook);
    button.getProperties().set ("cnrflg", corners);
    button.onColour = theme->toggleOn;
    button.offColour = theme->darkFill;
    button.onAmount = parent.onColourHoverAmount;
    button.offAmount = parent.offColourHoverAmount;
}
