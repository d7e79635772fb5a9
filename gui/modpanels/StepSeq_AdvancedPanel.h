// The step sequencer's large editor, shown in the routing view while its unit panel's
// "Open" is on: the 16 steps at full size under the first/last-step range, a row of link
// toggles and a row of shape selectors below them, Dice and Close. Every control is bound
// to the unit tree, so the unit panel, the engine and the editor see the same steps.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/UnitContainers.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/Mslider.h"
#include "gui/widgets/RangeSlider.h"
#include "gui/widgets/ZvGuiBase.h"

#include <array>
#include <memory>

class MasterData;

// The shape selector of one step: seven radio buttons over a hidden slider bound to the
// step's shape property.
class StepShapeButton : public ZvGuiBase,
                        public juce::Slider::Listener,
                        public juce::Button::Listener,
                        public juce::Value::Listener,
                        public juce::AsyncUpdater
{
public:
    static constexpr int numShapes = 7;
    static const char* const tooltips[numShapes];

    explicit StepShapeButton (int step);
    ~StepShapeButton() override;

    void resized() override;
    void sliderValueChanged (juce::Slider*) override { triggerAsyncUpdate(); }
    void valueChanged (juce::Value&) override { triggerAsyncUpdate(); }
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;

    // The buttons follow the slider: shape v switched on alone, without notification.
    void showShape (int v);

    const int step;
    int currentShape = 0;
    juce::Slider shapeSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    std::array<juce::TextButton, numShapes> buttons;

private:
    ZvShared<ZvCLAF_ShapeButton> shapeLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepShapeButton)
};

class StepShapeMenuPanel : public ZvGuiBase
{
public:
    StepShapeMenuPanel();
    ~StepShapeMenuPanel() override;

    void resized() override;
    void attach (juce::ValueTree& unitTree, juce::UndoManager& undoManager, const juce::String& prefix);

    StepShapeButton& selector (int step) { return *selectors[(size_t) step]; }

private:
    std::array<std::unique_ptr<StepShapeButton>, 16> selectors;
};

// The 15 link toggles: toggle s joins step s + 1 to step s.
class StepConnectButtonPanel : public ZvGuiBase,
                               public juce::Value::Listener
{
public:
    StepConnectButtonPanel();
    ~StepConnectButtonPanel() override;

    void resized() override;
    void valueChanged (juce::Value&) override;
    void attach (juce::ValueTree& unitTree, juce::UndoManager& undoManager, const juce::String& prefix);

    juce::TextButton& link (int s) { return toggles[(size_t) s]; }
    const juce::DrawablePath& getFrame() const noexcept { return frame; }

private:
    ZvShared<ZvCLAF_IconButton> iconLook;
    juce::DrawablePath frame;
    std::array<juce::TextButton, 15> toggles;
};

class StepSeq_AdvancedPanel : public ZvGuiBase,
                              public RoutingEditor,
                              public juce::Value::Listener,
                              public juce::MultiTimer,
                              public juce::ComponentListener
{
public:
    StepSeq_AdvancedPanel (juce::ValueTree& unitTree, juce::UndoManager& undoManager, MasterData& masterData,
                           int unitId, juce::Component& unitPanel);
    ~StepSeq_AdvancedPanel() override;

    void resized() override;
    void valueChanged (juce::Value& v) override;
    void timerCallback (int id) override;
    void componentBeingDeleted (juce::Component&) override;

    // Closes this editor through the main panel, which switches the unit panel's "Open" off.
    void requestClose() override;
    // After undo, redo and loads: the steps take the tree's links and shapes again.
    void refreshFromModel() override;
    void diceClicked();

    int getUnitId() const noexcept { return unitId; }

    RangeSlider range;
    Mslider steps;
    StepConnectButtonPanel links;
    StepShapeMenuPanel shapes;
    juce::TextButton bipolar;
    juce::Slider gate, level;
    RndButton dice;
    juce::TextButton close;

private:
    ZvShared<ZvCLAF_RangeSlider> rangeLook;
    ZvShared<ZvCLAF_IconButton> iconLook;
    juce::ValueTree unitTree;
    const int unitId;
    juce::Component::SafePointer<juce::Component> unitPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSeq_AdvancedPanel)
};

// What the routing view calls to build the editor; nullptr when the unit has no tree.
std::unique_ptr<juce::Component> makeStepSeqEditor (juce::ValueTree unitTree, juce::UndoManager& undoManager,
                                                    MasterData& masterData, int unitId, juce::Component& unitPanel);
