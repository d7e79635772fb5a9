// The live response display of the filter panels (ladder, biquad, filter delay): the
// magnitude of the one second-order section the unit's engine publishes, drawn when its
// ready flag is taken, and a handle at the base values of the two knobs it shows. A click
// or drag anywhere sets both knobs, which the owner hands over: the display writes only
// through them, so every change is an undoable property change.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxDisplayBase.h"

#include <array>
#include <vector>

class FxFilterDispPanel : public FxDisplayBase,
                          private juce::AsyncUpdater
{
public:
    static constexpr int numPoints = 96;
    // The rate the engines design the published coefficients for.
    static constexpr double designRate = 44100.0;
    static constexpr int frequencyKey = 51;
    static constexpr int widthKey = 52;
    static constexpr int republishKey = 60;

    // frequency and width: the owner's knob sliders set from x and from y.
    FxFilterDispPanel (MasterData& model, int unitId, juce::Slider& frequency, juce::Slider& width);
    ~FxFilterDispPanel() override;

    // Takes a new publication when its flag is set and rebuilds the curve (each frame).
    void updateResponsePath();
    void updateHandle();
    // Asks the engine to publish once more (a panel's first power update).
    void requestPublication();

    // The curve's points in display pixels, before stroking; empty before a publication.
    const std::vector<juce::Point<float>>& getCurvePoints() const noexcept { return points; }
    int getCurveBuilds() const noexcept { return curveBuilds; }
    juce::DrawablePath& getCentreLine() noexcept { return centreLine; }
    juce::DrawablePath& getCurve() noexcept { return curve; }
    juce::DrawablePath& getHandle() noexcept { return handle; }
    bool isHovered() const noexcept { return hovered; }
    // The display's centre frequency of point x in 0..1 of the width: 20 Hz .. 22 kHz.
    static double frequencyAt (double t);

    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;

private:
    void frame() override { updateResponsePath(); }
    void handleAsyncUpdate() override;
    void rebuildCurve();
    void setMouse (const juce::MouseEvent&);

    const bool delayFilter; // the filter delay's band: no centre line, 0 dB lower
    juce::Slider& frequencyKnob;
    juce::Slider& widthKnob;
    juce::Rectangle<float> plot, handleBox;
    float handleSize = 0.0f, lineWidth = 1.0f;
    bool hovered = false, mouseHeld = false;
    juce::Point<float> mouse;
    std::array<float, 6> coefficients {};
    std::vector<juce::Point<float>> points;
    int curveBuilds = 0;
    juce::DrawablePath centreLine, curve, handle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxFilterDispPanel)
};
