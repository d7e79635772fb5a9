// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxSelector.h"

#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/ZvBinding.h"

#include <cmath>

// Drives a strip of mutually exclusive buttons that edits one integer property through a hidden
// slider. A click runs through buttonClicked into the slider, and a change of the slider's value
// returns through valueChanged, which schedules syncFromTree or handleAsyncUpdate to light the
// matching button with show. Both directions share the selected index, which tells a new choice
// from one already shown. The constructor builds the buttons from a SelectorSpec, setAttachment
// must then bind the slider to a tree, and resized reads the same spec for its geometry. The
// functions at the end only fill in such specs.
FxSelector::FxSelector (SelectorSpec s)
    : spec (std::move (s)), syncLater ((double) spec.syncDelayMs, [this] { syncFromTree(); })
{
    switch (spec.look)
    {
        case SelectorSpec::Look::tpWave: look = std::make_unique<LookOf<ZvCLAF_TpWavBtn>>(); break;
        case SelectorSpec::Look::stage: look = std::make_unique<LookOf<ZvCLAF_StgButton>>(); break;
        case SelectorSpec::Look::dir: look = std::make_unique<LookOf<ZvCLAF_DirButton>>(); break;
        case SelectorSpec::Look::mode: look = std::make_unique<LookOf<ZvCLAF_ModeButton>>(); break;
        case SelectorSpec::Look::filterMode: look = std::make_unique<LookOf<ZvCLAF_FilterModeButton>>(); break;
    }

    const auto on = theme->toggleOn, off = theme->darkFill, textOn = theme->toggleTextOn;
    auto textOff = theme->toggleTextOff;
    // Dimming scales red, green and blue but keeps alpha, so a channel of 200 becomes 142 after
    // truncation.
    if (spec.hoverButtons && ! spec.transparentOff)
        textOff = juce::Colour ((juce::uint8) (int) (textOff.getRed() * 0.71428573f),
                                (juce::uint8) (int) (textOff.getGreen() * 0.71428573f),
                                (juce::uint8) (int) (textOff.getBlue() * 0.71428573f), textOff.getAlpha());

    for (int i = 0; i < spec.labels.size(); ++i)
    {
        juce::TextButton* b = spec.hoverButtons ? new AniButton() : new juce::TextButton();
        buttons.add (b);
        setupTextButton (*b, spec.labels[i], true, spec.fontHeight, juce::jmax (0.0f, spec.corner), 1000, on,
                         spec.transparentOff ? off.withAlpha ((juce::uint8) 0) : off, textOn, textOff, spec.tooltip,
                         *this);
        // A negative corner was passed on as 0 above, so the property has to be removed afterwards
        // for the look to find none at all.
        if (spec.corner < 0.0f)
            b->getProperties().remove ("cnr");
        b->setLookAndFeel (&look->get());
        b->getProperties().set ("index", i);
        if (auto* ani = dynamic_cast<AniButton*> (b))
        {
            ani->onColour = on;
            ani->offColour = off;
            ani->onAmount = ani->offAmount = 0.2f;
        }
        // Each button gets one route into buttonClicked, never both, so a click is not handled
        // twice.
        if (spec.sync == SelectorSpec::Sync::timer)
            b->onClick = [this, b] { buttonClicked (b); };
        else
            b->addListener (this);
    }
    if (spec.hoverButtons)
        for (auto* b : buttons)
            b->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

    if (spec.layout == SelectorSpec::Layout::halves && buttons.size() == 2)
    {
        buttons[0]->setConnectedEdges (juce::Button::ConnectedOnBottom);
        buttons[1]->setConnectedEdges (juce::Button::ConnectedOnTop);
    }

    slider.setName (spec.sliderName);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
    // Matches the initial selected index of 0 and sends nothing, so no value is written before
    // binding. A different default is lit by setAttachment.
    if (buttons.size() > 0)
        buttons[0]->setToggleState (true, juce::dontSendNotification);
}

FxSelector::~FxSelector()
{
    // Both kinds of delayed sync call back into this object, so they are cancelled before anything
    // is taken apart. The buttons then let go of the look while it still exists.
    syncLater.cancel();
    cancelPendingUpdate();
    listened.removeListener (this);
    for (auto* b : buttons)
    {
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }
}

void FxSelector::setAttachment (juce::ValueTree& unitTree, juce::UndoManager* undoManager, const juce::String& id)
{
    // At least 1, so an empty strip gives the range 0 to 0 and not 0 to -1. Five buttons give 0 to
    // 4.
    const int n = juce::jmax (1, buttons.size());
    attachSliderToProperty (unitTree, undoManager, id, (float) spec.defaultIndex,
                            juce::NormalisableRange<double> (0.0, (double) (n - 1), 1.0, 1.0), slider);
    boundTree = unitTree;
    boundId = id;
    // The listener comes off before referTo, which would otherwise call valueChanged in the middle
    // of rebinding.
    listened.removeListener (this);
    listened.referTo (slider.getValueObject());
    listened.addListener (this);
    // Clamped because show ignores an index without a button: a stored 9 on a strip of four lights
    // the last one, index 3. afterSync does not run here.
    show (juce::jlimit (0, n - 1, storedIndex()));
}

int FxSelector::storedIndex() const
{
    // A state file may hold anything: NaN and infinities read as the default.
    const double v = const_cast<juce::Slider&> (slider).getValueObject().getValue();
    // The magnitude limit keeps the conversion to int in range. Truncation goes towards zero, so
    // 2.9 gives 2 and -1.2 gives -1; callers still have to check the result against the number of
    // buttons.
    if (! std::isfinite (v) || std::abs (v) > 1.0e6)
        return spec.defaultIndex;
    return (int) v;
}

void FxSelector::show (int index)
{
    if (! juce::isPositiveAndBelow (index, buttons.size()))
        return;
    // The toggles change without notification, so showing a value never counts as a click and is
    // not written back to the slider.
    selected = index;
    buttons[index]->setToggleState (true, juce::dontSendNotification);
    for (int i = 0; i < buttons.size(); ++i)
        if (i != index)
            buttons[i]->setToggleState (false, juce::dontSendNotification);
}

// Works by switching the button on with a synchronous notification, which leads to buttonClicked.
// Choosing the button that is already lit changes no toggle and so does nothing.
void FxSelector::select (int index)
{
    if (juce::isPositiveAndBelow (index, buttons.size()))
        buttons[index]->setToggleState (true, juce::sendNotificationSync);
}

void FxSelector::buttonClicked (juce::Button* b)
{
    // A button being switched off can report a click too; only the lit one carries the choice.
    if (b == nullptr || ! b->getToggleState())
        return;
    if (spec.sync == SelectorSpec::Sync::timer)
    {
        const int index = (int) b->getProperties()["index"];
        if (index != selected && index >= 0)
        {
            // Stored before the slider moves, so when the change comes back syncFromTree finds the
            // index already selected and skips both show and afterSync.
            selected = index;
            slider.setValue (index, juce::sendNotificationSync);
        }
        // The timer route ends here, so afterClick runs only for async strips.
        return;
    }
    // Takes the first lit button, so the previous choice must already be off when this runs.
    // afterClick follows even when the index is unchanged, and by then the slider and selected
    // agree.
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
        {
            if (i != selected)
                slider.setValue (i, juce::sendNotificationSync);
            selected = i;
            if (spec.afterClick)
                spec.afterClick (*this);
            return;
        }
}

void FxSelector::valueChanged (juce::Value& v)
{
    // A NaN that arrives after binding would bounce between the slider and the tree for
    // ever (NaN never equals itself): the default takes its place, outside the history.
    if (! std::isfinite ((double) v.getValue()) && boundTree.isValid())
    {
        boundTree.setProperty (boundId, spec.defaultIndex, nullptr);
        return;
    }

    // Changes in quick succession collapse into one sync: 0, 1, 2 within the delay shows just 2.
    if (spec.sync == SelectorSpec::Sync::timer)
        syncLater.poke();
    else
    {
        cancelPendingUpdate();
        triggerAsyncUpdate();
    }
}

void FxSelector::syncFromTree()
{
    const int v = storedIndex();
    // A value without a button leaves the strip as it was, unlike the clamping in setAttachment.
    if (v != selected && juce::isPositiveAndBelow (v, buttons.size()))
    {
        show (v);
        if (spec.afterSync)
            spec.afterSync (v);
    }
}

void FxSelector::handleAsyncUpdate()
{
    // There is no comparison with selected, so afterSync also follows a change that came from the
    // strip's own click.
    const int v = storedIndex();
    if (v == -1 || ! juce::isPositiveAndBelow (v, buttons.size()))
        return;
    show (v);
    if (spec.afterSync)
        spec.afterSync (v);
}

void FxSelector::resized()
{
    const int n = buttons.size();
    const int w = getWidth(), h = getHeight();
    switch (spec.layout)
    {
        case SelectorSpec::Layout::cells:
        {
            // A fixed cell width wins over the cell factor, which wins over the count. Four
            // buttons in a width of 102 get 25 px each, at x = 1, 26, 51 and 76.
            const float f = spec.cellFactor > 0.0f ? spec.cellFactor : n == 2 ? 0.5f : n == 4 ? 0.25f : n == 5 ? 0.2f : 1.0f / (float) juce::jmax (1, n);
            const int cell = spec.cellWidth > 0 ? spec.cellWidth : (int) ((float) juce::jmax (0, w - 2) * f);
            for (int i = 0; i < n; ++i)
                buttons[i]->setBounds (1 + i * cell, 1, cell, juce::jmax (0, h - 2));
            break;
        }
        case SelectorSpec::Layout::stacked:
        {
            // With the unset factor, a height of 62 gives r = 15, so rows start at y = 2, 17 and
            // 32 and are 13 px high.
            const float f = spec.cellFactor > 0.0f ? spec.cellFactor : 0.25f;
            const int r = (int) ((float) juce::jmax (0, h - 2) * f);
            for (int i = 0; i < n; ++i)
                buttons[i]->setBounds (1, 2 + i * r, juce::jmax (0, w - 2), juce::jmax (0, r - 2));
            break;
        }
        case SelectorSpec::Layout::dirCells:
        {
            int x = 0;
            for (auto* b : buttons)
            {
                // Whatever no longer fits is cut: in a width of 40 the buttons start at 0, 17 and
                // 34, and the third is 6 px wide.
                const int bw = juce::jmin (16, juce::jmax (0, w - x));
                b->setBounds (x, 0, bw, h);
                x += bw;
                x += juce::jmin (1, juce::jmax (0, w - x));
            }
            break;
        }
        case SelectorSpec::Layout::halves:
        {
            const int c = (int) (0.5f * (float) h);
            int y = 0;
            for (auto* b : buttons)
            {
                // The gap comes out of the second row when the height is even: 30 gives rows of 15
                // and 14, while 31 gives two of 15.
                const int bh = juce::jmin (c, juce::jmax (0, h - y));
                b->setBounds (0, y, w, bh);
                y += bh;
                y += juce::jmin (1, juce::jmax (0, h - y));
            }
            break;
        }
        case SelectorSpec::Layout::thirds:
        {
            // The factor lies just under a third, so a width of 92 gives c = 29 and not 30, with
            // buttons 27 px wide at x = 2, 31 and 60.
            const float f = spec.cellFactor > 0.0f ? spec.cellFactor : 0.333333f;
            const int c = (int) (f * (float) juce::jmax (0, w - 2));
            for (int i = 0; i < n; ++i)
                buttons[i]->setBounds (2 + i * c, 1, juce::jmax (0, c - 2), juce::jmax (0, h - 2));
            break;
        }
    }
}

//==============================================================================
SelectorSpec sinTriSpec()
{
    SelectorSpec s;
    // The property holds the position, not the label, so choosing "4" stores 1.
    s.labels = { "0", "4" };
    return s;
}

SelectorSpec tpWaveSpec()
{
    SelectorSpec s;
    s.labels = { "0", "4", "13", "12" };
    return s;
}

SelectorSpec phaserStageSpec()
{
    SelectorSpec s;
    for (int i = 0; i < 5; ++i)
        s.labels.add (juce::String (4 + 2 * i));
    s.look = SelectorSpec::Look::stage;
    return s;
}

SelectorSpec delayCharSpec()
{
    SelectorSpec s;
    s.labels = { "N", "T", "D" };
    s.look = SelectorSpec::Look::dir;
    s.layout = SelectorSpec::Layout::dirCells;
    s.syncDelayMs = 100;
    s.fontHeight = 11.0f;
    s.corner = 4.0f;
    // An unset property therefore starts on "D", the last button.
    s.defaultIndex = 2;
    s.sliderName = "soundchara";
    s.tooltip = "Selects the synced time.";
    s.hoverButtons = false;
    s.transparentOff = true;
    return s;
}

SelectorSpec pulseModeSpec()
{
    SelectorSpec s;
    s.labels = { "---", "Half Rect", "Full Rect" };
    s.look = SelectorSpec::Look::mode;
    s.layout = SelectorSpec::Layout::thirds;
    s.sync = SelectorSpec::Sync::async;
    s.fontHeight = 10.5f;
    s.corner = -1.0f;
    s.sliderName = "Waveform";
    s.tooltip = "Selects how the pulses rectify the signal.";
    s.hoverButtons = false;
    return s;
}

SelectorSpec biquadModeSpec()
{
    SelectorSpec s;
    s.labels = { "LP", "BP", "HP", "NOTCH", "LO", "BELL", "HI" };
    s.look = SelectorSpec::Look::filterMode;
    s.sync = SelectorSpec::Sync::async;
    // Seven cells take 0.9975 of the inner width, so the last one stays inside the strip.
    s.cellFactor = 0.1425f;
    s.corner = -1.0f;
    s.sliderName = "Waveform";
    s.tooltip = "Selects the filter type";
    s.hoverButtons = false;
    return s;
}

SelectorSpec ladderModeSpec()
{
    auto s = biquadModeSpec();
    s.labels = { "LP", "BP", "HP" };
    // Clears the factor meant for seven cells; the fixed width below decides alone, placing the
    // cells at x = 1, 22 and 43.
    s.cellFactor = 0.0f;
    s.cellWidth = 21;
    return s;
}

namespace
{
// Two choices side by side in the direction-button look ("Selects the modulation target.").
SelectorSpec halvesSpec (juce::StringArray labels)
{
    SelectorSpec s;
    s.labels = std::move (labels);
    s.look = SelectorSpec::Look::dir;
    // The joined edge needs exactly two labels; the first goes on top and is stored as 0.
    s.layout = SelectorSpec::Layout::halves;
    s.syncDelayMs = 100;
    s.fontHeight = 11.0f;
    s.corner = 3.0f;
    s.sliderName = "soundchara";
    s.tooltip = "Selects the modulation target.";
    s.hoverButtons = false;
    return s;
}
} // namespace

SelectorSpec modTargetSpec() { return halvesSpec ({ "Time", "Amp" }); }
SelectorSpec pitchPositionSpec() { return halvesSpec ({ "Pre", "FDBK" }); }

SelectorSpec nWaySpec (juce::StringArray labels, float fontHeight)
{
    SelectorSpec s;
    // The count must be read before the labels are moved away on the next line.
    s.cellFactor = labels.size() == 2 ? 0.5f : 0.333333f;
    s.labels = std::move (labels);
    s.look = SelectorSpec::Look::mode;
    s.layout = SelectorSpec::Layout::thirds;
    s.sync = SelectorSpec::Sync::async;
    s.fontHeight = fontHeight;
    s.corner = -1.0f;
    s.sliderName = "Waveform";
    s.tooltip = "Selects the filter type";
    s.hoverButtons = false;
    return s;
}

// The spec is built in a lambda because the base constructor needs it complete. The factor of
// 0.333333 from nWaySpec stays in force, so the rows take a third of the height instead of the
// stacked default of a quarter: a height of 62 gives rows at y = 2, 21 and 40.
LofiModeButton::LofiModeButton() : FxSelector ([]
{
    auto s = nWaySpec ({ "1", "2", "3" }, 12.0f);
    s.layout = SelectorSpec::Layout::stacked;
    return s;
}())
{
}
