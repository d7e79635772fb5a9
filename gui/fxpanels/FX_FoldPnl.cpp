// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_FoldPnl.h"

#include "dsp/utility/NearlyEqual.h"
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxTransferCurve.h"
#include "gui/looks/ZvLookFonts.h"

#include <cmath>

float foldFunction (float x)
{
    const float h = 0.5f * x;
    const float n = std::round (h); // halves away from zero
    const float s = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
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
    curve.setPath (fxcurve::strokedCurve (
        [this, a] (float t) { return -table.processSample (a * juce::dsp::FastMathApproximations::sin (t)); }, 128,
        3.0f, 0.0f, 1.0f, target, true));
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
        modKnob ("d", 2, "Mix", 1.0f, none, "Adjusts the mix balance.").withText (TextRule::percent),
        numberBox ("e", "HP", 0.0f, TextRule::highPass, 24, "Sets the cutoff frequency of the highpass filter."),
        numberBox ("f", "LP", 1.0f, TextRule::wideLowPass, 24, "Sets the cutoff frequency of the lowpass filter."),
    };
}
} // namespace

FX_FoldPnl::FX_FoldPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, foldTable()), display (m, id)
{
    presetExtension = ".fxfld";
    addAndMakeVisible (display);
    display.toBehind (getControl (0)); // over the card and labels, under the controls
}

void FX_FoldPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    display.getCurve().setVisible (isPowerOn());
}

void FX_FoldPnl::layoutExtras()
{
    const bool folded = isFolded();
    display.setVisible (! folded);
    if (folded)
        return;

    auto A = getBodyArea().reduced (theme->unitMargin);
    const auto K = A.removeFromBottom (juce::jmin (A.getHeight(), theme->unitRowHeight));
    A.removeFromBottom (juce::jmin (A.getHeight(), 6));
    const int s = juce::jmin (A.getHeight(), 23);
    const juce::Rectangle<int> S { A.getX(), A.getY() + A.getHeight() - s + 1, A.getWidth(), juce::jmax (0, s - 1) };
    A.removeFromBottom (s);
    const auto D = A;

    auto row = K;
    for (auto* p : { "b", "c", "d" })
    {
        findControl (p)->setBounds (row.removeFromLeft (juce::jmin (56, row.getWidth())));
        row.removeFromLeft (juce::jmin (2, row.getWidth()));
    }

    juce::Path cards;
    const float R = theme->displayCornerRadius;
    fxlayout::addCard (cards, D.toFloat(), R, true, true, false, false);
    fxlayout::addCard (cards, S.toFloat(), R, false, false, true, true);
    getCardPath().setPath (cards);

    juce::Path labels;
    const int L = S.getWidth() / 2;
    struct Half { int x, w; const char* text; const char* box; };
    for (const auto& h : { Half { S.getX(), L, "HP", "e" }, Half { S.getX() + L, S.getWidth() - L, "LP", "f" } })
    {
        const int l = juce::jmin (h.w, (int) (0.3 * h.w));
        if (l > 0 && S.getHeight() > 0)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText (zvFont ("Regular", 11.0f), h.text, (float) h.x, (float) S.getY(), (float) l,
                                  (float) S.getHeight(), juce::Justification::centred, 1, 0.9f);
            juce::Path p;
            glyphs.createPath (p);
            labels.addPath (p);
        }
        findControl (h.box)->setBounds (
            juce::Rectangle<int> (h.x + l + 1, S.getY(), juce::jmax (0, h.w - l - 1), S.getHeight()).reduced (3));
    }
    getLabelPath().setPath (labels);
    display.setBounds (D); // lays out the axes and rebuilds the curve
    display.rebuild();
}
