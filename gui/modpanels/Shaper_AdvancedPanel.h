// The shaper editor window the routing view shows while a shaper unit's "Open" is on: the
// point editor, the play-position bar, the control strip with its dice and "Close". It
// watches the unit panel that opened it and closes when that panel goes.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/UnitContainers.h"
#include "gui/frame/ZvBgComp.h"
#include "gui/looks/ZvCLAF_DirButton.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/modpanels/ShapeEditPanel.h"
#include "gui/modpanels/ShaperDisplays.h"
#include "gui/widgets/AniWidgets.h"

class MasterData;

// The two-way switch "Double-click" / "Right-click": which gesture adds and deletes points.
class addDelButtonOption : public ZvGuiBase,
                           private juce::Button::Listener
{
public:
    addDelButtonOption();
    ~addDelButtonOption() override;

    void resized() override;
    int getIndex() const noexcept { return index; }

    juce::TextButton doubleClick, rightClick;

private:
    void buttonClicked (juce::Button*) override;

    ZvShared<ZvCLAF_DirButton> look;
    int index = 0;
};

// The control strip in the window's right column: the dice (left click a random shape,
// right click the default one).
class ShaperEditCtrlPanel : public ZvGuiBase
{
public:
    ShaperEditCtrlPanel();
    ~ShaperEditCtrlPanel() override;

    void resized() override;
    // 0: a random shape, 1: the default shape, in the enclosing window's point editor.
    void applyDice (int rightClicked);

    RndButton dice;

private:
    ZvShared<ZvCLAF_IconButton> look;
};

class Shaper_AdvancedPanel : public ZvGuiBase,
                             public RoutingEditor,
                             private juce::ComponentListener
{
public:
    Shaper_AdvancedPanel (juce::ValueTree unitTree, juce::UndoManager& undo, MasterData& data, int unitId,
                          juce::Component& unitPanel);
    ~Shaper_AdvancedPanel() override;

    void resized() override;
    // Asks the main panel to close this window (which deletes it and switches the unit
    // panel's "Open" off); nothing outside one.
    void requestClose() override;
    // After undo, redo and state loads the markers follow the tree.
    void refreshFromModel() override { shapeEditor.rebuildPoints(); }

    int getUnitId() const noexcept { return unitId; }

    ZvShared<ZvCLAF_Label> labelLook;
    ZvShared<ZvCLAF_IconButton> buttonLook;
    ZvBgComp background;
    juce::Label hint;
    ShapeEditPanel shapeEditor;
    juce::TextButton closeButton;
    ShaperEditCtrlPanel controls;
    ShaperPosPanel position;
    addDelButtonOption addDelete;

private:
    void componentBeingDeleted (juce::Component&) override;

    const int unitId;
    juce::ValueTree unitTree;
    juce::Component::SafePointer<juce::Component> unitPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Shaper_AdvancedPanel)
};

// The routing view's factory of shaper editors.
std::unique_ptr<juce::Component> makeShaperEditor (juce::ValueTree unitTree, juce::UndoManager& undo, MasterData& data,
                                                   int unitId, juce::Component& unitPanel);
