// One modulation slot of a modulatable knob or button: a small depth ring that names its
// source unit. A modulation source's drag handle ("MA" + unit id) dropped on it assigns the
// source; the ring takes the source's colour, its bubble reads like "LFO1: +35 ( a > b )",
// it blinks while that source's handle is hovered and clears itself when the source unit
// is removed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/ZvGuiBase.h"

class EditorServices;

class AsgmKnob : public ZvGuiBase,
                 public juce::DragAndDropTarget,
                 public juce::MultiTimer,
                 public juce::Value::Listener,
                 public juce::ValueTree::Listener
{
public:
    // The depth slider; a right-button press opens the slot menu.
    class PopupSlider : public juce::Slider
    {
    public:
        explicit PopupSlider (AsgmKnob& slotToUse) : slot (slotToUse) {}
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        AsgmKnob& slot;
    };

    AsgmKnob (juce::Component& owner, juce::UndoManager& undo);
    ~AsgmKnob() override;

    void setAttachment (juce::ValueTree& unitTree, juce::UndoManager& undo, const juce::String& sourceId,
                        const juce::String& depthId);

    // Reads the source from the tree and shows it (colours, bubble text, "modsrc"); then
    // tells the owner (command 1000).
    void updateModTargetDisp();
    int getSourceId() const;
    bool hasSource() const { return getSourceId() > 0; }
    // Clears the source (with undo) and the depth.
    void resetToDefault();
    void openPopupMenu (const juce::MouseEvent& e);
    // The slot menu's answer: any item clears the source, 0 (dismissed) changes nothing.
    void handleMenuResult (int result);

    // Links the three signals of the editor when attached and shown in it; true once linked.
    bool tryLink();
    bool isLinked() const noexcept { return linked; }
    bool isAttached() const noexcept { return attached; }
    bool isHighlighted() const noexcept { return highlight.isVisible(); }

    // The bubble text of a depth in percent for the current source.
    juce::String depthText (double depthPercent) const;

    PopupSlider depthSlider { *this };

    // DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override { hovered = true; }
    void visibilityChanged() override { tryLink(); }
    void parentHierarchyChanged() override { tryLink(); }

    static constexpr int blinkTimer = 1;
    static constexpr int linkRetryTimer = 2;

private:
    void timerCallback (int timerId) override;
    void valueChanged (juce::Value&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void revealSource();
    // Clears the source and its depth through undo (nullptr: a repair outside the history).
    void clearSource (juce::UndoManager* undo);
    bool slotAndParentEnabled() const;
    static bool isAssignDescription (const juce::var& description);

    juce::Component& owner;
    juce::UndoManager* undoManager;
    ZvShared<ZvCLAF_ModKnob> modKnobLook;
    juce::DrawablePath highlight;
    juce::ValueTree tree;
    juce::Identifier sourceProperty { "none" }, depthProperty { "none" };
    bool hovered = false, attached = false, linked = false;
    juce::Value refreshValue, hoveredSourceValue, sourceListValue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AsgmKnob)
    JUCE_DECLARE_NON_COPYABLE (AsgmKnob)
};
