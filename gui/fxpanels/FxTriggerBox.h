// The trigger box of the panels whose unit is fired by a modulatable switch (triggered
// envelope, repeat, reverse, tape stop): the outlined box around the trigger button, an
// optional side plate right of it (a display or a knob plate), and the caption strip under
// both (an optional toggle at its left, then a filled box holding two captioned number
// boxes). One parameterised layout, sliced from the bottom up like the other effect
// layouts; every size clamps at 0.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/looks/ZvCLAF_SvgButton.h"

class MBtnPanel;
class RackPanelBase;

namespace fxlayout
{
struct TriggerBoxSpec
{
    enum class Side
    {
        none,  // the trigger box takes the whole upper area, both top corners rounded
        half,  // right part trunc(w / 2) + 1 px (a display box)
        fixed  // right part sideWidth px (a knob plate)
    };
    Side side = Side::none;
    int sideWidth = 67;
    // The side plate is outlined with the trigger box (a knob plate) rather than filled (a display).
    bool sideOutlined = false;
    // The trigger button inside the trigger box: insetX px off each side, insetY px off top and bottom.
    int insetX = 28, insetY = 12;
    // The column starts this many px below the margin (the narrow panels).
    int topOffset = 0;

    // Caption strip: a toggle of stripButtonWidth px at its left (-1: the whole strip,
    // 0: none) and 1 px apart from the rest; the rest is a filled box with its bottom-right
    // corner rounded, less captionTrim px at both ends, halved into two caption + box pairs.
    int stripButtonWidth = 0;
    int captionTrim = 0;
    float captionFraction = 0.3f;
    juce::String leftCaption, rightCaption;
};

struct TriggerBoxAreas
{
    juce::Rectangle<int> knobRow, strip, upper, side, triggerBox, trigger, stripButton, stripBox, leftBox, rightBox;
    juce::Path filled;   // filled cards: a display side plate, the strip's box part
    juce::Path outlined; // the 1-px outlines of the trigger box (and of a knob side plate)
    juce::Path captions; // the two captions as glyphs
};

// content: the panel's body; margin, knob-row height and corner from the theme.
TriggerBoxAreas triggerBox (juce::Rectangle<int> content, int margin, int knobRowHeight, float corner,
                            const TriggerBoxSpec& spec);

// Centred one-line glyphs ("Regular" 11, scale down to 0.9) added to the path.
void addCentredLabel (juce::Path& path, const juce::String& text, juce::Rectangle<float> area);
} // namespace fxlayout

// A latching trigger that must not keep running while its unit is off: the user's click
// on the power button switches it off in the same undo step as the power property. The
// panel's own power refresh (undo, redo, loads, the delayed first refresh) only greys it,
// so it never rewrites a stored state nor cuts the redo history.
void switchTriggerOffWithPowerClick (RackPanelBase& panel, MBtnPanel& trigger);

// A panel around a trigger box: its table holds the trigger (a modToggle row), and the
// strip's toggle and two number boxes where it has them; this base lays them out, draws the
// box outlines and captions, wears the trigger's icon and keeps it linked to the editor.
// Derived panels place their knobs and their side plate's content in layoutTriggerPanel.
class FX_TriggerBoxPnl : public FX_TablePnl
{
public:
    struct Parts
    {
        juce::String trigger;           // property of the modToggle row
        juce::String icon;              // "svgname" of the trigger's button ("trig", "repeat", ...)
        bool momentary = false;         // held (on while pressed) or latching
        juce::String stripButton;       // property of the strip's toggle, or empty
        juce::String leftBox, rightBox; // properties of the captioned number boxes, or empty
    };

    FX_TriggerBoxPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&,
                      int width, PanelContent content, fxlayout::TriggerBoxSpec spec, Parts parts);
    ~FX_TriggerBoxPnl() override;

    MBtnPanel& getTrigger() const;
    // The 1-px outlines of the trigger box (and a knob side plate), theme colour 7, always shown.
    juce::DrawablePath& getOutlinePath() noexcept { return outlinePath; }
    const fxlayout::TriggerBoxAreas& getAreas() const noexcept { return areas; }
    const fxlayout::TriggerBoxSpec& getSpec() const noexcept { return spec; }

protected:
    void layoutExtras() override;
    // Runs after the box is laid out, unfolded only.
    virtual void layoutTriggerPanel (const fxlayout::TriggerBoxAreas&) {}
    // Once on screen, the trigger links to the editor's shared values.
    void visibilityChanged() override;

private:
    ZvShared<ZvCLAF_PauseButton> triggerLook;
    juce::DrawablePath outlinePath;
    fxlayout::TriggerBoxSpec spec;
    Parts parts;
    fxlayout::TriggerBoxAreas areas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_TriggerBoxPnl)
};
