// The three-band EQ's panel: the response display with one draggable handle per band over
// a row of frequency knobs and a row of gain knobs. Knobs and handles are two views of the
// same six values: a knob moves its band's handle; a handle writes only through its knobs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxResponseDisplay.h"

#include <array>
#include <memory>

class FX_3BndEQPnl;

// Keeps a handle inside its band's rectangle; the size is the handle's.
class MyConstrainer3 : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right) override;

    juce::Rectangle<int> limit;
    int size = 14;
};

// A band's round handle with its letter; its mouse events go to the display.
class EqPosComp : public juce::Component
{
public:
    static constexpr juce::uint32 handleColour = 0xfffaca55;

    explicit EqPosComp (int band);

    const int band;
    MyConstrainer3 constrainer;

    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override { redraw(); }
    void mouseExit (const juce::MouseEvent&) override { redraw(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    juce::DrawablePath& getBody() noexcept { return body; }

private:
    void redraw();

    juce::DrawablePath body, letter;
    juce::Path letterOutline;
};

class EqDispPanel : public FxResponseDisplay, private juce::MultiTimer, private juce::AsyncUpdater
{
public:
    static constexpr int handleSize = 14;
    static constexpr int writeTimer = 2;
    static constexpr int writeDelayMs = 10;

    EqDispPanel (int unitId, FX_3BndEQPnl& owner, MasterData& model);
    ~EqDispPanel() override;

    // Marks the curve for a redraw from the last publication at the next frame.
    void requestRedraw() noexcept { redrawPending = true; }
    bool isRedrawPending() const noexcept { return redrawPending; }
    // The curve update of one frame (the display's frames run it).
    void updateResponsePath();

    juce::Rectangle<int> getBandRect (int band) const { return bands[(size_t) band]; }
    EqPosComp& getHandle (int band) const { return *handles[(size_t) band]; }
    bool isDragging() const noexcept { return activeHandle != nullptr; }
    int getActiveBand() const noexcept { return activeBand; }
    // Writes the active handle's place into its band's knobs now (the drag's delayed write).
    void writeHandleToKnobs() { handleAsyncUpdate(); }

    juce::DrawablePath& getCurve() noexcept { return curve; }
    juce::DrawablePath& getGridLayer (int i) noexcept { return grid[(size_t) i]; }

    // Fed by the handles, in the display's coordinates.
    void handlePressed (EqPosComp& handle, const juce::MouseEvent& e);
    void handleDragged (const juce::MouseEvent& e);
    void handleReleased();

    void resized() override;
    void enablementChanged() override;

private:
    void frame() override { updateResponsePath(); }
    void timerCallback (int timerId) override;
    void handleAsyncUpdate() override;
    void showCurveAndHandles();

    FX_3BndEQPnl& owner;
    std::array<juce::DrawablePath, 4> grid;
    juce::DrawablePath curve;
    std::array<juce::Rectangle<int>, 3> bands;
    std::array<std::unique_ptr<EqPosComp>, 3> handles;
    EqPosComp* activeHandle = nullptr;
    int activeBand = -1;
    juce::ComponentDragger dragger;
    bool redrawPending = false;
};

class FX_3BndEQPnl : public FX_TablePnl, private juce::MultiTimer
{
public:
    static constexpr int followTimer = 0;
    static constexpr int showTimer = 1;

    FX_3BndEQPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    ~FX_3BndEQPnl() override;

    void updatePowerState() override;
    void powerToggled() override;
    // Places every handle from its band's knobs.
    void updateHandlePositions();
    // A knob of band k changed: its handle follows 5 ms later (unless a handle is dragged).
    void knobMoved (int band);

    // Band k: gain knob "b" + k, frequency knob "e" + k.
    juce::Slider& gainKnob (int band) const;
    juce::Slider& frequencyKnob (int band) const;
    EqDispPanel& getDisplay() noexcept { return display; }

protected:
    void layoutExtras() override;
    void visibilityChanged() override;

private:
    void timerCallback (int timerId) override;
    void placeHandle (int band);

    EqDispPanel display;
    int bandIndex = 0;
};
