// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ScopePnl.h"

#include "model/MasterData.h"

namespace
{
PanelContent scopeContent()
{
    return {
        choice ("b", { "L", "R" }, 0, { 0.04f, 0.90f, 0.40f, 0.08f }, "Selects the channel the scope shows"),
        slider ("c", "Zoom", 0.25f, { 0.50f, 0.90f, 0.46f, 0.08f }, "Zoom"),
    };
}
} // namespace

FX_ScopePnl::FX_ScopePnl (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo, MasterData& m,
                          ScopeQueueClaim queueClaim)
    : FX_TablePnl (id, title, tree, undo, m, panelWidthPx, scopeContent()),
      claim (std::move (queueClaim)),
      scope (claim.get())
{
    addAndMakeVisible (scope);
    zoomValue.addListener (this);
    if (auto* zoomBox = dynamic_cast<juce::Slider*> (getControl (1)))
        zoomBox->onValueChange = [this, zoomBox] { scope.zoom = 4.0f * (float) zoomBox->getValue(); };
}

FX_ScopePnl::~FX_ScopePnl() { zoomValue.removeListener (this); }

void FX_ScopePnl::attachExtras (juce::ValueTree& tree)
{
    zoomValue.referTo (tree.getPropertyAsValue ("c", nullptr));
    valueChanged (zoomValue);
}

void FX_ScopePnl::valueChanged (juce::Value&)
{
    const auto v = zoomValue.getValue();
    scope.zoom = 4.0f * (v.isVoid() ? 0.25f : (float) (double) v);
}

void FX_ScopePnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    scope.setEnabled (isPowerOn());
}

void FX_ScopePnl::layoutExtras()
{
    scope.setVisible (! isFolded());
    if (! isFolded())
        scope.setBounds (areaInBody ({ 0.04f, 0.02f, 0.92f, 0.86f }));
}
