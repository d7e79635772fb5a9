// The routing view, the upper strip of the main panel: the band selection with the
// three-band diagram, the analyser with its crossover dividers above the macro strip, and
// the master meters. The step-sequencer and shaper editors, while open, cover all but the meters.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/AnalyzPanel.h"
#include "gui/editor/MacroPanel.h"
#include "gui/editor/MeterPanel.h"
#include "gui/looks/ZvCLAF_BndPathBtn.h"
#include "gui/looks/ZvCLAF_DirButton.h"
#include "gui/looks/ZvCLAF_TxtButton.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/AniWidgets.h"

#include <functional>

class MasterData;
class LevTracker;

// Holds a shared look; a first base, so the look exists before the selector's buttons take it.
template <typename Look>
struct ZvLookHolder
{
    ZvShared<Look> look;
};

// A row of radio buttons that only shows a choice: the index of the pressed button goes to a
// hidden slider that nothing reads.
class BandSelectorBase : public ZvGuiBase,
                         public juce::Button::Listener
{
public:
    struct ButtonSpec { const char* text; int idx; const char* tooltip; };

    BandSelectorBase (juce::LookAndFeel& look, std::initializer_list<ButtonSpec> buttons, juce::Colour buttonOn,
                      juce::Colour button, juce::Colour textOn, juce::Colour textOff);
    ~BandSelectorBase() override;

    void buttonClicked (juce::Button*) override;
    int getNumButtons() const { return (int) buttons.size(); }
    AniButton& button (int i) { return *buttons[(size_t) i]; }
    int getLastSelected() const noexcept { return lastSelected; }
    juce::Slider& getHiddenSlider() noexcept { return hiddenSlider; }

protected:
    std::vector<std::unique_ptr<AniButton>> buttons;
    juce::Slider hiddenSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    int lastSelected = 0;
};

// The band-mode tabs: only "3BAND" is labelled and selected; they take no clicks.
class BandSelButton : private ZvLookHolder<ZvCLAF_DirButton>,
                      public BandSelectorBase
{
public:
    BandSelButton();
    void resized() override;
};

class OneBndButton : private ZvLookHolder<ZvCLAF_BndPathBtn>,
                      public BandSelectorBase
{
public:
    OneBndButton();
    void resized() override;
};

class TwoBndButton : private ZvLookHolder<ZvCLAF_BndPathBtn>,
                      public BandSelectorBase
{
public:
    TwoBndButton();
    void resized() override;
};

// The three lanes between the split and the sum point.
class RoutingPath : public ZvGuiBase
{
public:
    RoutingPath();
    void resized() override;
    const juce::DrawablePath& getLines() const { return lines; }
    const juce::DrawablePath& getText() const { return text; }

private:
    const int mode = 2;
    juce::DrawablePath lines, text;
};

class BandSelnPanel : public ZvGuiBase
{
public:
    BandSelnPanel();
    ~BandSelnPanel() override;

    void resized() override;
    // The three-band view: tab 3 highlighted, the diagram shown, the path selectors hidden.
    void applyBandView();
    // The outline of tab i together with the body under the tabs.
    static juce::Path tabOutline (int i, int w, int h);

    BandSelButton modeStrip;
    OneBndButton oneBandPaths;
    TwoBndButton twoBandPaths;
    RoutingPath diagram;
    std::array<juce::DrawablePath, 3> tabHighlights;
};

class RoutingMainPanel : public ZvGuiBase
{
public:
    // Builds an advanced editor for (unit tree, undo manager, model, unit id, unit panel).
    using EditorFactory = std::function<std::unique_ptr<juce::Component> (juce::ValueTree, juce::UndoManager&, MasterData&,
                                                                          int, juce::Component&)>;

    RoutingMainPanel (juce::AudioProcessorValueTreeState& params, MasterData& model, juce::ValueTree& masterTree,
                      juce::UndoManager& undo, const LevTracker& inputTracker, const LevTracker& outputTracker);
    ~RoutingMainPanel() override;

    void resized() override;

    void openStepSeqAdvPanel (int unitId, juce::Component& unitPanel);
    void openShaperAdvPanel (int unitId, juce::Component& unitPanel);
    void closeStepSeqAdvPanel();
    void closeShaperAdvPanel();
    void restoreRoutingContent();
    // After undo, redo and state loads: the dividers take their parameters' values and an
    // open editor follows the model.
    void refreshFromModel();

    juce::Rectangle<int> getEditorArea() const noexcept { return editorArea; }
    juce::Component* getStepSeqEditor() const noexcept { return stepSeqEditor.get(); }
    juce::Component* getShaperEditor() const noexcept { return shaperEditor.get(); }
    // The unit whose editor of the kind is shown; -1 when none is.
    int getEditorUnitId (bool stepSeq) const noexcept
    {
        return (stepSeq ? stepSeqEditor : shaperEditor) != nullptr ? (stepSeq ? stepSeqUnitId : shaperUnitId) : -1;
    }

    // The modulation-panel code registers how its two editors are built; without a factory
    // nothing opens.
    EditorFactory stepSeqFactory, shaperFactory;
    // Asked to close an open editor of the kind before another opens, when it is no
    // RoutingEditor (which is asked through its own requestClose).
    std::function<void (juce::Component&)> requestEditorClose;

    BandSelnPanel bandSelection;
    AnalyzMainPanel analyser;
    MeterPanel meters;
    MacroPanel macros;

private:
    void open (bool stepSeq, int unitId, juce::Component& unitPanel);
    void close (bool stepSeq);

    juce::ValueTree masterTree;
    juce::UndoManager* undoManager;
    MasterData* model;
    std::unique_ptr<juce::Component> stepSeqEditor, shaperEditor;
    int stepSeqUnitId = -1, shaperUnitId = -1;
    juce::Rectangle<int> editorArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingMainPanel)
};
