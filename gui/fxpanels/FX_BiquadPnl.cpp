// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_BiquadPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
// Builds a biquad filter panel whose Gain knob comes and goes with the chosen filter type. After
// each sync the type strip looks up its panel and passes it the new type; power and layout changes
// ask the strip for the current type and apply the same rule, so that showGainFor alone decides
// whether Gain is seen. The response display is created after the controls, as it is given the
// Cutoff and Q sliders, and it shows only while the unit is on and unfolded.
SelectorSpec biquadModeWithGainHook (juce::Component* self)
{
    auto spec = biquadModeSpec();
    spec.afterSync = [self] (int type)
    {
        if (auto* panel = self->findParentComponentOfClass<FX_BiquadPnl>())
            panel->showGainFor (type);
    };
    return spec;
}

PanelContent biquadTable()
{
    // Left empty because layoutExtras gives these knobs their bounds.
    const juce::Rectangle<float> placedByPanel;
    return {
        selectorRow<BiquadModeButton> ("b", 0).noInitReset(),
        modKnob ("c", 0, "Cutoff", 0.7f, placedByPanel, "Sets the cutoff frequency.").withText (TextRule::filterCutoff),
        modKnob ("d", 1, "Q", 0.5f, placedByPanel, "Sets the q factor.").withText (TextRule::biquadQ),
        modKnob ("e", 2, "Gain", 0.5f, placedByPanel, "Sets the gain.").withText (TextRule::gain).withProperty ("cent", 1),
    };
}
} // namespace

BiquadModeButton::BiquadModeButton() : FxSelector (biquadModeWithGainHook (this)) {}

FX_BiquadPnl::FX_BiquadPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, biquadTable())
{
    // The base constructor has already built the controls from the table, so the lookups by key
    // succeed here.
    display = std::make_unique<FxFilterDispPanel> (m, id, static_cast<MKnobPanel*> (findControl ("c"))->knob,
                                                   static_cast<MKnobPanel*> (findControl ("d"))->knob);
    addAndMakeVisible (*display);
}

void FX_BiquadPnl::lateStart()
{
    FX_TablePnl::lateStart();
    // After the first power update: ask for a publication, so the curve shows without a change.
    display->requestPublication();
}

FX_BiquadPnl::~FX_BiquadPnl()
{
    // The pointer is emptied before the display is deleted, so code that tests it for null
    // meanwhile skips the display.
    display.reset();
}

BiquadModeButton& FX_BiquadPnl::getModeSelector() const
{
    return *static_cast<BiquadModeButton*> (findControl ("b"));
}

void FX_BiquadPnl::showGainFor (int type)
{
    // Types count from 0, so NOTCH is 3: type 2 (HP) hides Gain, and type 5 (BELL) shows it unless
    // the unit is folded.
    if (auto* gain = findControl ("e"))
        gain->setVisible (type > 3 && ! isFolded());
}

void FX_BiquadPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    if (display != nullptr)
        display->setVisible (isPowerOn() && ! isFolded());
    // Off, a LO/BELL/HI unit keeps its Gain knob (greyed) so the setting stays in sight.
    showGainFor (getModeSelector().getSelectedIndex());
}

void FX_BiquadPnl::initialize()
{
    // The base runs first, so the type written below is the last word on the strip's value.
    FX_TablePnl::initialize();
    // Through the binding, one undoable write; the strip's sync then hides Gain.
    getModeSelector().getHiddenSlider().setValue (0.0, juce::sendNotificationAsync);
}

void FX_BiquadPnl::layoutExtras()
{
    if (isFolded())
    {
        // An emptied area tells callers of getDisplayArea that a folded unit has no curve.
        displayArea = {};
        if (display != nullptr)
            display->setVisible (false);
        return;
    }

    const auto f = fxlayout::filterAreas (getBodyArea(), theme->unitMargin, theme->unitRowHeight);
    const auto knobs = fxlayout::filterKnobs (f.knobRow);
    findControl ("c")->setBounds (knobs[0]);
    findControl ("d")->setBounds (knobs[1]);
    findControl ("e")->setBounds (knobs[2]);

    const float corner = theme->displayCornerRadius;
    juce::Path cards;
    // The box rounds its top corners and the strip its bottom ones, so together they read as one
    // card.
    fxlayout::addCard (cards, f.box.toFloat(), corner, true, true, false, false);
    fxlayout::addCard (cards, f.strip.toFloat(), corner, false, false, true, true);
    getCardPath().setPath (cards);

    displayArea = f.display;
    if (display != nullptr)
    {
        display->setBounds (displayArea);
        display->setVisible (isPowerOn());
    }
    const auto sel = f.strip.reduced (1);
    findControl ("b")->setBounds (sel.withSize (juce::jmax (0, sel.getWidth()), juce::jmax (0, sel.getHeight())));
    // Folding is part of the Gain rule but doesn't pass through the strip's sync, so the knob has
    // to be decided again after an unfold.
    showGainFor (getModeSelector().getSelectedIndex());
}
