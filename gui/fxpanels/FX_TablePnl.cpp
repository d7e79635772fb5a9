// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_TablePnl.h"

#include "gui/widgets/MBtnPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "gui/widgets/ZvBinding.h"
#include "model/MasterData.h"

ChoiceRow::ChoiceRow (const juce::StringArray& choices)
{
    for (int i = 0; i < choices.size(); ++i)
    {
        auto* b = buttons.add (new juce::TextButton());
        setupTextButton (*b, choices[i], false, 11.0f, theme->displayCornerRadius, 0, theme->toggleOn,
                         theme->toggleOffLight, theme->toggleTextOn, theme->toggleTextOff, {}, *this);
        b->setLookAndFeel (&look.get());
        b->onClick = [this, i] { setIndex (i); };
    }
    value.addListener (this);
}

ChoiceRow::~ChoiceRow()
{
    for (auto* b : buttons)
        b->setLookAndFeel (nullptr);
}

void ChoiceRow::bind (juce::ValueTree& tree, juce::UndoManager* undo, const juce::Identifier& id, int defaultIndex)
{
    createPropertyIfMissing (tree, id, defaultIndex);
    value.referTo (tree.getPropertyAsValue (id, undo));
    showIndex();
}

void ChoiceRow::setIndex (int index)
{
    value = juce::jlimit (0, juce::jmax (0, buttons.size() - 1), index);
    showIndex();
}

int ChoiceRow::getIndex() const
{
    return juce::jlimit (0, juce::jmax (0, buttons.size() - 1), (int) value.getValue());
}

void ChoiceRow::valueChanged (juce::Value&) { showIndex(); }

void ChoiceRow::showIndex()
{
    const int index = getIndex();
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == index, juce::dontSendNotification);
}

void ChoiceRow::resized()
{
    const int n = buttons.size();
    if (n == 0)
        return;
    const float w = (float) getWidth() / (float) n;
    for (int i = 0; i < n; ++i)
        buttons[i]->setBounds (juce::roundToInt (w * (float) i), 0,
                               juce::roundToInt (w * (float) (i + 1)) - juce::roundToInt (w * (float) i), getHeight());
}

//==============================================================================
FX_TablePnl::FX_TablePnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m,
                          int width, PanelContent table)
    : FX_UnitPanelBase (id, title, tree, undo, m), content (std::move (table))
{
    panelWidth = width;
    applyAccentToButtons();

    using Kind = PanelControl::Kind;
    for (const auto& c : content)
    {
        juce::Component* widget = nullptr;
        switch (c.kind)
        {
            case Kind::modKnob:
            {
                auto* k = new MKnobPanel (m, undo, c.name);
                k->displayKey = id * 100 + c.knobIndex;
                k->knob.setDoubleClickReturnValue (true, c.defaultValue);
                widget = k;
                break;
            }
            case Kind::modToggle:
            {
                auto* b = new MBtnPanel (m, undo, c.name);
                b->displayKey = id * 100 + c.knobIndex;
                b->button.setButtonText (c.name);
                widget = b;
                break;
            }
            case Kind::toggle:
            {
                auto* b = new juce::TextButton();
                setupTextButton (*b, c.name, true, 11.0f, theme->displayCornerRadius, 0, theme->toggleOn,
                                 theme->toggleOffLight, theme->toggleTextOn, theme->toggleTextOff, c.tooltip, *this);
                widget = b;
                break;
            }
            case Kind::choice: widget = new ChoiceRow (c.choices); break;
            case Kind::slider:
            {
                auto* s = new juce::Slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
                s->setName (c.name);
                s->setRange (0.0, 1.0);
                s->setDoubleClickReturnValue (true, c.defaultValue);
                widget = s;
                break;
            }
        }
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (widget); tip != nullptr && c.tooltip.isNotEmpty())
            tip->setTooltip (c.tooltip);
        controls.add (widget);
        addAndMakeVisible (widget);
    }
}

FX_TablePnl::~FX_TablePnl()
{
    // The widgets go before the looks and the frame they refer to.
    for (auto* c : controls)
        if (auto* b = dynamic_cast<juce::Button*> (c))
            b->setLookAndFeel (nullptr);
    controls.clear();
}

void FX_TablePnl::setAttaches (juce::ValueTree& tree)
{
    attachButtonToProperty (tree, undoManager, "a", true, titleBar.powerButton);
    titleBar.setDragDescription (kindPrefix + juce::String (unitId));

    using Kind = PanelControl::Kind;
    const juce::NormalisableRange<double> unit (0.0, 1.0);
    for (int i = 0; i < (int) content.size(); ++i)
    {
        const auto& c = content[(size_t) i];
        auto* w = controls[i];
        switch (c.kind)
        {
            case Kind::modKnob:
                static_cast<MKnobPanel*> (w)->setAttachment (tree, undoManager, c.property, c.defaultValue, unit, false);
                break;
            case Kind::modToggle: static_cast<MBtnPanel*> (w)->setAttachment (tree, undoManager, c.property); break;
            case Kind::toggle:
                attachButtonToProperty (tree, undoManager, c.property, c.defaultValue > 0.5f,
                                        *static_cast<juce::Button*> (w));
                break;
            case Kind::choice:
                static_cast<ChoiceRow*> (w)->bind (tree, undoManager, c.property, (int) c.defaultValue);
                break;
            case Kind::slider:
                attachSliderToProperty (tree, undoManager, c.property, c.defaultValue, unit,
                                        *static_cast<juce::Slider*> (w));
                break;
        }
    }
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
        switch (c.kind)
        {
            case Kind::modKnob: static_cast<MKnobPanel*> (w)->resetToDefault(); break;
            case Kind::modToggle: static_cast<MBtnPanel*> (w)->resetToDefault(); break;
            case Kind::toggle:
                static_cast<juce::Button*> (w)->setToggleState (c.defaultValue > 0.5f, juce::sendNotificationSync);
                break;
            case Kind::choice: static_cast<ChoiceRow*> (w)->setIndex ((int) c.defaultValue); break;
            case Kind::slider:
                static_cast<juce::Slider*> (w)->setValue (c.defaultValue, juce::sendNotificationSync);
                break;
        }
    }
    updatePowerState();
}

void FX_TablePnl::updatePowerState()
{
    const bool on = isPowerOn();
    for (auto* c : controls)
        c->setEnabled (on);
}

void FX_TablePnl::collectUsedMacros (int used[8])
{
    for (auto* c : controls)
        if (auto* k = dynamic_cast<MKnobPanel*> (c))
            k->markUsedMacros (used);
}

juce::Rectangle<int> FX_TablePnl::areaInBody (juce::Rectangle<float> f) const
{
    const auto body = getBodyArea().toFloat();
    return juce::Rectangle<float> (body.getX() + f.getX() * body.getWidth(), body.getY() + f.getY() * body.getHeight(),
                                   f.getWidth() * body.getWidth(), f.getHeight() * body.getHeight())
        .toNearestInt();
}

void FX_TablePnl::resized()
{
    layoutFrame();
    const bool folded = isFolded();
    for (int i = 0; i < controls.size(); ++i)
    {
        controls[i]->setVisible (! folded);
        if (! folded)
            controls[i]->setBounds (areaInBody (content[(size_t) i].area));
    }
    layoutExtras();
}
