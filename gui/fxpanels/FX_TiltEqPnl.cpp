// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_TiltEqPnl.h"

#include "gui/fxpanels/FxHandleShape.h"
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxTriggerBox.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"

// Draws the filter's response curve over a grid with a draggable handle, and builds the panel of
// knobs and number boxes around it. Frames pull published responses into the curve and reread the
// handle's position at the same time. Mouse input takes the other direction: a press or drag
// stores the position, and an asynchronous step writes it to the Center and Tilt knobs. The handle
// is therefore placed from the engine's values and not from the mouse. Power reaches the display
// through its enablement, which hides the curve and handle.
TiltEqDispPanel::TiltEqDispPanel (int id, FX_TiltEqPnl& o, MasterData& m) : FxResponseDisplay (m, id), owner (o)
{
    // Listed from back to front: a child added later is drawn over the earlier ones, so the handle
    // ends up on top.
    const std::pair<juce::DrawablePath*, juce::uint32> layers[] = { { &box, 0xff161616 },      { &minorGrid, 0xff3a3a3a },
                                                                    { &majorGrid, 0xff3c3c3c }, { &outline, 0xff000000 },
                                                                    { &curve, 0xffa0a0a0 },     { &handle, 0xfffaca55 } };
    for (auto [layer, colour] : layers)
    {
        layer->setFill (juce::Colour (colour));
        // The layers let the mouse through, so the display itself receives the moves and drags.
        layer->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*layer);
    }
}

// Drops a mouse position still waiting to be written, so no callback arrives for a display that is
// being destroyed.
TiltEqDispPanel::~TiltEqDispPanel() { cancelPendingUpdate(); }

void TiltEqDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float wp = juce::jmax (w - 2.0f, 0.0f), hp = juce::jmax (h - 2.0f, 0.0f);
    // The handle and mouse mappings use the full size, while the box and grid use wp by hp, which
    // leaves a 1 px margin.
    plot = { 0.0f, 0.0f, w, h };
    // 4 % of the height, held to 1 to 2 px: a height of 40 gives 1.6, and from 50 upwards it stays
    // at 2.
    lineWidth = juce::jlimit (1.0f, 2.0f, 0.04f * h);
    handleSize = 0.15f * h;

    juce::Path boxPath;
    // The radius is capped at half the shorter side, so a very small box still gets a valid shape.
    boxPath.addRoundedRectangle (1.0f, 1.0f, wp, hp, juce::jmin (4.0f, 0.5f * wp, 0.5f * hp));
    box.setPath (boxPath);
    juce::Path outlinePath;
    juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outlinePath, boxPath);
    outline.setPath (outlinePath);

    // Eighths of the height; 40 .. 90 Hz, 200 .. 900 Hz and 2 .. 9 kHz; 100 Hz, 1 and 10 kHz.
    juce::Path minor, major;
    // 4 is left out because the major grid draws the centre line. With hp = 80 the lines fall at
    // 10, 20, 30, 50, 60 and 70.
    for (int k : { 1, 2, 3, 5, 6, 7 })
    {
        const float y = (float) k * hp / 8.0f;
        minor.addLineSegment ({ 1.0f, y, wp + 1.0f, y }, 0.4f);
    }
    for (float p : minorGridIn256ths)
        minor.addLineSegment ({ p / 256.0f * wp, 1.0f, p / 256.0f * wp, hp + 1.0f }, 0.3f);
    for (float f : majorGridFractions)
        major.addLineSegment ({ f * wp, 1.0f, f * wp, hp + 1.0f }, 0.6f);
    major.addLineSegment ({ 1.0f, hp / 2.0f + 1.0f, wp + 1.0f, hp / 2.0f + 1.0f }, 0.65f);
    minorGrid.setPath (minor);
    majorGrid.setPath (major);
}

void TiltEqDispPanel::updateResponsePath()
{
    if (! shouldRun())
        return; // a publication waits, flagged, until the display shows
    // Without a new response the curve and the handle stay as they are, so an idle frame builds no
    // paths.
    if (! takeResponse())
        return;
    const float wp = juce::jmax ((float) getWidth() - 2.0f, 0.0f), hp = juce::jmax ((float) getHeight() - 2.0f, 0.0f);
    // +-12.9 dB at 5 % of the height from the edges.
    curve.setPath (strokedResponse (wp, hp, { 12.9, 0.9f, 0.05f }, lineWidth));
    updateHandle();
}

// Places the handle from the published values, with y turned over because screen coordinates grow
// downwards. In a 200 by 100 plot the handle is 15 px wide, so values 0.5 and 0.75 put its top
// left corner at (92.5, 17.5).
void TiltEqDispPanel::updateHandle()
{
    if (plot.isEmpty())
    {
        // Without an area there is nowhere to put the handle, so an old shape is cleared.
        handle.setPath ({});
        return;
    }
    const float x = juce::jlimit (0.0f, 1.0f, readValue (51)), y = juce::jlimit (0.0f, 1.0f, readValue (52));
    handleBox = { x * plot.getWidth() - handleSize / 2.0f, (1.0f - y) * plot.getHeight() - handleSize / 2.0f,
                  handleSize, handleSize };
    // handleBox stays centred on the value and is what mouseMove tests; handleShown is the same
    // box shifted to lie inside the plot, and is what gets drawn. At x = 0 the first starts at
    // -7.5 and the second at 0 for a 15 px handle.
    handleShown = handleBox.constrainedWithin (plot);
    handle.setPath (fxhandle::discOrRing (handleShown, lineWidth, hovered || pressed));
}

void TiltEqDispPanel::mouseMove (const juce::MouseEvent& e)
{
    const bool over = handleBox.contains (e.position);
    // The path is rebuilt when the pointer crosses the handle's edge, not on every move.
    if (over != hovered)
    {
        hovered = over;
        updateHandle();
    }
}

void TiltEqDispPanel::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    updateHandle();
}

// A press anywhere in the display counts, not just one on the handle, so a click moves both knobs
// to that point.
void TiltEqDispPanel::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    mouse = e.getPosition().toFloat();
    triggerAsyncUpdate();
}

void TiltEqDispPanel::mouseDrag (const juce::MouseEvent& e)
{
    mouse = e.getPosition().toFloat();
    // Triggers that arrive before the callback runs are merged, so a burst of drag events leads to
    // one write with the latest position.
    triggerAsyncUpdate();
}

void TiltEqDispPanel::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    updateHandle();
}

void TiltEqDispPanel::handleAsyncUpdate()
{
    // The sizes are divisors below.
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;
    auto* panel = findParentComponentOfClass<FX_TiltEqPnl>();
    if (panel == nullptr)
        return;
    // Across sets Center, up and down Tilt; Q is left alone.
    panel->centreKnob().setValue (juce::jlimit (0.0f, 1.0f, mouse.x / plot.getWidth()), juce::sendNotificationAsync);
    // Inverts updateHandle's mapping: in a 200 by 100 plot a mouse at (50, 25) gives Center 0.25
    // and Tilt 0.75. Positions outside the plot are held to 0 or 1, so a drag may leave the
    // display.
    panel->tiltKnob().setValue (1.0f - juce::jlimit (0.0f, 1.0f, mouse.y / plot.getHeight()),
                                juce::sendNotificationAsync);
}

// The box, grid and outline stay visible while the unit is off; the curve and handle go.
void TiltEqDispPanel::enablementChanged()
{
    const bool on = isEnabled();
    curve.setVisible (on);
    handle.setVisible (on);
    updateRunning();
}

//==============================================================================
namespace
{
const juce::Rectangle<float> none;

// The order matters: centreKnob, tiltKnob and layoutExtras address the first three rows by index.
// HP and LP are found by property name.
PanelContent tiltTable()
{
    return {
        modKnob ("b", 0, "Center", 0.5f, none, "Sets the center frequency.").withText (TextRule::tiltCentre),
        modKnob ("c", 1, "Tilt", 0.5f, none, "Controls the tilt.").withText (TextRule::tiltAmount).withProperty ("cent", 1),
        modKnob ("d", 2, "Q", 0.5f, none, "Sets the q factor.").withText (TextRule::tiltQ),
        numberBox ("e", "HP", 0.0f, TextRule::highPass, 24, "Sets the highpass cutoff"),
        numberBox ("f", "LP", 1.0f, TextRule::wideLowPass, 24, "Sets the lowpass cutoff"),
    };
}
} // namespace

FX_TiltEqPnl::FX_TiltEqPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, tiltTable()), display (id, *this, m)
{
    addAndMakeVisible (display);
    // Puts the display, added after the table's controls, behind the first of them.
    display.toBehind (getControl (0));
}

void FX_TiltEqPnl::lateStart()
{
    FX_TablePnl::lateStart();
    // A new panel asks the engine for a publication rather than wait for a change.
    getModel().fxValues.resetIfPresent (getUnitId() * 100 + 60, 0.0f);
}

// The unchecked casts rely on rows 0 and 1 of tiltTable being modKnob rows.
juce::Slider& FX_TiltEqPnl::centreKnob() const { return static_cast<MKnobPanel*> (getControl (0))->knob; }
juce::Slider& FX_TiltEqPnl::tiltKnob() const { return static_cast<MKnobPanel*> (getControl (1))->knob; }

void FX_TiltEqPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    display.setEnabled (isPowerOn());
}

void FX_TiltEqPnl::layoutExtras()
{
    const bool folded = isFolded();
    display.setVisible (! folded);
    if (folded)
        return;

    const auto f = fxlayout::filterAreas (getBodyArea(), theme->unitMargin, theme->unitRowHeight);
    const auto knobs = fxlayout::filterKnobs (f.knobRow);
    for (int k = 0; k < 3; ++k)
        getControl (k)->setBounds (knobs[(size_t) k]);

    juce::Path cards, labels;
    const float corner = theme->displayCornerRadius;
    fxlayout::addCard (cards, f.box.toFloat(), corner, true, true, false, false);
    fxlayout::addCard (cards, f.strip.toFloat(), corner, false, false, true, true);
    getCardPath().setPath (cards);
    // captionPairs also writes the captions into labels, so the label path is set after this call.
    const auto boxes = fxlayout::captionPairs (f.strip, 0.3f, "HP", "LP", labels);
    getLabelPath().setPath (labels);
    findControl ("e")->setBounds (boxes.leftBox);
    findControl ("f")->setBounds (boxes.rightBox);
    display.setBounds (f.display);
}
