// The XY pad's panel: a square pad whose drag sets the two base values through the knobs
// "X" and "Y", a ring at the base values the engine has published and a dot at the
// modulated outputs, and one drag handle per output (the unit id and the unit id + 1000).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/modpanels/ModDisplays.h"
#include "gui/modpanels/Mod_ContentPanel.h"

// The pad: mouse input and the two markers.
class XyDispPanel : public ModDisplayBase, private juce::AsyncUpdater
{
public:
    XyDispPanel (int unitId, MasterData& data);
    ~XyDispPanel() override;

    // Re-reads the published base values and rebuilds the handle.
    void updateHandle();
    // Re-reads the published outputs and rebuilds the dot.
    void updatePath();
    void updateActivity();

    const juce::Path& getHandlePath() const { return handle.getPath(); }
    const juce::Path& getDotPath() const { return dot.getPath(); }
    bool isHovering() const noexcept { return hover; }
    bool isTicking() const { return isTimerRunning (0); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override { updateActivity(); }
    void parentHierarchyChanged() override { updateActivity(); }
    void enablementChanged() override { updateActivity(); }
    void resized() override;

    // Runs the pending drag write now (tests).
    void flushDrag() { handleUpdateNowIfNeeded(); }

private:
    void timerCallback (int id) override;
    void handleAsyncUpdate() override;
    juce::Rectangle<float> clampedBox (float x, float y, float w, float h) const;

    juce::Point<float> handlePos, handleSize, dotSize, mousePos;
    float lastX = 0.0f, lastY = 0.0f;
    bool hover = false, dotDirty = false;
    juce::Colour padColour;
    juce::DrawablePath dot, handle;
};

class Mod_XyPanel : public Mod_ContentPanel
{
public:
    static constexpr int width = 148;
    static const PanelContent& table();

    Mod_XyPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                 MasterData& model);
    ~Mod_XyPanel() override;

    void resized() override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;
    void refreshAfterSync() override;

    XyDispPanel pad;
    juce::DrawablePath crosshair, letters;
    DdItem xHandle, yHandle;

    juce::Rectangle<int> getLetterBox (int index) const { return letterBoxes[index]; }
    bool isHandleUpdatePending() const { return handleTimer.isTimerRunning(); }

private:
    struct HandleTimer : juce::Timer
    {
        explicit HandleTimer (XyDispPanel& p) : pad (p) {}
        void timerCallback() override
        {
            stopTimer();
            pad.updateHandle();
        }
        XyDispPanel& pad;
    } handleTimer { pad };

    juce::Rectangle<int> letterBoxes[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_XyPanel)
};

namespace valuetext
{
// An XY value 0..1 as -100..+100: "+" above the centre, whole numbers rounded down.
juce::String xyText (double v);
} // namespace valuetext
