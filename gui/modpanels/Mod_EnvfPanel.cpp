// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_EnvfPanel.h"

#include "gui/modpanels/ModValueTexts.h"
#include "gui/widgets/MKnobPanel.h"
#include "gui/widgets/ZvBinding.h"

// Keeps the filter choice as four radio buttons over a slider that is never shown, and binds,
// enables and lays out the envelope follower's controls around it. A click goes from the lit
// button into the slider, which is bound to the unit property; a change from the property side
// reaches the slider's Value and relights the buttons asynchronously. The filter index decides
// whether Freq is enabled and the DYN toggle whether Thresh is, on top of the power state. The
// controls get their property bindings in setAttaches, not in the constructor.
EnvFiltButton::EnvFiltButton()
{
    const char* texts[] = { "--", "LP", "BP", "HP" };
    const char* corners[] = { "1100", "0000", "0000", "0011" };
    for (int i = 0; i < 4; ++i)
    {
        auto* b = buttons.add (new juce::TextButton());
        addAndMakeVisible (b);
        b->setButtonText (texts[i]);
        b->setRadioGroupId (1000);
        b->setClickingTogglesState (true);
        b->setLookAndFeel (&look.get());
        b->setTooltip ("Selects the filter type");
        b->setColour (juce::TextButton::buttonOnColourId, theme->toggleOn);
        b->setColour (juce::TextButton::buttonColourId, theme->darkFill);
        b->setColour (juce::TextButton::textColourOnId, theme->toggleTextOn);
        b->setColour (juce::TextButton::textColourOffId, theme->toggleTextOff);
        b->getProperties().set ("fnth", 10.0);
        b->getProperties().set ("cnr", 3.0);
        b->getProperties().set ("cnrflg", corners[i]);
        b->addListener (this);
    }
    value.getValueObject().addListener (this);
}

EnvFiltButton::~EnvFiltButton()
{
    // A queued handleAsyncUpdate would touch the buttons, so it is dropped before they are
    // destroyed.
    cancelPendingUpdate();
    value.getValueObject().removeListener (this);
    for (auto* b : buttons)
    {
        b->removeListener (this);
        // look is declared after buttons and so is released first; the buttons must not still
        // point at it then.
        b->setLookAndFeel (nullptr);
    }
}

void EnvFiltButton::attach (juce::ValueTree tree, juce::UndoManager* undo, const juce::String& property)
{
    bindSliderToProperty (tree, undo, property, 0.0f, juce::NormalisableRange<double> (0.0, 3.0, 1.0), value);
    const double v = value.getValue();
    // The clamp to -1..4 comes before the cast because converting an out-of-range double to int is
    // undefined. A stored 2 lights "BP"; a non-finite value falls back to 0, "--".
    selected = std::isfinite (v) ? juce::jlimit (0, 3, (int) juce::jlimit (-1.0, 4.0, v)) : 0;
    // Lit without a notification, so loading a stored choice does not run buttonClicked and write
    // it back.
    buttons[selected]->setToggleState (true, juce::dontSendNotification);
}

void EnvFiltButton::setIndex (int index, juce::NotificationType notification)
{
    // Sets just the slider. The lit button and selected follow later through valueChanged and
    // handleAsyncUpdate.
    value.setValue (juce::jlimit (0, 3, index), notification);
}

void EnvFiltButton::buttonClicked (juce::Button*)
{
    // The index is read from the toggle states, not from the button passed in, and stays 0 when
    // none is lit.
    int index = 0;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
        {
            index = i;
            break;
        }
    value.setValue (index, juce::sendNotificationSync);
    selected = index;
    // Freq has no use without a filter, so index 0 disables it at once. Outside a Mod_EnvfPanel
    // the search gives nullptr and this step is skipped.
    if (auto* panel = findParentComponentOfClass<Mod_EnvfPanel>())
        if (auto* freq = panel->knob ("d"))
            freq->setEnabled (selected > 0);
}

// Several changes before the next message loop pass are merged into one refresh.
void EnvFiltButton::valueChanged (juce::Value&) { triggerAsyncUpdate(); }

void EnvFiltButton::handleAsyncUpdate()
{
    const double raw = value.getValue();
    const int v = std::isfinite (raw) ? (int) juce::jlimit (-1.0, 4.0, raw) : 0;
    // Values of -1 or below leave the buttons and selected as they are.
    if (v == -1)
        return;
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == v, juce::dontSendNotification);
    selected = juce::jlimit (0, 3, v);
}

void EnvFiltButton::resized()
{
    const int w = getWidth(), h = getHeight();
    // A quarter of the height less one pixel: at height 61, s is 15, so the buttons start at y 1,
    // 16, 31 and 46 and are 14 high, with a 1 px gap.
    const int s = juce::jmax (0, (int) (juce::jmax (0, juce::jmax (0, h) - 1) * 0.25));
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (5, 1 + i * s, juce::jmax (0, w - 10), juce::jmax (0, s - 1));
}

//==============================================================================
const PanelContent& Mod_EnvfPanel::table()
{
    // The leading :: is needed because the inherited member toggle() would otherwise hide the free
    // function. The letters are property names as well as the keys for knob() and toggle(), so
    // renaming one means changing those lookups too.
    static const PanelContent content {
        ::toggle ("b", "SC", false, {}, "Enables sidechain input."),
        ::toggle ("g", "DYN", false, {},
                  "Enables dynamic mode. When the input signal exceed the threshold level, the envelope will be "
                  "triggered."),
        ::modKnob ("c", 0, "InGain", 0.5f, {}, "Adjusts the input gain."),
        ::modKnob ("d", 1, "Freq", 0.5f, {}, "Sets the cutoff frequency."),
        ::modKnob ("h", 4, "Thresh", 0.8728f, {}, "Sets the threshold level."),
        ::modKnob ("e", 2, "Rise", 0.0f, {}, "Adjusts the rise time."),
        ::modKnob ("f", 3, "Fall", 0.3f, {}, "Adjusts the fall time."),
    };
    return content;
}

Mod_EnvfPanel::Mod_EnvfPanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                              MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->envFollowerColour, table(),
                        ToggleLook::text),
      display (m, id)
{
    addAndMakeVisible (display);
    addAndMakeVisible (filter);
    toggle ("b")->getProperties().set ("cnrflg", "0010");
    toggle ("g")->getProperties().set ("cnrflg", "0001");
    knob ("c")->knob.getProperties().set ("cent", true);
    applyAccentToButtons();

    // updatePowerState reads the power button, the DYN toggle and the filter index, which get
    // their bound values in setAttaches, so this pass is put off.
    afterConstruction ([] (Mod_ContentPanel& p) { p.updatePowerState(); });
}

Mod_EnvfPanel::~Mod_EnvfPanel() = default;

void Mod_EnvfPanel::setAttaches (juce::ValueTree& tree)
{
    bindContent (tree);
    filter.attach (tree, undoManager, "i");
    knob ("c")->knob.textFromValueFunction = [] (double v) { return valuetext::inputGainText (v); };
    knob ("d")->knob.textFromValueFunction = [] (double v) { return valuetext::cutoffText (v); };
    knob ("h")->knob.textFromValueFunction = [] (double v) { return valuetext::thresholdText (v); };
    toggle ("g")->onClick = [this] { dynBtnClicked(); };
    // Run once by hand after binding, so that the names, tooltips and Thresh match the stored DYN
    // state without a click.
    dynBtnClicked();
}

void Mod_EnvfPanel::dynBtnClicked()
{
    const bool on = toggle ("g")->getToggleState();
    knob ("h")->setEnabled (on);
    struct Label
    {
        const char* property;
        const char* offName;
        const char* onName;
        const char* offTip;
        const char* onTip;
    };
    const Label labels[] = {
        { "e", "Rise", "Atk/Rel", "Adjusts the rise time.", "Adjusts the attack/release time of the envelope." },
        { "f", "Fall", "Hold", "Adjusts the fall time.", "Adjusts the hold time to the envelope." },
    };
    for (const auto& l : labels)
    {
        auto& dial = knob (l.property)->knob;
        dial.setName (on ? l.onName : l.offName);
        dial.setTooltip (on ? l.onTip : l.offTip);
        // Whole percent, rounded down: 0.755 passes 75 to shortForm.
        dial.textFromValueFunction = [] (double v) { return valuetext::shortForm (std::floor (v * 100.0)); };
        // Posted, not called, so the refresh is handled after this method has returned with the
        // new name and tooltip in place.
        dial.postCommandMessage (ModTargetPanel::refreshCommand);
    }
}

void Mod_EnvfPanel::initialize()
{
    resetContent();
    filter.setIndex (0, juce::sendNotificationAsync);
}

void Mod_EnvfPanel::updatePowerState()
{
    const bool p = isPowerButtonOn();
    display.setEnabled (p);
    titleBar.dragHandle.setEnabled (p);
    filter.setEnabled (p);
    enableContent (p);
    // enableContent has just set all table controls alike, so these two exceptions must come after
    // it. With power on, DYN off and "LP" chosen, Thresh is disabled and Freq enabled.
    knob ("h")->setEnabled (p && toggle ("g")->getToggleState());
    knob ("d")->setEnabled (p && filter.getSelectedIndex() > 0);
}

void Mod_EnvfPanel::resized()
{
    auto area = layoutTopDisplay (display);
    if (area.folded)
        return;
    const int T = area.rowHeight, x = area.x, y = area.y, w = area.w, h = area.h;
    const int d = area.top;
    auto& bg = area.background;
    setDisplayBackground (bg);
    const int y1 = y + d, r = h - d;

    // Rows are cut from the bottom up: lower knobs, a 2 px gap, upper knobs, and the toggles get
    // what is left less 5 px. With r 140 and T 52, yLower is y1 + 88, yUpper is y1 + 34 and bh is
    // 29.
    const int k1 = juce::jmin (T, r), yLower = y1 + r - k1;
    const int rest1 = r - k1, r2 = rest1 - juce::jmin (2, rest1);
    const int k2 = juce::jmin (T, r2), yUpper = y1 + r2 - k2;
    const int bh = juce::jmax (0, juce::jmax (0, r2 - k2) - 5);

    // Two thirds rounded down, with the last column taking the remainder: w 190 gives 63, 63 and
    // 64.
    const int c = juce::jmin (w, (int) (w * 0.333333)), c2 = juce::jmin (c, w - c), rest = w - c - c2;
    filter.setBounds (x, yUpper, c, k2);
    knob ("d")->setBounds (x + c + 2, yUpper, juce::jmax (0, c2 - 2), k2);
    knob ("c")->setBounds (x + c + c2 + 2, yUpper, juce::jmax (0, rest - 2), k2);
    knob ("h")->setBounds (x, yLower, juce::jmax (0, c - 2), k1);
    knob ("e")->setBounds (x + c, yLower, juce::jmax (0, c2 - 2), k1);
    knob ("f")->setBounds (x + c + c2 + 2, yLower, juce::jmax (0, rest - 2), k1);

    // Splits the width in halves with a 1 px gap: W 190 gives b 96, so SC is 94 wide and DYN
    // starts at x + 95 with width 95.
    const int W = juce::jmax (0, w), b = juce::jmin (W, (int) (W * 0.5) + 1);
    toggle ("b")->setBounds (x, y1, W - b, bh);
    toggle ("g")->setBounds (x + W - b + 1, y1, juce::jmax (0, b - 1), bh);
}
