// The declarative form of a unit panel's content: a table of controls, each bound to a
// property of the unit and placed in the panel's body. A panel is then its table plus its
// own drawing; the frame, binding, layout, power state, initialisation and macro marks are
// written once, in FX_TablePnl.
//
//     const PanelContent content {
//         modKnob ("c", 0, "Time", 0.5f, { 0.05f, 0.05f, 0.45f, 0.45f }),
//         modKnob ("d", 1, "Fdbk", 0.3f, { 0.50f, 0.05f, 0.45f, 0.45f }),
//         toggle ("e", "Sync", true, { 0.05f, 0.60f, 0.40f, 0.12f }),
//         choice ("b", { "L", "R" }, 0, { 0.05f, 0.80f, 0.90f, 0.12f }),
//     };
//
// Areas are fractions of the body (the panel right of its title strip): x, y, width and
// height, each 0..1, so a table fits every lane height.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

struct PanelControl
{
    enum class Kind
    {
        modKnob,   // modulatable knob: base value "<p>0", slots "<p>1".."<p>6"
        modToggle, // modulatable on/off button, the same property names
        toggle,    // plain on/off button on "<p>"
        choice,    // a row of buttons writing the index of the one pressed to "<p>"
        slider     // plain horizontal value bar on "<p>"
    };

    Kind kind = Kind::toggle;
    juce::String property;
    juce::String name;
    float defaultValue = 0.0f;
    juce::Rectangle<float> area;
    // The knob's index in its unit: the engine publishes its modulation at unit id * 100 + index.
    int knobIndex = 0;
    juce::StringArray choices;
    juce::String tooltip;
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

inline PanelControl choice (juce::String property, juce::StringArray choices, int defaultIndex,
                            juce::Rectangle<float> area, juce::String tooltip = {})
{
    PanelControl c;
    c.kind = PanelControl::Kind::choice;
    c.property = std::move (property);
    c.choices = std::move (choices);
    c.defaultValue = (float) defaultIndex;
    c.area = area;
    c.tooltip = std::move (tooltip);
    return c;
}

inline PanelControl slider (juce::String property, juce::String name, float defaultValue, juce::Rectangle<float> area,
                            juce::String tooltip = {})
{
    PanelControl c;
    c.kind = PanelControl::Kind::slider;
    c.property = std::move (property);
    c.name = std::move (name);
    c.defaultValue = defaultValue;
    c.area = area;
    c.tooltip = std::move (tooltip);
    return c;
}
