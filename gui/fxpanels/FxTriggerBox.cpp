// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxTriggerBox.h"

#include "gui/frame/RackPanelBase.h"
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/looks/ZvLookFonts.h"
#include "gui/widgets/MBtnPanel.h"

namespace fxlayout
{
namespace
{
// Slices a panel's body into rectangles and paths for a trigger button, its side plate and a
// caption strip, and puts the panel's controls on them. triggerBox does the arithmetic without
// touching a component; layoutExtras calls it while the panel is unfolded, keeps the result in
// areas, hands the paths to the drawables and the rectangles to the controls, then lets the
// derived panel place its own parts. The power-click function stands apart: it chains a handler
// onto a panel's power button.
juce::Rectangle<int> nonNegative (juce::Rectangle<int> r)
{
    return r.withSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));
}

juce::Path strokeOutline (const juce::Path& shape)
{
    juce::Path outline;
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, shape);
    return outline;
}
} // namespace

void addCentredLabel (juce::Path& path, const juce::String& text, juce::Rectangle<float> area)
{
    // Text without room, or no text at all, leaves the caller's path as it was.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || text.isEmpty())
        return;
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (zvFont ("Regular", 11.0f), text, area.getX(), area.getY(), area.getWidth(),
                          area.getHeight(), juce::Justification::centred, 1, 0.9f);
    juce::Path p;
    glyphs.createPath (p);
    path.addPath (p);
}

CaptionPairs captionPairs (juce::Rectangle<int> pairs, float fraction, const juce::String& leftCaption,
                           const juce::String& rightCaption, juce::Path& captions)
{
    CaptionPairs result;
    const int leftWidth = pairs.getWidth() / 2;
    struct Half { juce::Rectangle<int> area; const juce::String& caption; juce::Rectangle<int>* box; };
    // The braces are evaluated left to right, so the first entry cuts its half off pairs before
    // the second copies what remains. A width of 101 gives 50 and 51.
    for (const auto& h : { Half { pairs.removeFromLeft (leftWidth), leftCaption, &result.leftBox },
                           Half { pairs, rightCaption, &result.rightBox } })
    {
        auto half = h.area;
        // For a half 50 wide and a fraction of 0.3 the caption gets 15 px; after the 1-px gap 34
        // remain, and the 3-px inset leaves a box 28 wide.
        const int captionWidth = juce::jmin (half.getWidth(), (int) (fraction * (float) half.getWidth()));
        addCentredLabel (captions, h.caption, half.removeFromLeft (captionWidth).toFloat());
        half.removeFromLeft (juce::jmin (1, half.getWidth()));
        *h.box = nonNegative (half.reduced (3));
    }
    return result;
}

TriggerBoxAreas triggerBox (juce::Rectangle<int> content, int margin, int knobRowHeight, float corner,
                            const TriggerBoxSpec& spec)
{
    TriggerBoxAreas a;
    auto work = nonNegative (content.reduced (margin));
    work.removeFromTop (juce::jmin (spec.topOffset, work.getHeight()));

    // Each cut is capped at the height that is left, so a short panel loses its upper area first
    // and the knob row last. With 190 px inside the margins and a 60-px knob row, 6 px of gap and
    // the 25-px band leave 99 for the upper area.
    a.knobRow = work.removeFromBottom (juce::jmin (knobRowHeight, work.getHeight()));
    work.removeFromBottom (juce::jmin (6, work.getHeight()));
    auto band = work.removeFromBottom (juce::jmin (25, work.getHeight()));
    // The top 3 px of the band are the gap under the upper area, so a full strip is 22 px high.
    a.strip = band.withTrimmedTop (juce::jmin (3, band.getHeight()));
    a.upper = work;

    // Upper area: trigger box on the left, side plate on the right.
    auto upper = a.upper;
    int right = 0;
    // An upper area 101 wide gives 51 to the right part and 50 to the trigger box; the 2-px gap
    // then comes out of the right part, leaving a side plate of 49.
    if (spec.side == TriggerBoxSpec::Side::half)
        right = juce::jmin (upper.getWidth(), upper.getWidth() / 2 + 1);
    else if (spec.side == TriggerBoxSpec::Side::fixed)
        right = juce::jmin (upper.getWidth(), juce::jmax (0, spec.sideWidth));
    auto rightPart = upper.removeFromRight (right);
    a.triggerBox = upper;
    a.side = rightPart.withTrimmedLeft (juce::jmin (2, rightPart.getWidth()));
    const bool hasSide = spec.side != TriggerBoxSpec::Side::none;

    const auto tb = a.triggerBox;
    // The subtraction can go below zero: a trigger box 40 wide with insets of 28 gives -16, which
    // becomes 0.
    a.trigger = nonNegative ({ tb.getX() + spec.insetX, tb.getY() + spec.insetY, tb.getWidth() - 2 * spec.insetX,
                               tb.getHeight() - 2 * spec.insetY });

    // The side plate's right edge lies half a pixel inside the plate, so its stroke stays in.
    juce::Path outline;
    if (hasSide)
    {
        const auto s = a.side.toFloat();
        const juce::Rectangle<float> plate { s.getX(), s.getY(), juce::jmax (0.0f, s.getWidth() - 0.5f), s.getHeight() };
        addCard (spec.sideOutlined ? outline : a.filled, plate, corner, false, true, false, false);
    }
    // Without a side plate the trigger box reaches the right edge, so it takes over that rounded
    // top corner.
    addCard (outline, tb.toFloat(), corner, true, ! hasSide, false, false);
    a.outlined = strokeOutline (outline);

    // Caption strip.
    auto strip = a.strip;
    if (spec.stripButtonWidth != 0)
    {
        // A negative width takes the whole strip, which leaves the caption pairs below with zero
        // width and so without captions.
        const int w = spec.stripButtonWidth < 0 ? strip.getWidth() : juce::jmin (strip.getWidth(), spec.stripButtonWidth);
        a.stripButton = strip.removeFromLeft (w);
        strip.removeFromLeft (juce::jmin (1, strip.getWidth()));
    }
    a.stripBox = strip;
    addCard (a.filled, strip.toFloat(), corner, false, false, false, true);

    // The cap at half the width keeps the two trimmed ends from crossing.
    const auto pairs = captionPairs (strip.reduced (juce::jmin (spec.captionTrim, strip.getWidth() / 2), 0),
                                     spec.captionFraction, spec.leftCaption, spec.rightCaption, a.captions);
    a.leftBox = pairs.leftBox;
    a.rightBox = pairs.rightBox;
    return a;
}
} // namespace fxlayout

void switchTriggerOffWithPowerClick (RackPanelBase& panel, MBtnPanel& trigger)
{
    auto& power = panel.getTitleBar().powerButton;
    // The handler already installed is kept inside the new one, so a handler set on the button
    // after this call would replace both.
    auto previous = std::move (power.onClick);
    // Captured by reference, the trigger must live as long as the power button can be clicked.
    power.onClick = [&power, &trigger, previous]
    {
        // The click has written "a" already; the trigger's write joins its undo step.
        if (! power.getToggleState() && trigger.button.getToggleState())
            trigger.button.setToggleState (false, juce::sendNotificationSync);
        // Calling an empty std::function throws, hence the test.
        if (previous)
            previous();
    };
}

//==============================================================================
FX_TriggerBoxPnl::FX_TriggerBoxPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo,
                                    MasterData& m, int width, PanelContent table, fxlayout::TriggerBoxSpec boxSpec,
                                    Parts triggerParts)
    : FX_TablePnl (id, title, tree, undo, m, width, std::move (table)), spec (std::move (boxSpec)),
      parts (std::move (triggerParts))
{
    outlinePath.setFill (theme->darkFill);
    addAndMakeVisible (outlinePath);
    // The captions are drawn over the outlines.
    outlinePath.toBehind (&getLabelPath());

    auto& trigger = getTrigger();
    trigger.button.getProperties().set ("svgname", parts.icon);
    trigger.button.setLookAndFeel (&triggerLook.get());
    trigger.button.setMomentary (parts.momentary);
}

FX_TriggerBoxPnl::~FX_TriggerBoxPnl()
{
    // Members of this class are destroyed before its base, so the button must let go of the look
    // while triggerLook still exists.
    getTrigger().button.setLookAndFeel (nullptr);
}

MBtnPanel& FX_TriggerBoxPnl::getTrigger() const
{
    auto* trigger = dynamic_cast<MBtnPanel*> (findControl (parts.trigger));
    jassert (trigger != nullptr); // the table must hold the trigger row
    return *trigger;
}

void FX_TriggerBoxPnl::visibilityChanged()
{
    FX_TablePnl::visibilityChanged();
    // isShowing also asks the parents: a panel made visible inside a hidden parent does not pass.
    if (isShowing())
        getTrigger().enablementChanged();
}

void FX_TriggerBoxPnl::layoutExtras()
{
    const bool folded = isFolded();
    outlinePath.setVisible (! folded);
    // While folded, areas keeps the result of the last unfolded layout.
    if (folded)
        return;

    areas = fxlayout::triggerBox (getBodyArea(), theme->unitMargin, theme->unitRowHeight, theme->displayCornerRadius,
                                  spec);
    getCardPath().setPath (areas.filled);
    outlinePath.setPath (areas.outlined);
    getLabelPath().setPath (areas.captions);

    getTrigger().setBounds (areas.trigger);
    if (auto* b = findControl (parts.stripButton))
        b->setBounds (areas.stripButton);
    if (auto* box = findControl (parts.leftBox))
        box->setBounds (areas.leftBox);
    if (auto* box = findControl (parts.rightBox))
        box->setBounds (areas.rightBox);
    // Runs last, so a derived panel can rely on the bounds set above or change them.
    layoutTriggerPanel (areas);
}
