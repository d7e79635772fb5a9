// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_ShaperPanel.h"

#include "gui/frame/UnitContainers.h"
#include "gui/modpanels/ModIconButton.h"
#include "gui/modpanels/ModValueTexts.h"
#include "gui/widgets/MKnobPanel.h"
#include "gui/widgets/ZvBinding.h"
#include "modulation/sources/ShaperShape.h"

// Builds the panel of a modulation unit that plays a drawn shape and keeps it in step with the
// unit's tree and the large editor. The constructor makes sure the shape subtree exists, and
// setAttaches binds the controls to the tree. The toggle state of openButton is the shared record
// of whether the editor is open: updatePowerState, aboutToBeRemoved and command 1000 all read it.
// Code that changes the shape calls display.rebuild() afterwards, so that the picture follows.
const PanelContent& Mod_ShaperPanel::table()
{
    static const PanelContent content {
        ::toggle ("b", "sync", false, {}, "BPM synced speed"),
        ::toggle ("c", "Bi", false, {}),
        ::modKnob ("d", 0, "Rate", 0.3f, {}, "Sets the running speed."),
        ::modKnob ("e", 1, "Jitter", 0.0f, {}, "Sets the jitter level."),
        ::modKnob ("f", 2, "Smooth", 0.0f, {}, "Adjusts the smoothness."),
        ::modKnob ("g", 3, "Level", 1.0f, {}, "Sets the output level."),
    };
    return content;
}

Mod_ShaperPanel::Mod_ShaperPanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                  MasterData& m)
    : Mod_ContentPanel (id, title, tree, undo, m, width, getSharedColorTheme()->shaperColour, table(),
                        ToggleLook::icon),
      display (m, id, tree, undo), position (id, m)
{
    addAndMakeVisible (display);
    // The display was constructed in the initialiser list, when the shape subtree could still be
    // missing, so it is rebuilt once the subtree is there.
    ensureChildTree (shaper::shapeTreeType, unitTree);
    display.rebuild();
    addAndMakeVisible (position);
    // The pictures lie under the controls.
    position.toBack();
    // Each toBack puts its component under all others, so the last call ends lowest: the panel
    // background, the display background, the display, the position bar, then the controls.
    display.toBack();
    displayBackground.toBack();
    getBackground().toBack();

    toggle ("b")->getProperties().set ("cnrflg", "0010");
    toggle ("c")->getProperties().set ("cnrflg", "0000");
    toggle ("c")->onClick = [this]
    {
        // The engine reports the new polarity with its next block.
        juce::Timer::callAfterDelay (50, [safe = juce::Component::SafePointer<Mod_ShaperPanel> (this)]
        {
            // The panel can be deleted within the 50 ms, and the SafePointer then reads null.
            if (safe != nullptr)
                safe->display.drawFrame();
        });
    };

    setupModIconButton (diceButton, "Dice", false, {}, "0000", iconLook.get(), *this);
    setupModIconButton (openButton, "Open", true, {}, "0001", iconLook.get(), *this);
    diceButton.onClick = [this] { diceClicked(); };
    openButton.onClick = [this] { openClicked(); };
    applyAccentToButtons();

    afterConstruction ([] (Mod_ContentPanel& p)
    {
        p.updatePowerState();
        // A loaded bipolar unit: by now its engine has reported the polarity.
        static_cast<Mod_ShaperPanel&> (p).display.drawFrame();
    });
}

Mod_ShaperPanel::~Mod_ShaperPanel()
{
    // iconLook is declared after the buttons and so is destroyed before them; they must let go of
    // it first.
    for (auto* b : { &diceButton, &openButton })
        b->setLookAndFeel (nullptr);
}

juce::String Mod_ShaperPanel::rateText (double v) const
{
    // The sync state is read at each call, so the same knob value gives the right text in either
    // mode.
    return valuetext::rateText (*timeData, v, toggle ("b")->getToggleState(), 10.0);
}

void Mod_ShaperPanel::setAttaches (juce::ValueTree& tree)
{
    bindContent (tree);
    knob ("d")->knob.textFromValueFunction = [this] (double v) { return rateText (v); };
    for (const char* letter : { "e", "f", "g" })
        knob (letter)->knob.textFromValueFunction = [] (double v) { return valuetext::wholePercent (v); };
}

void Mod_ShaperPanel::initialize()
{
    resetContent();
    // The shape is no table control, so resetContent is followed by a reset of its own, written
    // through the undo manager.
    auto shape = display.getShapeTree();
    if (shape.isValid())
        resetShaperShape (shape, undoManager);
    display.rebuild();
}

void Mod_ShaperPanel::updatePowerState()
{
    const bool p = isPowerButtonOn();
    const bool editing = openButton.getToggleState();
    display.setEnabled (p && ! isFolded());
    // While the editor is open it owns the shape: no dice, no second position bar.
    position.setEnabled (p && ! editing);
    diceButton.setEnabled (p && ! editing);
    // Open stays enabled while the editor is open, since a second click on it closes the editor.
    openButton.setEnabled (p);
    titleBar.dragHandle.setEnabled (p);
    enableContent (p);
}

void Mod_ShaperPanel::refreshAfterSync()
{
    updatePowerState();
    display.rebuild();
    display.drawFrame();
}

void Mod_ShaperPanel::aboutToBeRemoved()
{
    if (! openButton.getToggleState())
        return;
    // The host is looked up through the parent chain, so this has to run while the panel still
    // sits in it.
    if (auto* host = findUnitAncestor<AdvancedEditorHost> (this))
        host->closeShaperAdvPanel (unitId);
}

void Mod_ShaperPanel::handleCommandMessage (int id)
{
    if (id == 1000)
    {
        // The synchronous notification runs openClicked before this returns. With the button
        // already off nothing happens, so a repeated command does no harm.
        if (openButton.getToggleState())
            openButton.setToggleState (false, juce::sendNotificationSync);
        return;
    }
    Mod_ContentPanel::handleCommandMessage (id);
}

void Mod_ShaperPanel::openClicked()
{
    undoManager->beginNewTransaction();
    // JUCE flips the toggle before it calls onClick, so this is the new state.
    const bool open = openButton.getToggleState();
    display.setVisible (! open);
    diceButton.setEnabled (! open && isPowerButtonOn());
    position.setEnabled (! open && isPowerButtonOn());
    // The shape may have been edited while the display was hidden, so it is read afresh on
    // closing.
    if (! open)
        display.rebuild();

    auto* host = findUnitAncestor<AdvancedEditorHost> (this);
    if (host == nullptr)
        return;
    if (open)
        host->openShaperAdvPanel (unitId, *this);
    else
        host->closeShaperAdvPanel (unitId);
}

void Mod_ShaperPanel::diceClicked()
{
    auto shape = display.getShapeTree();
    if (! shape.isValid())
        return;
    randomizeShaperShape (display.random, shape, undoManager);
    display.rebuild();
}

void Mod_ShaperPanel::resized()
{
    layoutFrame();
    display.setEnabled (! isFolded() && isPowerButtonOn());
    if (isFolded())
        return;

    const auto body = getBodyArea();
    const int m = theme->unitMargin, T = theme->unitRowHeight;
    const int x = body.getX() + m, y = body.getY() + m;
    const int w = juce::jmax (0, body.getWidth() - 2 * m), h = juce::jmax (0, body.getHeight() - 2 * m);

    // Heights are taken from the bottom up, each capped by what is left, so none goes negative.
    // With h = 200 and a row height of 60, the knobs take 60, the gap 5 and the buttons 23, which
    // leaves D = 112 for the display.
    const int kh = juce::jmin (T, h);
    const int knobTop = y + h - kh;
    int r = h - kh;
    r -= juce::jmin (5, r);
    const int bh = juce::jmin (23, r);
    const int buttonTop = y + r - bh;
    const int D = r - bh;

    juce::Path bg;
    const float r0 = theme->displayCornerRadius;
    if (w > 0 && D > 0)
        bg.addRoundedRectangle ((float) x, (float) y, (float) w, (float) D, r0, r0, true, true, false, false);
    setDisplayBackground (bg);

    // The lowest 7 pixels of the display area belong to the position bar. With D = 112 the display
    // is 103 high and the bar 5 high, starting at y + 105.
    const int s = juce::jmin (7, D);
    display.setBounds (x + 1, y + 1, juce::jmax (0, w - 2), juce::jmax (0, D - s - 2));
    position.setBounds (x + 4, y + D - s, juce::jmax (0, w - 8), juce::jmax (0, s - 2));

    int left = w, cx = x;
    // Hands out the next cell of a row, never wider than what is left. With w = 230 the four knobs
    // start at 0, 58, 116 and 174 and fill the row; with w = 200 the last one shrinks to 26.
    auto take = [&left, &cx] (int want, int gap)
    {
        const int got = juce::jmax (0, juce::jmin (want, left));
        const int at = cx;
        left -= got;
        cx += got;
        const int g = juce::jmin (gap, left);
        left -= g;
        cx += g;
        return juce::Range<int> (at, at + got);
    };
    for (const char* letter : { "d", "e", "f", "g" })
    {
        const auto cell = take (56, 2);
        knob (letter)->setBounds (cell.getStart(), knobTop, cell.getLength(), kh);
    }

    left = w;
    cx = x;
    const int by = buttonTop + 1, bhh = juce::jmax (0, bh - 1);
    for (juce::Component* b : { (juce::Component*) toggle ("b"), (juce::Component*) toggle ("c"),
                                (juce::Component*) &diceButton })
    {
        const auto cell = take (56, 1);
        b->setBounds (cell.getStart(), by, cell.getLength(), bhh);
    }
    // Open takes the remainder, so the button row ends flush with the right edge: with w = 230 it
    // starts at 171 and is 59 wide.
    const auto rest = take (left, 0);
    openButton.setBounds (rest.getStart(), by, rest.getLength(), bhh);
}
