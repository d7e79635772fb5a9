// The spectrum area of the routing view: the input spectrum over a logarithmic grid, and
// two dividers on top that set the crossovers "Z_d" and "Z_e" (20 x 1000^position Hz).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Analyser.h"
#include "gui/widgets/MyConstrainer2.h"
#include "gui/widgets/ZvSliderAttachment.h"
#include "gui/widgets/ZvGuiBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

class AnalyzMainPanel;

// The grid image and the spectrum drawn from the processor's analyser every 33 ms.
class AnalyzDispPanel : public ZvGuiBase,
                        private juce::Timer
{
public:
    static constexpr int refreshMs = 33;
    AnalyzDispPanel();
    ~AnalyzDispPanel() override;

    // x of a frequency on the grid (20 Hz .. 20 kHz across the width).
    static float gridX (float width, float hz);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buildGrid();

    // The analyser read; by default the one of the processor whose editor holds the panel.
    void setAnalyser (Analyser<float>* a) { analyserOverride = a; }
    Analyser<float>* findAnalyser() const;
    // One refresh now (what the timer does).
    void refreshSpectrum() { timerCallback(); }
    void startRefreshing() { startTimer (refreshMs); }

    const juce::Image& getGridImage() const { return grid; }
    const juce::DrawablePath& getSpectrumFill() const { return fill; }

private:
    void timerCallback() override;

    juce::Rectangle<int> display;
    juce::Image grid;
    float gridScale = 1.0f;
    juce::DrawablePath fill, outline;
    juce::Path spectrum;
    Analyser<float>* analyserOverride = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzDispPanel)
};

// One crossover divider: a line and the frequency label, dragged sideways by its panel.
class BandDivider : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    BandDivider (juce::AudioProcessorValueTreeState& params, AnalyzMainPanel* owner, int index);
    ~BandDivider() override;

    // The label's frequency for a position: floor (20 x 1000^position), in single precision.
    static int frequencyForPosition (float position);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    // Rebuilds the label from the position and writes the position to the parameter.
    void updateLabel();
    // Takes the position from the parameter (through the hidden slider) without writing it.
    void takePositionFromParameter();

    int getIndex() const noexcept { return index; }
    float getPosition() const noexcept { return position; }
    void setPosition (float p) { position = juce::jlimit (0.0f, 1.0f, p); }
    bool isDragging() const noexcept { return dragging; }
    juce::String getLabelText() const { return labelText; }
    juce::Slider& getHiddenSlider() noexcept { return hiddenSlider; }

    MyConstrainer2 constrainer;

private:
    friend class AnalyzMainPanel;
    const int index;
    bool dragging = false;
    bool writing = false;
    float position = 0.0f;
    juce::Rectangle<float> labelArea;
    juce::String labelText;
    juce::DrawablePath line, labelBackground, labelGlyphs;
    juce::Slider hiddenSlider;
    std::unique_ptr<ZvSliderAttachment> attachment;
    AnalyzMainPanel* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandDivider)
};

class AnalyzMainPanel : public ZvGuiBase
{
public:
    static constexpr int numDividers = 3;
    static constexpr const char* dividerTooltip =
        "Adjust the amount of steps in the corresponding lane to create polyrhythms and non-linearities.";

    explicit AnalyzMainPanel (juce::AudioProcessorValueTreeState& params);
    ~AnalyzMainPanel() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void resized() override;

    // Shows dividers 0 and 1 and hides divider 2 (all hidden while disabled).
    void showBandDividers();
    // Places a divider from its position (its centre at about width x position).
    void placeDivider (BandDivider&);
    // The position a divider's pixel place stands for.
    float positionOf (const BandDivider&) const;

    AnalyzDispPanel display;
    BandDivider& divider (int i) { return *dividers[(size_t) juce::jlimit (0, numDividers - 1, i)]; }
    int getDividerWidth() const noexcept { return dividerWidth; }

private:
    int draggedIndex = 0;
    std::array<std::unique_ptr<BandDivider>, numDividers> dividers;
    juce::Rectangle<int> dragArea;
    int dividerWidth = 0;
    BandDivider* draggedDivider = nullptr;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzMainPanel)
};
