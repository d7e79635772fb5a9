// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/Mslider.h"

#include "gui/widgets/ZvBinding.h"
#include "model/MasterData.h"

// Lets one mouse gesture edit a whole row of step sliders, and marks the step being played. The
// row receives the mouse itself, finds the step in hitList, which resized() rebuilds from the
// connect buttons, and forwards the event to that slider; target remembers it so that a press gets
// its release. Shape, gate, output and run length are kept as properties on each slider. Two
// timers share one callback: the slow one starts and stops the fast one, which polls masterData
// for the step to light.
Mslider::Mslider (int unitIdToUse, MasterData* data)
    : unitId (unitIdToUse), displayKeyBase (unitIdToUse * 100), masterData (data)
{
    // Set before the loop, because initStepSlider() takes its colours from these two members.
    stepColour = theme->stepSeqColour;
    beatColour = stepColour.brighter (0.2f);

    for (int i = 0; i < numSteps; ++i)
        initStepSlider (steps[(size_t) i], juce::String (i + 1), i);

    startTimer (checkTimer, 1000);
}

Mslider::~Mslider()
{
    stopTimer (highlightTimer);
    stopTimer (checkTimer);
}

int Mslider::clampShape (double shape) noexcept
{
    // Limited while still a double, so a huge value never reaches the int cast: 3.7 gives 3, -2
    // gives 0, 99 gives 6, and NaN or infinity gives 0.
    return std::isfinite (shape) ? (int) juce::jlimit (0.0, (double) (numShapes - 1), shape) : 0;
}

juce::Colour Mslider::thumbColourFor (int index) const
{
    return index % 4 == 0 ? beatColour : stepColour.darker (0.1f);
}

void Mslider::initStepSlider (juce::Slider& slider, const juce::String& name, int index)
{
    addAndMakeVisible (slider);
    slider.setName (name);
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setLookAndFeel (stepLook);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The row takes every press and hands it to the step under the pointer.
    slider.setInterceptsMouseClicks (false, false);
    // Holding ctrl or alt swaps the slider into velocity-based dragging.
    slider.setVelocityModeParameters (1.0, 1, 0.05, true, (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
    slider.getProperties().set ("gate", 1.0f);
    slider.getProperties().set ("shape", 0);
    slider.setColour (juce::Slider::backgroundColourId, stepColour.withAlpha ((juce::uint8) 26));
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, stepColour.withAlpha ((juce::uint8) 20));
    slider.setColour (juce::Slider::trackColourId, stepColour);
    slider.setColour (juce::Slider::thumbColourId, thumbColourFor (index));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    slider.setColour (juce::Slider::textBoxTextColourId, stepColour.withAlpha ((juce::uint8) 230));
}

void Mslider::setAttachment (juce::ValueTree& unitTree, juce::UndoManager* undo)
{
    for (int i = 0; i < numSteps; ++i)
    {
        // Property numbers start at 10: step 0 uses h10, i10 and j10, step 15 uses h25 and i25.
        // The last step has no j because no step follows it to be joined.
        const juce::String n (i + 10);
        bindSliderToProperty (unitTree, undo, "h" + n, 0.0f, { 0.0, 1.0 }, steps[(size_t) i]);
        bindSliderToProperty (unitTree, undo, "i" + n, 0.0f, { 0.0, 6.0, 1.0 }, shapes[(size_t) i]);
        if (i < numSteps - 1)
            bindButtonToProperty (unitTree, undo, "j" + n, false, connects[(size_t) i]);
    }

    // Binding fills only the holder sliders, so the shapes are copied into the properties of the
    // steps here.
    for (int i = 0; i < numSteps; ++i)
        setStepShape (i, clampShape (shapes[(size_t) i].getValue()));

    resized();
}

void Mslider::setStepShapes (const int newShapes[numSteps])
{
    for (int i = 0; i < numSteps; ++i)
        setStepShape (i, newShapes[i]);
}

void Mslider::setStepShape (int index, int shape)
{
    jassert (index >= 0 && index < numSteps);
    // The assertion is absent from release builds, so the index is clamped as well: -1 lands on
    // step 0, 20 on step 15.
    auto& s = steps[(size_t) juce::jlimit (0, numSteps - 1, index)];
    s.getProperties().set ("shape", clampShape (shape));
    s.repaint();
}

void Mslider::setConnections (const bool connect[numSteps - 1])
{
    for (int i = 0; i < numSteps; ++i)
    {
        // Counts the unbroken joins to the right of step i. With connect[0] and connect[1] set and
        // connect[2] clear, steps 0, 1 and 2 store 2, 1 and 0.
        int run = 0;
        for (int j = i; j < numSteps - 1 && connect[j]; ++j)
            ++run;
        steps[(size_t) i].getProperties().set ("numconnect", run);
    }
    resized();
}

void Mslider::setBipolar (bool bipolar)
{
    for (auto& s : steps)
    {
        s.getProperties().set ("biflag", bipolar ? 1 : 0);
        s.repaint();
    }
}

void Mslider::setOutputValue (float value)
{
    for (auto& s : steps)
    {
        s.getProperties().set ("output", value);
        s.repaint();
    }
}

void Mslider::setGateValue (float value)
{
    for (auto& s : steps)
    {
        s.getProperties().set ("gate", value);
        s.repaint();
    }
}

void Mslider::resized()
{
    const int s = getWidth() > 300 ? 52 : 14;
    const int h = juce::jmax (getHeight() - 4, 0);
    hitList.clear();

    for (int i = 0; i < numSteps; ++i)
    {
        const bool shown = i == 0 || ! connects[(size_t) i - 1].getToggleState();
        steps[(size_t) i].setVisible (shown);
        if (! shown)
            continue;

        // Each join adds one step width. At 14 px with the first two buttons on, step 0 is 42 px
        // wide, steps 1 and 2 are hidden, and step 3 starts at x = 42.
        int w = s;
        for (int j = i; j < numSteps - 1 && connects[(size_t) j].getToggleState(); ++j)
            w += s;

        const juce::Rectangle<int> r (i * s, 2, w, h);
        hitList.emplace_back (r, i);
        steps[(size_t) i].setBounds (r);
    }

    dragLineY = h / 2 + 2;
    // Step 0 is always shown, so hitList is not empty here. A rectangle excludes its right edge,
    // so the 1 px margin keeps a clamped x inside the last step.
    dragMinX = hitList.front().first.getX() + 1;
    dragMaxX = hitList.back().first.getRight() - 1;
}

juce::Slider* Mslider::findStepAt (juce::Point<int> p)
{
    for (const auto& [r, index] : hitList)
        if (r.contains (p))
            return steps[(size_t) index].isVisible() ? &steps[(size_t) index] : nullptr;
    return nullptr;
}

void Mslider::release (juce::Slider* slider, const juce::MouseEvent& e)
{
    if (slider != nullptr)
        slider->mouseUp (e.getEventRelativeTo (slider));
}

void Mslider::mouseDown (const juce::MouseEvent& e)
{
    // A step still held from an earlier press is released first, so it is not left in mid-drag.
    release (target, e);
    target = findStepAt (e.getPosition());
    if (target != nullptr)
        target->mouseDown (e.getEventRelativeTo (target));
}

void Mslider::mouseDrag (const juce::MouseEvent& e)
{
    if (juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;

    // Only the horizontal position picks the step, so a drag above or below still edits.
    auto* under = findStepAt ({ juce::jlimit (dragMinX, juce::jmax (dragMinX, dragMaxX), e.x), dragLineY });
    if (under == nullptr)
        return;

    if (under == target)
    {
        target->mouseDrag (e.getEventRelativeTo (target));
        return;
    }

    // Crossing into another step ends the press on the old one and begins a new press there, so
    // both sliders see a complete gesture.
    release (target, e);
    target = under;
    target->mouseDown (e.getEventRelativeTo (target));
}

void Mslider::mouseUp (const juce::MouseEvent& e)
{
    release (target, e);
    target = nullptr;
}

void Mslider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    target = findStepAt (e.getPosition());
    if (target != nullptr)
        target->mouseDoubleClick (e.getEventRelativeTo (target));
}

void Mslider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel turn in mid-drag would replace target, and the pressed step would miss its release.
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    target = findStepAt (e.getPosition());
    if (target != nullptr)
        target->mouseWheelMove (e.getEventRelativeTo (target), wheel);
}

void Mslider::mouseExit (const juce::MouseEvent& e)
{
    release (target, e);
    target = nullptr;
    // The steps do not intercept the mouse, so they learn that the pointer has left only from
    // here.
    for (auto& s : steps)
    {
        s.mouseUp (e.getEventRelativeTo (&s));
        s.mouseExit (e.getEventRelativeTo (&s));
    }
}

bool Mslider::shouldHighlight() const
{
    return isVisible() && isShowing() && isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
}

void Mslider::updateTimerState()
{
    if (shouldHighlight())
    {
        // A running timer is left alone, since starting it again would restart its 60 ms
        // countdown.
        if (! isTimerRunning (highlightTimer))
            startTimer (highlightTimer, 60);
    }
    else
    {
        stopTimer (highlightTimer);
    }
}

void Mslider::timerCallback (int timerId)
{
    if (timerId == checkTimer)
    {
        // Hiding an ancestor does not call visibilityChanged() on this component, so the
        // one-second check notices it.
        updateTimerState();
        return;
    }

    if (timerId != highlightTimer || masterData == nullptr)
        return;

    // The key is the unit id times 100 plus 50, so unit 3 reads key 350.
    const float published = masterData->unitValues.read (displayKeyBase + 50);
    // Limited before the cast; a non-finite value reads as 0. The value 16 can pass, and the
    // clamps below bring it to the last step, 15.
    const int c = std::isfinite (published) ? (int) juce::jlimit (-1.0f, (float) numSteps, published) : 0;
    if (c == lastHighlighted)
        return;

    if (lastHighlighted >= 0)
    {
        const int previous = juce::jlimit (0, numSteps - 1, lastHighlighted);
        steps[(size_t) previous].setColour (juce::Slider::thumbColourId, thumbColourFor (previous));
    }
    steps[(size_t) juce::jlimit (0, numSteps - 1, c)].setColour (juce::Slider::thumbColourId, juce::Colour (playingThumbColour));
    lastHighlighted = c;
}
