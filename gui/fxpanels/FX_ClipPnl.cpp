// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ClipPnl.h"

#include "gui/fxpanels/FxCommonRows.h"
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxTransferCurve.h"
#include "gui/fxpanels/FxTriggerBox.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
// Draws the transfer curve of a clipper with four selectable shapes, beside its mode buttons and
// above its filter boxes and knobs. The layout stores the curve's area and then calls
// createShapePath, which reads the selected mode and strokes shape() over that area. Mode clicks,
// power changes and initialization redraw through the same method. If the area is too narrow or
// the panel is disabled, the method schedules itself again instead of drawing.
const juce::Rectangle<float> none;

SelectorSpec clipModeSpec()
{
    SelectorSpec s;
    // Buttons 1 to 4 give indices 0 to 3, which shape() takes as its mode.
    s.labels = { "1", "2", "3", "4" };
    s.look = SelectorSpec::Look::mode;
    s.layout = SelectorSpec::Layout::stacked;
    s.sync = SelectorSpec::Sync::async;
    s.fontHeight = 12.0f;
    s.corner = -1.0f;
    s.sliderName = "Waveform";
    s.tooltip = "Selects the clipping curve.";
    s.hoverButtons = false;
    // The curve is drawn by the panel, not by the selector, so a click has to ask for it. Before
    // the selector has such a parent the hook does nothing.
    s.afterClick = [] (FxSelector& selector)
    {
        if (auto* panel = selector.findParentComponentOfClass<FX_ClipPnl>())
            panel->createShapePath();
    };
    return s;
}

PanelContent clipTable()
{
    auto mode = selectorRow<ClipModeButton> ("b", 0);
    mode.power = PanelControl::Power::enable; // greyed while off, like the knobs
    return {
        mode,
        modKnob ("c", 0, "Drive", 0.0f, none, "Sets the drive level.").withText (TextRule::plainAmount),
        modKnob ("d", 1, "Gain", 0.5f, none, "Sets the output gain.").withText (TextRule::gain).withProperty ("cent", 1),
        fxrows::mixKnob ("e", 2, 1.0f),
        fxrows::highPassBox ("f", 0.0f),
        fxrows::lowPassBox ("g", 1.0f, TextRule::wideLowPass),
    };
}
} // namespace

ClipModeButton::ClipModeButton (int id) : FxSelector (clipModeSpec()), unitId (id) {}

FX_ClipPnl::FX_ClipPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, clipTable())
{
    axes.setFill (juce::Colour (0xff505050));
    curve.setFill (juce::Colour (0xffc0c0c0));
    addAndMakeVisible (axes);
    addAndMakeVisible (curve);
    // Back to front: card, labels, axes, curve, then the controls.
    axes.toBehind (getControl (0));
    // This goes directly below the first control, and so above the axes placed there a moment ago.
    // Swapping the two calls would put the axes over the curve.
    curve.toBehind (getControl (0));
}

float FX_ClipPnl::shape (int mode, float u)
{
    // Out-of-range modes are clamped, so a negative one gives the hard clip and one above 3 the
    // sine.
    switch (juce::jlimit (0, 3, mode))
    {
        case 0: return juce::jlimit (-1.0f, 1.0f, u);
        // Bends smoothly towards 1 and -1: an input of 1 gives about 0.707.
        case 1: return u / std::sqrt (u * u + 1.0f);
        case 2:
            if (u >= 1.0f)
                return 2.0f / 3.0f;
            if (u <= -1.0f)
                return -2.0f / 3.0f;
            // The cubic meets the flat parts without a step: at u = 1 it gives 1 - 0.333333, or
            // about 2/3. At 0.5 it gives about 0.458.
            return u - u * u * u * 0.333333f;
        // The factor is a quarter of pi, so the sine peaks at u = 2 and folds back beyond it: u =
        // 1 and u = 3 both give about 0.707. JUCE's approximation is meant for angles from -pi to
        // pi, which here means u from -4 to 4.
        default: return juce::dsp::FastMathApproximations::sin (u * 0.7853982f);
    }
}

void FX_ClipPnl::createShapePath()
{
    const auto a = curveArea;
    if (juce::jmax (0.0f, a.getWidth() - 2.0f) <= 0.0f || ! isEnabled())
    {
        // One retry at a time: resizes, power changes and clicks meanwhile wait for it.
        if (retryPending)
            return;
        retryPending = true;
        ++retriesScheduled;
        juce::Component::SafePointer<FX_ClipPnl> self (this);
        juce::Timer::callAfterDelay (800, [self]
        {
            if (self != nullptr)
            {
                // Cleared before the new attempt; otherwise an attempt that still can't draw would
                // find the flag set and the retries would end.
                self->retryPending = false;
                self->createShapePath();
            }
        });
        return;
    }
    // The curve gets the middle 78 percent of the height: in an area 100 high it runs from 11 to
    // 89.
    const juce::Rectangle<float> target { a.getX() + 1.0f, a.getY() + 0.11f * a.getHeight(),
                                          juce::jmax (0.0f, a.getWidth() - 2.0f), juce::jmax (0.0f, 0.78f * a.getHeight()) };
    int mode = 0;
    if (auto* sel = dynamic_cast<FxSelector*> (findControl ("b")))
        mode = sel->getSelectedIndex();
    curve.setPath (fxcurve::strokedCurve ([mode] (float u) { return shape (mode, u); }, 1024, 3.0f, a.getX(),
                                          a.getWidth(), target));
}

void FX_ClipPnl::layoutExtras()
{
    const bool folded = isFolded();
    axes.setVisible (! folded);
    curve.setVisible (! folded && isPowerOn());
    if (folded)
        return;

    const int m = theme->unitMargin, K = theme->unitRowHeight;
    const float R = theme->displayCornerRadius;
    const auto body = getBodyArea();
    const int xi = body.getX() + m, yi = body.getY() + m;
    const int wi = juce::jmax (0, body.getWidth() - 2 * m), hi = juce::jmax (0, body.getHeight() - 2 * m);

    // Height is given out in order of need: knob row, gap, filter strip, then display. With hi =
    // 150 and K = 40 that leaves 104 after the gap, 23 for the strip and 81 for the display. With
    // hi = 50 only 4 pixels are left for the strip and none for the display.
    const int KH = juce::jmin (hi, K);
    int rest = hi - KH;
    rest -= juce::jmin (6, rest);
    const int S = juce::jmin (23, rest);
    const int DH = rest - S;
    const juce::Rectangle<int> strip { xi, yi + DH + 1, wi, juce::jmax (0, S - 1) };
    // A fifth of the width goes to the mode buttons: of 200 pixels they get 40, and their card is
    // drawn 39 wide to leave a one pixel gap before the display.
    const int B = juce::jmin (wi, (int) (0.2 * wi));
    const juce::Rectangle<float> display ((float) (xi + B), (float) yi, (float) (wi - B), (float) DH);

    juce::Path cards;
    fxlayout::addCard (cards, display, R, false, true, false, false);
    fxlayout::addCard (cards, { (float) xi, (float) yi, (float) juce::jmax (0, B - 1), (float) DH }, R, true, false,
                       false, false);
    fxlayout::addCard (cards, strip.toFloat(), R, false, false, true, true);
    getCardPath().setPath (cards);

    // Must be stored before createShapePath runs at the end, because that method takes its area
    // from here alone.
    curveArea = { display.getX() + 1.0f, display.getY() + 1.0f, juce::jmax (0.0f, display.getWidth() - 2.0f),
                  juce::jmax (0.0f, display.getHeight() - 2.0f) };
    findControl ("b")->setBounds (xi + 2, yi + 2, juce::jmax (0, B - 5), juce::jmax (0, DH - 4));
    axes.setPath (fxcurve::centreAxes (display));

    const auto cells = fxlayout::filterKnobs ({ xi, yi + hi - KH, wi, KH });
    const char* knobs[] = { "c", "d", "e" };
    for (size_t k = 0; k < 3; ++k)
        findControl (knobs[k])->setBounds (cells[k]);

    juce::Path labels;
    const auto boxes = fxlayout::captionPairs (strip, 0.3f, "HP", "LP", labels);
    findControl ("f")->setBounds (boxes.leftBox);
    findControl ("g")->setBounds (boxes.rightBox);
    getLabelPath().setPath (labels);
    createShapePath();
}

void FX_ClipPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    // The same rule as in layoutExtras, repeated because power can change without a new layout.
    curve.setVisible (isPowerOn() && ! isFolded());
}

void FX_ClipPnl::powerToggled()
{
    updatePowerState();
    // Drawn after the power state is updated, since createShapePath tests isEnabled().
    createShapePath();
}

void FX_ClipPnl::initialize()
{
    FX_TablePnl::initialize();
    // The mode button's hook covers clicks only, so the curve is redrawn here explicitly.
    createShapePath();
}
