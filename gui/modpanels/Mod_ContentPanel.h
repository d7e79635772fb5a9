// What the modulation unit panels share: their controls described by a content table
// (PanelContent: modulatable knobs and toggles, each with its property, default, label
// and tooltip) and built, bound through the undo manager, reset, enabled and read for the
// macro marks from it; plus the dark display background each panel shapes in resized.
// Each panel then adds its value texts, its pixel layout and its live display.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/PanelContent.h"
#include "gui/frame/UnitPanelBases.h"
#include "gui/widgets/AniWidgets.h"

class MKnobPanel;

class Mod_ContentPanel : public Mod_UnitPanelBase, private juce::ValueTree::Listener
{
public:
    enum class ToggleLook
    {
        icon,
        text
    };

    // accentBase: the unit type's theme colour; the title strip gets it darkened to 0.4761905.
    Mod_ContentPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                      MasterData& model, int width, juce::Colour accentBase,
                      PanelContent content, ToggleLook toggleLook);
    ~Mod_ContentPanel() override;

    const PanelContent& getContent() const noexcept { return content; }
    // The knob or toggle of a table row by its property letter (nullptr when none).
    MKnobPanel* knob (const juce::String& property) const;
    AniButton* toggle (const juce::String& property) const;
    juce::Component* control (const juce::String& property) const;

    juce::Colour getAccentColour() const noexcept { return accentColour; }
    const juce::Path& getDisplayBackgroundPath() const { return displayBackground.getPath(); }
    bool isPowerButtonOn() const { return titleBar.powerButton.getToggleState(); }

    // After undo and redo: the panel's derived state follows the tree again.
    void refreshAfterSync() override { updatePowerState(); }

    void collectUsedMacros (int used[8]) override;
    int getPanelHeight() override { return panelWidth; }

protected:
    // Power "a", the drag handle "MA" + id and every table row.
    void bindContent (juce::ValueTree& tree);
    // Power on (its click action runs), fold off, knobs back to their defaults with empty
    // slots, toggles back to their defaults with their click actions.
    void resetContent();
    // Every table control enabled exactly when on.
    void enableContent (bool on);
    // The display background as this path, filled with the dark display colour.
    void setDisplayBackground (const juce::Path& p);

    // A body with a display box across its top: the frame laid out, the display enabled
    // while unfolded and on, and, unfolded, the body inside its margin with the display
    // placed in its first 41 px (one less, rounded top corners in the background path).
    struct TopDisplayArea
    {
        bool folded = true;
        int x = 0, y = 0, w = 0, h = 0, rowHeight = 0, top = 0, displayHeight = 0;
        juce::Path background;
    };
    TopDisplayArea layoutTopDisplay (juce::Component& display);
    // Runs f 300 ms from now, unless the panel is gone by then.
    void afterConstruction (std::function<void (Mod_ContentPanel&)> f);

    // A property of the unit changed, by a control, undo, redo or a loaded preset.
    virtual void unitPropertyChanged (const juce::Identifier&) {}
    // A number of the unit tree for drawing: finite, within lo..hi, the default when absent.
    float readUnitValue (const juce::Identifier& id, float lo, float hi, float defaultValue) const;

    juce::DrawablePath displayBackground;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;

    PanelContent content;
    juce::OwnedArray<juce::Component> controls;
    ZvShared<ZvCLAF_IconButton> iconLook;
    ZvShared<ZvCLAF_TxtButton> textLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_ContentPanel)
};

// The title strip colour of a unit type: its theme colour times 0.4761905, truncated.
juce::Colour unitAccentColour (juce::Colour base);
