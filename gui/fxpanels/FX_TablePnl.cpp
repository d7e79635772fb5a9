// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_TablePnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/MBtnPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "dsp/utility/NearlyEqual.h"
#include "gui/widgets/ZvBinding.h"
#include "model/MasterData.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
FX_TablePnl::FX_TablePnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m,
                          int width, PanelContent table)
    : FX_UnitPanelBase (id, title, tree, undo, m), content (std::move (table))
{
    panelWidth = width;
    applyAccentToButtons();

    cardPath.setFill (theme->darkFill);
    // Both paths are added before the controls, so the cards and captions lie behind the widgets
    // built below.
    addAndMakeVisible (cardPath);
    labelPath.setFill (juce::Colour (0xffeeeeee));
    addAndMakeVisible (labelPath);

    using Kind = PanelControl::Kind;
    // Builds one widget per table row, in table order. From here on content[i] and controls[i]
    // belong to the same control, and binding, reset, power and layout all rely on that shared
    // index, so neither list may change without the other. The controls list takes the new widgets
    // over and deletes them in the destructor.
    for (int row = 0; row < (int) content.size(); ++row)
    {
        const auto& c = content[(size_t) row];
        juce::Component* widget = nullptr;
        switch (c.kind)
        {
            case Kind::modKnob:
            {
                auto* k = new MKnobPanel (m, undo, c.name);
                // Display keys come in blocks of 100 per unit: index 3 of unit 7 has key 703. The
                // read-out's key is built on the same base, so an index or offset of 100 or more
                // would run into the next unit's block.
                k->displayKey = id * 100 + c.knobIndex;
                k->knob.setDoubleClickReturnValue (true, c.defaultValue);
                // On the knob itself: the tooltip window asks the component under the mouse.
                k->knob.setTooltip (c.tooltip);
                // A text function wins over a text rule, and with neither the slider keeps its own
                // text. Both ask for the sync state when the text is made, so one knob can show a
                // note value or a rate without a new function.
                if (c.textFn)
                    k->knob.textFromValueFunction = [this, fn = c.textFn] (double v) { return fn (v, isRateSynced()); };
                else if (c.text != TextRule::none)
                {
                    const auto rule = c.text;
                    k->knob.textFromValueFunction = [this, rule] (double v)
                    { return applyTextRule (rule, v, isRateSynced()); };
                }
                if (c.decimals >= 0)
                    k->knob.setNumDecimalPlacesToDisplay (c.decimals);
                for (const auto& p : c.properties)
                    k->knob.getProperties().set (p.name, p.value);
                if (c.onChange)
                    k->knob.onValueChange = [this, row] { runChangeHook (row); };
                widget = k;
                break;
            }
            case Kind::modToggle:
            {
                auto* b = new MBtnPanel (m, undo, c.name);
                b->displayKey = id * 100 + c.knobIndex;
                b->button.setButtonText (c.name);
                b->button.setTooltip (c.tooltip);
                widget = b;
                break;
            }
            case Kind::toggle:
            {
                // The sync toggle is built apart from the other toggles because its state also
                // decides how knob texts read: it refreshes those first and then runs the row's
                // own hook.
                if (c.rateSync)
                {
                    auto* b = new AniButton();
                    setupTextButton (*b, c.name, true, 12.0f, theme->toggleCornerSize, 0, theme->toggleOn,
                                     theme->darkFill, theme->toggleTextOn, theme->toggleTextOff, c.tooltip, *this);
                    b->setLookAndFeel (&iconLook.get());
                    b->onColour = theme->toggleOn;
                    b->offColour = theme->darkFill;
                    b->onAmount = onColourHoverAmount;
                    b->offAmount = offColourHoverAmount;
                    for (const auto& p : c.properties)
                        b->getProperties().set (p.name, p.value);
                    // JUCE calls onStateChange for hover and press as well as for a flip, so a
                    // hook must bear being run while the toggle state is unchanged.
                    b->onStateChange = [this, row]
                    {
                        refreshSyncedTexts();
                        runChangeHook (row);
                    };
                    widget = b;
                    break;
                }
                // A hover row gets the animated button, which the cast below finds again to give
                // it its colours and blend amounts. Its off colour is darkFill, while
                // setupTextButton() is given toggleOffLight.
                auto* b = c.hover ? new AniButton() : new juce::TextButton();
                setupTextButton (*b, c.name, true, 11.0f, theme->displayCornerRadius, 0, theme->toggleOn,
                                 theme->toggleOffLight, theme->toggleTextOn, theme->toggleTextOff, c.tooltip, *this);
                for (const auto& p : c.properties)
                    b->getProperties().set (p.name, p.value);
                if (auto* ani = dynamic_cast<AniButton*> (b))
                {
                    ani->onColour = theme->toggleOn;
                    ani->offColour = theme->darkFill;
                    ani->onAmount = onColourHoverAmount;
                    ani->offAmount = offColourHoverAmount;
                }
                if (c.onChange)
                    b->onStateChange = [this, row] { runChangeHook (row); };
                widget = b;
                break;
            }
            case Kind::numberBox:
            {
                auto* s = new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
                s->setName (c.name);
                // The slider does not own this look, which is why the destructor takes it off
                // again before the widgets go.
                s->setLookAndFeel (&numbox.get());
                s->getProperties().set ("outline", 1);
                s->getProperties().set ("fnth", 14.0);
                if (c.numLines > 0)
                    s->getProperties().set ("numlines", c.numLines);
                for (const auto& p : c.properties)
                    s->getProperties().set (p.name, p.value);
                s->setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
                // In degrees the travel runs from 225 to 495, a sweep of 270, and it stops at the
                // ends instead of wrapping round.
                s->setRotaryParameters (juce::MathConstants<float>::pi * 1.25f,
                                        juce::MathConstants<float>::pi * 2.75f, true);
                s->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
                s->setColour (juce::Slider::textBoxBackgroundColourId, theme->darkFill);
                s->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff686868));
                // An alpha byte of 00 makes this outline and the thumb below fully transparent,
                // whatever their other digits say.
                s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00a0a0a0));
                s->setColour (juce::Slider::thumbColourId, juce::Colour (0x00dddddd));
                s->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffdddddd));
                // The box works in 0 to 1; the text function alone turns that into the units on
                // show.
                s->setRange (0.0, 1.0);
                s->setDoubleClickReturnValue (true, c.defaultValue);
                const auto rule = c.text;
                if (c.textFn)
                    s->textFromValueFunction = [this, fn = c.textFn] (double v) { return fn (v, isRateSynced()); };
                else
                    s->textFromValueFunction = [this, rule] (double v)
                    { return applyTextRule (rule, v, isRateSynced()); };
                if (c.onChange)
                    s->onValueChange = [this, row] { runChangeHook (row); };
                widget = s;
                break;
            }
            case Kind::selector:
            {
                auto* sel = c.makeSelector();
                for (int i = 0; i < sel->getNumButtons(); ++i)
                    for (const auto& p : c.properties)
                        sel->getButton (i).getProperties().set (p.name, p.value);
                widget = sel;
                break;
            }
        }
        // An empty tooltip is not written, so it cannot wipe one that the widget has set for
        // itself.
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (widget); tip != nullptr && c.tooltip.isNotEmpty())
            tip->setTooltip (c.tooltip);
        controls.add (widget);
        addAndMakeVisible (widget);
    }

    readoutTimer.tick = [this] { pollReadout(); };

    // The first power state once the lane has bound and placed the panel, then the late
    // start; a panel gone by then is left alone.
    juce::Component::SafePointer<FX_TablePnl> self (this);
    // The callback runs from the message loop after construction is complete, so the virtual
    // updatePowerState() reaches the derived panel's override, which a direct call from this
    // constructor would not do.
    juce::Timer::callAfterDelay (300, [self]
    {
        if (self != nullptr)
            self->updatePowerState();
        if (self != nullptr)
            self->lateStart();
    });
}

void FX_TablePnl::lateStart()
{
    // A read-out set after this point is drawn, but this start of the timer has passed it by.
    if (hasReadout())
        readoutTimer.startTimer (readout.periodMs);

    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    for (int i = 0; i < (int) content.size(); ++i)
    {
        const auto& c = content[(size_t) i];
        // Rows with popupAtLateStart get their value popup here, with a hover timeout of 2000 ms;
        // the other number boxes get theirs in setAttaches(). The popup's parent is the editor, so
        // a panel that is not inside one by now goes without.
        if (c.kind == PanelControl::Kind::numberBox && c.popupAtLateStart && editor != nullptr)
            static_cast<juce::Slider*> (controls[i])->setPopupDisplayEnabled (true, true, editor, 2000);
    }
}

void FX_TablePnl::setReadout (ReadoutSpec spec)
{
    readout = std::move (spec);
    // Draws at once from the value last shown. The area comes from the layout, so the text finds
    // its place with the next resized().
    rebuildReadout();
}

void FX_TablePnl::pollReadout()
{
    // A key base of 0 stands for a panel that is not bound yet. A unit id of 0 would give the same
    // base and keep the read-out still, so ids have to start above it.
    if (! hasReadout() || displayKeyBase == 0)
        return;
    // Not finite reads 0: a NaN shows 0 once and is not rebuilt on every tick.
    const float v = fxtext::readoutValue (model->fxValues.read (displayKeyBase + readout.keyOffset));
    // An unchanged reading ends here, so the text's path is built again just when the number
    // moves.
    if (nearlyEqual (v, shownReadout))
        return;
    shownReadout = v;
    rebuildReadout();
}

juce::String FX_TablePnl::getReadoutText() const
{
    return hasReadout() ? readout.format (shownReadout) : juce::String();
}

void FX_TablePnl::setReadoutArea (juce::Rectangle<float> area)
{
    readoutArea = area;
}

void FX_TablePnl::rebuildReadout()
{
    if (! hasReadout())
        return;
    // This replaces the whole label path, captions included. As resized() ends with this call, a
    // panel with a read-out cannot keep other captions in labelPath.
    labelPath.setPath (fxlayout::readoutPath (getReadoutText(), readoutArea, readout.pointHeight, readout.face));
    ++readoutBuilds;
}

// Searches the table for the property name. The first match wins if a name occurs twice, and an
// unknown name gives null, so a caller that dereferences the result depends on the row being in
// its table.
juce::Component* FX_TablePnl::findControl (const juce::String& property) const
{
    for (int i = 0; i < (int) content.size(); ++i)
        if (content[(size_t) i].property == property)
            return controls[i];
    return nullptr;
}

// The first rateSync row that holds a button decides, and a panel without one counts as unsynced.
// The state is the button's own, not the tree's.
bool FX_TablePnl::isRateSynced() const
{
    for (int i = 0; i < (int) content.size(); ++i)
        if (content[(size_t) i].rateSync)
            if (auto* b = dynamic_cast<juce::Button*> (controls[i]))
                return b->getToggleState();
    return false;
}

void FX_TablePnl::refreshSyncedTexts()
{
    // Flipping the sync leaves the knobs' values alone, so their sliders have no reason to make
    // new text; updateText() makes them call the text function again. Knobs with neither rule nor
    // function are skipped, as their text does not depend on the sync.
    for (int i = 0; i < (int) content.size(); ++i)
        if (content[(size_t) i].kind == PanelControl::Kind::modKnob
            && (content[(size_t) i].text != TextRule::none || content[(size_t) i].textFn))
            if (auto* k = dynamic_cast<MKnobPanel*> (controls[i]))
            {
                k->knob.updateText();
                k->repaint();
            }
}

void FX_TablePnl::runChangeHook (int row)
{
    // The hook is looked up by row at the time of the event. A row without one does nothing, which
    // the sync toggle counts on, as it calls this without asking first.
    if (auto& hook = content[(size_t) row].onChange)
        hook (*this);
}

FX_TablePnl::~FX_TablePnl()
{
    readoutTimer.stopTimer();
    // The widgets go before the looks and the frame they refer to.
    for (auto* c : controls)
        c->setLookAndFeel (nullptr);
    controls.clear();
}

// Binds the power button and the table's controls to the unit's tree, then hands the tree to
// attachExtras() for what a derived panel adds. Setting displayKeyBase is also what lets
// pollReadout() begin to read.
void FX_TablePnl::setAttaches (juce::ValueTree& tree)
{
    attachButtonToProperty (tree, undoManager, "a", true, titleBar.powerButton);
    titleBar.setDragDescription (kindPrefix + juce::String (unitId));
    displayKeyBase = unitId * 100;

    using Kind = PanelControl::Kind;
    const juce::NormalisableRange<double> unit (0.0, 1.0);
    for (int i = 0; i < (int) content.size(); ++i)
    {
        const auto& c = content[(size_t) i];
        auto* w = controls[i];
        switch (c.kind)
        {
            case Kind::modKnob:
                // An interval above 0 makes the knob move in steps: 0.25 allows 0, 0.25, 0.5, 0.75
                // and 1. Otherwise the range is continuous.
                static_cast<MKnobPanel*> (w)->setAttachment (
                    tree, undoManager, c.property, c.defaultValue,
                    c.interval > 0.0 ? juce::NormalisableRange<double> (0.0, 1.0, c.interval) : unit, false);
                break;
            case Kind::modToggle: static_cast<MBtnPanel*> (w)->setAttachment (tree, undoManager, c.property); break;
            case Kind::toggle:
                // The table holds defaults as floats, so a toggle counts as on above 0.5.
                attachButtonToProperty (tree, undoManager, c.property, c.defaultValue > 0.5f,
                                        *static_cast<juce::Button*> (w));
                break;
            case Kind::numberBox:
            {
                auto* s = static_cast<juce::Slider*> (w);
                attachSliderToProperty (tree, undoManager, c.property, c.defaultValue, unit, *s);
                s->setTooltip (c.tooltip);
                // With a timeout of -1 the popup stays for as long as the mouse rests on the box.
                // Rows marked for the late start are left to lateStart().
                if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
                    editor != nullptr && ! c.popupAtLateStart)
                {
                    s->setPopupDisplayEnabled (true, true, editor, -1);
                }
                break;
            }
            case Kind::selector:
                static_cast<FxSelector*> (w)->setAttachment (tree, undoManager, c.property);
                break;
        }
    }
    // Called after the loop, so a derived panel can replace what the loop has set, such as a
    // number box's tooltip.
    attachExtras (tree);
    updatePowerState();
}

void FX_TablePnl::initialize()
{
    // Written to the tree, not through the buttons, which follow the tree a moment later.
    unitTree.setProperty ("a", true, undoManager);
    unitTree.setProperty ("z", false, undoManager);

    using Kind = PanelControl::Kind;
    for (int i = 0; i < (int) content.size(); ++i)
    {
        const auto& c = content[(size_t) i];
        auto* w = controls[i];
        // Rows that opt out keep their present value through a reset.
        if (! c.resetOnInit)
            continue;
        switch (c.kind)
        {
            case Kind::numberBox:
            {
                auto* s = static_cast<juce::Slider*> (w);
                // The double-click value is the row's default from the constructor. The
                // synchronous notification runs the row's hook before the next row is reset, so a
                // hook sees earlier rows at their defaults and later ones still at their old
                // values. A box already at its default sends nothing.
                s->setValue (s->getDoubleClickReturnValue(), juce::sendNotificationSync);
                break;
            }
            // For a selector the default is a button index stored as a float, so 1.0 selects index
            // 1.
            case Kind::selector: static_cast<FxSelector*> (w)->select ((int) c.defaultValue); break;
            case Kind::modKnob: static_cast<MKnobPanel*> (w)->resetToDefault(); break;
            case Kind::modToggle: static_cast<MBtnPanel*> (w)->resetToDefault(); break;
            case Kind::toggle:
                static_cast<juce::Button*> (w)->setToggleState (c.defaultValue > 0.5f, juce::sendNotificationSync);
                break;
        }
    }
    updatePowerState();
}

// Rows with Power::hide vanish while the unit is off, and the others stay in sight but disabled.
// Captions and read-out go with the power, while the cards are not touched here.
void FX_TablePnl::updatePowerState()
{
    const bool on = isPowerOn();
    const bool shown = ! isFolded();
    for (int i = 0; i < controls.size(); ++i)
    {
        if (content[(size_t) i].power == PanelControl::Power::hide)
            controls[i]->setVisible (on && shown);
        else
            controls[i]->setEnabled (on);
    }
    labelPath.setVisible (on && shown);
}

// The caller's array is not cleared here, so marks already made for other panels are left standing
// by this loop.
void FX_TablePnl::collectUsedMacros (int used[8])
{
    for (auto* c : controls)
        if (auto* k = dynamic_cast<MKnobPanel*> (c))
            k->markUsedMacros (used);
}

juce::Rectangle<int> FX_TablePnl::areaInBody (juce::Rectangle<float> f) const
{
    // The area is given in fractions of the body. For a body at (10, 30) of 200 x 100, the area
    // (0.5, 0.2, 0.25, 0.4) becomes (110, 50) with 50 x 40.
    const auto body = getBodyArea().toFloat();
    return juce::Rectangle<float> (body.getX() + f.getX() * body.getWidth(), body.getY() + f.getY() * body.getHeight(),
                                   f.getWidth() * body.getWidth(), f.getHeight() * body.getHeight())
        .toNearestInt();
}

// The order matters: layoutSlots() sets both paths and the read-out's area, layoutExtras() may
// replace the paths with its own, and rebuildReadout() draws into the area last.
void FX_TablePnl::resized()
{
    layoutFrame();
    const bool folded = isFolded();
    const bool on = isPowerOn();
    cardPath.setVisible (! folded);
    labelPath.setVisible (! folded && on);
    for (int i = 0; i < controls.size(); ++i)
    {
        const auto& c = content[(size_t) i];
        // This has to follow the same rule as updatePowerState(), or a resize would bring back a
        // control that switching off has hidden.
        controls[i]->setVisible (! folded && (on || c.power != PanelControl::Power::hide));
        if (! folded && c.place == PanelControl::Place::area)
            controls[i]->setBounds (areaInBody (c.area));
    }
    if (! folded)
        layoutSlots();
    // Runs for a folded panel too, so an override has to test isFolded() itself and hide what lies
    // outside the table.
    layoutExtras();
    // Folded or not: the text stays current for when the panel opens again.
    rebuildReadout();
}

// First finds which families of slots the table uses, then places them one after the other into a
// shared pair of paths. The families do not exclude one another. A control placed by area is
// passed over, as resized() has already set its bounds.
void FX_TablePnl::layoutSlots()
{
    using Place = PanelControl::Place;
    const int margin = theme->unitMargin;
    const auto body = getBodyArea();
    bool modFx = false, column = false, stripLeft = false, hpLp = false, cardRest = false, hasStrip = false;
    bool readoutRows = false, halves = false;
    for (const auto& c : content)
    {
        // The range tests here and for the column rest on the order of the Place enumerators: a
        // new one between upperRow and toggleRow switches on this layout, and one after column0
        // counts as a column row.
        modFx |= c.place >= Place::upperRow && c.place <= Place::toggleRow;
        hasStrip |= c.place == Place::strip || c.place == Place::stripLeft;
        column |= c.place >= Place::column0;
        stripLeft |= c.place == Place::stripLeft;
        hpLp |= c.place == Place::cardLeft || c.place == Place::cardRight;
        cardRest |= c.place == Place::cardRest;
        readoutRows |= c.place == Place::readoutUpper || c.place == Place::readoutLower;
        halves |= c.place == Place::half0 || c.place == Place::half1;
    }

    juce::Path cards, labels;
    if (modFx)
    {
        const auto a = fxlayout::modFxAreas (body, margin, theme->unitRowHeight);
        const float corner = theme->displayCornerRadius;
        auto strip = a.strip;
        juce::Rectangle<int> left;
        int insetY = 1;
        if (stripLeft)
        {
            // The left part is 83 px wide unless a row gives a share: 0.5 of a 190-px strip makes
            // 95. The limit keeps it inside a narrow strip, and the pixel cut off next is the gap
            // to the strip control.
            int width = 83;
            for (const auto& c : content)
                if (c.place == Place::stripLeft && c.stripShare > 0.0f)
                    width = (int) (c.stripShare * (float) strip.getWidth());
            left = strip.removeFromLeft (juce::jlimit (0, strip.getWidth(), width));
            strip.removeFromLeft (juce::jmin (1, strip.getWidth()));
        }
        for (const auto& c : content)
            if (c.place == Place::strip)
                insetY = c.insetY;
        fxlayout::addCard (cards, a.card.toFloat(), corner, true, true, false, false);
        if (hasStrip)
            // Top corners square under the card; the bottom-left one belongs to a left control when there is one.
            fxlayout::addCard (cards, strip.toFloat(), corner, false, false, ! stripLeft, true);
        // Toggles in the strip's place: 56 px each, 1 px apart, the last takes the rest.
        std::vector<juce::Rectangle<int>> toggleCells;
        {
            // Works on the whole strip, before the left part was cut off. Three toggles in 190 px
            // start at 0, 57 and 114 and are 56, 56 and 76 px wide; in a strip too narrow for them
            // the cells shrink to nothing instead of going negative.
            auto row = a.strip;
            int count = 0;
            for (const auto& c : content)
                count += c.place == Place::toggleRow ? 1 : 0;
            for (int t = 0; t < count; ++t)
            {
                toggleCells.push_back (t == count - 1 ? row : row.removeFromLeft (juce::jmin (56, row.getWidth())));
                row.removeFromLeft (juce::jmin (1, row.getWidth()));
            }
        }
        const auto hl = fxlayout::hpLpAreas (a.cardContent);
        const auto cc = a.cardContent;
        if (hpLp)
        {
            fxlayout::addLabel (labels, "HP", hl.leftLabel);
            fxlayout::addLabel (labels, "LP", hl.rightLabel);
        }
        juce::Rectangle<int> rest;
        if (cardRest)
        {
            fxlayout::addLabel (labels, "STAGE", { cc.getX(), cc.getY(), 0.21f * cc.getWidth(), 0.3f * cc.getHeight() });
            rest = { juce::roundToInt (cc.getX() + 0.21f * cc.getWidth()), juce::roundToInt (cc.getY()),
                     juce::roundToInt (0.79f * cc.getWidth()), juce::roundToInt (cc.getHeight()) };
            // Worked through for a 200 x 50 content area at (0, 0): the label takes 42 x 15, the
            // rest starts as 158 x 50 at x 42, dx is 9 and dy is 10, which leaves 149 x 30 at (51,
            // 10).
            const int dx = (int) (0.06 * rest.getWidth()), dy = (int) (0.2 * rest.getHeight());
            rest = rest.withTrimmedLeft (dx).withTrimmedTop (dy).withTrimmedBottom (dy);
        }

        int upper = 0, lower = 0;
        for (const auto& c : content)
            upper += c.place == Place::upperRow ? 1 : 0, lower += c.place == Place::lowerRow ? 1 : 0;
        const auto upperCells = fxlayout::knobRow (a.upperRow, upper);
        const auto lowerCells = fxlayout::knobRow (a.lowerRow, lower);
        // The counters hand out cells in table order. They index without a check because the cells
        // were made for exactly the number of rows that name the slot.
        int u = 0, l = 0, t = 0;
        for (int i = 0; i < controls.size(); ++i)
        {
            auto* w = controls[i];
            switch (content[(size_t) i].place)
            {
                case Place::upperRow: w->setBounds (upperCells[(size_t) u++]); break;
                case Place::lowerRow: w->setBounds (lowerCells[(size_t) l++]); break;
                case Place::strip: w->setBounds (strip.reduced (1, insetY)); break;
                case Place::stripLeft: w->setBounds (left); break;
                case Place::cardLeft: w->setBounds (hl.left); break;
                case Place::cardRight: w->setBounds (hl.right); break;
                case Place::cardRest: w->setBounds (rest); break;
                case Place::toggleRow: w->setBounds (toggleCells[(size_t) t++]); break;
                default: break;
            }
        }
    }
    if (column)
    {
        const auto rows = fxlayout::narrowColumn (body, margin);
        for (int i = 0; i < controls.size(); ++i)
        {
            const auto p = content[(size_t) i].place;
            // The distance from column0 is the cell's index, so the enumerator two after it takes
            // rows[2].
            if (p >= Place::column0)
                controls[i]->setBounds (rows[(size_t) ((int) p - (int) Place::column0)]);
        }
    }
    if (readoutRows)
    {
        const auto a = fxlayout::readoutAreas (body, margin, theme->unitRowHeight);
        fxlayout::addCard (cards, a.box.toFloat(), theme->displayCornerRadius, true, true, true, true);
        // This just stores the area; the text is drawn into it when resized() reaches
        // rebuildReadout().
        setReadoutArea (a.display);
        int upper = 0, lower = 0;
        for (const auto& c : content)
            upper += c.place == Place::readoutUpper ? 1 : 0, lower += c.place == Place::readoutLower ? 1 : 0;
        const auto upperCells = fxlayout::knobRow (a.upperRow, upper);
        const auto lowerCells = fxlayout::knobRow (a.lowerRow, lower);
        int u = 0, l = 0;
        for (int i = 0; i < controls.size(); ++i)
        {
            const auto p = content[(size_t) i].place;
            if (p == Place::readoutUpper)
                controls[i]->setBounds (upperCells[(size_t) u++]);
            else if (p == Place::readoutLower)
                controls[i]->setBounds (lowerCells[(size_t) l++]);
        }
    }
    if (halves)
    {
        const auto cells = fxlayout::halvesColumn (body, margin);
        for (int i = 0; i < controls.size(); ++i)
        {
            const auto p = content[(size_t) i].place;
            // There is one cell per half, so two rows naming the same half would lie on top of
            // each other.
            if (p == Place::half0 || p == Place::half1)
                controls[i]->setBounds (cells[p == Place::half0 ? 0 : 1]);
        }
    }
    // Both paths are replaced even when empty, so nothing of the former size stays behind. A panel
    // that draws its own cards has to set them again in layoutExtras() on each pass.
    cardPath.setPath (cards);
    labelPath.setPath (labels);
}
