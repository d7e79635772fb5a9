// Hover feedback: a button and a slider that fade a highlight 0..1 in ten timer steps when
// the pointer enters or leaves them, published as the component property "fade"; a
// button that remembers which mouse button clicked it; the scroll bar and viewport of the
// editor's scrolling areas.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvKALDO3_ColorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One hover fade: direction, progress and the value a tick publishes.
struct ZvHoverFade
{
    int direction = 0; // 0 fading in, 1 fading out
    float progress = 0.0f;

    void start (int newDirection) noexcept
    {
        direction = newDirection;
        progress = 0.0f;
    }

    // The next fade value; false once the fade is complete (the timer should stop).
    bool step (float& fade) noexcept
    {
        if (progress >= 1.0f)
            return false;
        progress += 0.1f;
        const float a = juce::jlimit (0.0f, 0.9999999f, progress);
        fade = direction == 0 ? a : 1.0f - a;
        return true;
    }

    // 1000 / the theme's frame rate, or 0 (no animation) for a rate below 1.
    static int periodMs (const ZvKALDO3_ColorTheme& theme) noexcept
    {
        const int rate = (int) theme.animationFrameRate;
        return rate < 1 ? 0 : 1000 / rate;
    }
};

class AniButton : public juce::TextButton,
                  public juce::Timer
{
public:
    AniButton();
    ~AniButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;

    SharedColorTheme theme;
    // Base colours and how far each brightens at full hover; the owner sets them.
    juce::Colour onColour { 0x00000000 }, offColour { 0x00000000 };
    float onAmount = 0.0f, offAmount = 0.0f;

private:
    void startFade (int direction);
    void applyFade (float fade);

    ZvHoverFade fade;
};

class RndButton : public AniButton
{
public:
    void clicked (const juce::ModifierKeys& modifiers) override;
    int rightClick = 0; // 1 when the last click was with the right button
};

class AniSlider : public juce::Slider,
                  public juce::Timer
{
public:
    AniSlider();
    ~AniSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;
    void enablementChanged() override;

    SharedColorTheme theme;

private:
    void startFade (int direction);

    ZvHoverFade fade;
    JUCE_DECLARE_WEAK_REFERENCEABLE (AniSlider)
};

// A mouse wheel always moves it, at least one single step.
class MyScrollBar : public juce::ScrollBar
{
public:
    using juce::ScrollBar::ScrollBar;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
};

// Its scroll bars are MyScrollBars; a horizontal move places the viewed component directly.
class MyViewport : public juce::Viewport
{
public:
    explicit MyViewport (const juce::String& name = {});

    juce::ScrollBar* createScrollBarComponent (bool isVertical) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
};
