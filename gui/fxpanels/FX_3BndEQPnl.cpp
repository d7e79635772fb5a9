// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_3BndEQPnl.h"

#include "gui/fxpanels/FxCommonRows.h"
#include "gui/fxpanels/FxHandleShape.h"
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/looks/ZvLookFonts.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"

// Draws a three-band EQ display and keeps its draggable handles and the knobs below it in step. A
// handle passes its mouse events to the display, which moves it within its band's rectangle and,
// after a short rest, writes its place to the panel's gain and frequency knobs. In the other
// direction, a knob change starts a short timer in the panel, which then places that band's
// handle, but not while a drag is under way. Band rectangles are set in the display's resized(),
// so it must have its bounds before positions can be converted either way.
void MyConstrainer3::checkBounds (juce::Rectangle<int>& b, const juce::Rectangle<int>&, const juce::Rectangle<int>&,
                                  bool, bool, bool, bool)
{
    // An empty rectangle is left as it is rather than being moved into the band.
    if (b.getWidth() <= 0 || b.getHeight() <= 0)
        return;
    // The right end is the last x at which the whole handle still fits: with a limit from 0 to 90
    // and size 14, x stays between 0 and 76.
    const int x = b.getX() < limit.getX() ? limit.getX() : juce::jmin (b.getX(), limit.getRight() - size);
    const int y = b.getY() < limit.getY() ? limit.getY() : juce::jmin (b.getY(), limit.getBottom() - size);
    b.setPosition (x, y);
}

//==============================================================================
EqPosComp::EqPosComp (int b) : band (b)
{
    body.setFill (juce::Colour (handleColour));
    addAndMakeVisible (body);
    addAndMakeVisible (letter);
    body.setInterceptsMouseClicks (false, false);
    letter.setInterceptsMouseClicks (false, false);
}

void EqPosComp::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The glyph outline is built once, at the first non-empty size, and only rescaled after that.
    if (letterOutline.isEmpty() && w > 0.0f && h > 0.0f)
    {
        juce::GlyphArrangement glyphs;
        const auto font = zvFont ("Medium", 0.85f * h);
        glyphs.addFittedText (font, band == 0 ? "L" : band == 1 ? "M" : "H", 0.0f, 0.0f, w, h,
                              juce::Justification::centred, 1, 0.8f);
        glyphs.createPath (letterOutline);
    }
    // The fit is worked out from the outline's current bounds, so repeated resizes start from the
    // last result. A 14 by 14 handle fits its letter into a 7 by 7 square at 3.5, 3.5, with
    // proportions kept.
    if (! letterOutline.isEmpty())
        letterOutline.applyTransform (letterOutline.getTransformToScaleToFit (
            0.25f * h, 0.25f * h, juce::jmax (0.0f, w - 0.5f * h), juce::jmax (0.0f, h - 0.5f * h), true));
    redraw();
}

void EqPosComp::redraw()
{
    // Needs letterOutline at its final scale, which is why resized() calls this last. Hover and
    // drag share one look, with a dark letter instead of one in the handle's colour.
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool hot = isMouseOverOrDragging();
    body.setPath (fxhandle::discOrRing ({ 1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f) }, 1.0f, hot));
    letter.setPath (letterOutline);
    letter.setFill (juce::Colour (hot ? 0xff202020 : handleColour));
}

void EqPosComp::mouseDown (const juce::MouseEvent& e)
{
    // A right press never reaches handlePressed, so activeHandle stays null and the drag and
    // release that follow do nothing in the display.
    if (e.mods.isRightButtonDown() || juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;
    if (auto* display = findParentComponentOfClass<EqDispPanel>())
        display->handlePressed (*this, e.getEventRelativeTo (display));
}

void EqPosComp::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* display = findParentComponentOfClass<EqDispPanel>())
        display->handleDragged (e.getEventRelativeTo (display));
}

void EqPosComp::mouseUp (const juce::MouseEvent&)
{
    if (auto* display = findParentComponentOfClass<EqDispPanel>())
        display->handleReleased();
    redraw();
}

//==============================================================================
EqDispPanel::EqDispPanel (int id, FX_3BndEQPnl& o, MasterData& m) : FxResponseDisplay (m, id), owner (o)
{
    const juce::uint32 fills[] = { 0x3bffffff, 0x33ffffff, 0x42ffffff, 0x59ffffff };
    // Children added later lie in front: grid first, then the curve, then the handles. Grid and
    // curve ignore clicks so that they can't take a press meant for something else.
    for (size_t i = 0; i < grid.size(); ++i)
    {
        grid[i].setFill (juce::Colour (fills[i]));
        grid[i].setInterceptsMouseClicks (false, false);
        addAndMakeVisible (grid[i]);
    }
    curve.setFill (juce::Colour (0xe6f7f6fb));
    curve.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (curve);
    for (int b = 0; b < 3; ++b)
    {
        handles[(size_t) b] = std::make_unique<EqPosComp> (b);
        addAndMakeVisible (*handles[(size_t) b]);
    }
}

EqDispPanel::~EqDispPanel()
{
    // Both stages of a delayed write are dropped, so none can reach the handles or the owner's
    // knobs during teardown.
    juce::MultiTimer::stopTimer (writeTimer);
    cancelPendingUpdate();
}

void EqDispPanel::resized()
{
    const int W = juce::jmax (0, getWidth()), H = juce::jmax (0, getHeight());
    for (auto& h : handles)
    {
        // This also sends each handle back to the top left corner; its real place comes from the
        // knobs, through the panel's placeHandle.
        h->setBounds (0, 0, handleSize, handleSize);
        h->constrainer.size = handleSize;
    }
    // The bands overlap, so neighbouring handles can cross. At W = 200 the low band covers 0 to
    // 90, the mid band 54 to 163 and the high band 110 to 200. All start at y = 0, which
    // placeHandle relies on.
    bands[0] = { 0, 0, juce::jmax (0, W - (int) (0.55 * W)), H };
    bands[1] = { (int) (0.27 * W), 0, juce::jmax (0, juce::jmax (0, W - (int) (0.27 * W)) - (int) (0.188 * W)), H };
    bands[2] = { (int) (0.55 * W), 0, juce::jmax (0, W - (int) (0.55 * W)), H };
    for (size_t b = 0; b < 3; ++b)
        handles[b]->constrainer.limit = bands[b];

    // Eighths of the height (3 dB apart on the curve's scale) and the log-frequency grid.
    const float w = (float) juce::jmax (0, W - 1), h = (float) juce::jmax (0, H - 1);
    juce::Path minorH, minorV, major, centre;
    // The fourth eighth is left out because the stronger centre line is drawn there.
    for (int k : { 1, 2, 3, 5, 6, 7 })
    {
        const float y = (float) k * h / 8.0f;
        minorH.addLineSegment ({ 0.5f, y, w + 0.5f, y }, 0.4f);
    }
    for (float p : minorGridIn256ths)
    {
        const float x = p / 256.0f * w + 0.5f;
        minorV.addLineSegment ({ x, 0.5f, x, h + 0.5f }, 0.3f);
    }
    for (float f : majorGridFractions)
        major.addLineSegment ({ f * w + 0.5f, 0.5f, f * w + 0.5f, h + 0.5f }, 0.6f);
    centre.addLineSegment ({ 0.5f, 0.5f * h + 0.5f, w + 0.5f, 0.5f * h + 0.5f }, 0.65f);
    grid[0].setPath (minorH);
    grid[1].setPath (minorV);
    grid[2].setPath (major);
    grid[3].setPath (centre);
}

void EqDispPanel::updateResponsePath()
{
    // Goes on only for a newly published response or a redraw asked for by requestRedraw().
    if (! (readValue (readyKey) > 0.0f) && ! redrawPending)
        return;
    if (! shouldRun())
        return; // the flag and the pending redraw stay for when it shows again
    // The request is used up before the response is taken, so it counts for one attempt even if
    // takeResponse gives nothing.
    const bool forced = redrawPending;
    redrawPending = false;
    if (! takeResponse (forced))
        return;
    const float w = (float) juce::jmax (0, getWidth() - 2), h = (float) juce::jmax (0, getHeight() - 2);
    curve.setPath (strokedResponse (w, h, { 12.0, 1.0f, 0.0f }, 1.5f));
}

// Reached through setEnabled in the panel's updatePowerState, so switching the unit's power hides
// or shows the curve and handles and updates whether the display runs.
void EqDispPanel::enablementChanged()
{
    showCurveAndHandles();
    updateRunning();
}

void EqDispPanel::showCurveAndHandles()
{
    const bool on = isEnabled();
    curve.setVisible (on);
    for (auto& h : handles)
        h->setVisible (on);
}

void EqDispPanel::handlePressed (EqPosComp& handle, const juce::MouseEvent& e)
{
    activeHandle = &handle;
    // The band is kept apart from activeHandle because the delayed write still needs it after the
    // release has cleared the pointer.
    activeBand = handle.band;
    // The dragger works in the handle's own coordinates, so the event is converted back from the
    // display's.
    dragger.startDraggingComponent (&handle, e.getEventRelativeTo (&handle));
}

void EqDispPanel::handleDragged (const juce::MouseEvent& e)
{
    if (activeHandle == nullptr)
        return;
    dragger.dragComponent (activeHandle, e.getEventRelativeTo (activeHandle), &activeHandle->constrainer);
    // The knobs are written once the handle has rested for a moment.
    juce::MultiTimer::startTimer (writeTimer, writeDelayMs);
}

void EqDispPanel::handleReleased()
{
    // A release restarts the delay, so the final position is written even if the button goes up
    // right after a move.
    if (activeHandle != nullptr)
        juce::MultiTimer::startTimer (writeTimer, writeDelayMs);
    activeHandle = nullptr;
}

void EqDispPanel::timerCallback (int timerId)
{
    if (timerId != writeTimer)
        return;
    // Stopping first makes the timer fire once per rest. The async update then does the write from
    // the message loop.
    juce::MultiTimer::stopTimer (writeTimer);
    triggerAsyncUpdate();
}

void EqDispPanel::handleAsyncUpdate()
{
    // A band of -1 means that no handle has been pressed yet.
    if (getWidth() < 1 || activeBand < 0 || activeBand > 2)
        return;
    const auto& handle = *handles[(size_t) activeBand];
    const auto band = bands[(size_t) activeBand];
    // Handles are square, so the width serves for both directions.
    const int spanX = band.getWidth() - handle.getWidth(), spanY = band.getHeight() - handle.getWidth();
    // A band no larger than its handle has no travel to map: nothing is written.
    if (spanX <= 0 || spanY <= 0)
        return;
    // Travel is the band less the handle: in a band 90 wide the span is 76, so a handle 19 pixels
    // from the band's left edge gives 0.25.
    const float f = juce::jlimit (0.0f, 1.0f, (float) juce::jmax (0, handle.getX() - band.getX()) / (float) spanX);
    // Y grows downwards, so the value is turned over and the top of the band is full gain. With a
    // span of 80, y = 20 gives 0.75.
    const float g = 1.0f - juce::jlimit (0.0f, 1.0f, (float) juce::jmax (0, handle.getY() - band.getY()) / (float) spanY);
    // Both values are computed before either is written, and knobMoved only starts a timer, so the
    // first write can't move the handle before the second is done.
    owner.gainKnob (activeBand).setValue (g, juce::sendNotificationSync);
    owner.frequencyKnob (activeBand).setValue (f, juce::sendNotificationSync);
}

//==============================================================================
namespace
{
const juce::Rectangle<float> none;

template <int Band>
void bandMoved (FX_TablePnl& p)
{
    // The cast holds because threeBandTable, which installs these callbacks, is used only by this
    // panel's constructor.
    static_cast<FX_3BndEQPnl&> (p).knobMoved (Band);
}

PanelContent threeBandTable()
{
    // Order matters: gainKnob reads controls 0 to 2 and frequencyKnob controls 3 to 5, by
    // position. Both knobs of a band report the same band number, since they share one handle.
    return {
        modKnob ("b", 0, "Low G", 0.5f, none, "Sets the gain of the lowband.").withText (TextRule::eqGain)
            .withProperty ("cent", 1).onChanged (bandMoved<0>),
        modKnob ("c", 1, "Mid G", 0.5f, none, "Sets the gain of the midband.").withText (TextRule::eqGain)
            .withProperty ("cent", 1).onChanged (bandMoved<1>),
        modKnob ("d", 2, "Hi G", 0.5f, none, "Sets the gain of the highband.").withText (TextRule::eqGain)
            .withProperty ("cent", 1).onChanged (bandMoved<2>),
        modKnob ("e", 3, "Low F", 0.5f, none, "Sets the cutoff frequency of the lowband.")
            .withText (TextRule::eqLowFrequency).onChanged (bandMoved<0>),
        modKnob ("f", 4, "Mid F", 0.5f, none, "Sets the cutoff frequency of the midband.")
            .withText (TextRule::eqMidFrequency).onChanged (bandMoved<1>),
        modKnob ("g", 5, "Hi F", 0.5f, none, "Sets the cutoff frequency of the highband.")
            .withText (TextRule::eqHighFrequency).onChanged (bandMoved<2>),
        // Bound (so a unit gets "i" and "j") but never laid out.
        fxrows::highPassBox ("i", 0.0f),
        fxrows::lowPassBox ("j", 0.8f),
    };
}
} // namespace

FX_3BndEQPnl::FX_3BndEQPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, threeBandTable()), display (id, *this, m)
{
    addAndMakeVisible (display);
    display.toBehind (getControl (0));

    // The panel may be deleted before the delay ends; the safe pointer then reads null and the
    // call does nothing.
    juce::Component::SafePointer<FX_3BndEQPnl> self (this);
    juce::Timer::callAfterDelay (600, [self]
    {
        if (self != nullptr)
        {
            self->updatePowerState();
            self->updateHandlePositions();
        }
    });
}

FX_3BndEQPnl::~FX_3BndEQPnl()
{
    stopTimer (followTimer);
    stopTimer (showTimer);
}

juce::Slider& FX_3BndEQPnl::gainKnob (int band) const
{
    // The band is clamped to 0 to 2, so an out-of-range number gives the nearest band's knob.
    return static_cast<MKnobPanel*> (getControl (juce::jlimit (0, 2, band)))->knob;
}

juce::Slider& FX_3BndEQPnl::frequencyKnob (int band) const
{
    return static_cast<MKnobPanel*> (getControl (3 + juce::jlimit (0, 2, band)))->knob;
}

void FX_3BndEQPnl::placeHandle (int band)
{
    // The inverse of the display's handleAsyncUpdate. In a high band starting at 110 and 90 wide,
    // a frequency of 0.5 gives x = 110 + 38 = 148; at height 94, a gain of 0.75 gives y = 20.
    const auto r = display.getBandRect (band);
    const double f = juce::jlimit (0.0, 1.0, frequencyKnob (band).getValue());
    const double g = juce::jlimit (0.0, 1.0, gainKnob (band).getValue());
    const int s = EqDispPanel::handleSize;
    display.getHandle (band).setBounds (r.getX() + (int) ((r.getWidth() - s) * f),
                                        (int) ((r.getHeight() - s) * (1.0 - g)), s, s);
}

void FX_3BndEQPnl::updateHandlePositions()
{
    for (int b = 0; b < 3; ++b)
        placeHandle (b);
}

void FX_3BndEQPnl::knobMoved (int band)
{
    bandIndex = band;
    // Starting a running timer again restarts its delay, so a burst of changes to one band ends in
    // a single move.
    startTimer (followTimer, 5);
}

void FX_3BndEQPnl::timerCallback (int timerId)
{
    // Both timers are one-shot, so each is stopped before its work is done.
    stopTimer (timerId);
    if (timerId == followTimer)
    {
        // A knob moved by a handle's drag leaves the handle where the mouse has it.
        if (! display.isDragging())
            placeHandle (bandIndex);
    }
    else if (timerId == showTimer)
    {
        display.requestRedraw();
        updateHandlePositions();
    }
}

void FX_3BndEQPnl::visibilityChanged()
{
    FX_TablePnl::visibilityChanged();
    if (isVisible())
        startTimer (showTimer, 1000);
}

void FX_3BndEQPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    // Disabling the display is enough here: its enablementChanged hides the curve and handles.
    display.setEnabled (isPowerOn());
}

void FX_3BndEQPnl::powerToggled()
{
    updatePowerState();
    updateHandlePositions();
}

void FX_3BndEQPnl::layoutExtras()
{
    const bool folded = isFolded();
    display.setVisible (! folded);
    if (folded)
        return;

    const auto c = getBodyArea();
    const int m = theme->unitMargin, K = theme->unitRowHeight;
    const int xi = c.getX() + m, yi = c.getY() + m, wi = juce::jmax (0, c.getWidth() - 2 * m),
              hi = juce::jmax (0, c.getHeight() - 2 * m);
    // Rows are cut from the bottom up, and the display gets what is left. With hi = 150 and K =
    // 40, the gain row starts at 110, the frequency row at 68 with a 2 pixel gap below it, and the
    // display card is 63 high after a 5 pixel gap. In a low body each part shrinks to zero rather
    // than going negative.
    const int G = juce::jmin (hi, K);
    const juce::Rectangle<int> gainRow { xi, yi + hi - G, wi, G };
    const int rest = hi - G;
    const int T = juce::jmin (rest, K + 2);
    const juce::Rectangle<int> freqRow { xi, yi + rest - T, wi, juce::jmax (0, T - 2) };
    const int rest2 = rest - T;
    const int D = rest2 - juce::jmin (rest2, 5);

    juce::Path background;
    if (wi > 0 && D > 0)
    {
        const float r = juce::jmin (theme->displayCornerRadius, 0.5f * (float) wi, 0.5f * (float) D);
        background.addRoundedRectangle ((float) xi, (float) yi, (float) wi, (float) D, r);
    }
    getCardPath().setPath (background);
    // The display sits one pixel inside its card. A change of size runs its resized(), which
    // recomputes the band rectangles.
    display.setBounds (xi + 1, yi + 1, juce::jmax (0, wi - 2), juce::jmax (0, D - 2));

    // Both rows are split the same way, so each band's frequency knob stands above its gain knob.
    const auto freq = fxlayout::knobRow (freqRow, 3), gain = fxlayout::knobRow (gainRow, 3);
    for (int b = 0; b < 3; ++b)
    {
        getControl (3 + b)->setBounds (freq[(size_t) b]);
        getControl (b)->setBounds (gain[(size_t) b]);
    }
}
