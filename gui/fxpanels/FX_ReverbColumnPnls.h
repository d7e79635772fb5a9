// The tremverb and modverb panels: the reverb family's section (ducker box, Gain strip, two
// knob rows) with a 71-px column on the right: a divider, a header, the "Pre"/"Post"
// position of the modulation stage and its ModRate / ModDep knobs. The tremverb's column
// also holds the sync toggle of its tremolo rate.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxReverbSection.h"
#include "gui/fxpanels/FxSelector.h"

// Where the modulation stage runs: 0 "Pre" (before the reverb), 1 "Post".
struct TverbPosButton : FxSelector { TverbPosButton() : FxSelector (nWaySpec ({ "Pre", "Post" })) {} };
struct MverbPosButton : FxSelector { MverbPosButton() : FxSelector (nWaySpec ({ "Pre", "Post" })) {} };

class FX_ReverbColumnPnl : public FX_TablePnl
{
public:
    static constexpr int columnBlock = 71;

    const fxlayout::ReverbSectionAreas& getAreas() const noexcept { return areas; }
    juce::Rectangle<int> getColumn() const noexcept { return column; }
    juce::Rectangle<int> getDivider() const noexcept { return divider; }
    juce::Rectangle<int> getHeader() const noexcept { return header; }
    juce::Rectangle<int> getSelectorArea() const noexcept { return selectorArea; }
    FxSelector& getPositionSelector() const { return *dynamic_cast<FxSelector*> (findControl ("m")); }

protected:
    FX_ReverbColumnPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&,
                        PanelContent columnRows);

    void layoutExtras() override;
    // Lays out the column below its knobs (the rest of the column, from its top): the header,
    // the selector area and what else the panel holds there; adds their cards and captions.
    virtual void layoutColumnTop (juce::Rectangle<int> rest, juce::Path& cards, juce::Path& captions) = 0;

    juce::Rectangle<int> header, selectorArea;

private:
    fxlayout::ReverbSectionAreas areas;
    juce::Rectangle<int> column, divider;
};

class FX_TremverbPnl : public FX_ReverbColumnPnl
{
public:
    FX_TremverbPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    juce::Button& getSyncToggle() const { return *dynamic_cast<juce::Button*> (findControl ("n")); }

    // The tremolo rate: a note value while synced, else 0.05 .. 20 Hz with two decimals.
    static juce::String rateText (double x, bool synced);

protected:
    void layoutColumnTop (juce::Rectangle<int> rest, juce::Path& cards, juce::Path& captions) override;
};

class FX_ModverbPnl : public FX_ReverbColumnPnl
{
public:
    FX_ModverbPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    // The modulation rate in hundredths of a Hz, padded with blanks to five characters: "0.12 Hz".
    static juce::String rateText (double x);

protected:
    void layoutColumnTop (juce::Rectangle<int> rest, juce::Path& cards, juce::Path& captions) override;
};
