// The frame every unit panel stands in: the vertical title strip (name read bottom to
// top, power and remove buttons, drag handle), the body behind the unit's own controls
// with its drop highlight, folding to the strip on a double click (unit property "z"),
// the panel menu, removal, and dragging the unit by its strip to another place.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/SharedFuncs.h"
#include "dsp/tables/TimeData.h"
#include "gui/looks/ZvCLAF_LabelLooks.h"
#include "gui/looks/ZvCLAF_SvgButton.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/ZvGuiBase.h"

class MasterData;
class RackPanelBase;
class EditorServices;
class UnitContainer;

// The handle a modulation source is dragged by ("MA" + its unit id) onto a knob's
// modulation slot. Effect panels keep one hidden in their title strip.
class DdItem : public juce::Component, public juce::SettableTooltipClient
{
public:
    DdItem (juce::String description, juce::Colour iconColour, juce::Colour secondColour, bool flag);

    void setDragDescription (const juce::String& d) { description = d; }
    const juce::String& getDragDescription() const noexcept { return description; }
    void setIconColour (juce::Colour c);
    void setSecondColour (juce::Colour c) { secondColour = c; }
    // The icon's fill as drawn now (transparent while disabled).
    juce::Colour getIconFill() const;
    const juce::Path& getIconPath() const noexcept { return iconPath; }
    bool isIconShown() const { return ! iconShape.getPath().isEmpty(); }

    // A compact grip of six dots in a 100 x 100 box.
    static juce::Path gripIcon();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override { refreshLook(); }
    void resized() override;

private:
    void refreshLook();
    void setHovered (const juce::String& sourceId);

    juce::String description;
    juce::Colour iconColour { 0xff000000 }, secondColour;
    bool flag = false, hovered = false;
    juce::Path iconPath;
    juce::DrawablePath iconShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DdItem)
};

// The vertical title strip along a unit's left edge.
class TitleBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    TitleBar (juce::String title, juce::Colour barColour, RackPanelBase* owner);

    void initPowerButton (juce::String name, juce::Colour on, juce::Colour off, juce::Colour textOn, juce::Colour textOff);
    void initDelButton (juce::String name, juce::Colour on, juce::Colour off, juce::Colour textOn, juce::Colour textOff);
    void setAccentColour (juce::Colour c);
    void setDragDescription (const juce::String& d) { dragHandle.setDragDescription (d); }
    // Brightened while a unit drag this panel takes hovers over it.
    void setDropHover (bool over);

    void setTitle (const juce::String& t);
    const juce::String& getTitle() const noexcept { return title; }
    juce::Colour getBarColour() const noexcept { return barColour; }
    juce::Colour getBarFill() const;
    const juce::Path& getTitlePath() const noexcept { return titlePathData; }
    // Re-draws the strip's shape; its right corners are round only while the unit is folded.
    void updateBackground();

    juce::TextButton powerButton, delButton;
    DdItem dragHandle;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void resized() override;

private:
    SharedColorTheme theme;
    ZvShared<ZvCLAF_SvgButton> svgLook;
    ZvShared<ZvCLAF_VerticalLabel> labelLook;
    ZvShared<ZvCLAF_PopupMenu> menuLook;
    juce::String title;
    juce::Colour barColour;
    juce::Path titlePathData;
    juce::DrawablePath titlePath, background;
    RackPanelBase* owner;
    bool dropHover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleBar)
};

// The panel body and the drop highlight (a white line along the top and bottom edges).
class RackPanelBg : public juce::Component
{
public:
    RackPanelBg (juce::String title, juce::Colour colour);

    void setBody (const juce::Path& shape, juce::Colour colour);
    void showDropHighlight (bool show);
    bool isDropHighlightShown() const { return highlight.isVisible(); }
    const juce::Path& getHighlightPath() const noexcept { return highlightPath; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    SharedColorTheme theme;
    juce::Colour bodyColour;
    // A plain holder: a composite drawable re-fits itself to its child and, re-laid out,
    // kept a stale origin that cut the right end of the body off.
    juce::Component bodyGroup;
    juce::DrawablePath body, highlight;
    juce::Path highlightPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackPanelBg)
};

class RackPanelBase : public ZvGuiBase, public juce::DragAndDropTarget
{
public:
    // Panel menu items.
    static constexpr int menuInitialize = 1004;
    static constexpr int menuDelete = 1005;
    static constexpr int menuDuplicate = 1006;
    // Commands a panel posts to itself to be removed outside a click handler.
    static constexpr int commandRemove = 3000;
    static constexpr int commandRemoveButton = 3001;
    static constexpr int titleStripWidth = 24;

    RackPanelBase (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo, MasterData& model);
    ~RackPanelBase() override;

    void initPowerButton (juce::String name, juce::Colour on, juce::Colour off, juce::Colour textOn, juce::Colour textOff)
    {
        titleBar.initPowerButton (name, on, off, textOn, textOff);
    }
    void initDelButton (juce::String name, juce::Colour on, juce::Colour off, juce::Colour textOn, juce::Colour textOff)
    {
        titleBar.initDelButton (name, on, off, textOn, textOff);
    }
    void initFoldButton (juce::Button& button, juce::String name, juce::Colour on, juce::Colour off,
                         juce::Colour textOn, juce::Colour textOff);
    void layoutFrame();
    void startUnitDrag (const juce::MouseEvent& e);
    void applyAccentToButtons();

    virtual void initialize() {}
    // Through the container of the unit's kind (the lane or the modulation rack).
    virtual void duplicateUnit();
    virtual void setAttaches (juce::ValueTree& tree) { juce::ignoreUnused (tree); }
    virtual void reattach() { setAttaches (unitTree); }
    virtual int getPanelHeight() { return panelWidth; }
    // A unit drag of another unit of this panel's kind from this editor: a description as
    // makeDragDescription makes them whose text ends in "_panel"; for effect units the
    // lane it comes from does not matter.
    virtual bool isInterestedInDrop (const SourceDetails&);
    virtual void unitDropped (const SourceDetails&) {}
    virtual juce::String getUnitIdString() { return juce::String (unitId); }
    virtual void collectUsedMacros (int used[8]) { juce::ignoreUnused (used); }
    virtual void openPanelMenu (juce::Component* source, const juce::MouseEvent& e);
    virtual juce::PopupMenu createPanelMenu();
    virtual void updatePowerState() {}
    virtual void removeUnit();
    // Called on every panel after undo and redo; panels refresh their power state here.
    virtual void powerToggled() {}
    // Called just before the container deletes the panel.
    virtual void aboutToBeRemoved() {}

    // The panel menu's answer (0: dismissed).
    void handlePanelMenuResult (int result);
    // The description a unit drag of this panel carries: its text, and for an effect unit
    // with its lane (-1 outside one) as an array of the two.
    juce::var makeDragDescription() const;
    // Reads a description of this panel's kind into its text and lane (-1 for modulation
    // units); false when it is of the other kind.
    bool readDragDescription (const juce::var& description, juce::String& text, int& lane) const;

    int getUnitId() const noexcept { return unitId; }
    bool isEffectUnit() const noexcept { return effectUnit; }
    bool isFolded() const { return foldButton.getToggleState(); }
    bool isDragOver() const noexcept { return dragOver; }
    // The unit's power "a" as the engines read it (above 0.5 is on; missing is on).
    bool isPowerOn() const;
    juce::ValueTree& getUnitTree() noexcept { return unitTree; }
    juce::Rectangle<int> getBodyArea() const noexcept { return bodyArea; }
    juce::Rectangle<float> getTitleArea() const noexcept { return titleArea; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }
    MasterData& getModel() const noexcept { return *model; }
    const juce::Path& getBodyShape() const noexcept { return bodyShape; }

    TitleBar& getTitleBar() noexcept { return titleBar; }
    RackPanelBg& getBackground() noexcept { return background; }
    juce::TextButton& getFoldButton() noexcept { return foldButton; }

    // Component
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void handleCommandMessage (int commandId) override;

    // DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

protected:
    // The power, remove and fold buttons; a fold lays the rack out again, then calls
    // afterFold.
    void finishFrame (std::function<void()> afterFold);
    // The lane or the modulation rack that holds this unit, as its kind says.
    UnitContainer* findContainer() const;

    ZvShared<ZvCLAF_SvgButton> svgLook;
    ZvShared<ZvCLAF_VerticalLabel> labelLook;
    ZvShared<ZvCLAF_PopupMenu> menuLook;
    TimeDataPtr timeData;
    SharedFuncsPtr sharedFuncs;

    juce::Rectangle<int> bodyArea;
    juce::Rectangle<float> titleArea;
    juce::Colour accentColour, bodyColour;
    juce::Path bodyShape;
    TitleBar titleBar;
    RackPanelBg background;
    juce::TextButton foldButton;

    int unitId;
    bool effectUnit = false;
    int panelWidth = 0;
    bool dragOver = false;
    juce::ValueTree unitTree;
    juce::UndoManager* undoManager;
    MasterData* model;

private:
    // Whether a unit drag comes from a panel of this same editor.
    bool isUnitDragFromThisEditor (const SourceDetails&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackPanelBase)
};

// The integer a unit drag description starts with ("17100_panel" -> 17100; 0 when none).
int unitIdFromDragText (const juce::String& text);
