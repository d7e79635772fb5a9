// The delay section every delay panel shares: the eight delay knobs (Time .. Mix, knob
// indices 0..7), the sync / PP / Rev toggles with the N/T/D selector (shown only while
// synced), the ducker box with its two number boxes, the left part's layout and the frame
// of the side column. A delay panel derives from FX_DelayPnl, passes its own column rows
// (properties from "p", knob indices from 8), and lays out only its column:
//
//     FX_MyDlPnl (...) : FX_DelayPnl (id, title, tree, undo, m, 383, myColumnRows()) {}
//     void layoutColumn (juce::Rectangle<int> column, juce::Path& background) override;
//
// A panel with no side column (the simple delay, 262 px) passes a column width of 0.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"

class DelayCharButton;

// The section's table rows, in construction order: "o" selector, "b" sync, "c" PP, "d" Rev,
// knobs "e" .. "l", number boxes "m" and "n".
PanelContent delaySectionRows();

class FX_DelayPnl : public FX_TablePnl
{
public:
    static constexpr int sideColumnWidth = 121;

    // columnRows follow the section's rows in the table; sideWidth is the side column's
    // width (0 for none).
    FX_DelayPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&,
                 int panelWidth, PanelContent columnRows,
                 int sideWidth = sideColumnWidth);
    ~FX_DelayPnl() override;

    void updatePowerState() override;

    // The sync toggle's state: the Time knob shows note values while it is on.
    bool isSynced() const { return isRateSynced(); }

    // Follows the sync toggle: the selector's visibility and the Time text.
    void followSync();

    DelayCharButton& getCharSelector() const;
    juce::Button& getSyncButton() const;
    // The side column's content (right of its gutter), and the inner ducker box.
    juce::Rectangle<int> getColumnArea() const noexcept { return columnArea; }
    juce::Rectangle<float> getDuckerBox() const noexcept { return duckerBox; }

protected:
    // Lays out the member's column content in column (full height) and adds the member's
    // background shapes; runs after every layout, with an empty column while folded (hide
    // what the member added itself then).
    virtual void layoutColumn (juce::Rectangle<int> column, juce::Path& background)
    {
        juce::ignoreUnused (column, background);
    }
    void attachExtras (juce::ValueTree&) override;
    void layoutExtras() override;

    // Whether the N/T/D selector also hides while the unit is switched off.
    bool characterHiddenWhileOff = false;

private:
    int sideWidth;
    juce::Rectangle<int> columnArea;
    juce::Rectangle<float> duckerBox;
    ZvShared<ZvCLAF_IconButton> iconLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_DelayPnl)
};
