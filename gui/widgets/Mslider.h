// The step sequencer's row of 16 bar sliders, edited by pressing and sweeping across them:
// steps merged into their left neighbour are hidden and widen it, each step carries its
// shape, and the step the sequencer plays is highlighted.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_MSlider.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/ZvGuiBase.h"

#include <array>
#include <vector>

class MasterData;

class Mslider : public ZvGuiBase,
                public juce::MultiTimer
{
public:
    static constexpr int numSteps = 16;
    static constexpr int numShapes = 7;
    static constexpr int highlightTimer = 0;
    static constexpr int checkTimer = 2;
    static constexpr juce::uint32 playingThumbColour = 0xffb5b5b5;

    Mslider (int unitId, MasterData* data);
    ~Mslider() override;

    void initStepSlider (juce::Slider& step, const juce::String& name, int index);
    void setAttachment (juce::ValueTree& unitTree, juce::UndoManager* undo);

    void setStepShapes (const int shapes[numSteps]);
    void setStepShape (int step, int shape);
    void setConnections (const bool connect[numSteps - 1]);
    void setBipolar (bool bipolar);
    void setOutputValue (float value);
    void setGateValue (float value);

    void timerCallback (int timerId) override;
    void updateTimerState();

    juce::Slider& step (int index) { return steps[(size_t) index]; }
    juce::Slider& shapeHolder (int index) { return shapes[(size_t) index]; }
    juce::TextButton& connectHolder (int index) { return connects[(size_t) index]; }
    // The visible steps, left to right, with their step index.
    const std::vector<std::pair<juce::Rectangle<int>, int>>& getHitList() const noexcept { return hitList; }
    juce::Slider* getCurrentTarget() const noexcept { return target; }
    juce::Slider* findStepAt (juce::Point<int> p);
    juce::Colour thumbColourFor (int index) const;
    // A shape number as stored (any number) as one of the seven shapes; NaN reads flat.
    static int clampShape (double shape) noexcept;

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void visibilityChanged() override { updateTimerState(); }
    void parentHierarchyChanged() override { updateTimerState(); }
    void enablementChanged() override { updateTimerState(); }

private:
    void release (juce::Slider* slider, const juce::MouseEvent& e);
    bool shouldHighlight() const;

    const int unitId;
    const int displayKeyBase;
    MasterData* masterData;
    ZvShared<ZvCLAF_MSlider> stepLook; // outlives the steps it draws
    std::array<juce::Slider, numSteps> steps;
    std::array<juce::Slider, numSteps> shapes;
    std::array<juce::TextButton, numSteps - 1> connects;
    juce::Slider* target = nullptr;
    std::vector<std::pair<juce::Rectangle<int>, int>> hitList;
    int dragLineY = 0, dragMinX = 0, dragMaxX = 0;
    juce::Colour stepColour, beatColour;
    int lastHighlighted = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mslider)
};
