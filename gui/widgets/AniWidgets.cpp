// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/AniWidgets.h"

#include "gui/widgets/EditorServices.h"

namespace
{
// Drives the hover highlight of buttons and sliders, and the wheel and bar scrolling of viewports.
// Entering or leaving a widget starts a fade in one direction; each timer tick takes one step and
// stores it in the property "fade", until the step reports the end and the timer stops. The button
// also recolours itself from its base colours, while the slider only repaints. A fade starts only
// while the widget and its direct parent are enabled.
bool selfAndParentEnabled (const juce::Component& c)
{
    return c.isEnabled() && (c.getParentComponent() == nullptr || c.getParentComponent()->isEnabled());
}
} // namespace

AniButton::AniButton() : juce::TextButton (juce::String())
{
    getProperties().set ("fade", 0.0);
}

AniButton::~AniButton() { stopTimer(); }

void AniButton::startFade (int direction)
{
    // A disabled button drops a running fade and goes back to its base colours at once.
    if (! selfAndParentEnabled (*this))
    {
        stopTimer();
        getProperties().set ("fade", 0.0);
        setColour (juce::TextButton::buttonOnColourId, onColour);
        setColour (juce::TextButton::buttonColourId, offColour);
        return;
    }

    // Each start begins at progress 0, so the first tick gives 0.1 on the way in and 0.9 on the
    // way out, wherever the previous fade stood.
    fade.start (direction);
    if (const int period = ZvHoverFade::periodMs (*theme); period > 0)
        startTimer (period);
    else
        stopTimer();
}

void AniButton::mouseEnter (const juce::MouseEvent&) { startFade (0); }
void AniButton::mouseExit (const juce::MouseEvent&) { startFade (1); }

void AniButton::applyFade (float value)
{
    getProperties().set ("fade", (double) value);
    setColour (juce::TextButton::buttonOnColourId, onColour.brighter (value * onAmount));
    setColour (juce::TextButton::buttonColourId, offColour.brighter (value * offAmount));
}

void AniButton::timerCallback()
{
    float value = 0.0f;
    // False comes on the tick after the tenth step.
    if (! fade.step (value))
    {
        stopTimer();
        if (fade.direction == 1)
            setState (juce::Button::buttonNormal);
        return;
    }
    applyFade (value);
}

void RndButton::clicked (const juce::ModifierKeys& modifiers)
{
    // Stored before listeners and onClick run, so a click handler can already read which button
    // was used.
    rightClick = modifiers.isRightButtonDown() ? 1 : 0;
    AniButton::clicked (modifiers);
}

AniSlider::AniSlider()
{
    getProperties().set ("fade", 0.0);
    // In the constructor the slider has no parent and cannot find the editor, so the bubble and
    // cursor are set up 300 ms later, if it still exists.
    juce::Timer::callAfterDelay (300, [weak = juce::WeakReference<AniSlider> (this)]
    {
        if (weak != nullptr)
            weak->enablementChanged();
    });
}

AniSlider::~AniSlider() { stopTimer(); }

void AniSlider::startFade (int direction)
{
    if (! selfAndParentEnabled (*this))
        return;

    fade.start (direction);
    if (const int period = ZvHoverFade::periodMs (*theme); period > 0)
        startTimer (period);
    else
        stopTimer();
}

void AniSlider::mouseEnter (const juce::MouseEvent& e)
{
    startFade (0);
    juce::Slider::mouseEnter (e);
}

void AniSlider::mouseExit (const juce::MouseEvent& e)
{
    startFade (1);
    juce::Slider::mouseExit (e); // takes a hover bubble away
}

void AniSlider::timerCallback()
{
    float value = 0.0f;
    if (! fade.step (value))
    {
        stopTimer();
        return;
    }
    getProperties().set ("fade", (double) value);
    repaint();
}

void AniSlider::enablementChanged()
{
    const bool on = selfAndParentEnabled (*this);
    auto* editor = findEditorServices (this);
    if (editor == nullptr)
        return;

    // The bubble shows on drag and hover; -1 means it does not time out.
    setPopupDisplayEnabled (on, on, &editor->getEditorComponent(), -1);
    setMouseCursor (on ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff000000));
    repaint();
}

void MyScrollBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A delta of 0.25 gives 2.5 steps, and a tiny 0.02 is raised from 0.2 to a full step. A delta
    // of 0 moves nothing.
    float steps = 10.0f * wheel.deltaY;
    if (steps < 0.0f)
        steps = juce::jmin (steps, -1.0f);
    else if (steps > 0.0f)
        steps = juce::jmax (steps, 1.0f);

    const auto range = getCurrentRange();
    // The sign turns round: a positive delta moves towards the start.
    const double shift = -(double) steps * getSingleStepSize();
    const double start = range.getStart() + shift;
    const double end = juce::jmax (start, range.getEnd() + shift);
    setCurrentRange ({ start, end }, juce::sendNotificationAsync);
}

MyViewport::MyViewport (const juce::String& name) : juce::Viewport (name)
{
    // The base constructor cannot reach this class's createScrollBarComponent, so the bars are
    // made again here.
    recreateScrollbars();
}

juce::ScrollBar* MyViewport::createScrollBarComponent (bool isVertical) { return new MyScrollBar (isVertical); }

void MyViewport::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    const int start = juce::roundToInt (newRangeStart);

    if (bar == &getHorizontalScrollBar())
    {
        if (auto* viewed = getViewedComponent())
            viewed->setTopLeftPosition (-start, -getViewPositionY());
    }
    else if (bar == &getVerticalScrollBar())
    {
        setViewPosition (getViewPositionX(), start);
    }
}
