// The scope unit's panel: its trace over the unit's own scope queue in a card, and under it
// the source selector ("b": "L" 0, "R" 1, which the engine follows) and the zoom box ("c",
// default 0.25; the trace's scale is 4 x "c", so x1.00 by default).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/ScopeComponent.h"

class FX_ScopePnl : public FX_TablePnl, private juce::Value::Listener
{
public:
    static constexpr int panelWidthPx = 200;

    // The claim keeps the unit's queue while the panel lives; an empty claim (every queue
    // taken): a flat trace.
    FX_ScopePnl (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo, MasterData& model,
                 ScopeQueueClaim claim);
    ~FX_ScopePnl() override;

    void updatePowerState() override;

    ScopeComponent<float>& getScope() noexcept { return scope; }
    int getQueueIndex() const noexcept { return claim.getIndex(); }
    juce::Rectangle<float> getDisplayArea() const noexcept { return displayArea; }

    // The zoom box's text: "x" and 4 x with two decimals.
    static juce::String zoomText (double x);

private:
    void attachExtras (juce::ValueTree& tree) override;
    void layoutExtras() override;
    void valueChanged (juce::Value&) override;

    ScopeQueueClaim claim;
    ScopeComponent<float> scope;
    juce::Value zoomValue;
    juce::Rectangle<float> displayArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_ScopePnl)
};
