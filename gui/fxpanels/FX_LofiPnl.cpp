// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_LofiPnl.h"

#include "gui/fxpanels/FxCommonRows.h"
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/fxpanels/FxTriggerBox.h"

#include <cmath>

namespace
{
// The waveform the display samples: one period of a sine, upside down, in 0..1.
const juce::dsp::LookupTableTransform<float>& waveTable()
{
    // Built on first use and shared by all the displays. The values start at 0.5, fall to 0 at x =
    // 0.25 and reach 1 at x = 0.75.
    static const juce::dsp::LookupTableTransform<float> table (
        [] (float x) { return 1.0f - (0.5f * std::sin (juce::MathConstants<float>::twoPi * x) + 0.5f); }, 0.0f, 1.0f,
        128);
    return table;
}
} // namespace

// Sets up the grid and the staircase but draws neither: the grid comes with resized(), the
// staircase with a frame that finds dirty set. New engine values, a resize, re-enabling and the
// one-shot timer below all lead to that same drawing step.
LofiDispPanel::LofiDispPanel (MasterData& m, int id) : FxDisplayBase (m, id)
{
    grid.setFill (theme->darkFill.brighter (0.12f));
    staircase.setFill (juce::Colour (0xffb0b0b0));
    addAndMakeVisible (grid);
    addAndMakeVisible (staircase);
    setInterceptsMouseClicks (false, false);
    // Drawn once with what is known by then, whether the engine has published or not.
    firstPicture.run = [this] { dirty = true; };
    // The callback must be set before the timer starts, since the timer calls it without checking
    // that there is one.
    firstPicture.startTimer (firstPictureMs);
}

// The callback captures this, so it must not fire once destruction has begun.
LofiDispPanel::~LofiDispPanel() { firstPicture.stopTimer(); }

LofiDispPanel::Steps LofiDispPanel::computeSteps (int rate, int levels)
{
    Steps out;
    // At least 2 levels keeps q at 1 or more, so the division below is defined. With 4 levels q =
    // 2, and a sample of 0.7 is held as floor (1.4) / 2 = 0.5.
    const float q = (float) juce::jmax (levels, 2) / 2.0f;
    const double ratio = (double) rate / 44100.0;
    // The amount counted off per step grows with the square of the rate, from 1 for very low rates
    // to 128 at 44100 Hz. A sample is due whenever 128 has been used up. At 22050 Hz hold is (int)
    // 32.75 = 32, so samples fall on steps 1, 4, 8, 12 and so on; at 44100 Hz every step takes
    // one.
    const int hold = (int) (ratio * ratio * 127.0 + 1.0);
    int accumulator = 0;
    float held = 0.0f;
    for (int i = 1; i <= numSteps; ++i)
    {
        accumulator -= hold;
        // As hold is at least 1, step 1 already samples, and the initial 0 in held never reaches
        // the output.
        if (accumulator <= 0)
        {
            // The table is read from its end to its start. Step 511 reads x = 0, and step 512
            // falls just below it, where processSample() limits the input to the table's range.
            const float v = waveTable().processSample (1.0f - (float) i / 511.0f);
            held = std::floor (v * q) / q;
            accumulator += 128;
            out.sampleSteps.push_back (i);
        }
        out.held[(size_t) i - 1] = held;
    }
    return out;
}

juce::Path LofiDispPanel::staircasePath (int rate, int levels, float width, float height, float lineThickness)
{
    const float c = juce::jmax (height - 2.0f, 0.0f), e = juce::jmax (width - 2.0f, 0.0f);
    // The margin is a tenth of the inner height, at least 1 px. A height of 102 gives c = 100, m =
    // 10 and b = 80, so the fitted line runs from y = 11 to y = 91 whatever the held values span.
    const float m = juce::jmax (0.1f * c, 1.0f), b = juce::jmax (c - 2.0f * m, 0.0f);
    const auto steps = computeSteps (rate, levels);
    juce::Path line;
    line.startNewSubPath (1.0f, 0.5f * c + 1.0f);
    for (int i = 1; i <= numSteps; ++i)
        line.lineTo (e * (float) i / 511.0f + 1.0f, c * steps.held[(size_t) i - 1]);
    // The start point lies at least 1 px off the samples, so the box is never flat.
    if (e > 0.0f)
        line.applyTransform (line.getTransformToScaleToFit (1.0f, 1.0f + m, e, b, false));
    juce::Path stroked;
    juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (stroked, line);
    return stroked;
}

void LofiDispPanel::createImg (std::pair<int, int> rateAndLevels)
{
    // While disabled the old path stays and no picture is counted. Enabling the display sets
    // force, which brings the drawing back.
    if (! isEnabled()) // its own flag or an ancestor's
        return;
    staircase.setPath (staircasePath (rateAndLevels.first, rateAndLevels.second, (float) getWidth(),
                                      (float) getHeight(), thickness));
    ++pictures;
}

void LofiDispPanel::frame()
{
    // takeReadyFlag() stands first so that it is called even when force is set.
    if (takeReadyFlag() || force)
    {
        // Whole numbers as published (the engine's range is 100 .. 44100 Hz and 2 .. 65536
        // levels); the limit only keeps the conversion defined.
        auto whole = [this] (int k) { return (int) juce::jlimit (0.0f, 1.0e6f, readValue (k)); };
        const int levels = whole (52), rate = whole (51);
        // Nothing published yet reads 0: the last values stay rather than a picture of no rate.
        if (rate > 0 && levels > 0 && (levels != lastLevels || rate != lastRate || force))
        {
            lastLevels = levels;
            lastRate = rate;
            dirty = true;
        }
        // Forced with nothing published yet, the picture shows the stored values, at first the
        // defaults.
        if (force)
            dirty = true;
        force = false;
    }
    // However many causes set dirty since the last frame, they cost one picture.
    if (dirty)
    {
        dirty = false;
        createImg ({ lastRate, lastLevels });
    }
}

// The values may not have changed while the display was off, so force makes the next frame draw
// without comparing them.
void LofiDispPanel::enablementChanged()
{
    force = true;
    staircase.setVisible (isEnabled());
    updateRunning();
}

void LofiDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Two percent of the height: 1 px up to a height of 50, 2 px at 100 and 4 px from 200 on. The
    // staircase is stroked with it, hence the redraw requested below.
    thickness = juce::jlimit (1.0f, 4.0f, 0.02f * h);
    dirty = true;
    juce::Path lines;
    for (int k = 1; k <= 19; ++k)
    {
        const float x = (float) k * 0.05f * w, y = (float) k * 0.07f * h;
        lines.addLineSegment ({ x, 0.0f, x, h }, 0.5f);
        lines.addLineSegment ({ 0.0f, y, w, y }, 0.5f);
    }
    grid.setFill (theme->darkFill.brighter (0.12f));
    grid.setPath (lines);
}

//==============================================================================
namespace
{
const juce::Rectangle<float> none;

// The Bit text runs from 1 to 16: a unit value of 0.5 gives floor (8.75) = 8, and 1.0 gives floor
// (16.5) = 16. The bounds are left empty for layoutExtras() to fill.
PanelContent lofiTable()
{
    auto mode = selectorRow<LofiModeButton> ("b", 0);
    mode.power = PanelControl::Power::enable; // stays in sight, greyed while off
    return {
        mode,
        modKnob ("c", 0, "SR", 1.0f, none, "Sets the sampling rate.")
            .withText ([] (double x) { return fxtext::finerFrequency (x, 100.0, 44101.0); }),
        modKnob ("d", 1, "Bit", 1.0f, none, "Sets the bit depth.")
            .withText ([] (double x) { return fxtext::general (std::floor (15.5 * fxtext::unit (x) + 1.0)) + " Bit"; }),
        modKnob ("e", 2, "Quality", 1.0f, none, "Sets the quality of the bit reduction.")
            .withText (TextRule::plainAmount),
        fxrows::mixKnob ("f", 3, 1.0f),
        fxrows::highPassBox ("g", 0.0f),
        fxrows::lowPassBox ("h", 1.0f, TextRule::wideLowPass),
    };
}
} // namespace

FX_LofiPnl::FX_LofiPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 262, lofiTable()), display (m, id)
{
    addAndMakeVisible (display);
    display.toBehind (getControl (0));
}

void FX_LofiPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    // Disabled, the display hides its staircase and stops polling; its grid stays.
    display.setEnabled (isPowerOn());
}

void FX_LofiPnl::layoutExtras()
{
    // Depends on folding alone, because the grid has to stay in sight while the power is off.
    display.setVisible (! isFolded());
    if (isFolded())
        return;

    const auto a = fxlayout::cardOverStrip (getBodyArea(), theme->unitMargin, theme->unitRowHeight, 6);
    const int X = a.box.getX(), Y = a.box.getY(), W = a.box.getWidth(), t = a.box.getHeight();
    // The mode column gets 15 % of the width. For W = 250, mw = 37: its card is 36 px wide, a 1 px
    // gap follows, and the display card takes the other 213.
    const int mw = juce::jmin (W, (int) (0.15 * W));
    const float corner = theme->displayCornerRadius;

    juce::Path cards;
    fxlayout::addCard (cards, { (float) (X + mw), (float) Y, (float) (W - mw), (float) t }, corner, false, true, false, false);
    fxlayout::addCard (cards, { (float) X, (float) Y, (float) juce::jmax (0, mw - 1), (float) t }, corner, true, false,
                       false, false);
    fxlayout::addCard (cards, a.strip.toFloat(), corner, false, false, true, true);
    getCardPath().setPath (cards);

    displayArea = { (float) (X + mw + 1), (float) (Y + 1), (float) juce::jmax (0, W - mw - 2), (float) juce::jmax (0, t - 2) };
    // The component sits 1 px further in than displayArea on every side.
    display.setBounds (X + mw + 2, Y + 2, juce::jmax (0, W - mw - 4), juce::jmax (0, t - 4));
    findControl ("b")->setBounds (X + 2, Y + 2, juce::jmax (0, juce::jmax (0, mw - 1) - 4), juce::jmax (0, t - 4));

    const auto cells = fxlayout::knobRow (a.knobRow, 4);
    const char* knobs[] = { "c", "d", "e", "f" };
    for (size_t k = 0; k < 4; ++k)
        findControl (knobs[k])->setBounds (cells[k]);

    juce::Path labels;
    // Adds the two captions to labels and returns the boxes beside them, so the path is set only
    // after this call.
    const auto boxes = fxlayout::captionPairs (a.strip, 0.3f, "HP", "LP", labels);
    findControl ("g")->setBounds (boxes.leftBox);
    findControl ("h")->setBounds (boxes.rightBox);
    getLabelPath().setPath (labels);
}
