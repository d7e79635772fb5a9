// Base component of the editor's own panels and widgets: the shared colour theme, the
// hover brightening amounts of their animated buttons, and the answer to a panel's
// overwrite question.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvKALDO3_ColorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZvGuiBase : public juce::Component
{
public:
    ZvGuiBase() = default;

    // The answer to the panel's own "overwrite?" question: 0 overwrite the current file,
    // 1 save as a new file. Panels that ask it override this; others ignore it.
    virtual void overwriteChoiceMade (int choice) { juce::ignoreUnused (choice); }

    SharedColorTheme theme;
    // How far an AniButton brightens its on and its off colour at full hover.
    const float onColourHoverAmount = 0.2f;
    const float offColourHoverAmount = 0.09f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZvGuiBase)
};
