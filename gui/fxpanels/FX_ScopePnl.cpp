// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ScopePnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxSelector.h"
#include "model/MasterData.h"

#include <cmath>

namespace
{
// Shows a live trace of the unit's scope queue, with a source selector and a zoom box in a strip
// below it. The two controls are table rows that the base class builds and binds, while the trace
// is a member that is placed and enabled here. The zoom reaches the trace through the tree
// property "c" and not through the box.
PanelContent scopeContent()
{
    auto source = selectorRow<ScopeSrcButton> ("b", 0);
    source.power = PanelControl::Power::enable; // stays in sight, greyed while off
    return {
        source,
        numberBox ("c", "Zoom", 0.25f, TextRule::none, 20, "Sets the zoom factor.").withText (FX_ScopePnl::zoomText),
    };
}
} // namespace

juce::String FX_ScopePnl::zoomText (double x)
{
    // The default 0.25 reads "x1.00" and the top of the range, 1, reads "x4.00".
    return "x" + juce::String (4.0 * fxtext::unit (x), 2);
}

// The claim is declared before the scope, so it is ready when the scope asks it for the queue, and
// it is destroyed after the scope.
FX_ScopePnl::FX_ScopePnl (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo, MasterData& m,
                          ScopeQueueClaim queueClaim)
    : FX_TablePnl (id, title, tree, undo, m, panelWidthPx, scopeContent()),
      claim (std::move (queueClaim)),
      scope (claim.get())
{
    addAndMakeVisible (scope);
    // Added last, the trace would lie on top of the controls; directly behind the first one it
    // still covers the card.
    scope.toBehind (getControl (0));
    zoomValue.addListener (this);
}

FX_ScopePnl::~FX_ScopePnl() { zoomValue.removeListener (this); }

void FX_ScopePnl::attachExtras (juce::ValueTree& tree)
{
    // Every change of "c" reaches the view, the box's drags as well as undo and presets.
    zoomValue.referTo (tree.getPropertyAsValue ("c", nullptr, true));
    valueChanged (zoomValue);
}

void FX_ScopePnl::valueChanged (juce::Value&)
{
    // A tree without "c" gives a void value, and the scale is then 4 x 0.25 = 1.
    const auto v = zoomValue.getValue();
    scope.zoom = 4.0f * (v.isVoid() ? 0.25f : (float) fxtext::unit ((double) v));
}

void FX_ScopePnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    // Disabled, the view draws nothing: an empty card.
    scope.setEnabled (isPowerOn());
}

void FX_ScopePnl::layoutExtras()
{
    // The base class shows and hides just the controls of its table, so the trace is switched
    // here.
    scope.setVisible (! isFolded());
    if (isFolded())
        return;

    const auto a = fxlayout::cardOverStrip (getBodyArea(), theme->unitMargin, 0, 0);
    const int X = a.box.getX(), Y = a.box.getY(), W = a.box.getWidth(), t = a.box.getHeight();
    const auto strip = a.strip;
    const float corner = theme->displayCornerRadius;

    displayArea = { (float) (X + 1), (float) (Y + 1), (float) juce::jmax (0, W - 2), (float) juce::jmax (0, t - 2) };
    scope.setBounds (X + 2, Y + 2, juce::jmax (0, W - 4), juce::jmax (0, t - 4));

    const int zw = juce::jmin (W, (int) (0.6 * W));
    juce::Path cards;
    fxlayout::addCard (cards, a.box.toFloat(), corner, true, true, false, false);
    fxlayout::addCard (cards, { (float) X, (float) strip.getY(), (float) (W - zw), (float) strip.getHeight() }, corner,
                       false, false, true, false);
    // One pixel stays free between the cards: with W 200, zw is 120, the source card is 80 px wide
    // and the zoom card starts at X + 81 with 119 px.
    const int x0 = X + W - zw + 1, zoomWidth = juce::jmax (0, zw - 1);
    fxlayout::addCard (cards, { (float) x0, (float) strip.getY(), (float) zoomWidth, (float) strip.getHeight() }, corner,
                       false, false, false, true);
    getCardPath().setPath (cards);

    findControl ("b")->setBounds (X + 1, strip.getY() + 1, juce::jmax (0, W - zw - 2), juce::jmax (0, strip.getHeight() - 2));
    const int lw = juce::jmin (zoomWidth, (int) (0.45 * zoomWidth));
    juce::Path labels;
    fxlayout::addLabel (labels, "Zoom", { (float) x0, (float) strip.getY(), (float) lw, (float) strip.getHeight() },
                        juce::Justification::centred);
    getLabelPath().setPath (labels);
    findControl ("c")->setBounds (x0 + lw + 4, strip.getY() + 3, juce::jmax (0, zoomWidth - lw - 7),
                                  juce::jmax (0, strip.getHeight() - 6));
}
