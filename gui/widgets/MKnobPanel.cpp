// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/MKnobPanel.h"

#include "gui/looks/ZvLookFonts.h"
#include "gui/widgets/EditorServices.h"
#include "gui/widgets/ZvBinding.h"
#include "gui/widgets/ZvValueRead.h"

#include <cfloat>

namespace
{
// Draws a rotary knob with an arc from its set value to its modulated value, and lays it out
// beside its modulation slots. KnobBase caches its shapes as paths and rebuilds them on a resize
// or refresh command. MKnobPanel binds the knob and slots to tree properties, and its timer passes
// the slots' modulation sum to the knob. The refresh command and enablement changes decide whether
// that timer runs; stopping it goes with a zero sum, which removes the arc.
constexpr int sumCurve = 21; // sign(x) |x|^0.95 over -1..1

bool sameWithinFloat (float a, float b) noexcept
{
    // The tolerance grows with the values; the FLT_MIN test covers values at or next to zero,
    // where a relative tolerance shrinks to nothing.
    const float diff = std::abs (a - b);
    return diff <= FLT_MIN || diff <= FLT_EPSILON * juce::jmax (std::abs (a), std::abs (b));
}

// Returns the outline of a 2 pixel stroke as a closed shape, because the drawables that take it
// are coloured by their fill.
juce::Path strokedArc (juce::Point<float> c, float r, float from, float to)
{
    juce::Path arc, stroked;
    arc.addCentredArc (c.x, c.y, r, r, 0.0f, from, to, true);
    juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (stroked, arc);
    return stroked;
}
} // namespace

KnobBase::KnobBase()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != &baseLook.get())
        zvSetDefaultLook (baseLook);

    for (auto* d : { &nameText, &track, &modArc })
    {
        // These children lie over the slider, so they must let the mouse through for dragging to
        // work.
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    modArc.setFill (juce::Colour (0xffc0c0c0));
    track.setFill (juce::Colour (0xff252525));
    setLookAndFeel (knobLook);

    juce::Timer::callAfterDelay (350, [weak = juce::WeakReference<KnobBase> (this)]
    {
        if (weak != nullptr)
            weak->enablementChanged();
    });
}

// A look must not be destroyed while a component still uses it, so the knob lets go of it first.
KnobBase::~KnobBase() { setLookAndFeel (nullptr); }

// Name, text colour and size are all baked into the paths, so a change to one shows only after
// another call. The modulation arc is left alone here; the next setModulatedValue draws it from
// the new centre and radius.
void KnobBase::rebuildPaths()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The name takes the bottom 12 pixels. At 40 by 52 the dial area is 40 high, the centre is
    // (20, 20), the radius 18.8 and the outer disc's radius 14.1.
    const float hs = juce::jmin (h, 12.0f);
    const float a = h - hs;
    centre = { w * 0.5f, a * 0.5f };
    radius = 0.47f * juce::jmin (w, a);

    track.setPath (strokedArc (centre, radius, startAngle, startAngle + angleSpan));
    track.setFill (juce::Colour (0xff2a2a2a));

    outerDisc.clear();
    const float r = radius * 0.75f;
    outerDisc.addEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    innerDisc = outerDisc;
    innerDisc.applyTransform (juce::AffineTransform::scale (0.9f, 0.9f, centre.x, centre.y));
    const auto body = juce::Colour (0xff707070);
    const auto innerBounds = innerDisc.getBounds();
    innerGradient = juce::ColourGradient (body.brighter (0.1f), centre.x, innerBounds.getY(),
                                          body.darker (0.55f), centre.x, innerBounds.getBottom(), false);

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (zvFont ("Medium", nameTextSize), getName(), 0.0f, a, w, hs, juce::Justification::centred, 1, 0.9f);
    juce::Path text;
    glyphs.createPath (text);
    nameText.setPath (text);
    nameText.setFill (findColour (juce::Slider::textBoxTextColourId));
}

void KnobBase::resized()
{
    juce::Slider::resized();
    rebuildPaths();
}

void KnobBase::handleCommandMessage (int commandId)
{
    if (commandId == ModTargetPanel::refreshCommand)
        rebuildPaths();
    else
        juce::Slider::handleCommandMessage (commandId);
}

void KnobBase::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff252525));
    g.fillPath (outerDisc);
    g.setGradientFill (innerGradient);
    g.fillPath (innerDisc);
    // Comes last so that what the look draws lands on top of the discs.
    juce::Slider::paint (g);
}

void KnobBase::setModulatedValue (float sum)
{
    const float v = zvread::finiteIn ((float) getValue(), 0.0f, 1.0f);
    const float m = zvread::finiteIn (sum, -1.0f, 1.0f);
    // A value of 0.2 with a sum of 0.5 ends near 0.72, as the curve lifts 0.5 to about 0.52. A sum
    // of -0.5 would fall below zero and stops at 0.
    const float t = juce::jlimit (0.0f, 1.0f, v + sharedTable->curve (sumCurve) (m));

    modArcCentre.clear();
    if (sameWithinFloat (t, v))
    {
        modArcAngles = {};
        modArc.setPath (juce::Path());
        return;
    }

    const float from = startAngle + angleSpan * v, to = startAngle + angleSpan * t;
    // Negative modulation makes "to" smaller than "from", so the stored range is put in order
    // while the arc itself may run backwards.
    modArcAngles = juce::Range<float> (juce::jmin (from, to), juce::jmax (from, to));
    modArcCentre.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    modArc.setPath (strokedArc (centre, radius, from, to));
}

MKnobPanel::MKnobPanel (MasterData& data, juce::UndoManager& undo, const juce::String& name, int)
    : ModTargetPanel (data, undo)
{
    const auto white = juce::Colour (0xffffffff);
    setupKnobSlider (knob, name, white, white, white, 12.0f, *this);
    knob.toBack();
    sideBars.setFill (theme->unitBackground.darker (0.5f));
    sideBars.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (sideBars);
    // Sent back after the knob, so the bars end up behind it.
    sideBars.toBack();

    juce::Timer::callAfterDelay (400, [weak = juce::Component::SafePointer<MKnobPanel> (this)]
    {
        if (weak != nullptr)
            weak->enablementChanged();
    });
    juce::Timer::callAfterDelay (1000, [weak = juce::Component::SafePointer<MKnobPanel> (this)]
    {
        if (weak != nullptr)
            weak->linkToEditor();
    });
}

MKnobPanel::~MKnobPanel() { stopTimer(); }

void MKnobPanel::setAttachment (juce::ValueTree& unitTree, juce::UndoManager* undo, const juce::String& id,
                                float defaultValue, juce::NormalisableRange<double> range, bool modUnitKnob)
{
    prefix = id;
    modulationUnitKnob = modUnitKnob;
    attachSliderToProperty (unitTree, undo, id + "0", defaultValue, range, knob);

    // Property numbers go in pairs after the knob's own "0": slot 2 takes its source from id + "3"
    // and its depth from id + "4".
    for (int k = 1; k <= numSlots; ++k)
    {
        auto& s = slot (k - 1);
        s.setAttachment (unitTree, undo != nullptr ? *undo : undoManager, id + juce::String (2 * k - 1), id + juce::String (2 * k));
        s.depthSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    }
}

void MKnobPanel::resetToDefault()
{
    // The synchronous notification lets the knob's listeners finish before the slots are cleared.
    knob.setValue (knob.getDoubleClickReturnValue(), juce::sendNotificationSync);
    for (auto& s : slots)
        s->resetToDefault();
}

// Sets entries and never clears them, so the caller must zero the array first and can then collect
// from several panels. It needs room for eight ints.
void MKnobPanel::markUsedMacros (int used[8]) const
{
    for (auto& s : slots)
    {
        const int id = s->getSourceId();
        // The last digit picks the entry: 20013 marks used[3], while 20008 and 20009 mark nothing.
        if (id >= 20000 && id <= 20999 && id % 10 <= 7)
            used[id % 10] = 1;
    }
}

juce::String MKnobPanel::getModRangeText (double depth, bool bipolar) const
{
    const double v = zvread::finiteIn (knob.getValue(), 0.0, 1.0);
    const double d = zvread::finiteIn (depth, -1.0, 1.0);
    auto& k = const_cast<KnobBase&> (knob);
    auto text = [&k] (double x) { return k.getTextFromValue (juce::jlimit (0.0, 1.0, x)); };

    // Bipolar depth is split around the value: 0.5 with depth 0.4 spans 0.3 to 0.7, where the
    // one-sided form runs from 0.5 to 0.9. The ends are clamped to 0..1 before they become text.
    if (bipolar)
        return " ( " + text (v) + " -> " + text (v - d / 2.0) + " | " + text (v + d / 2.0) + " )";

    return " ( " + text (v) + " > " + text (v + d) + " )";
}

void MKnobPanel::resized()
{
    const int W = getWidth(), H = getHeight(), K = theme->knobSize;
    const int kh = juce::jmin (H, K);

    if (isExpanded())
    {
        // The slots form a column on the right. At 80 by 60 the knob is 59 wide and the slots
        // start at x 61 and y 1, 20 and 39, each 16 by 17.
        const int s = juce::jmin (W, 20);
        knob.setBounds (0, H / 2 - kh / 2, juce::jmax (W - s - 1, 0), kh);
        const int p = juce::jmin (H, (int) (H * 0.333333));
        for (int n = 0; n < numSlots; ++n)
            slot (n).setBounds (W - s + 1, 1 + n * p, juce::jmax (s - 4, 0), juce::jmax (p - 2, 0));
        // An empty path hides the bars, which belong to the collapsed layout only.
        sideBars.setPath (juce::Path());
    }
    else
    {
        // At a width of 50 the knob spans x 5 to 44, with a bar one pixel wide at x 4 and another
        // at x 44. Narrow panels shrink the margins before any width could turn negative.
        const int i = juce::jmax (W - 1, 0);
        const int l = juce::jmin (i, 5);
        const int r = juce::jmin (i - l, 5);
        juce::Path bars;
        bars.addRectangle (4.0f, 3.0f, (float) juce::jmax (l - 4, 0), (float) juce::jmax (kh - 6, 0));
        bars.addRectangle ((float) (i - r), 3.0f, (float) juce::jmax (r - 4, 0), (float) juce::jmax (kh - 6, 0));
        sideBars.setPath (bars);
        knob.setBounds (l, H / 2 - kh / 2, i - l - r, kh);
    }

}

void MKnobPanel::paint (juce::Graphics&) {}

bool MKnobPanel::panelAndParentEnabled() const
{
    return isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
}

void MKnobPanel::handleCommandMessage (int commandId)
{
    if (commandId != refreshCommand)
        return;

    // A disabled panel shows no live arc even when its slots have sources.
    if (anySlotHasSource() && panelAndParentEnabled())
    {
        if (! isTimerRunning())
            startTimer (liveTimerMs);
    }
    else
    {
        stopTimer();
        knob.setModulatedValue (0.0f);
    }

    // The bounds may be unchanged, but a new or cleared source can switch between the two layouts.
    resized();
}

void MKnobPanel::enablementChanged()
{
    const bool on = isEnabled();

    if (auto* editor = findEditorServices (this))
    {
        // The editor is the bubble's parent, so the panel's small bounds don't clip it. Outside an
        // editor this step is skipped, and the delayed call from the constructor tries it again.
        knob.setPopupDisplayEnabled (on, on, &editor->getEditorComponent(), -1);
        knob.setMouseCursor (on ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    }

    if (on)
    {
        // Starts even without a source; the next refresh command stops it again if no slot has
        // one.
        startTimer (liveTimerMs);
    }
    else
    {
        stopTimer();
        knob.setModulatedValue (0.0f);
    }
}

// Each tick redraws from the current knob value as well as the sum, so the arc also follows a knob
// being turned.
void MKnobPanel::timerCallback() { knob.setModulatedValue (readModulationSum()); }
