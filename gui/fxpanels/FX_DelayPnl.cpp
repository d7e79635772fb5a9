// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_DelayPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/MKnobPanel.h"

namespace
{
// Builds the controls, button look and layout of the delay section. delaySectionRows() lists the
// section's controls, withColumn() appends a panel's own rows, and the base class receives the
// joined table. From then on a control is reached by its property letter through findControl().
// layoutExtras() places the section and hands the side column to layoutColumn(). Changes of sync,
// power and layout all end in followSync(), which sets the selector's visibility and re-forms the
// Time text.
const juce::Rectangle<float> placedByPanel;

PanelControl knob (const char* p, int k, const char* name, float def, TextRule rule, const char* tip)
{
    return modKnob (p, k, name, def, placedByPanel, tip).withText (rule);
}

const char* const toggleProperties[] = { "b", "c", "d" };
} // namespace

PanelContent delaySectionRows()
{
    // The N/T/D selector only means something while synced; power greys it like the rest.
    const auto character = selectorRow<DelayCharButton> ("o", 2).noInitReset().withPower (PanelControl::Power::enable);

    auto refreshSync = [] (FX_TablePnl& p)
    {
        // The callback receives the base type, so the cast picks out the delay panel. While the
        // base constructor is still running the object is not yet an FX_DelayPnl, and a call made
        // then does nothing.
        if (auto* d = dynamic_cast<FX_DelayPnl*> (&p))
            d->followSync();
    };
    return {
        character,
        syncToggle ("b", true, "0010").onChanged (refreshSync),
        toggle ("c", "PP", false, placedByPanel, "Activates stereo pingpong mode.").withProperty ("cnrflg", "0000").withHover(),
        toggle ("d", "Rev", false, placedByPanel, "Activates reverse delay mode.").withProperty ("cnrflg", "0001").withHover(),
        knob ("e", 0, "Time", 0.55f, TextRule::delayTime, "Sets the delay time.").withText (TextRule::delayTime, 2),
        knob ("f", 1, "Offset", 0.5f, TextRule::delayOffset, "Adjusts the delay time offset.").withProperty ("cent", 1),
        knob ("g", 2, "LR Ofst", 0.5f, TextRule::delayOffset, "Adjusts the delay time offset between left and right.")
            .withProperty ("cent", 1),
        knob ("h", 3, "FB", 0.35f, TextRule::feedbackAmount, "Sets the feedback level."),
        knob ("i", 4, "HP", 0.0f, TextRule::feedbackHighPass, "Sets the frequency of the highpass filter."),
        knob ("j", 5, "LP", 0.8f, TextRule::feedbackLowPass, "Sets the frequency of the lowpass filter."),
        knob ("k", 6, "Gain", 0.5f, TextRule::gain, "Controls the input gain.").withProperty ("cent", 1),
        knob ("l", 7, "Mix", 0.3f, TextRule::percent, "Adjusts the mix balance."),
        // The ducker keeps its settings through Initialize.
        numberBox ("m", "S", 0.0f, TextRule::plainAmount, 28, "Sets the ducker sensitivity").noInitReset(),
        numberBox ("n", "R", 0.5f, TextRule::releaseTime, 28, "Sets the ducker release time").noInitReset(),
    };
}

namespace
{
PanelContent withColumn (PanelContent rows)
{
    // The section's rows come first, so its controls keep the same places in the table whatever a
    // panel adds after them.
    auto all = delaySectionRows();
    all.insert (all.end(), rows.begin(), rows.end());
    return all;
}
} // namespace

FX_DelayPnl::FX_DelayPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m,
                          int width, PanelContent columnRows, int side)
    : FX_TablePnl (id, title, tree, undo, m, width, withColumn (std::move (columnRows))), sideWidth (juce::jmax (0, side))
{
    for (auto* p : toggleProperties)
        if (auto* b = dynamic_cast<juce::TextButton*> (findControl (p)))
        {
            b->setLookAndFeel (&iconLook.get());
            b->getProperties().set ("fnth", 12.0);
            b->getProperties().set ("cnr", 2.0);
            b->setColour (juce::TextButton::buttonColourId, theme->darkFill);
        }
}

FX_DelayPnl::~FX_DelayPnl()
{
    // iconLook is destroyed before the base class, so buttons that live on until the base is torn
    // down must drop the look here.
    for (auto* p : toggleProperties)
        if (auto* b = findControl (p))
            b->setLookAndFeel (nullptr);
}

DelayCharButton& FX_DelayPnl::getCharSelector() const
{
    // The cast is unchecked: it relies on row "o" being in the table and being built as a
    // DelayCharButton.
    return *static_cast<DelayCharButton*> (findControl ("o"));
}

juce::Button& FX_DelayPnl::getSyncButton() const
{
    return *static_cast<juce::Button*> (findControl ("b"));
}

void FX_DelayPnl::followSync()
{
    // The selector shows only when synced and unfolded. With the power off it still shows, unless
    // characterHiddenWhileOff is set.
    if (auto* sel = findControl ("o"))
        sel->setVisible (isRateSynced() && ! isFolded() && (isPowerOn() || ! characterHiddenWhileOff));
    if (auto* time = dynamic_cast<MKnobPanel*> (findControl ("e")))
    {
        // Switching sync leaves the knob's value alone, so its text has to be formed again
        // explicitly.
        time->knob.updateText();
        time->repaint();
    }
}

void FX_DelayPnl::attachExtras (juce::ValueTree&)
{
    followSync();
}

void FX_DelayPnl::updatePowerState()
{
    // The base class goes first, so followSync() has the last word on the selector's visibility.
    FX_TablePnl::updatePowerState();
    followSync();
}

void FX_DelayPnl::layoutExtras()
{
    if (isFolded())
    {
        // Folded, both areas are cleared and the column hook still runs, with an empty rectangle
        // and a throwaway path, so that a derived panel can hide what it added itself.
        columnArea = {};
        duckerBox = {};
        juce::Path unused;
        layoutColumn ({}, unused);
        followSync();
        return;
    }

    const int margin = theme->unitMargin;
    const int k = theme->unitRowHeight;
    const float corner = theme->displayCornerRadius;

    auto area = getBodyArea().reduced (margin);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    const int x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Side column on the right: a gutter of up to 9 px with a 1 px divider in it.
    const int l = juce::jmin (w, sideWidth);
    // With w = 377 and a side width of 121, r is 256, the gutter 9 and the column 112 px wide. The
    // divider is then 1 px wide with 4 px on either side. A side width of 0 makes both gutter and
    // divider empty.
    const int r = w - l;
    const int gutter = juce::jmin (l, 9);
    columnArea = { x0 + r + gutter, y0, l - gutter, h };
    const juce::Rectangle<float> divider ((float) (x0 + r + 4), (float) y0, (float) juce::jmax (0, gutter - 8), (float) h);

    // The left part, cut from the bottom up, each cut limited to what is left.
    juce::Rectangle<int> left (x0, y0, r, h);
    // With h = 220 and k = 60, the lower knobs take 60, the upper ones 62 including a 2 px gap,
    // then come a 5 px gap and 23 px for the strip, whose top pixel stays free. The ducker gets
    // the remaining 70.
    const auto rowA = left.removeFromBottom (juce::jmin (left.getHeight(), k));
    auto rowB = left.removeFromBottom (juce::jmin (left.getHeight(), k + 2));
    rowB.removeFromBottom (juce::jmin (rowB.getHeight(), 2));
    left.removeFromBottom (juce::jmin (left.getHeight(), 5));
    auto strip = left.removeFromBottom (juce::jmin (left.getHeight(), 23));
    strip.removeFromTop (juce::jmin (strip.getHeight(), 1));
    const int duckerHeight = left.getHeight();

    const auto lower = fxlayout::knobRow (rowA, 4);
    const auto upper = fxlayout::knobRow (rowB, 4);
    const char* const upperKnobs[] = { "e", "f", "g", "h" };
    const char* const lowerKnobs[] = { "i", "j", "k", "l" };
    for (int i = 0; i < 4; ++i)
    {
        findControl (upperKnobs[i])->setBounds (upper[(size_t) i]);
        findControl (lowerKnobs[i])->setBounds (lower[(size_t) i]);
    }

    // Toggle strip: sync, the N/T/D slot, PP and Rev (the rest), 1 px apart.
    auto cut = [&strip] (int width) { return strip.removeFromLeft (juce::jmin (width, strip.getWidth())); };
    // Each cut shortens the strip, so the order of these calls is the order on screen. Rev takes
    // what is left: a strip 250 px wide leaves it 250 - 171 = 79.
    findControl ("b")->setBounds (cut (56));
    cut (1);
    const auto slot = cut (56);
    cut (1);
    findControl ("c")->setBounds (cut (56));
    cut (1);
    findControl ("d")->setBounds (strip);
    auto selector = slot.reduced (3);
    findControl ("o")->setBounds (selector.withSize (juce::jmax (0, selector.getWidth()), juce::jmax (0, selector.getHeight())));

    juce::Path background, labels;
    fxlayout::addCard (background, { (float) x0, (float) y0, (float) r, (float) duckerHeight }, corner, true, true, false,
                       false);
    duckerBox = { (float) x0 + 1.0f, (float) y0 + 1.0f, (float) juce::jmax (0, r - 2), (float) juce::jmax (0, duckerHeight - 2) };
    if (! divider.isEmpty())
        background.addRectangle (divider);
    // This has to run before the path is handed to the card below, because the column adds its
    // shapes to the same path.
    layoutColumn (columnArea, background);
    // The slot is filled whether or not the selector shows, so the strip has no hole while sync is
    // off.
    if (! slot.isEmpty())
        background.addRectangle (slot.toFloat());
    getCardPath().setPath (background);

    // Ducker content: two labels over the two number boxes.
    const auto& b = duckerBox;
    // For a ducker box of 248 by 60, half is 120 and the labels are 18 high. Each number box is
    // then 96 wide, 12 px in from both ends of its half, and 32 high with 5 px above and below.
    const float half = juce::jmax (0.0f, b.getWidth() - 8.0f) / 2.0f;
    const float labelHeight = 0.3f * b.getHeight();
    fxlayout::addLabel (labels, "Ducking Sens", { b.getX() + 4.0f, b.getY(), half, labelHeight });
    fxlayout::addLabel (labels, "Release", { b.getX() + 4.0f + half, b.getY(), half, labelHeight });
    getLabelPath().setPath (labels);
    const int boxY = juce::roundToInt (b.getY() + labelHeight) + 5;
    const int boxW = juce::jmax (0, juce::roundToInt (half) - 24);
    const int boxH = juce::jmax (0, juce::roundToInt (b.getHeight() - labelHeight) - 10);
    findControl ("m")->setBounds (juce::roundToInt (b.getX() + 4.0f) + 12, boxY, boxW, boxH);
    findControl ("n")->setBounds (juce::roundToInt (b.getX() + 4.0f + half) + 12, boxY, boxW, boxH);

    followSync();
}
