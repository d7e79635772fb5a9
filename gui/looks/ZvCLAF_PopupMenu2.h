// The add-slot menus' background, and the wave-shape selector's look (the selected shape as
// an icon and a small down arrow instead of the item text).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"
#include "gui/looks/ZvCLAF_SvgButton.h"
#include "gui/looks/ZvIconTables.h"

// Menus opened from the add slots: a dark fill with a light frame; items as every menu's.
class ZvCLAF_PopupMenu2 : public ZvCLAF_Base
{
public:
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;

    static constexpr juce::uint32 backgroundColour = 0xff202020;
    static constexpr juce::uint32 frameColour = 0xffcccccc;
};

// The wave-shape combo box. Item texts are icon numbers: up to 100 wave shapes (1-based),
// 101..200 2-D LFO figures, from 201 gate directions. Component properties: "arrowsize"
// (share of the width the arrow takes) and "fontface".
class ZvCLAF_PlyFxMenu : public ZvCLAF_Base
{
public:
    ZvCLAF_PlyFxMenu();

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // Which table (0 waves, 1 2-D figures, 2 gate directions) and which icon an item text
    // shows; non-numbers read as 0.
    static void iconForItem (const juce::String& text, int& table, int& index);
    const juce::Path& iconPath (int table, int index) const;
    // The arrow (pointing down) fitted into the box's arrow area.
    juce::Path arrowFor (int width, int height, float arrowSize) const;

private:
    ZvShared<ZvStepWaveData> waves;
    ZvShared<ZvTdWaveData> figures;
    ZvShared<ZvGateDirData> directions;
    juce::Path arrow;
};
