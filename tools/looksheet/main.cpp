// zv_looksheet: draws every editor look in its main states into contact-sheet PNGs, at 1x
// and 2x, entirely offscreen (no window, no display needed).
//   zv_looksheet [output folder] [--rows NAME,NAME...]
// (default folder: the current one; --rows keeps only the rows whose titles contain a name)
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvKALDO3_ColorTheme.h"
#include "gui/looks/ZvSharedLooks.h"

#include <functional>
#include <iostream>

using namespace juce;

namespace
{
// Renders widgets offscreen, one per cell, and saves the result as PNG files. The cell builders
// only return a caption, a size and a closure; painting waits until renderSheet has placed the
// cells and calls the closures. A component cell makes its look and component inside the closure
// and drops them after painting, so no widget lives from one cell to the next. main installs the
// default look first, builds the rows once, filters them by title, then renders the same list at
// both scales.
struct Cell
{
    String caption;
    int width, height;
    // Runs once per sheet, so twice for a normal run, and must draw the same thing each time. The
    // origin is the cell's top left corner, and drawing is clipped to width by height.
    std::function<void (Graphics&)> paint;
};

struct Row
{
    // Drawn to the left of the row and also matched against the names given to --rows.
    String title;
    std::vector<Cell> cells;
};

// Paints a component at the origin of the graphics context with its own look.
void paintComponent (Graphics& g, Component& c) { c.paintEntireComponent (g, false); }

// Makes a cell that paints one slider without a text box. The closure captures by value because it
// runs long after this function has returned. `setup` is called last before painting, so it can
// replace the 0..1 range, the value, the bounds or the enabled state set here.
template <typename Look>
Cell sliderCell (const String& caption, int w, int h, Slider::SliderStyle style, double value,
                 std::function<void (Slider&)> setup = {})
{
    return { caption, w, h, [=] (Graphics& g)
    {
        ZvShared<Look> look;
        Slider s (style, Slider::NoTextBox);
        s.setLookAndFeel (look);
        s.setRange (0.0, 1.0);
        s.setValue (value, dontSendNotification);
        s.setBounds (0, 0, w, h);
        // An empty std::function throws when called, and the default argument is empty, hence the
        // test.
        if (setup) setup (s);
        paintComponent (g, s);
        // Detaches the look while both objects still exist, so the slider never holds on to a look
        // that is going away.
        s.setLookAndFeel (nullptr);
    } };
}

// Button states that can be shown in a cell. They exclude one another: a button is not drawn as
// both on and hovered, for instance.
enum class State { off, on, hover, down, disabled };

// Gives the word used in captions. `disabled` falls to the default branch, so a new state would be
// captioned "disabled" until it gets its own case.
const char* stateName (State s)
{
    switch (s)
    {
        case State::off: return "off";
        case State::on: return "on";
        case State::hover: return "hover";
        case State::down: return "down";
        default: return "disabled";
    }
}

// Puts a button into one state without a mouse or a click. Toggle and enabled are written for
// every state, which overrides earlier values; hover and down are forced through setState, and the
// other states leave the button's mouse state alone. No notification is sent for the toggle.
void applyState (Button& b, State s)
{
    b.setToggleState (s == State::on, dontSendNotification);
    b.setEnabled (s != State::disabled);
    if (s == State::hover) b.setState (Button::buttonOver);
    if (s == State::down) b.setState (Button::buttonDown);
}

// Base colours for button cells: light fill with dark text when on, dark fill with grey text when
// off. A cell's own setup runs later and may replace them.
void setTextButtonColours (Button& b)
{
    b.setColour (TextButton::buttonOnColourId, Colour (0xffd0d0d0));
    b.setColour (TextButton::buttonColourId, Colour (0xff2c2d2d));
    b.setColour (TextButton::textColourOnId, Colour (0xff393838));
    b.setColour (TextButton::textColourOffId, Colour (0xff949494));
}

// Makes a cell that paints one TextButton, with the same by-value capture as sliderCell. The order
// is colours, bounds, setup, state, paint, so setup can change colours and properties but not the
// toggle or enabled state.
template <typename Look>
Cell buttonCell (const String& caption, int w, int h, const String& text, State state,
                 std::function<void (TextButton&)> setup = {})
{
    return { caption, w, h, [=] (Graphics& g)
    {
        ZvShared<Look> look;
        TextButton b (text);
        b.setLookAndFeel (look);
        setTextButtonColours (b);
        b.setBounds (0, 0, w, h);
        if (setup) setup (b);
        // Comes after setup and writes the enabled flag again. A setup that disables the button
        // would be undone here; pass State::disabled instead.
        applyState (b, state);
        paintComponent (g, b);
        b.setLookAndFeel (nullptr);
    } };
}

// Makes a cell that paints one label, centred and light grey unless `setup` says otherwise. Labels
// have no hover or toggle here, so a plain enabled flag takes the place of State.
template <typename Look>
Cell labelCell (const String& caption, int w, int h, const String& text, bool enabled,
                std::function<void (Label&)> setup = {})
{
    return { caption, w, h, [=] (Graphics& g)
    {
        ZvShared<Look> look;
        Label l ({}, text);
        l.setLookAndFeel (look);
        l.setColour (Label::textColourId, Colour (0xffd0d0d0));
        l.setJustificationType (Justification::centred);
        l.setBounds (0, 0, w, h);
        l.setEnabled (enabled);
        if (setup) setup (l);
        paintComponent (g, l);
        l.setLookAndFeel (nullptr);
    } };
}

// Fills in the two pure virtuals so that a BubbleComponent can be created. bubbleCell calls the
// look's drawBubble directly with a fixed body, so neither the 40 by 16 size nor paintContent
// shapes the picture; the object mainly carries the colours.
struct SampleBubble : BubbleComponent
{
    void getContentSize (int& w, int& h) override { w = 40; h = 16; }
    void paintContent (Graphics&, int, int) override {}
};

// Paints a value bubble through the look, without placing or showing a component. Only the
// template type varies, so the closure needs no captures.
template <typename Look>
Cell bubbleCell (const String& caption)
{
    return { caption, 70, 44, [] (Graphics& g)
    {
        ZvShared<Look> look;
        SampleBubble bubble;
        bubble.setLookAndFeel (look);
        bubble.setColour (BubbleComponent::backgroundColourId, Colour (0xff202020));
        bubble.setColour (BubbleComponent::outlineColourId, Colour (0xffc0c0c0));
        // The tip is at (35, 4), centred over the body: 8 + 54 / 2 = 35. The body starts at y =
        // 12, which leaves 8 pixels for the arrow, and ends at (62, 38) inside the 70 by 44 cell.
        look->drawBubble (g, bubble, { 35.0f, 4.0f }, { 8.0f, 12.0f, 54.0f, 26.0f });
        // The text uses the same rectangle as the bubble body, so the two must be changed
        // together.
        ZvCLAF_Base::drawStyledText (g, "0.50", "Medium", { 8.0f, 12.0f, 54.0f, 26.0f }, 10.5f, Colours::white,
                                     Justification::centred, 1.0f);
        bubble.setLookAndFeel (nullptr);
    } };
}

// Makes a 150 by 26 cell for one popup menu item. No menu is opened: the look's background is
// painted first, then `draw` gets the look itself, as the item functions are called on it
// directly.
template <typename Look>
Cell menuItemCell (const String& caption, std::function<void (Look&, Graphics&, Rectangle<int>)> draw)
{
    return { caption, 150, 26, [=] (Graphics& g)
    {
        ZvShared<Look> look;
        look->drawPopupMenuBackgroundWithOptions (g, 150, 26, PopupMenu::Options());
        draw (*look, g, { 0, 0, 150, 26 });
    } };
}

// Builds the whole list of rows in sheet order. Nothing is painted here, so closures must hold by
// value, or by pointer to a string literal, whatever they need later; a reference to a local of
// this function would dangle by the time the cells are drawn.
std::vector<Row> buildRows()
{
    std::vector<Row> rows;
    const auto theme = getSharedColorTheme();

    {
        Row r { "Knob2_flat", {} };
        for (double v : { 0.0, 0.5, 1.0 })
            r.cells.push_back (sliderCell<ZvCLAF_Knob2_flat> (String (v, 1), 50, 50, Slider::RotaryHorizontalVerticalDrag, v));
        r.cells.push_back (sliderCell<ZvCLAF_Knob2_flat> ("disabled", 50, 50, Slider::RotaryHorizontalVerticalDrag, 0.7,
                                                          [] (Slider& s) { s.setEnabled (false); }));
        r.cells.push_back (sliderCell<ZvCLAF_Knob2_flat> ("\"----\"", 50, 50, Slider::RotaryHorizontalVerticalDrag, 0.7,
                                                          [] (Slider& s) { s.setName ("----"); }));
        // A box that is taller than wide, to show how the round knob is fitted when the sides
        // differ.
        r.cells.push_back (sliderCell<ZvCLAF_Knob2_flat> ("tall", 40, 60, Slider::RotaryHorizontalVerticalDrag, 0.3));
        r.cells.push_back (bubbleCell<ZvCLAF_FlatKnob> ("value bubble"));
        r.cells.push_back (bubbleCell<ZvCLAF_Base> ("base bubble"));
        rows.push_back (std::move (r));
    }
    {
        Row r { "FlatKnob", {} };
        // Common settings for this row. `extra` runs after them, so a cell can rename the slider
        // from "Gain" to "----" or set a property.
        auto knob = [] (const String& caption, double v, std::function<void (Slider&)> extra)
        {
            return sliderCell<ZvCLAF_FlatKnob> (caption, 48, 62, Slider::RotaryHorizontalVerticalDrag, v, [extra] (Slider& s)
            {
                s.setName ("Gain");
                s.setColour (Slider::textBoxTextColourId, Colour (0xffd0d0d0));
                // The plain cells pass {}, which arrives as an empty function and must not be
                // called.
                if (extra) extra (s);
            });
        };
        for (double v : { 0.0, 0.5, 1.0 })
            r.cells.push_back (knob (String (v, 1), v, {}));
        // Covers both sides of the middle, the exact middle, and 0.52, which lies just beside it.
        // Two decimals in the caption keep 0.50 and 0.52 apart.
        for (double v : { 0.2, 0.5, 0.52, 0.8 })
            r.cells.push_back (knob ("center " + String (v, 2), v, [] (Slider& s) { s.getProperties().set ("center", 1); }));
        r.cells.push_back (knob ("fade 0.5", 0.6, [] (Slider& s) { s.getProperties().set ("fade", 0.5); }));
        r.cells.push_back (knob ("fade 1", 0.6, [] (Slider& s) { s.getProperties().set ("fade", 1.0); }));
        r.cells.push_back (knob ("disabled", 0.6, [] (Slider& s) { s.setEnabled (false); }));
        r.cells.push_back (knob ("\"----\"", 0.6, [] (Slider& s) { s.setName ("----"); }));
        rows.push_back (std::move (r));
    }
    {
        Row r { "VerSlider / base", {} };
        // Sets the four colours for the fader cells. Size and style are parameters, so the
        // vertical and horizontal cells go through the same code.
        auto fader = [] (const String& caption, int w, int h, Slider::SliderStyle style, double v, bool enabled)
        {
            return sliderCell<ZvCLAF_VerSlider> (caption, w, h, style, v, [enabled] (Slider& s)
            {
                s.setColour (Slider::rotarySliderOutlineColourId, Colour (0xff101010));
                s.setColour (Slider::trackColourId, Colour (0xff707070));
                s.setColour (Slider::thumbColourId, Colour (0xffd0d0d0));
                s.setColour (Slider::backgroundColourId, Colour (0xff101010));
                s.setEnabled (enabled);
            });
        };
        for (double v : { 0.0, 0.5, 1.0 })
            r.cells.push_back (fader ("vert " + String (v, 1), 30, 100, Slider::LinearVertical, v, true));
        r.cells.push_back (fader ("vert disabled", 30, 100, Slider::LinearVertical, 0.5, false));
        r.cells.push_back (fader ("horiz 0.3", 110, 30, Slider::LinearHorizontal, 0.3, true));
        r.cells.push_back (sliderCell<ZvCLAF_Base> ("base 0.5", 110, 20, Slider::LinearHorizontal, 0.5));
        r.cells.push_back (sliderCell<ZvCLAF_Base> ("base 0.0", 110, 20, Slider::LinearHorizontal, 0.0));
        r.cells.push_back (sliderCell<ZvCLAF_Base> ("base disabled", 110, 20, Slider::LinearHorizontal, 0.5,
                                                    [] (Slider& s) { s.setEnabled (false); }));
        rows.push_back (std::move (r));
    }
    {
        Row r { "ModKnob", {} };
        // `theme` is taken by reference, which is fine because `slot` is only called inside this
        // block. The stored closure does not keep it: the colour is copied into `c` when the cell
        // is made. `src` stays a raw pointer and so must be a string literal.
        auto slot = [&theme] (const String& caption, double depth, const char* src, int pol, int indicator, bool enabled)
        {
            return sliderCell<ZvCLAF_ModKnob> (caption, 24, 24, Slider::RotaryHorizontalVerticalDrag, depth,
                                               [=, c = theme->lfoColour] (Slider& s)
            {
                // sliderCell has already applied `depth` to a 0..1 range, where 40 is clamped to
                // 1. The range is therefore widened first and the value set again, which gives 40.
                s.setRange (-100.0, 100.0);
                s.setValue (depth, dontSendNotification);
                s.getProperties().set ("modsrc", src);
                s.getProperties().set ("polindex", pol);
                s.getProperties().set ("indicator", indicator);
                s.setColour (Slider::trackColourId, c);
                s.setColour (Slider::textBoxTextColourId, c.brighter (0.2f));
                s.setColour (Slider::textBoxBackgroundColourId, Colours::black);
                s.setColour (Slider::textBoxOutlineColourId, Colour (0x99ffffff));
                s.setEnabled (enabled);
            });
        };
        // The one cell in this row whose source is "-" and not "10100"; its depth is still 40.
        r.cells.push_back (slot ("empty", 40.0, "-", 0, 0, true));
        // Both ends of the range, zero, and 3 as a depth close to zero. The cast to int gives
        // captions such as "uni -40".
        for (double d : { -100.0, -40.0, 0.0, 3.0, 40.0, 100.0 })
            r.cells.push_back (slot ("uni " + String ((int) d), d, "10100", 0, 0, true));
        for (double d : { -60.0, 60.0, 100.0 })
            r.cells.push_back (slot ("bi " + String ((int) d), d, "10100", 1, 0, true));
        r.cells.push_back (slot ("indicator", 40.0, "10100", 0, 1, true));
        r.cells.push_back (slot ("disabled", 40.0, "10100", 0, 0, false));
        rows.push_back (std::move (r));
    }
    {
        Row r { "BndPathBtn", {} };
        for (int idx = 0; idx < 6; ++idx)
        {
            // Indices 0 and 1 use a wide 208 by 63 box, 2 to 5 a 101 by 79 box. With two states
            // each, the loop adds 12 cells.
            const int w = idx < 2 ? 208 : 101, h = idx < 2 ? 63 : 79;
            for (auto st : { State::off, State::on })
                r.cells.push_back (buttonCell<ZvCLAF_BndPathBtn> (String (idx) + " " + stateName (st), w, h, {}, st,
                                                                  [idx] (TextButton& b) { b.getProperties().set ("idx", idx); }));
        }
        r.cells.push_back (buttonCell<ZvCLAF_BndPathBtn> ("3 fade 0.5", 101, 79, {}, State::off,
                                                          [] (TextButton& b) { b.getProperties().set ("idx", 3);
                                                                               b.getProperties().set ("fade", 0.5); }));
        // An index outside the 0..5 used by the loop, so the sheet also shows what this look does
        // with such a value.
        r.cells.push_back (buttonCell<ZvCLAF_BndPathBtn> ("idx 9", 101, 79, {}, State::on,
                                                          [] (TextButton& b) { b.getProperties().set ("idx", 9); }));
        rows.push_back (std::move (r));
    }
    {
        Row r { "ModeButton", {} };
        for (auto st : { State::off, State::on, State::hover, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_ModeButton> (stateName (st), 56, 22, "PRE", st));
        // Same look as the cells before it, but with font face and height given as component
        // properties.
        r.cells.push_back (buttonCell<ZvCLAF_ModeButton> ("Bold 14", 56, 22, "POST", State::on, [] (TextButton& b)
                                                          { b.getProperties().set ("fontface", "Bold");
                                                            b.getProperties().set ("fnth", 14); }));
        r.cells.push_back (buttonCell<ZvCLAF_MenuButton2> ("menu off", 26, 20, {}, State::off,
                                                           [] (TextButton& b) { b.getProperties().set ("svgname", "menu"); }));
        r.cells.push_back (buttonCell<ZvCLAF_MenuButton2> ("menu on", 26, 20, {}, State::on,
                                                           [] (TextButton& b) { b.getProperties().set ("svgname", "menu"); }));
        r.cells.push_back (buttonCell<ZvCLAF_MenuButton2> ("menu hover", 26, 20, {}, State::hover,
                                                           [] (TextButton& b) { b.getProperties().set ("svgname", "menu"); }));
        // Leaves the svgname property unset, unlike the three menu cells before it.
        r.cells.push_back (buttonCell<ZvCLAF_MenuButton2> ("no name", 26, 20, {}, State::on));
        rows.push_back (std::move (r));
    }
    {
        Row r { "FilterModeButton", {} };
        // The mode name serves as both the caption and the button text handed to the look.
        for (auto* mode : { "LP", "BP", "HP", "NOTCH", "LO", "BELL", "HI" })
            r.cells.push_back (buttonCell<ZvCLAF_FilterModeButton> (mode, 36, 26, mode, State::off));
        for (auto st : { State::on, State::hover, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_FilterModeButton> (String ("LP ") + stateName (st), 36, 26, "LP", st));
        // The same letters as the "LP" cells but in lower case, in the on state, to be compared
        // with "LP on".
        r.cells.push_back (buttonCell<ZvCLAF_FilterModeButton> ("\"lp\"", 36, 26, "lp", State::on));
        r.cells.push_back (buttonCell<ZvCLAF_FilterModeButton> ("BELL 80 high", 80, 80, "BELL", State::on));
        rows.push_back (std::move (r));
    }
    {
        Row r { "TxtButton", {} };
        // The corner properties are the same in all five states, so these cells differ by state
        // alone.
        for (auto st : { State::off, State::on, State::hover, State::down, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_TxtButton> (stateName (st), 40, 22, "sync", st, [] (TextButton& b)
                                                             { b.getProperties().set ("cnr", 4.0);
                                                               b.getProperties().set ("cnrflg", "1111"); }));
        // Here the state is fixed and the four-character flag string varies. The closure keeps
        // just the pointer, which is valid because the strings are literals.
        for (auto* flags : { "1100", "0011", "1001" })
            r.cells.push_back (buttonCell<ZvCLAF_TxtButton> (flags, 40, 22, "M", State::on, [flags] (TextButton& b)
                                                             { b.getProperties().set ("cnr", 6.0);
                                                               b.getProperties().set ("cnrflg", flags); }));
        r.cells.push_back (buttonCell<ZvCLAF_TxtButton> ("\"----\" on", 40, 22, "----", State::on));
        rows.push_back (std::move (r));
    }
    {
        Row r { "DirButton", {} };
        // Texts longer than four characters get 80 pixels, the rest 40: "Menu" has exactly four
        // and stays at 40, "Save as new" has eleven and gets 80.
        for (auto* c : { ">", "<", ">>", "<<", "><1", "><2", "?", "??", "Menu", "Save as new" })
            r.cells.push_back (buttonCell<ZvCLAF_DirButton> (c, String (c).length() > 4 ? 80 : 40, 28, c, State::off));
        for (auto st : { State::on, State::down, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_DirButton> (String ("> ") + stateName (st), 40, 28, ">", st));
        rows.push_back (std::move (r));
    }
    {
        Row r { "ArrowButton", {} };
        for (auto st : { State::off, State::hover, State::down, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_ArrowButton> (String ("< ") + stateName (st), 24, 24, "<", st));
        r.cells.push_back (buttonCell<ZvCLAF_ArrowButton> ("> off", 24, 24, ">", State::off));
        rows.push_back (std::move (r));
    }
    // Splits the 22 icon keys over two rows of eleven: "Sync" to "Trash" in A, "Trash2" to "Diam"
    // in B. The 11 is written into the loop bounds, so a key added to the list is not drawn until
    // they change, and a key removed would make row B read past the end.
    for (int half = 0; half < 2; ++half)
    {
        Row r { half == 0 ? "IconButton A" : "IconButton B", {} };
        const char* keys[] = { "Sync", "Phi", "Exp", "Sat", "sc", "lin", "Ext", "Open", "Close", "Connect", "Trash", "Trash2",
                               "Dice", "Add", "xfb", "inv", "PP", "Duck", "Bi", "Rev", "Cross", "Diam" };
        for (size_t k = (size_t) half * 11; k < (size_t) half * 11 + 11; ++k)
            r.cells.push_back (buttonCell<ZvCLAF_IconButton> (keys[k], 28, 28, keys[k], State::off));
        // Variants that are not tied to a new key are added once, after the second half.
        if (half == 1)
        {
            r.cells.push_back (buttonCell<ZvCLAF_IconButton> ("sc on", 28, 28, "sc", State::on, [] (TextButton& b)
                                                              { b.getProperties().set ("cnr", 4.0);
                                                                b.getProperties().set ("cnrflg", "1111"); }));
            r.cells.push_back (buttonCell<ZvCLAF_IconButton> ("scale .5", 28, 28, "Dice", State::off, [] (TextButton& b)
                                                              { b.getProperties().set ("scale", 0.5); }));
            r.cells.push_back (buttonCell<ZvCLAF_IconButton> ("disabled", 28, 28, "Sync", State::disabled));
        }
        rows.push_back (std::move (r));
    }
    {
        Row r { "PresetButton", {} };
        // Replaces all four base colours from setTextButtonColours, which works because setup runs
        // after them.
        auto bar = [] (TextButton& b)
        {
            b.setColour (TextButton::buttonColourId, Colour (0xff424547));
            b.setColour (TextButton::buttonOnColourId, Colour (0xffcccccc));
            b.setColour (TextButton::textColourOffId, Colour (0xffc0c0c0));
            // Alpha is zero, so this colour is fully transparent.
            b.setColour (TextButton::textColourOnId, Colour (0x00000000));
        };
        for (auto* c : { "Menu", "<", ">", "Undo", "Redo" })
            r.cells.push_back (buttonCell<ZvCLAF_PresetButton> (c, 40, 30, c, State::off, bar));
        for (auto st : { State::off, State::on, State::hover, State::down, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_PresetButton> (String ("Save ") + stateName (st), 56, 30, "Save", st, bar));
        // A text longer than "Save" in a box of 30 pixels instead of 56, to show how the look
        // handles tight space.
        r.cells.push_back (buttonCell<ZvCLAF_PresetButton> ("squeezed", 30, 30, "Save as", State::off, bar));
        rows.push_back (std::move (r));
    }
    {
        Row r { "GridButton", {} };
        for (auto st : { State::off, State::on, State::hover, State::down, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_GridButton> (stateName (st), 22, 22, {}, st, [] (TextButton& b)
            {
                b.setColour (TextButton::buttonColourId, Colour (0xff171819));
                b.setColour (TextButton::textColourOnId, Colour (0xff2cb4ad));
                b.setColour (TextButton::textColourOffId, Colour (0xff404040));
                b.setColour (TextButton::buttonOnColourId, Colour (0xff606060));
            }));
        rows.push_back (std::move (r));
    }
    {
        Row r { "ShapeButton", {} };
        // The look's own table gives the captions, and the button text is the shape index as a
        // string. Shape 2 is the one drawn in the on state. shapeNames must have at least
        // numShapes entries.
        for (int k = 0; k < ZvCLAF_ShapeButton::numShapes; ++k)
            r.cells.push_back (buttonCell<ZvCLAF_ShapeButton> (ZvCLAF_ShapeButton::shapeNames[k], 28, 20, String (k),
                                                               k == 2 ? State::on : State::off));
        for (auto st : { State::hover, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_ShapeButton> (stateName (st), 28, 20, "4", st));
        // The button text here is not a number, unlike the index strings in the other cells.
        r.cells.push_back (buttonCell<ZvCLAF_ShapeButton> ("\"x\"", 28, 20, "x", State::off));
        r.cells.push_back (buttonCell<ZvCLAF_ShapeButton> ("connected", 28, 20, "5", State::off, [] (TextButton& b)
                                                           { b.setConnectedEdges (Button::ConnectedOnLeft); }));
        rows.push_back (std::move (r));
    }
    {
        Row r { "RangeSlider", {} };
        auto range = [] (const String& caption, int w, double a, double b, bool enabled)
        {
            return sliderCell<ZvCLAF_RangeSlider> (caption, w, 18, Slider::TwoValueHorizontal, 0.0, [=] (Slider& s)
            {
                // The range must be set before the two values. Under sliderCell's 0..1 range the
                // pair 2 and 9 would be clamped to 1 and 1.
                s.setRange (0.0, 15.0, 1.0);
                s.setMinAndMaxValues (a, b, dontSendNotification);
                s.setColour (Slider::thumbColourId, Colour (0xff915da3).brighter (0.6f));
                s.setColour (Slider::backgroundColourId, Colour (0xff171819));
                s.setEnabled (enabled);
            });
        };
        r.cells.push_back (range ("steps 2..9", 224, 2, 9, true));
        // Both thumbs on the same step, the narrowest selection possible.
        r.cells.push_back (range ("steps 5..5", 224, 5, 5, true));
        r.cells.push_back (range ("disabled", 224, 0, 15, false));
        r.cells.push_back (range ("832 wide 3..6", 832, 3, 6, true));
        rows.push_back (std::move (r));
    }
    {
        Row r { "Numbox / 2 / 3", {} };
        // The first argument carries a type and nothing else. Callers pass a null pointer to the
        // look class, `Look` is recovered from its type, and the pointer is never read. This lets
        // one lambda serve three look classes.
        auto box = [] (auto* lookTag, const String& caption, double v, std::function<void (Slider&)> extra)
        {
            using Look = std::remove_pointer_t<decltype (lookTag)>;
            return sliderCell<Look> (caption, 60, 18, Slider::RotaryHorizontalVerticalDrag, v, [extra] (Slider& s)
            {
                s.setNumDecimalPlacesToDisplay (2);
                s.setColour (Slider::textBoxBackgroundColourId, Colour (0xff171819));
                s.setColour (Slider::textBoxOutlineColourId, Colour (0xff707070));
                s.setColour (Slider::thumbColourId, Colour (0xff00a960));
                if (extra) extra (s);
            });
        };
        r.cells.push_back (box ((ZvCLAF_Numbox*) nullptr, "uni 0.30", 0.3, {}));
        // The property for the two-sided display is "biflag" in the Numbox and Numbox2 cells but
        // "bi" in the Numbox3 cells further down; the names are not interchangeable here.
        r.cells.push_back (box ((ZvCLAF_Numbox*) nullptr, "bi 0.70 outline", 0.7, [] (Slider& s)
                                { s.getProperties().set ("biflag", 1); s.getProperties().set ("outline", 1); }));
        r.cells.push_back (box ((ZvCLAF_Numbox*) nullptr, "prefix \"R\"", 0.45, [] (Slider& s)
                                { s.getProperties().set ("preval", "R"); }));
        r.cells.push_back (box ((ZvCLAF_Numbox*) nullptr, "disabled", 0.45, [] (Slider& s)
                                { s.getProperties().set ("outline", 1); s.setEnabled (false); }));
        r.cells.push_back (box ((ZvCLAF_Numbox2*) nullptr, "2: uni 0.60", 0.6, {}));
        r.cells.push_back (box ((ZvCLAF_Numbox2*) nullptr, "2: bi 0.25", 0.25, [] (Slider& s)
                                { s.getProperties().set ("biflag", 1); }));
        r.cells.push_back (box ((ZvCLAF_Numbox3*) nullptr, "3: uni 0.60", 0.6, {}));
        r.cells.push_back (box ((ZvCLAF_Numbox3*) nullptr, "3: bi 0.20", 0.2, [] (Slider& s)
                                { s.getProperties().set ("bi", 1); }));
        r.cells.push_back (box ((ZvCLAF_Numbox3*) nullptr, "3: bi 0.85", 0.85, [] (Slider& s)
                                { s.getProperties().set ("bi", 1); }));
        r.cells.push_back (box ((ZvCLAF_Numbox3*) nullptr, "3: disabled", 0.6, [] (Slider& s) { s.setEnabled (false); }));
        rows.push_back (std::move (r));
    }
    {
        Row r { "SvgButton", {} };
        // The icon name goes in the svgname property and the button text stays empty. `name`
        // points to a literal, so keeping the pointer in the closure is fine.
        for (auto* name : { "power", "power2", "menu", "<", ">", "mod", "show", "sync", "rev", "lock", "del" })
            r.cells.push_back (buttonCell<ZvCLAF_SvgButton> (name, 24, 24, {}, State::off, [name] (TextButton& b)
                                                             { b.getProperties().set ("svgname", name); }));
        for (auto st : { State::on, State::hover, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_SvgButton> (String ("minimize ") + stateName (st), 24, 24, {}, st,
                                                             [] (TextButton& b) { b.getProperties().set ("svgname", "minimize"); }));
        // Sets a scale and its own text colours on top of the icon name, in a box of 27 pixels
        // instead of 24.
        r.cells.push_back (buttonCell<ZvCLAF_SvgButton> ("power2 0.8 on", 27, 27, {}, State::on, [] (TextButton& b)
        {
            b.getProperties().set ("svgname", "power2");
            b.getProperties().set ("scale", 0.8);
            b.setColour (TextButton::textColourOnId, Colour (0xffeeeeee));
            b.setColour (TextButton::textColourOffId, Colour (0xff000000));
        }));
        rows.push_back (std::move (r));
    }
    {
        Row r { "PauseButton / StgButton", {} };
        // Four icons in two states make eight cells, with off and on side by side for each icon.
        for (auto* name : { "pause", "reverse", "repeat", "trig" })
            for (auto st : { State::off, State::on })
                r.cells.push_back (buttonCell<ZvCLAF_PauseButton> (String (name) + " " + stateName (st), 28, 28, {}, st,
                                                                   [name] (TextButton& b) { b.getProperties().set ("svgname", name); }));
        for (auto st : { State::off, State::on, State::disabled })
            r.cells.push_back (buttonCell<ZvCLAF_StgButton> (String ("stage ") + stateName (st), 28, 18, "8", st,
                                                             [] (TextButton& b) { b.setConnectedEdges (Button::ConnectedOnLeft); }));
        rows.push_back (std::move (r));
    }
    {
        Row r { "TpWavBtn / PlyFxButton", {} };
        // The text is wrapped in a String so that == compares characters; on two char pointers it
        // would compare addresses.
        for (auto* wave : { "0", "4", "12", "13" })
            r.cells.push_back (buttonCell<ZvCLAF_TpWavBtn> (String ("wave ") + wave, 36, 22, wave,
                                                            String (wave) == "4" ? State::on : State::off));
        // Three types with four waves each make twelve cells. Wave 3 is the one shown on, so every
        // type has one lit cell.
        for (int typ = 0; typ < 3; ++typ)
            for (int wave : { 0, 3, 5, 8 })
                r.cells.push_back (buttonCell<ZvCLAF_PlyFxButton> ("typ " + String (typ) + " #" + String (wave), 34, 34, {},
                                                                   wave == 3 ? State::on : State::off, [typ, wave] (TextButton& b)
                                                                   { b.getProperties().set ("typ", typ);
                                                                     b.getProperties().set ("wave", wave); }));
        rows.push_back (std::move (r));
    }
    {
        Row r { "Labels", {} };
        // This cell and the CornerLabel at the end of the row are given no text, so what they show
        // comes from the look.
        r.cells.push_back (labelCell<ZvCLAF_InfoSvgLabel> ("InfoSvgLabel", 40, 20, {}, true));
        r.cells.push_back (labelCell<ZvCLAF_VerticalLabel> ("VerticalLabel", 20, 90, "ROUTING", true));
        r.cells.push_back (labelCell<ZvCLAF_VerticalLabel> ("disabled", 20, 90, "ROUTING", false));
        r.cells.push_back (labelCell<ZvCLAF_Label> ("Label fnth 14", 90, 20, "Shaper", true));
        r.cells.push_back (labelCell<ZvCLAF_Base> ("base", 90, 20, "Label text", true));
        r.cells.push_back (labelCell<ZvCLAF_Base> ("base disabled", 90, 20, "Label text", false));
        r.cells.push_back (labelCell<ZvCLAF_McrLabel> ("McrLabel", 90, 20, "Macro 1", true));
        r.cells.push_back (labelCell<ZvCLAF_McrLabel> ("McrLabel empty", 90, 20, {}, true));
        r.cells.push_back (labelCell<ZvCLAF_McrLabel> ("McrLabel disabled", 90, 20, "Macro 1", false));
        // Same look as the cells before it, with font face and height overridden through
        // properties.
        r.cells.push_back (labelCell<ZvCLAF_McrLabel> ("SemiBold 12", 90, 20, "Macro 2", true, [] (Label& l)
                                                       { l.getProperties().set ("fontface", "SemiBold");
                                                         l.getProperties().set ("fnth", 12); }));
        r.cells.push_back (labelCell<ZvCLAF_TooltipLabel> ("TooltipLabel", 200, 20, "Drag onto a knob to modulate it", true,
                                                           [] (Label& l) { l.setJustificationType (Justification::centredLeft); }));
        r.cells.push_back (labelCell<ZvCLAF_CornerLabel> ("CornerLabel", 28, 28, {}, true));
        rows.push_back (std::move (r));
    }
    {
        Row r { "Fonts", {} };
        // Draws text straight through the static helper, with no component or look object, so the
        // cells are written out by hand. The face name is both the caption and the argument under
        // test.
        for (auto* face : { "Thin", "Regular", "Medium", "SemiBold", "Bold", "Black", "Other" })
            r.cells.push_back ({ face, 96, 20, [face] (Graphics& g)
            {
                ZvCLAF_Base::drawStyledText (g, "Arimo 13 pt", face, { 0.0f, 0.0f, 96.0f, 20.0f }, 13.0f,
                                             Colour (0xffdddddd), Justification::centred, 1.0f);
            } });
        rows.push_back (std::move (r));
    }
    {
        Row r { "Menus", {} };
        // Adds two cells per call, the base look and the popup menu look with the same flags, so
        // they sit next to each other. `r` is held by reference and must not have been moved yet;
        // the cells themselves copy the flags.
        auto both = [&r] (const String& caption, bool sep, bool active, bool hi, bool tick, bool sub)
        {
            r.cells.push_back (menuItemCell<ZvCLAF_Base> ("base " + caption, [=] (ZvCLAF_Base& lf, Graphics& g, Rectangle<int> a)
            { lf.drawPopupMenuItem (g, a, sep, active, hi, tick, sub, "Duplicate", {}, nullptr, nullptr); }));
            r.cells.push_back (menuItemCell<ZvCLAF_PopupMenu> ("panel " + caption, [=] (ZvCLAF_PopupMenu& lf, Graphics& g, Rectangle<int> a)
            {
                // Menu items are drawn without a component that could hold colours, so they are
                // set on the look before drawing.
                lf.setColour (PopupMenu::textColourId, Colour (0xffd0d0d0));
                lf.setColour (PopupMenu::highlightedBackgroundColourId, Colour (0xff606060));
                lf.setColour (PopupMenu::highlightedTextColourId, Colours::white);
                lf.drawPopupMenuItem (g, a, sep, active, hi, tick, sub, "Duplicate", "Ctrl+D", nullptr, nullptr);
            }));
        };
        both ("item", false, true, false, false, false);
        both ("highlighted", false, true, true, false, false);
        both ("ticked", false, true, false, true, false);
        both ("sub-menu", false, true, false, false, true);
        // Inactive and highlighted at once, which shows how the look treats the pointer resting on
        // an item that cannot be chosen.
        both ("inactive", false, false, true, false, false);
        both ("separator", true, true, false, false, false);
        rows.push_back (std::move (r));
    }
    {
        Row r { "Scroll bar / window", {} };
        for (bool over : { false, true })
            r.cells.push_back ({ over ? "thumb hover" : "thumb", 120, 10, [over] (Graphics& g)
            {
                ZvShared<ZvCLAF_Base> look;
                ScrollBar bar (false);
                bar.setLookAndFeel (look);
                bar.setColour (ScrollBar::thumbColourId, Colour (0xff505050));
                // A horizontal bar of 120 pixels with the thumb from 30 to 80. The mouse flags are
                // passed by hand, as there is no real pointer: `over` varies and pressed stays
                // false.
                look->drawScrollbar (g, bar, 0, 0, 120, 10, false, 30, 50, over, false);
                bar.setLookAndFeel (nullptr);
            } });
        // The caption test relies on JUCE's values for these constants: minimise is 1, maximise 2,
        // and close, which is 4, takes the last branch.
        for (int type : { DocumentWindow::minimiseButton, DocumentWindow::maximiseButton, DocumentWindow::closeButton })
            for (auto st : { State::off, State::hover, State::on })
                r.cells.push_back ({ String (type == 1 ? "min " : type == 2 ? "max " : "close ") + stateName (st), 30, 25,
                                     [type, st] (Graphics& g)
                {
                    ZvShared<ZvCLAF_Base> look;
                    // The look hands over a new button that the caller must delete, so it goes
                    // straight into a unique_ptr. Declared after `look`, it is also destroyed
                    // before it.
                    std::unique_ptr<Button> b (look->createDocumentWindowButton (type));
                    b->setBounds (0, 0, 30, 25);
                    applyState (*b, st);
                    paintComponent (g, *b);
                } });
        rows.push_back (std::move (r));
    }
    {
        Row r { "Theme colours", {} };
        // The caption is the index passed to colourAt, so a swatch can be traced back to its
        // entry. The closure takes its own copy of what getSharedColorTheme returns and does not
        // use the local `theme` above, which is gone when the cells are painted.
        for (int i = 0; i < ZvKALDO3_ColorTheme::numColours; ++i)
            r.cells.push_back ({ String (i), 30, 18, [i, theme = getSharedColorTheme()] (Graphics& g)
            {
                g.setColour (theme->colourAt (i));
                g.fillRect (0, 0, 30, 18);
            } });
        rows.push_back (std::move (r));
    }
    return rows;
}

// Works in two passes: the first places every cell and finds the sheet size, the second creates
// the image and paints. Layout is in unscaled units, so both scales get the same arrangement. If
// no rows are left, the result is a bare 120 by 10 sheet, times the scale.
Image renderSheet (const std::vector<Row>& rows, float scale)
{
    const int titleWidth = 120, gap = 10, captionHeight = 14, wrapWidth = 1560, margin = 10;
    int sheetWidth = titleWidth;

    // Lay the cells out in rows that wrap at the sheet width.
    struct Placed { const Cell* cell; int x, y; };
    // Holds pointers to the cells inside `rows`, so that list must not change until painting is
    // done.
    std::vector<Placed> placed;
    std::vector<std::pair<String, int>> titles;
    int y = margin;
    for (auto& row : rows)
    {
        // The height is noted before any wrapping, so the title stands level with the first line
        // of its row.
        titles.push_back ({ row.title, y });
        int x = titleWidth, lineHeight = 0;
        for (auto& cell : row.cells)
        {
            // The second condition keeps the first cell of a line in place even if it is too wide,
            // which avoids an empty line. Example from the RangeSlider row: after three cells of
            // 224, x is 120 + 3 * 234 = 822, and 822 + 832 = 1654 exceeds 1550, so the last cell
            // moves to a new line at x = 120.
            if (x + cell.width > wrapWidth - margin && x > titleWidth)
            {
                x = titleWidth;
                y += lineHeight + captionHeight + gap;
                lineHeight = 0;
            }
            placed.push_back ({ &cell, x, y });
            // Narrow cells still take 56 pixels to leave room for the caption: a 24-pixel cell
            // moves x on by 66, a 110-pixel one by 120.
            x += jmax (cell.width, 56) + gap;
            sheetWidth = jmax (sheetWidth, x + margin);
            lineHeight = jmax (lineHeight, cell.height);
        }
        // Closes the row with a double gap. After the last row, y is also the height of the sheet.
        y += lineHeight + captionHeight + gap * 2;
    }

    // The software image type keeps the pixels in ordinary memory, so no native graphics surface
    // is needed. The image is cleared on creation.
    Image image (Image::ARGB, roundToInt ((float) sheetWidth * scale), roundToInt ((float) y * scale), true,
                 SoftwareImageType());
    Graphics g (image);
    // From here on all coordinates are unscaled. At 2x the widgets are drawn at double resolution,
    // not enlarged from the 1x picture.
    g.addTransform (AffineTransform::scale (scale));
    g.fillAll (Colour (0xff303335));

    for (auto& [title, ty] : titles)
        ZvCLAF_Base::drawStyledText (g, title, "SemiBold", { (float) margin, (float) ty, (float) (titleWidth - margin), 16.0f },
                                     11.0f, Colour (0xffd0d0d0), Justification::centredLeft, 0.7f);

    for (auto& p : placed)
    {
        const auto& c = *p.cell;
        g.setColour (Colour (0xff4b4a4a));
        // A backing plate that shows as a 2-pixel frame around the cell. It has to be drawn before
        // the clip below is set.
        g.fillRect (p.x - 2, p.y - 2, c.width + 4, c.height + 4);
        {
            // Restores origin, clip and colour at the end of the braces. Without it the offsets
            // would add up from cell to cell, and the caption would be clipped away.
            Graphics::ScopedSaveState save (g);
            g.setOrigin (p.x, p.y);
            // Keeps a look that draws outside its bounds from spilling over its neighbours.
            g.reduceClipRegion (0, 0, c.width, c.height);
            c.paint (g);
        }
        // Back in sheet coordinates, 2 pixels under the cell. The box is 8 wider than the space
        // reserved for the cell and starts 4 to the left, so it stays inside the 10-pixel gap.
        ZvCLAF_Base::drawStyledText (g, c.caption, "Regular",
                                     { (float) p.x - 4.0f, (float) (p.y + c.height + 2), (float) jmax (c.width, 56) + 8.0f, 12.0f },
                                     8.0f, Colour (0xffa0a0a0), Justification::centredLeft, 0.6f);
    }
    return image;
}
}

// Returns 0 when both sheets were written and 1 when the folder or a sheet failed.
int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last: JUCE's GUI classes need it for as long as they
    // are in use.
    ScopedJuceInitialiser_GUI juceInit;

    File folder = File::getCurrentWorkingDirectory();
    StringArray only;
    for (int i = 1; i < argc; ++i)
    {
        const String arg (argv[i]);
        // Takes the following argument as a comma-separated list, so "Knob,Menus" adds two names.
        // A repeated --rows adds to the list, whereas a later folder argument replaces an earlier
        // one.
        if (arg == "--rows" && i + 1 < argc)
            only.addTokens (argv[++i], ",", {});
        else
            folder = File::getCurrentWorkingDirectory().getChildFile (arg);
    }
    // An existing folder counts as success, and missing parent folders are created as well.
    if (! folder.createDirectory())
    {
        std::cerr << "zv_looksheet: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    int result = 0;
    {
        // The common look resolves every font, as it does in the editor.
        auto base = getSharedClafBase();
        // Must be in place before the cells are painted, since text is drawn through the shared
        // helpers and some components get no look of their own.
        zvSetDefaultLook (base);
        auto rows = buildRows();
        if (! only.isEmpty())
            rows.erase (std::remove_if (rows.begin(), rows.end(), [&only] (const Row& r)
            {
                // One matching name is enough to keep a row, and case is ignored: "knob" keeps
                // Knob2_flat, FlatKnob and ModKnob.
                for (auto& name : only)
                    if (r.title.containsIgnoreCase (name))
                        return false;
                return true;
            }), rows.end());

        // Both passes paint the same rows, so the closures run again for the second sheet. The
        // files are looks-1x.png and looks-2x.png.
        for (float scale : { 1.0f, 2.0f })
        {
            const auto file = folder.getChildFile ("looks-" + String ((int) scale) + "x.png");
            // FileOutputStream appends to an existing file, so an old sheet has to go first or the
            // new PNG would land behind it.
            file.deleteFile();
            FileOutputStream out (file);
            PNGImageFormat png;
            // The order matters: if the file did not open, the sheet is not rendered at all.
            if (! out.openedOk() || ! png.writeImageToStream (renderSheet (rows, scale), out))
            {
                std::cerr << "zv_looksheet: cannot write " << file.getFullPathName() << "\n";
                // Remembers the failure but goes on, so one sheet that cannot be written does not
                // cost the other.
                result = 1;
                continue;
            }
            std::cout << file.getFullPathName() << "\n";
        }
        // Takes the default look away while `base` is still in scope and JUCE is still
        // initialised.
        zvSetDefaultLook (nullptr);
    }
    return result;
}
