// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_FoldPnl.h"

#include "dsp/utility/NearlyEqual.h"
#include "gui/fxpanels/FxCommonRows.h"
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxTransferCurve.h"
#include "gui/fxpanels/FxTriggerBox.h"

#include <cmath>

// Draws the folder's transfer curve and lays out the panel around it. FoldDisplay reads the drive
// in frame() and rebuilds its curve only when the value has moved; resizing rebuilds the axes as
// well. FX_FoldPnl places the display between the card and the controls, hides only the curve when
// the power is off, and asks for a rebuild at the end of each unfolded layout.
float foldFunction (float x)
{
    const float h = 0.5f * x;
    const float n = std::round (h); // halves away from zero
    const float s = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
    // Inputs from -1 to 1 pass unchanged and larger ones fold back: 1.5 gives h = 0.75, n = 1 and
    // a result of 0.5, while 2 gives 0 and 3 gives 1 again. Negative inputs mirror this.
    return 2.0f * s * std::abs (h - n);
}

FoldDisplay::FoldDisplay (MasterData& m, int id) : FxDisplayBase (m, id)
{
    axes.setFill (juce::Colour (0xff505050));
    curve.setFill (juce::Colour (0xffc0c0c0));
    addAndMakeVisible (axes);
    addAndMakeVisible (curve);
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<float> FoldDisplay::getTarget() const
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    // Leaves 11 % free above and below: for a display 102 high, the curve's area starts at 12 and
    // is 78 high.
    return { r.getX() + 1.0f, r.getY() + 0.11f * r.getHeight(), juce::jmax (0.0f, r.getWidth() - 2.0f),
             juce::jmax (0.0f, 0.78f * r.getHeight()) };
}

void FoldDisplay::resized()
{
    axes.setPath (fxcurve::centreAxes (getLocalBounds().toFloat()));
    rebuild();
}

void FoldDisplay::frame()
{
    const float drive = readValue (50);
    if (nearlyEqual (drive, lastDrive))
        return;
    // Stored before the rebuild, which takes the drive from lastDrive.
    lastDrive = drive;
    rebuild();
}

void FoldDisplay::rebuild()
{
    const auto target = getTarget();
    if (target.getWidth() <= 0.0f || ! isEnabled())
        return; // keeps the previous curve
    // Amplitude 0.9 .. 8 for drive 0 .. 1; an unread drive (-1) draws as 0.
    const float a = -(7.1f * juce::jlimit (0.0f, 1.0f, lastDrive) + 0.9f);
    // A drive of 0.5 gives an amplitude of 4.45, so the sine runs through several folds.
    curve.setPath (fxcurve::strokedCurve (
        [this, a] (float t) { return -table.processSample (a * juce::dsp::FastMathApproximations::sin (t)); }, 128,
        3.0f, 0.0f, 1.0f, target, true));
    // Counts finished rebuilds only; the early return above skips it.
    ++rebuilds;
}

namespace
{
const juce::Rectangle<float> none;

PanelContent foldTable()
{
    return {
        modKnob ("b", 0, "Drive", 0.0f, none, "Sets the drive level.").withText (TextRule::plainAmount),
        modKnob ("c", 1, "Gain", 0.5f, none, "Sets the output gain.").withText (TextRule::gain).withProperty ("cent", 1),
        fxrows::mixKnob ("d", 2, 1.0f),
        fxrows::highPassBox ("e", 0.0f),
        fxrows::lowPassBox ("f", 1.0f, TextRule::wideLowPass),
    };
}
} // namespace

FX_FoldPnl::FX_FoldPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, foldTable()), display (m, id)
{
    addAndMakeVisible (display);
    display.toBehind (getControl (0)); // over the card and labels, under the controls
}

void FX_FoldPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    // The axes stay visible while the unit is off.
    display.getCurve().setVisible (isPowerOn());
}

void FX_FoldPnl::layoutExtras()
{
    const bool folded = isFolded();
    display.setVisible (! folded);
    if (folded)
        return;

    const auto f = fxlayout::cardOverStrip (getBodyArea(), theme->unitMargin, theme->unitRowHeight, 6);
    const auto& S = f.strip;
    const auto& D = f.box;

    const auto cells = fxlayout::filterKnobs (f.knobRow);
    const char* knobs[] = { "b", "c", "d" };
    for (size_t k = 0; k < 3; ++k)
        findControl (knobs[k])->setBounds (cells[k]);

    juce::Path cards;
    const float R = theme->displayCornerRadius;
    fxlayout::addCard (cards, D.toFloat(), R, true, true, false, false);
    fxlayout::addCard (cards, S.toFloat(), R, false, false, true, true);
    getCardPath().setPath (cards);

    juce::Path labels;
    // captionPairs() adds the captions to labels as well as returning the boxes, so the label path
    // is set only after it.
    const auto boxes = fxlayout::captionPairs (S, 0.3f, "HP", "LP", labels);
    findControl ("e")->setBounds (boxes.leftBox);
    findControl ("f")->setBounds (boxes.rightBox);
    getLabelPath().setPath (labels);
    display.setBounds (D); // lays out the axes and rebuilds the curve
    // setBounds() calls resized() only when the size changes, so this call covers a layout that
    // keeps the same size.
    display.rebuild();
}
