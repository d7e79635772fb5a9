// The wave-shape selector: shows the chosen shape's icon with a small arrow; a click opens
// a grid of every icon of its family in a call-out box beside it, and a click on an icon
// chooses it, closes the box and writes the item id (1..N) to the unit's property through
// the undo manager. Modes: 0 the 24 LFO waves, 1 the 6 2-D LFO figures, 2 the 10 gate
// directions.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_PopupMenu2.h"
#include "gui/looks/ZvCLAF_SvgButton.h"
#include "gui/looks/ZvKALDO3_ColorTheme.h"
#include "gui/widgets/AniWidgets.h"

#include <array>

class ShapeSelComp;

// Takes the clicks over the selector (the combo box below it never gets one) and carries
// its tooltip.
class ShapeSelCompOverlay : public juce::Component, public juce::SettableTooltipClient
{
public:
    void mouseDown (const juce::MouseEvent&) override;
};

class ShapeSelComp : public juce::Component
{
public:
    explicit ShapeSelComp (int mode);
    ~ShapeSelComp() override;

    // Number of items and the first item text's base (0, 100, 200) of a mode.
    static int numItemsFor (int mode) noexcept { return mode == 1 ? 6 : (mode == 2 ? 10 : 24); }
    static int textBaseFor (int mode) noexcept { return mode == 1 ? 100 : (mode == 2 ? 200 : 0); }

    // Binds the selected id to the property (created with defaultId when missing).
    void attachToProperty (juce::ValueTree& unitTree, juce::UndoManager* undo, const juce::String& propertyName,
                           int defaultId);

    // Opens the icon grid beside the selector (nothing outside an editor).
    void showPopup();
    // The grid's size for an editor of that size.
    static juce::Rectangle<int> popupSizeFor (int mode, int editorWidth, int editorHeight);

    void resized() override;

    int getMode() const noexcept { return mode; }
    juce::ComboBox& getComboBox() noexcept { return combo; }
    ShapeSelCompOverlay& getOverlay() noexcept { return overlay; }
    void setTooltip (const juce::String& text) { overlay.setTooltip (text); }

private:
    ZvShared<ZvCLAF_PlyFxMenu> menuLook;
    SharedColorTheme theme;
    int mode;
    juce::ComboBox combo;
    ShapeSelCompOverlay overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeSelComp)
};

// The grid in the call-out box; made anew for every opening and owned by the box.
class PlyFxPanel : public juce::Component
{
public:
    static constexpr int numButtons = 24;
    static constexpr int radioGroup = 1000;

    PlyFxPanel (int mode, int selectedIndex, ShapeSelComp& owner);
    ~PlyFxPanel() override;

    void resized() override;

    AniButton& getButton (int index) { return buttons[(size_t) index]; }
    // What a click on button k does: close the box, then choose item k + 1 (when the
    // selector still exists).
    void choose (int index);

private:
    ZvShared<ZvCLAF_PlyFxButton> buttonLook;
    SharedColorTheme theme;
    std::array<AniButton, numButtons> buttons;
    int mode;
    juce::Component::SafePointer<ShapeSelComp> owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlyFxPanel)
};
