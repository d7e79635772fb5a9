// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_LadderPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/looks/ZvLookFonts.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
// The knobs carry an empty rectangle because layoutExtras() sets their bounds. The type selector
// opts out of the init reset here, and initialize() writes its value instead.
PanelContent ladderTable()
{
    const juce::Rectangle<float> placedByPanel;
    return {
        selectorRow<LadderModeButton> ("b", 0).noInitReset(),
        modKnob ("c", 0, "Cutoff", 0.7f, placedByPanel, "Sets the cutoff frequency.").withText (TextRule::filterCutoff),
        modKnob ("d", 1, "Q", 0.5f, placedByPanel, "Sets the q factor.").withText (TextRule::plainAmount),
        modKnob ("e", 2, "Drive", 0.0f, placedByPanel, "Sets the drive amount.").withText (TextRule::plainAmount),
        numberBox ("f", "Smooth", 0.3f, TextRule::truncatedPercent, 24, "Sets the smoothness of the cutoff change"),
    };
}
} // namespace

FX_LadderPnl::FX_LadderPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, ladderTable())
{
    // The response display is handed the Cutoff and Q knobs themselves, so it can only be made
    // once the base constructor has built the controls. The casts are unchecked: "c" and "d" must
    // stay modKnob rows.
    display = std::make_unique<FxFilterDispPanel> (m, id, static_cast<MKnobPanel*> (findControl ("c"))->knob,
                                                   static_cast<MKnobPanel*> (findControl ("d"))->knob);
    addAndMakeVisible (*display);
}

void FX_LadderPnl::lateStart()
{
    FX_TablePnl::lateStart();
    // After the first power update: ask for a publication, so the curve shows without a change.
    display->requestPublication();
}

FX_LadderPnl::~FX_LadderPnl()
{
    // The display was given the Cutoff and Q knobs, so it goes first, while the base part that
    // holds them is still whole.
    display.reset();
}

void FX_LadderPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    if (display != nullptr)
        display->setVisible (isPowerOn() && ! isFolded());
}

void FX_LadderPnl::initialize()
{
    FX_TablePnl::initialize();
    // Through the binding, one undoable write; the strip re-syncs on its own.
    if (auto* mode = dynamic_cast<FxSelector*> (findControl ("b")))
        mode->getHiddenSlider().setValue (0.0, juce::sendNotificationAsync);
}

void FX_LadderPnl::layoutExtras()
{
    if (isFolded())
    {
        // Folded, getDisplayArea() reports an empty area rather than the last one laid out.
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

    // The strip splits about 39.5 / 60.5 between the type buttons and the Smooth part.
    const auto s = f.strip;
    // For a strip 250 wide, r = (int) 151.25 = 151. The left part is 99 wide, the right part
    // starts at 100 and is 150 wide, and the one pixel between them is the gap between the cards.
    const int r = juce::jmin (s.getWidth(), (int) (0.605 * s.getWidth()));
    const juce::Rectangle<int> left (s.getX(), s.getY(), s.getWidth() - r, s.getHeight());
    const juce::Rectangle<int> right (s.getRight() - r + 1, s.getY(), juce::jmax (0, r - 1), s.getHeight());

    const float corner = theme->displayCornerRadius;
    juce::Path cards;
    // The three cards read as one block: the box rounds only its top corners, and each strip part
    // only its outer bottom corner.
    fxlayout::addCard (cards, f.box.toFloat(), corner, true, true, false, false);
    fxlayout::addCard (cards, left.toFloat(), corner, false, false, true, false);
    fxlayout::addCard (cards, right.toFloat(), corner, false, false, false, true);
    getCardPath().setPath (cards);

    // Subtracting borders can push a small size below zero: an empty right part would leave the
    // Smooth box 0 - 0 - 1 = -1 wide.
    auto nonNegative = [] (juce::Rectangle<int> a)
    { return a.withSize (juce::jmax (0, a.getWidth()), juce::jmax (0, a.getHeight())); };
    displayArea = f.display;
    if (display != nullptr)
    {
        display->setBounds (displayArea);
        display->setVisible (isPowerOn());
    }
    findControl ("b")->setBounds (nonNegative (left.reduced (1)));

    // The caption takes 45 % of the right part: of 150 px it gets 67, and after a 1 px gap and the
    // 3 px inset the number box is 76 wide.
    const int l = juce::jmin (right.getWidth(), (int) (0.45 * right.getWidth()));
    juce::Path label;
    if (l > 0 && right.getHeight() > 0)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (zvFont ("Regular", 11.0f), "Smooth", (float) right.getX(), (float) right.getY(), (float) l,
                              (float) right.getHeight(), juce::Justification::centred, 1, 0.9f);
        glyphs.createPath (label);
    }
    // Set even when there was no room for the text, so that a caption from an earlier, larger
    // layout does not stay behind.
    getLabelPath().setPath (label);
    findControl ("f")->setBounds (
        nonNegative (nonNegative ({ right.getX() + l + 1, right.getY(), right.getWidth() - l - 1, right.getHeight() }).reduced (3)));
}
