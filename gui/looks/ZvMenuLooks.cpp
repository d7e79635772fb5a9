// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_PopupMenu2.h"

#include "gui/looks/ZvLookFonts.h"

// Paints a flat, thinly framed popup background and combo boxes that show an icon in place of
// their text. The number at the start of a label's text selects an icon table and an index, and
// the path found there is scaled into the label and stroked. Placing the label leaves room on the
// right, where drawing the box fills a small arrow. Both steps read the box's "arrowsize" property
// but fall back to different values, 0.15 for the arrow and 0.1 for the label, so set the property
// when the two must agree.
void ZvCLAF_PopupMenu2::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                           const juce::PopupMenu::Options&)
{
    g.fillAll (juce::Colour (backgroundColour));
    g.setColour (juce::Colour (frameColour));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width - 0.5f, (float) height - 0.5f), 0.8f);
}

//==============================================================================
ZvCLAF_PlyFxMenu::ZvCLAF_PlyFxMenu()
{
    // A filled triangle pointing up; drawn turned upside down.
    arrow.startNewSubPath (50.0f, 0.0f);
    arrow.lineTo (100.0f, 60.0f);
    arrow.lineTo (0.0f, 60.0f);
    arrow.closeSubPath();
}

// Ids count from 1 within blocks of a hundred: 7 gives table 0, index 6; 103 gives table 1, index
// 2; 205 gives table 2, index 4. Text without a leading number reads as 0 and ends at table 0,
// index 0.
void ZvCLAF_PlyFxMenu::iconForItem (const juce::String& text, int& table, int& index)
{
    const int id = text.getIntValue();
    if (id <= 100)
    {
        table = 0;
        // Clamping keeps the index inside the table: ids 25 to 100 all give the last entry, 23.
        index = juce::jlimit (0, 23, id - 1);
    }
    else if (id <= 200)
    {
        table = 1;
        index = juce::jlimit (0, 5, id - 101);
    }
    else
    {
        table = 2;
        index = juce::jlimit (0, 9, id - 201);
    }
}

const juce::Path& ZvCLAF_PlyFxMenu::iconPath (int table, int index) const
{
    // The index is passed on unchecked, relying on the limits set in iconForItem.
    if (table == 1)
        return figures->icon (index);
    if (table == 2)
        return directions->icon (index);
    return waves->icon (index);
}

juce::Path ZvCLAF_PlyFxMenu::arrowFor (int width, int height, float arrowSize) const
{
    const float a = arrowSize * (float) width;
    const float aw = juce::jmin ((float) width, a);
    auto p = arrow;
    // Turning about the origin leaves the triangle at negative coordinates; the fit below brings
    // it into place, so it has to come second.
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    // For 100 by 20 and arrowsize 0.15 the area is x = 85, y = 8, 13 wide and 4 high. Keeping its
    // proportions, the triangle shrinks to about 6.7 by 4. An empty area gives an empty path.
    const juce::Rectangle<float> area ((float) width - aw, 0.4f * (float) height, juce::jmax (aw - 2.0f, 0.0f),
                                       juce::jmax (0.2f * (float) height, 0.0f));
    if (! area.isEmpty() && ! p.isEmpty())
        p.applyTransform (p.getTransformToScaleToFit (area, true, juce::Justification::centred));
    else
        p.clear();
    return p;
}

void ZvCLAF_PlyFxMenu::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    const float size = (float) box.getProperties().getWithDefault ("arrowsize", 0.15);
    auto colour = box.findColour (juce::ComboBox::arrowColourId);
    const bool enabled = box.isEnabled() && (box.getParentComponent() == nullptr || box.getParentComponent()->isEnabled());
    // Disabled boxes keep 40% of the arrow's alpha: 255 becomes 102.
    if (! enabled)
        colour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * 0.4f)));
    g.setColour (colour);
    g.fillPath (arrowFor (width, height, size));
}

juce::Font ZvCLAF_PlyFxMenu::getComboBoxFont (juce::ComboBox& box)
{
    const auto face = box.getProperties().getWithDefault ("fontface", "Regular").toString();
    return zvFont (face, 11.0f);
}

void ZvCLAF_PlyFxMenu::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int W = box.getWidth(), H = box.getHeight();
    const float size = (float) box.getProperties().getWithDefault ("arrowsize", 0.1);
    // Only 70% of the arrow's share is kept free: W = 100 at 0.1 gives e = 7 and a label 93 wide.
    const int e = juce::roundToInt (size * 0.7f * (float) W);
    label.setBounds (0, 2, juce::jmax (W - juce::jmin (W, e), 0), juce::jmax (H - 4, 0));
    label.setFont (getComboBoxFont (box));
    if (label.getJustificationType() != juce::Justification (juce::Justification::centred))
        label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (0.1f);
}

void ZvCLAF_PlyFxMenu::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A disabled label draws no icon at all, while the box's arrow is only dimmed.
    if (! label.isEnabled() || (label.getParentComponent() != nullptr && ! label.getParentComponent()->isEnabled()))
        return;
    int table = 0, index = 0;
    iconForItem (label.getText(), table, index);
    // This is a copy, so the scaling below leaves the shared icon unchanged for the next label.
    auto p = iconPath (table, index);
    const juce::Rectangle<float> area (0.0f, 1.0f, (float) juce::jmax (label.getWidth(), 0),
                                       (float) juce::jmax (label.getHeight() - 2, 0));
    if (area.isEmpty() || p.isEmpty())
        return;
    // Scaling comes before stroking, so the line thickness is in pixels and does not vary with the
    // label's size.
    p.applyTransform (p.getTransformToScaleToFit (area, true, juce::Justification::centred));
    const float thickness = table == 0 ? 1.5f : (table == 1 ? 1.0f : 0.4f);
    g.setColour (label.findColour (juce::Label::textColourId));
    g.strokePath (p, juce::PathStrokeType (thickness));
}
