// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_WowFlutterPnl.h"

#include "dsp/utility/NearlyEqual.h"
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"

#include <cmath>

// Draws one wow cycle bent by flutter and moves a dot along it at the phase read from the model.
// The panel supplies three knob values through a callback, and updateWavePath turns them into both
// the visible curve and a table of 128 heights. Each frame looks up the dot's height in that
// table, so the dot stays on the last curve built. Power state sets whether the display is
// enabled, and a curve is only built while it is enabled and has width.
WowFlutterDispPanel::WowFlutterDispPanel (MasterData& m, int id) : FxDisplayBase (m, id)
{
    curve.setFill (juce::Colour (0xffb0b0b0));
    dot.setFill (juce::Colours::white);
    addAndMakeVisible (curve);
    addAndMakeVisible (dot);
    setInterceptsMouseClicks (false, false);
    retry.run = [this] { updateWavePath(); };
}

// The retry's callback captures this object, so it is stopped before destruction goes on.
WowFlutterDispPanel::~WowFlutterDispPanel() { retry.stopTimer(); }

void WowFlutterDispPanel::resized()
{
    const float W = (float) juce::jmax (0, getWidth() - 2), H = (float) getHeight();
    // A 102 by 50 display gives W = 100, margins of 2 and 6, an area of 96 by 38 and a dot radius
    // of 3.8.
    const float mx = juce::jmax (0.02f * W, 1.0f), my = juce::jmax (0.12f * H, 1.0f);
    area = { mx, my, juce::jmax (W - 2.0f * mx, 0.0f), juce::jmax (H - 2.0f * my, 0.0f) };
    dotRadius = juce::jlimit (1.0f, 20.0f, 0.1f * area.getHeight());
    updateWavePath();
}

void WowFlutterDispPanel::updateWavePath()
{
    const auto k = knobValues ? knobValues() : std::array<float, 3> {};
    // In order: wow depth, flutter depth and flutter speed. The panel's callback must return them
    // in this order.
    const float a = k[0], b = k[1], c = k[2];
    juce::Path outline;
    if (area.getWidth() > 0.0f && isEnabled())
    {
        // 0.007874 is about 1/127, one sample's share of the width. Where the speed curve returns
        // 0 the flutter makes about 6.3 cycles across the plot, and where it returns 1 about 33.3.
        const float dt = ((float) fxtext::fastExpCurve20 (c) * 27.000002f + 6.3333f) * 0.007874f;
        const float twoPi = juce::MathConstants<float>::twoPi;
        juce::Path line;
        float u = 0.0f, t = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            // Flutter shifts the wow's phase by at most 0.8 radians at full depth. Wow depth then
            // scales the wave around the middle: 1 spans 0 to 1, 0.5 spans 0.25 to 0.75, and 0 is
            // a flat line at 0.5, where flutter no longer shows.
            const float s = (std::sin (twoPi * u + 0.8f * b * std::sin (twoPi * t)) * 0.5f + 0.5f) * a + (1.0f - a) * 0.5f;
            samples[(size_t) i] = s;
            const juce::Point<float> p { area.getX() + u * area.getWidth(), area.getY() + (1.0f - s) * area.getHeight() };
            if (i == 0)
                line.startNewSubPath (p);
            else
                line.lineTo (p);
            u += 0.007874f;
            u -= std::floor (u);
            t += dt;
            t -= std::floor (t);
        }
        juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (outline, line.createPathWithRoundedCorners (256.0f), {}, 1.0f);
    }
    else if (! retry.isTimerRunning())
    {
        // A retry that still cannot draw arms the next one, so this repeats until the display has
        // width and is enabled.
        retry.startTimer (retryMs); // one pending retry at a time
    }
    const auto fill = juce::Colour (0xffb0b0b0).brighter (0.1f);
    if (curve.getFill().colour != fill)
        curve.setFill (fill);
    curve.setPath (outline);
}

void WowFlutterDispPanel::frame()
{
    // The raw value: a NaN must hide the dot, not read as phase 0.
    const float phase = model.fxValues.read (unitId * 100 + 50);
    if (nearlyEqual (phase, lastPhase))
        return;
    // Stored before the validity check, so a return from an invalid phase to the earlier valid one
    // counts as a change and brings the dot back.
    lastPhase = phase;
    // Only a finite, non-negative phase is ever turned into an index; anything else hides the dot.
    if (! std::isfinite (phase) || phase < 0.0f)
    {
        dot.setPath ({});
        return;
    }
    // Phase 0.5 picks sample 64; phase 1 gives 128, which is clamped to 127. Limiting the phase
    // before the cast keeps huge values from overflowing the int.
    const int k = juce::jlimit (0, numSamples - 1, (int) (juce::jmin (phase, 1.0f) * (float) numSamples));
    const float s = samples[(size_t) k];
    juce::Path p;
    p.addCentredArc (area.getX() + phase * area.getWidth(), area.getY() + (1.0f - s) * area.getHeight(), dotRadius,
                     dotRadius, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    p.closeSubPath();
    dot.setPath (p);
    ++dotBuilds;
}

//==============================================================================
namespace
{
const juce::Rectangle<float> none;

PanelContent wowTable()
{
    // Wow speed has no redraw because it does not enter the curve.
    auto redraw = [] (FX_TablePnl& p)
    {
        if (auto* w = dynamic_cast<FX_WowFlutterPnl*> (&p))
            w->getDisplay().updateWavePath();
    };
    return {
        modKnob ("c", 0, "Wow Spd", 0.3f, none, "Sets the wow speed.").withText (TextRule::plainAmount),
        modKnob ("d", 1, "Wow Dep", 0.5f, none, "Sets the wow depth.").withText (TextRule::percent).onChanged (redraw),
        modKnob ("e", 2, "Fltr Spd", 0.5f, none, "Sets the flutter speed.").withText (TextRule::plainAmount).onChanged (redraw),
        modKnob ("f", 3, "Fltr Dep", 0.1f, none, "Sets the flutter depth.").withText (TextRule::percent).onChanged (redraw),
    };
}
} // namespace

FX_WowFlutterPnl::FX_WowFlutterPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo,
                                    MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 148, wowTable()), display (m, id)
{
    display.knobValues = [this]
    {
        auto value = [this] (const char* p)
        {
            auto* k = dynamic_cast<MKnobPanel*> (findControl (p));
            return k != nullptr ? (float) k->knob.getValue() : 0.0f;
        };
        // Depth, depth, speed: "e" comes last although it sits between the other two in the table.
        return std::array<float, 3> { value ("d"), value ("f"), value ("e") };
    };
    addAndMakeVisible (display);
    display.toBehind (getControl (0));
}

void FX_WowFlutterPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    const bool on = isPowerOn();
    display.setVisible (on && ! isFolded());
    display.setEnabled (on);
}

void FX_WowFlutterPnl::powerToggled()
{
    // This comes first because updateWavePath checks the enabled state set here. The direct redraw
    // then shows the curve at power-on without waiting for a retry.
    updatePowerState();
    display.updateWavePath();
}

void FX_WowFlutterPnl::layoutExtras()
{
    if (isFolded())
    {
        display.setVisible (false);
        return;
    }
    display.setVisible (isPowerOn());
    auto A = getBodyArea().reduced (theme->unitMargin);
    const int T = theme->unitRowHeight;
    // Space is taken from the bottom up. With a row height of 20 and 100 available, flutter takes
    // 20, wow 22 including the 2 px gap beneath it, the next gap 5, and the card keeps 53.
    auto flutter = A.removeFromBottom (juce::jmin (A.getHeight(), T));
    auto wow = A.removeFromBottom (juce::jmin (A.getHeight(), T + 2));
    wow = wow.withHeight (juce::jmax (0, wow.getHeight() - 2));
    A.removeFromBottom (juce::jmin (A.getHeight(), 5));
    juce::Path card;
    fxlayout::addCard (card, A.toFloat(), theme->displayCornerRadius, true, true, true, true);
    getCardPath().setPath (card);
    for (auto [row, first, second] : { std::tuple<juce::Rectangle<int>, const char*, const char*> { wow, "c", "d" },
                                       { flutter, "e", "f" } })
    {
        findControl (first)->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 56)));
        row.removeFromLeft (juce::jmin (row.getWidth(), 2));
        findControl (second)->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 56)));
    }
    display.setBounds (A.reduced (1));
}
