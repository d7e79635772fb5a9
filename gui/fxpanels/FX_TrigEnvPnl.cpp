// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_TrigEnvPnl.h"

#include "gui/fxpanels/FxCommonRows.h"
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/widgets/MBtnPanel.h"
#include "gui/widgets/MKnobPanel.h"

// Draws an attack, hold and decay envelope and keeps it in step with the panel's controls. A
// change to one of the controls that shape the curve restarts a short timer; when it fires, the
// panel copies four values into the display, which rebuilds its path. Binding starts a longer
// wait, while a power toggle refreshes at once. The path is built in plot coordinates, so resizing
// the display rebuilds it too.
EnvDispPanel::EnvDispPanel()
{
    curve.setFill (juce::Colour (0xffdddddd));
    addAndMakeVisible (curve);
    setInterceptsMouseClicks (false, false);
}

void EnvDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // At 200 by 100 the margins are 10 and 7, and a further 7.74 comes off the top, putting the
    // peak at y 14.74 and the baseline at 93.
    const float mx = juce::jmax (0.05f * w, 2.0f), my = juce::jmax (0.07f * h, 2.0f);
    plot = { mx, my, juce::jmax (w - 2.0f * mx, 0.0f), juce::jmax (h - 2.0f * my, 0.0f) };
    plot.removeFromTop (juce::jmin (plot.getHeight(), juce::jmax (0.09f * plot.getHeight(), 2.0f)));
    top = plot.getY();
    bottom = plot.getBottom();
    updateEnvelopePath();
}

void EnvDispPanel::updateEnvelopePath()
{
    auto unit = [] (float v) { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f; };
    // k is how far along its segment the second control point sits: about 0.95 at shape 0, 0.475
    // at 0.5 and almost 0 at 1. A NaN or infinite input counts as 0.
    const float k = (1.0f - unit (shape)) * 0.949999f + 0.000001f;
    const float x0 = plot.getX(), W = plot.getWidth();
    // The shares 0.3, 0.35 and 0.35 add up to 1, so with all three knobs at full the decay ends
    // exactly at the plot's right edge.
    const float xa = x0 + 0.3f * unit (attack) * W;
    const float xh = xa + 0.35f * unit (hold) * W;
    const float xd = xh + 0.35f * unit (decay) * W;

    // Both curved segments overshoot a little (above the top, below the bottom), so the
    // attack arrives and the decay lands with some snap.
    juce::Path p;
    p.startNewSubPath (x0, bottom);
    p.cubicTo (x0, bottom, x0 + k * (xa - x0), top / 2.0f, xa, top);
    p.lineTo (xh, top);
    p.cubicTo (xh, top, xh + k * (xd - xh), bottom + 0.03f * plot.getHeight(), xd, bottom);

    juce::Path outline;
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, p, {}, 1.0f);
    curve.setPath (outline);
    ++rebuilds;
}

//==============================================================================
namespace
{
const juce::Rectangle<float> placed;

// The cast is unchecked, so this callback belongs only in tables built for FX_TrigEnvPnl.
// Restarting the timer merges a burst of changes into one redraw.
void refreshSoon (FX_TablePnl& p) { static_cast<FX_TrigEnvPnl&> (p).scheduleRefresh(); }

PanelContent trigEnvTable()
{
    return {
        modKnob ("b", 1, "Attack", 0.0f, placed, "Sets the attack time.").withText (TextRule::envelopeAttack)
            .onChanged (refreshSoon),
        modKnob ("c", 2, "Hold", 0.25f, placed, "Sets the hold time.").withText (TextRule::envelopeHold)
            .onChanged (refreshSoon),
        modKnob ("d", 3, "Decay", 0.5f, placed, "Sets the decay time.").withText (TextRule::envelopeDecay)
            .onChanged (refreshSoon),
        fxrows::mixKnob ("e", 4, 1.0f),
        numberBox ("f", "S", 0.5f, TextRule::flooredAmount, 0, "Controls the envelope shape.").onChanged (refreshSoon),
        numberBox ("g", "R", 0.5f, TextRule::compactGain, 25, "Controls the output gain level.").withProperty ("bi", 1),
        // Bound last, after the boxes.
        modToggle ("h", 0, "---", placed),
    };
}

fxlayout::TriggerBoxSpec trigEnvBox()
{
    fxlayout::TriggerBoxSpec s;
    s.side = fxlayout::TriggerBoxSpec::Side::half;
    s.insetX = 28;
    s.insetY = 12;
    s.captionTrim = 5;
    s.captionFraction = 0.33f;
    s.leftCaption = "Shape";
    s.rightCaption = "Gain";
    return s;
}
} // namespace

FX_TrigEnvPnl::FX_TrigEnvPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TriggerBoxPnl (id, title, tree, undo, m, 262, trigEnvTable(), trigEnvBox(),
                        { "h", "trig", true, {}, "f", "g" })
{
    addAndMakeVisible (display);
    display.toBehind (getControl (0)); // over the boxes and captions, under the controls
    for (auto* box : { "f", "g" })
        findControl (box)->setMouseCursor (juce::MouseCursor::NormalCursor);
}

FX_TrigEnvPnl::~FX_TrigEnvPnl()
{
    // The callback touches the display and the controls, so it must not fire once they are being
    // torn down.
    stopTimer (refreshTimer);
}

void FX_TrigEnvPnl::setAttaches (juce::ValueTree& tree)
{
    FX_TriggerBoxPnl::setAttaches (tree);
    // The bound values reach the curve shortly after binding.
    scheduleRefresh (100);
}

void FX_TrigEnvPnl::timerCallback (int timerId)
{
    if (timerId != refreshTimer)
        return;
    // The timer repeats by itself; stopping it first makes each request a single refresh.
    stopTimer (refreshTimer);
    refreshDisplay();
}

void FX_TrigEnvPnl::refreshDisplay()
{
    // These casts are unchecked too: "b", "c" and "d" must stay knobs and "f" a slider in the
    // table. Mix and Gain do not affect the curve.
    auto knobValue = [this] (const char* p) { return (float) static_cast<MKnobPanel*> (findControl (p))->knob.getValue(); };
    display.attack = knobValue ("b");
    display.hold = knobValue ("c");
    display.decay = knobValue ("d");
    display.shape = (float) static_cast<juce::Slider*> (findControl ("f"))->getValue();
    display.updateEnvelopePath();
}

void FX_TrigEnvPnl::updatePowerState()
{
    FX_TriggerBoxPnl::updatePowerState();
    display.setVisible (isPowerOn() && ! isFolded());
}

void FX_TrigEnvPnl::powerToggled()
{
    updatePowerState();
    // The refresh below already reads the current values, so a pending one would only repeat it.
    stopTimer (refreshTimer);
    refreshDisplay();
}

void FX_TrigEnvPnl::layoutExtras()
{
    FX_TriggerBoxPnl::layoutExtras();
    display.setVisible (isPowerOn() && ! isFolded());
}

void FX_TrigEnvPnl::layoutTriggerPanel (const fxlayout::TriggerBoxAreas& a)
{
    // The count of 4 must match the names below, which take the cells in order.
    const auto knobs = fxlayout::knobRow (a.knobRow, 4);
    int i = 0;
    for (auto* p : { "b", "c", "d", "e" })
        findControl (p)->setBounds (knobs[(size_t) i++]);
    const auto d = a.side.reduced (4);
    display.setBounds (d.withSize (juce::jmax (0, d.getWidth()), juce::jmax (0, d.getHeight())));
}

