// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Shaper_AdvancedPanel.h"

#include "gui/frame/UnitContainers.h"
#include "gui/modpanels/ModDisplays.h"
#include "gui/widgets/ZvBinding.h"
#include "modulation/sources/ShaperShape.h"

//==============================================================================
addDelButtonOption::addDelButtonOption()
{
    const auto outline = moddisplay::darken (theme->toggleOn, 2.0f / 3.0f);
    struct ButtonSetup
    {
        juce::TextButton& button;
        const char* text;
        int index, edges;
        const char* tooltip;
    };
    // Both buttons share one setup and differ only in this table. The index stored as a property
    // is what buttonClicked reads back to tell them apart.
    for (const auto& s : { ButtonSetup { doubleClick, "Double-click", 0, juce::Button::ConnectedOnRight,
                                  "Adding a control with double click" },
                           ButtonSetup { rightClick, "Right-click", 1, juce::Button::ConnectedOnLeft,
                                  "Adding a control with right click" } })
    {
        addAndMakeVisible (s.button);
        s.button.setButtonText (s.text);
        s.button.setLookAndFeel (&look.get());
        s.button.getProperties().set ("index", s.index);
        s.button.getProperties().set ("fontsize", 0.8);
        s.button.getProperties().set ("outlinecolor", outline.toString());
        s.button.setColour (juce::TextButton::buttonOnColourId, theme->toggleOn);
        s.button.setColour (juce::TextButton::buttonColourId, theme->toggleOffLight);
        s.button.setColour (juce::TextButton::textColourOffId, theme->toggleTextOff);
        s.button.setColour (juce::TextButton::textColourOnId, moddisplay::darken (theme->toggleTextOn, 0.7142857f));
        s.button.setConnectedEdges (s.edges);
        s.button.setTooltip (s.tooltip);
        // A radio group covers only buttons with the same parent, so reusing this number in
        // another panel does no harm.
        s.button.setRadioGroupId (1000);
        s.button.setClickingTogglesState (true);
        s.button.addListener (this);
    }
}

// The listener and the look are taken off while the buttons, this object and the look still exist.
addDelButtonOption::~addDelButtonOption()
{
    for (auto* b : { &doubleClick, &rightClick })
    {
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }
}

void addDelButtonOption::resized()
{
    // Both halves get the same whole width, cut down from 49 %: a panel 202 px wide gives two
    // buttons of 98 px at x 1 and 99.
    const int w = (int) ((float) juce::jmax (0, getWidth() - 2) * 0.49f), h = juce::jmax (0, getHeight() - 2);
    doubleClick.setBounds (1, 1, w, h);
    rightClick.setBounds (1 + w, 1, w, h);
}

void addDelButtonOption::buttonClicked (juce::Button* b)
{
    // A radio button can also report a click when its neighbour switches it off. Only the one that
    // is now on counts.
    if (! b->getToggleState())
        return;
    const int chosen = (int) b->getProperties().getWithDefault ("index", -1);
    // Ends on a button without an index and on the choice already in force, so the editor hears
    // only of real changes.
    if (chosen < 0 || chosen == index)
        return;
    index = chosen;
    // The choice is kept even when there is no editor window above to pass it to.
    if (auto* window = findParentComponentOfClass<Shaper_AdvancedPanel>())
        window->shapeEditor.setAddDeleteMode (index);
}

//==============================================================================
ShaperEditCtrlPanel::ShaperEditCtrlPanel()
{
    const auto off = moddisplay::lighten (theme->darkFill, 0.952381f);
    setupTextButton (dice, "Dice", false, 12.0f, theme->displayCornerRadius, 0, theme->toggleOn, off,
                     theme->toggleTextOn, theme->toggleTextOff, "Randomizes the shape. Right-click resets it.", *this);
    dice.setLookAndFeel (&look.get());
    dice.onColour = theme->toggleOn;
    dice.offColour = off;
    dice.onAmount = onColourHoverAmount;
    dice.offAmount = offColourHoverAmount;
    dice.getProperties().set ("cnrflg", "0000");
    dice.onClick = [this] { applyDice (dice.rightClick); };
}

ShaperEditCtrlPanel::~ShaperEditCtrlPanel() { dice.setLookAndFeel (nullptr); }

void ShaperEditCtrlPanel::resized()
{
    // The button takes the top 12 % of the height, so 400 px gives 48, and the rest stays empty.
    dice.setBounds (0, 0, getWidth(), juce::jmin (getHeight(), (int) ((float) getHeight() * 0.12f)));
}

// Takes the mouse button as a number: 0 randomizes the shape, 1 resets it, and other values do
// nothing. Outside an editor window it has no effect.
void ShaperEditCtrlPanel::applyDice (int rightClicked)
{
    auto* window = findParentComponentOfClass<Shaper_AdvancedPanel>();
    if (window == nullptr)
        return;
    if (rightClicked == 0)
        window->shapeEditor.randomizeShape();
    else if (rightClicked == 1)
        window->shapeEditor.resetShape();
}

//==============================================================================
Shaper_AdvancedPanel::Shaper_AdvancedPanel (juce::ValueTree tree, juce::UndoManager& undo, MasterData& data, int id,
                                            juce::Component& panel)
    : shapeEditor (data, &undo), position (id, data), unitId (id), unitTree (tree), unitPanel (&panel)
{
    addAndMakeVisible (background);
    addAndMakeVisible (position);
    addAndMakeVisible (addDelete);
    // The window must not outlast the panel of its unit, so it listens for that panel's deletion
    // and closes itself then.
    panel.addComponentListener (this);

    // Hint and switch are built but given no place: a double click adds and deletes points.
    hint.setText ("to add/delete a control point. You can't delete the first one.", juce::dontSendNotification);
    hint.setJustificationType (juce::Justification::centredLeft);
    hint.setEditable (false);
    hint.setLookAndFeel (&labelLook.get());
    hint.setColour (juce::Label::backgroundColourId, theme->darkFill);
    hint.setColour (juce::Label::textColourId, theme->toggleTextOff);
    hint.getProperties().set ("bgcolor", juce::String::toHexString ((int) theme->darkFill.getARGB()));
    hint.getProperties().set ("fontsize", 0.8);
    hint.getProperties().set ("fontface", "Regular");
    addAndMakeVisible (hint);

    setupTextButton (closeButton, "Close", true, 12.0f, 0.0f, 0, juce::Colour (0x00101010), juce::Colour (0x00101010),
                     juce::Colour (0xffdddddd), juce::Colour (0xff606060), "Closes the shape editor.", *this);
    closeButton.setLookAndFeel (&buttonLook.get());
    closeButton.onClick = [this]
    {
        // The window goes with the close; it must not be deleted inside its own button's click.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Shaper_AdvancedPanel> (this)]
        {
            // The window may already be gone when the message arrives; the safe pointer is then
            // null and nothing happens.
            if (safe != nullptr)
                safe->requestClose();
        });
    };

    addAndMakeVisible (shapeEditor);
    shapeEditor.setUnit (unitTree, unitId);
    addAndMakeVisible (controls);
    // Keeps the background behind everything added after it.
    background.toBack();
}

// The pointer is null once the unit panel has been deleted, and there is then nothing to
// unregister from.
Shaper_AdvancedPanel::~Shaper_AdvancedPanel()
{
    if (unitPanel != nullptr)
        unitPanel->removeComponentListener (this);
    closeButton.setLookAndFeel (nullptr);
    hint.setLookAndFeel (nullptr);
}

// Splits the window into the shape editor on the left, a control column on the right, a position
// bar along the bottom and a close button in the lower right corner. The limits keep sizes from
// turning negative in a tiny window.
void Shaper_AdvancedPanel::resized()
{
    // The sides keep 10 px each and the column takes 13 % of what lies between, including a gap of
    // up to 5 px. A width of 620 gives A = 600, s = 78, c = 73 and X = 537.
    const int W = getWidth(), H = getHeight();
    const int A = juce::jmax (0, W - 20), Hh = juce::jmax (0, H);
    const int s = juce::jmin (A, (int) ((float) A * 0.13f));
    const int g = juce::jmin (s, 5);
    const int c = s - g;
    const int X = 10 + (A - s) + g;

    // The close button is square. With c = 73, b is 21 and e and q are 11, so it stands 2 px off
    // the corner at 11 x 11.
    const int b = juce::jmin (Hh, (int) ((float) c * 0.3f));
    const int e = b - juce::jmin (b, 10);
    const int q = juce::jmin (c, e);
    closeButton.setBounds (W - q - 2, H - e - 2, q, e);

    // The controls end above the strip of height b kept for the close button. At a height of 400,
    // r is 379, t is 18 and u is 1, which leaves 360 px.
    const int r = Hh - b;
    const int t = juce::jmin (r, (int) ((float) r * 0.05f));
    const int u = juce::jmin (r - t, (int) ((float) e * 0.18f));
    controls.setBounds (X, t, c, r - t - u);

    // The bar is 5 px high and inset by about 3 % of the editor's height on both sides. At 620 x
    // 400 m is 12, so the bar starts at x 22 and is 498 px wide, below an editor of 522 x 395.
    const int p = juce::jmin (Hh, 5);
    const int m = juce::jmax (2, (int) ((float) (Hh - p) * 0.031f));
    position.setBounds (10 + m, Hh - p, juce::jmax (0, A - s - 2 * m), p);

    shapeEditor.setBounds (10, 0, A - s, Hh - p);
}

// The host deletes this window on closing, so nothing may touch its members after the call.
// Without a host above it the request is dropped.
void Shaper_AdvancedPanel::requestClose()
{
    if (auto* host = findUnitAncestor<AdvancedEditorHost> (this))
        host->closeShaperAdvPanel (unitId);
}

void Shaper_AdvancedPanel::componentBeingDeleted (juce::Component& c)
{
    // Unregister first, then forget the pointer, so that the destructor, which runs later, does
    // not reach for a panel that is gone.
    c.removeComponentListener (this);
    unitPanel = nullptr;
    // Closing deletes this window: not from inside the unit panel's own deletion.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Shaper_AdvancedPanel> (this)]
    {
        if (safe != nullptr)
            safe->requestClose();
    });
}

// Gives null for an invalid tree, so the caller has to check before showing the result. The unit
// panel is needed at once, as the new window registers with it while being built.
std::unique_ptr<juce::Component> makeShaperEditor (juce::ValueTree unitTree, juce::UndoManager& undo, MasterData& data,
                                                   int unitId, juce::Component& unitPanel)
{
    if (! unitTree.isValid())
        return nullptr;
    return std::make_unique<Shaper_AdvancedPanel> (unitTree, undo, data, unitId, unitPanel);
}
