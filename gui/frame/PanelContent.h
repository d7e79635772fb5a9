// The declarative form of a unit panel's content: a table of controls, each bound to a
// property of the unit and placed in the panel's body. A panel is then its table plus its
// own drawing; the frame, binding, layout, power state, initialisation and macro marks are
// written once, in FX_TablePnl.
//
//     const PanelContent content {
//         modKnob ("c", 0, "Time", 0.5f, { 0.05f, 0.05f, 0.45f, 0.45f }),
//         modKnob ("d", 1, "Fdbk", 0.3f, { 0.50f, 0.05f, 0.45f, 0.45f }),
//         toggle ("e", "Sync", true, { 0.05f, 0.60f, 0.40f, 0.12f }),
//     };
//
// Areas are fractions of the body (the panel right of its title strip): x, y, width and
// height, each 0..1, so a table fits every lane height.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/FxTextRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class FX_TablePnl;
class FxSelector;

struct PanelControl
{
    enum class Kind
    {
        modKnob,   // modulatable knob: base value "<p>0", slots "<p>1".."<p>6"
        modToggle, // modulatable on/off button, the same property names
        toggle,    // plain on/off button on "<p>"
        numberBox, // segmented value box on "<p>"
        selector   // a selector strip (FxSelector member) on "<p>"
    };

    // Where the panel's layout puts the control: a fraction of the body (area), or a
    // named slot of the panel's layout kit.
    enum class Place
    {
        area,
        upperRow,  // knob rows of the modulation-effect layout, in table order
        lowerRow,
        strip,     // the selector strip (right of a stripLeft control when there is one)
        stripLeft, // left end of the strip
        cardLeft,  // HP/LP card halves
        cardRight,
        cardRest,  // the card right of its label
        toggleRow, // a row of toggles in place of the strip: 56, 56 and the rest, 1 px apart
        readoutUpper, // two knob rows under a read-out box, in table order
        readoutLower,
        half0,     // a knob in the upper or lower half of a narrow panel
        half1,
        column0,   // rows of the narrow panels
        column1,
        column2
    };
    // What power off does to the control: grey it, or hide it.
    enum class Power { enable, hide };

    Kind kind = Kind::toggle;
    juce::String property;
    juce::String name;
    float defaultValue = 0.0f;
    juce::Rectangle<float> area;
    // The knob's index in its unit: the engine publishes its modulation at unit id * 100 + index.
    int knobIndex = 0;
    juce::String tooltip;

    Place place = Place::area;
    Power power = Power::enable;
    TextRule text = TextRule::none;
    // A text of the panel's own (it may read the panel's state); takes the rule's place.
    // synced tells whether the panel's rate sync is on.
    std::function<juce::String (double x, bool synced)> textFn;
    int decimals = -1;               // knob decimal places, where set
    double interval = 0.0;           // knobs: the step of the 0..1 range, 0 for continuous
    juce::NamedValueSet properties;  // component properties of the widget (knob slider, box)
    int numLines = 0;                // number boxes: segments ("numlines"), 0 for the look's own
    std::function<FxSelector*()> makeSelector;
    // Runs after every change of the control's value (message thread).
    std::function<void (FX_TablePnl&)> onChange;
    // Whether Initialize returns it to its default (otherwise the panel does it itself).
    bool resetOnInit = true;
    // A toggle that is the unit's tempo sync: an animated "sync" button; while it is on,
    // the panel's rate and time texts show note values.
    bool rateSync = false;
    // stripLeft: a share of the working width instead of 83 px; strip: the selector's inset
    // at top and bottom (1 px at the sides).
    float stripShare = 0.0f;
    int insetY = 1;
    // Toggles: brighten on hover (a fading AniButton).
    bool hover = false;
    // Number boxes: the value pop-up from the late start (hover time-out 2 s) rather than
    // from the binding (no time-out).
    bool popupAtLateStart = false;

    PanelControl at (Place p) const { auto c = *this; c.place = p; return c; }
    PanelControl withText (TextRule r, int places = -1) const { auto c = *this; c.text = r; c.decimals = places; return c; }
    PanelControl withText (std::function<juce::String (double)> f) const
    {
        auto c = *this;
        c.textFn = [f = std::move (f)] (double x, bool) { return f (x); };
        return c;
    }
    PanelControl withInterval (double step) const { auto c = *this; c.interval = step; return c; }
    PanelControl withProperty (const juce::Identifier& id, const juce::var& v) const
    {
        auto c = *this;
        c.properties.set (id, v);
        return c;
    }
    PanelControl hiddenWhenOff() const { auto c = *this; c.power = Power::hide; return c; }
    PanelControl onChanged (std::function<void (FX_TablePnl&)> f) const { auto c = *this; c.onChange = std::move (f); return c; }
    PanelControl noInitReset() const { auto c = *this; c.resetOnInit = false; return c; }
    PanelControl withPower (Power p) const { auto c = *this; c.power = p; return c; }
    PanelControl stripWidthShare (float share) const { auto c = *this; c.stripShare = share; return c; }
    PanelControl insetVertically (int px) const { auto c = *this; c.insetY = px; return c; }
    PanelControl withHover() const { auto c = *this; c.hover = true; return c; }
    PanelControl popupLate() const { auto c = *this; c.popupAtLateStart = true; return c; }
};

using PanelContent = std::vector<PanelControl>;

inline PanelControl modKnob (juce::String property, int knobIndex, juce::String name, float defaultValue,
                             juce::Rectangle<float> area, juce::String tooltip = {})
{
    PanelControl c;
    c.kind = PanelControl::Kind::modKnob;
    c.property = std::move (property);
    c.knobIndex = knobIndex;
    c.name = std::move (name);
    c.defaultValue = defaultValue;
    c.area = area;
    c.tooltip = std::move (tooltip);
    return c;
}

inline PanelControl modToggle (juce::String property, int index, juce::String name, juce::Rectangle<float> area,
                               juce::String tooltip = {})
{
    auto c = modKnob (std::move (property), index, std::move (name), 0.0f, area, std::move (tooltip));
    c.kind = PanelControl::Kind::modToggle;
    return c;
}

inline PanelControl toggle (juce::String property, juce::String name, bool defaultOn, juce::Rectangle<float> area,
                            juce::String tooltip = {})
{
    PanelControl c;
    c.kind = PanelControl::Kind::toggle;
    c.property = std::move (property);
    c.name = std::move (name);
    c.defaultValue = defaultOn ? 1.0f : 0.0f;
    c.area = area;
    c.tooltip = std::move (tooltip);
    return c;
}

// The "sync" toggle of a synced rate or time, with its look's corner flags ("cnrflg").
inline PanelControl syncToggle (juce::String property, bool defaultOn, juce::String corners,
                                juce::String tooltip = "BPM synced speed")
{
    auto c = toggle (std::move (property), "sync", defaultOn, {}, std::move (tooltip)).withProperty ("cnrflg", corners);
    c.rateSync = true;
    return c;
}

inline PanelControl numberBox (juce::String property, juce::String name, float defaultValue, TextRule text,
                               int numLines, juce::String tooltip)
{
    PanelControl c;
    c.kind = PanelControl::Kind::numberBox;
    c.property = std::move (property);
    c.name = std::move (name);
    c.defaultValue = defaultValue;
    c.text = text;
    c.numLines = numLines;
    c.tooltip = std::move (tooltip);
    return c;
}

// A selector row: the strip is made by make (a member such as SinTriBtn).
template <typename Member>
PanelControl selectorRow (juce::String property, int defaultIndex)
{
    PanelControl c;
    c.kind = PanelControl::Kind::selector;
    c.property = std::move (property);
    c.defaultValue = (float) defaultIndex;
    c.makeSelector = [] () -> FxSelector* { return new Member(); };
    c.power = PanelControl::Power::hide;
    return c;
}
