// The tilt EQ's panel: its magnitude response over a log-frequency grid with a handle that
// drags Center (across) and Tilt (up and down), the Center, Tilt and Q knobs and an HP / LP strip.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxResponseDisplay.h"

class FX_TiltEqPnl;

class TiltEqDispPanel : public FxResponseDisplay, private juce::AsyncUpdater
{
public:
    TiltEqDispPanel (int unitId, FX_TiltEqPnl& owner, MasterData& model);
    ~TiltEqDispPanel() override;

    // The curve update of one frame: only when a new response is published.
    void updateResponsePath();
    // The handle at the base Center and Tilt values the engine publishes.
    void updateHandle();

    juce::Rectangle<float> getHandleBounds() const noexcept { return handleShown; }
    float getLineWidth() const noexcept { return lineWidth; }
    juce::DrawablePath& getCurve() noexcept { return curve; }
    juce::DrawablePath& getHandle() noexcept { return handle; }
    juce::DrawablePath& getMinorGrid() noexcept { return minorGrid; }
    juce::DrawablePath& getMajorGrid() noexcept { return majorGrid; }
    juce::DrawablePath& getBox() noexcept { return box; }
    // Writes the last mouse position into the knobs now (the drag's asynchronous step).
    void writeMouseToKnobs() { handleAsyncUpdate(); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void resized() override;

private:
    void frame() override { updateResponsePath(); }
    void handleAsyncUpdate() override;

    FX_TiltEqPnl& owner;
    juce::Rectangle<float> plot, handleBox, handleShown;
    float handleSize = 0.0f, lineWidth = 1.0f;
    bool hovered = false, pressed = false;
    juce::Point<float> mouse;
    juce::DrawablePath box, minorGrid, majorGrid, outline, curve, handle;
};

class FX_TiltEqPnl : public FX_TablePnl
{
public:
    FX_TiltEqPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void updatePowerState() override;
    TiltEqDispPanel& getDisplay() noexcept { return display; }
    juce::Slider& centreKnob() const;
    juce::Slider& tiltKnob() const;

protected:
    void layoutExtras() override;
    void lateStart() override;

private:
    TiltEqDispPanel display;
};
