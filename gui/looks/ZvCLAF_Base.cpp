// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_Base.h"

using namespace juce;

// Paints and sizes the widgets that the derived looks have in common, keeping no state between
// calls: what varies comes from the arguments and from the component being drawn. Menu item and
// label text goes through drawStyledText, which colours and draws the glyphs that styledTextGlyphs
// lays out. JUCE asks for a menu item's size before painting it, so the size and the column widths
// used in painting have to suit each other. The title-bar buttons are made here from plain paths,
// placed by a second method and then paint themselves. The alert box and its icon share one
// geometry helper.
ZvCLAF_Base::ZvCLAF_Base()
{
    // Whatever the default look is while ours are in use, JUCE's own default texts are drawn
    // with the embedded face.
    zvEmbedDefaultSans();
}

void ZvCLAF_Base::drawStyledText (Graphics& g, const String& text, const String& typefaceName, Rectangle<float> area,
                                  float pointHeight, Colour colour, int justification, float minimumHorizontalScale)
{
    if (text.isEmpty() || area.isEmpty())
        return;

    const auto glyphs = styledTextGlyphs (text, typefaceName, area, pointHeight, justification, minimumHorizontalScale);
    g.setColour (colour);
    glyphs.draw (g);
}

// The 1 limits the layout to a single line. Empty text or an empty area gives an empty
// arrangement, so a caller can measure or draw the result without checking first.
GlyphArrangement ZvCLAF_Base::styledTextGlyphs (const String& text, const String& typefaceName, Rectangle<float> area,
                                                float pointHeight, int justification, float minimumHorizontalScale)
{
    GlyphArrangement glyphs;
    if (text.isNotEmpty() && ! area.isEmpty())
        glyphs.addFittedText (zvFont (typefaceName, pointHeight), text, area.getX(), area.getY(), area.getWidth(),
                              area.getHeight(), Justification (justification), 1, minimumHorizontalScale);
    return glyphs;
}

// The default applies only when the key is absent: a stored 0 is returned as 0. A stored text goes
// through JUCE's number conversion, so one with no leading number gives 0 and not the default.
double ZvCLAF_Base::prop (const Component& c, const Identifier& key, double defaultValue)
{
    if (auto* v = c.getProperties().getVarPointer (key))
        return (double) *v;
    return defaultValue;
}

// A property that is present but empty is returned as empty text; the default does not replace it.
String ZvCLAF_Base::propText (const Component& c, const Identifier& key, const String& defaultValue)
{
    if (auto* v = c.getProperties().getVarPointer (key))
        return v->toString();
    return defaultValue;
}

void ZvCLAF_Base::drawScrollbar (Graphics& g, ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                                 int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    // thumbStart and thumbSize run along the scrolling axis, while the other axis takes the full
    // bar. A vertical bar 10 wide at x 0 with start 30 and size 40 gives (0, 30, 10, 40), then (1,
    // 31, 8, 38) after the 1-pixel inset.
    auto thumb = (vertical ? Rectangle<int> (x, thumbStart, width, thumbSize)
                           : Rectangle<int> (thumbStart, y, thumbSize, height)).reduced (1);
    auto colour = bar.findColour (ScrollBar::thumbColourId);
    if (isMouseOver)
        colour = colour.brighter (0.4f);
    g.setColour (colour);
    g.fillRoundedRectangle (thumb.toFloat(), 2.0f);
}

// Only the typeface name decides the face; the font's height and style flags play no part in the
// lookup.
Typeface::Ptr ZvCLAF_Base::getTypefaceForFont (const Font& font)
{
    return zvTypeface (zvFaceForName (font.getTypefaceName()));
}

void ZvCLAF_Base::drawBubble (Graphics& g, BubbleComponent& bubble, const Point<float>& tip, const Rectangle<float>& body)
{
    // The arrow's base shrinks with small bubbles so that it never outgrows the body: for a 200 x
    // 60 body the candidates are 15, 30 and 9, and 9 is used.
    const auto arrowBase = jmin (15.0f, body.getWidth() * 0.15f, body.getHeight() * 0.15f);
    const auto tipRect = Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f);
    // addBubble needs an area that holds both body and arrow, so the body is extended to reach the
    // tip. With an empty body the 1 x 1 square at the tip stands in.
    const auto maxArea = (body.getWidth() <= 0.0f || body.getHeight() <= 0.0f) ? tipRect : body.getUnion (tipRect);

    Path p;
    p.addBubble (body, maxArea, tip, 1.0f, arrowBase);
    g.setColour (bubble.findColour (BubbleComponent::backgroundColourId));
    g.fillPath (p);
    g.setColour (bubble.findColour (BubbleComponent::outlineColourId));
    g.strokePath (p, PathStrokeType (1.0f));
}

void ZvCLAF_Base::drawPopupMenuBackgroundWithOptions (Graphics& g, int width, int height, const PopupMenu::Options&)
{
    g.setColour (Colour (0xff40434a));
    g.fillRect (0, 0, width, height);
}

// Returns a closed outline of the stroked line, so it has to be filled, not stroked. Its thickness
// is part of the shape and scales with the tick.
Path ZvCLAF_Base::menuTickPath()
{
    Path line;
    line.startNewSubPath (3.5f, 9.0f);
    line.lineTo (8.0f, 14.0f);
    line.quadraticTo (11.5f, 9.0f, 16.5f, 5.5f);
    Path outline;
    PathStrokeType (1.0f, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (outline, line);
    return outline;
}

// Returns an open centre line, unlike the tick, so the caller must stroke it. The two curves
// mirror each other about y = 8 and meet at the point (7, 8).
Path ZvCLAF_Base::menuChevronPath()
{
    Path p;
    p.startNewSubPath (1.0f, 15.0f);
    p.cubicTo (1.0f, 13.688f, 5.196f, 8.0f, 7.0f, 8.0f);
    p.cubicTo (5.196f, 8.0f, 1.0f, 2.312f, 1.0f, 1.0f);
    return p;
}

void ZvCLAF_Base::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                                     const String&, const Drawable*, const Colour*)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Centres the two-pixel groove vertically. At the ideal height of 2 nothing is removed and
        // the lines fill rows 0 and 1; at height 10 four rows are skipped and they fall on rows 4
        // and 5.
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (Colour (0x40ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    if (isHighlighted)
    {
        g.setColour (Colour (0x14dce8ff));
        g.fillRect (area);
    }

    // The margins and the mark column take 52 pixels whatever the font. In an item 200 wide the
    // text runs from 16 to 164 and the marks from 164 to 184.
    auto columns = area.withTrimmedLeft (16).withTrimmedRight (16);
    auto tickColumn = columns.removeFromRight (20);
    auto textColumn = columns;

    const Colour mark (0xb2ffffff);
    if (isTicked)
    {
        auto box = tickColumn.reduced (4).toFloat();
        auto tick = menuTickPath();
        g.setColour (mark);
        g.fillPath (tick, tick.getTransformToScaleToFit (box, true));
    }

    if (hasSubMenu)
    {
        auto box = tickColumn.reduced (isTicked ? 12 : 8).toFloat();
        auto chevron = menuChevronPath();
        // The chevron is scaled before it is stroked, so its line stays 1 pixel thick at any item
        // size.
        chevron.applyTransform (chevron.getTransformToScaleToFit (box, true));
        g.setColour (mark);
        g.strokePath (chevron, PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
    }

    // The uint8 cast selects the withAlpha overload that takes 0 to 255; the float one expects 0
    // to 1. Active text at 178 has the same alpha as the marks (0xb2), which do not dim for
    // inactive items.
    drawStyledText (g, text, "Regular", textColumn.toFloat(), 15.0f,
                    Colours::white.withAlpha ((uint8) (isActive ? 178 : 64)), Justification::centredLeft, 0.95f);
}

void ZvCLAF_Base::getIdealPopupMenuItemSize (const String& text, bool isSeparator, int, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 75;
        idealHeight = 2;
        return;
    }

    const auto font = getPopupMenuFont();
    // Both dimensions follow the menu font's height. At height 17 an item is 27 high, and a text
    // 100 wide gives 100 + 51 = 151; a text 500 wide would give 551 and is held at 420.
    const auto f = font.getHeight();
    idealHeight = (int) (1.6f * f);
    // A very long item (a preset's file name) is cut with an ellipsis where it is drawn
    // rather than stretching the menu across the screen.
    idealWidth = juce::jmin (maxPopupMenuItemWidth, (int) (font.getStringWidthFloat (text) + 3.0f * f));
}

Component* ZvCLAF_Base::getParentComponentForMenuOptions (const PopupMenu::Options& options)
{
    // A null parent is a normal answer: JUCE then opens the menu in its own desktop window.
    return options.getParentComponent();
}

// The combo box takes ownership of the returned label. The label ignores the mouse so that clicks
// reach the box and open its list.
Label* ZvCLAF_Base::createComboBoxTextBox (ComboBox&)
{
    auto* label = new Label (String(), String());
    label->setInterceptsMouseClicks (false, false);
    return label;
}

void ZvCLAF_Base::drawLabel (Graphics& g, Label& label)
{
    const auto textColour = label.findColour (Label::textColourId);
    if (textColour.isTransparent())
        return;
    // withAlpha replaces the colour's own alpha, so a half-transparent text colour is drawn opaque
    // on an enabled label. For the same reason the transparency test has to come first, or hidden
    // labels would become visible.
    const auto colour = textColour.withAlpha ((uint8) (label.isEnabled() ? 255 : 97));
    const auto font = label.getFont();
    drawStyledText (g, label.getText(), font.getTypefaceName(), label.getLocalBounds().toFloat(), zvPointHeight (font),
                    colour, label.getJustificationType().getFlags(), 0.95f);
}

void ZvCLAF_Base::drawLinearSlider (Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                    Slider::SliderStyle, Slider& slider)
{
    // Track, value bar and thumb all scale with the height: at height 20 the line is 4 thick and
    // the thumb 9.4 across. The slider style is ignored, and the drawing is always horizontal.
    const PathStrokeType stroke (0.2f * (float) height, PathStrokeType::curved, PathStrokeType::rounded);
    const auto m = (float) y + (float) height * 0.5f;

    Path track;
    track.startNewSubPath ((float) x, m);
    track.lineTo ((float) (x + width), m);
    g.setColour (Colour (0xff090909));
    g.strokePath (track, stroke);

    // A disabled slider shows its bare track, with neither value nor thumb.
    if (! slider.isEnabled())
        return;

    const auto w = (float) slider.getWidth();
    // Keeps the thumb's centre away from the ends. In a slider 200 wide it stays between 14 and
    // 186, so a position of 0 is drawn at 14. The limits come from the component's full width, not
    // from the width argument.
    const auto c = jlimit (0.07f * w, 0.93f * w, sliderPos);

    Path value;
    value.startNewSubPath ((float) x, m);
    value.lineTo (c, m);
    g.setColour (Colour (0xff707070));
    g.strokePath (value, stroke);

    const auto d = 0.47f * (float) height;
    const auto thumb = Rectangle<float> (d, d).withCentre ({ c, m });
    g.setColour (Colour (0xffd0d0d0));
    g.fillEllipse (thumb);
    g.setColour (Colour (0x90292929));
    g.drawEllipse (thumb, 1.0f);
}

// The caller owns the new button, and an unknown type gives nullptr. Shapes may use any coordinate
// range, because paintButton fits them to the button, but they must be fillable outlines. Only the
// maximise button has a different shape for its toggled state.
Button* ZvCLAF_Base::createDocumentWindowButton (int buttonType)
{
    if (buttonType == DocumentWindow::closeButton)
    {
        Path cross;
        // Twelve corners as x, y pairs. The first pair starts the path, which is why the loop
        // begins at index 2 and steps by two.
        const float pts[] = { 19.0f, 6.41f, 17.59f, 5.0f, 12.0f, 10.59f, 6.41f, 5.0f, 5.0f, 6.41f, 10.59f, 12.0f,
                              5.0f, 17.59f, 6.41f, 19.0f, 12.0f, 13.41f, 17.59f, 19.0f, 19.0f, 17.59f, 13.41f, 12.0f };
        cross.startNewSubPath (pts[0], pts[1]);
        for (size_t i = 2; i < std::size (pts); i += 2)
            cross.lineTo (pts[i], pts[i + 1]);
        cross.closeSubPath();
        return new LookAndFeel_V4_DocumentWindowButton ("close", Colour (0xfff45551), cross, cross);
    }

    if (buttonType == DocumentWindow::minimiseButton)
    {
        Path line;
        // The thickness is relative to the unit length, so it grows with the button: fitted into a
        // 16-pixel box, the bar is 16 long and 2.4 thick.
        line.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, 0.15f);
        return new LookAndFeel_V4_DocumentWindowButton ("minimise", Colour (0xffaa8811), line, line);
    }

    if (buttonType == DocumentWindow::maximiseButton)
    {
        Path plus;
        plus.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, 0.15f);
        plus.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, 0.15f);

        Path frame;
        frame.startNewSubPath (45.0f, 100.0f);
        frame.lineTo (0.0f, 100.0f);
        frame.lineTo (0.0f, 0.0f);
        frame.lineTo (100.0f, 0.0f);
        frame.lineTo (100.0f, 45.0f);
        frame.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        // Turns the lines into an outline that can be filled. JUCE allows the source and
        // destination to be the same path.
        PathStrokeType (30.0f).createStrokedPath (frame, frame);
        return new LookAndFeel_V4_DocumentWindowButton ("maximise", Colour (0xff0a830a), plus, frame);
    }

    return nullptr;
}

void ZvCLAF_Base::positionDocumentWindowButtons (DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                 int titleBarH, Button* minimiseButton, Button* maximiseButton,
                                                 Button* closeButton, bool onLeft)
{
    // A positive titleBarY is taken off the height, so the buttons end within titleBarH.
    const auto h = jmin (titleBarH, titleBarH - titleBarY);
    const auto b = (int) ((float) h * 1.2f);

    // On the left (never asked for by our windows) the same order runs from the left edge.
    auto x = onLeft ? titleBarX : titleBarX + titleBarW - b;
    const auto step = onLeft ? b : -b;

    // Places the buttons from the edge inwards, and a missing one leaves no gap. For a bar at 0, 0
    // measuring 400 x 26, each button is 31 wide: close at 369, maximise at 338, minimise at 307.
    // Without a maximise button, minimise moves to 338.
    for (auto* button : { closeButton, maximiseButton, minimiseButton })
    {
        if (button == nullptr)
            continue;
        button->setBounds (x, titleBarY, b, h);
        x += step;
    }
}

// The Image argument, JUCE's slot for a cached background, is left untouched, so the box is
// painted afresh each time.
void ZvCLAF_Base::drawCallOutBoxBackground (CallOutBox& box, Graphics& g, const Path& path, Image&)
{
    g.setColour (box.findColour (BubbleComponent::backgroundColourId));
    g.fillPath (path);
    g.setColour (box.findColour (BubbleComponent::outlineColourId));
    g.strokePath (path, PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
}

// Both paths are copied into members, so the caller's local paths may go out of scope.
LookAndFeel_V4_DocumentWindowButton::LookAndFeel_V4_DocumentWindowButton (const String& name, Colour c,
                                                                          const Path& normal, const Path& toggled)
    : Button (name), colour (c), normalShape (normal), toggledShape (toggled)
{
}

void LookAndFeel_V4_DocumentWindowButton::paintButton (Graphics& g, bool highlighted, bool down)
{
    // This grey remains when the button has no ResizableWindow above it or that window's look is
    // not a LookAndFeel_V4.
    auto background = Colour (0xff808080);
    if (auto* window = findParentComponentOfClass<ResizableWindow>())
        if (auto* v4 = dynamic_cast<LookAndFeel_V4*> (&window->getLookAndFeel()))
            background = v4->getCurrentColourScheme().getUIColour (LookAndFeel_V4::ColourScheme::widgetBackground);
    g.fillAll (background);

    auto shapeColour = colour;
    // Disabled or pressed wins over hover, so a pressed button is dimmed to 60 per cent alpha even
    // with the mouse over it.
    if (! isEnabled() || down)
        shapeColour = colour.withAlpha ((uint8) 0x99);
    else if (highlighted)
        shapeColour = colour.brighter (0.5f);
    g.setColour (shapeColour);

    const auto& shape = getToggleState() ? toggledShape : normalShape;
    const auto h = (float) getHeight();
    // A centred square of 80 per cent of the height. For a 31 x 26 button the integer division
    // gives 2, so the square starts at x 4.6, y 2.6 and is 20.8 wide.
    const Rectangle<float> box ((float) ((getWidth() - getHeight()) / 2) + 0.1f * h, 0.1f * h, 0.8f * h, 0.8f * h);
    g.fillPath (shape, shape.getTransformToScaleToFit (box, true));
}

//==============================================================================
Rectangle<int> ZvCLAF_Base::alertIconArea (const AlertWindow& alert)
{
    // In the 80-pixel column the box keeps left of its text, level with the title.
    const auto bounds = alert.getLocalBounds().reduced (1);
    // Small alerts get a smaller icon, and the jmax stops a negative size. A height of 150 gives
    // 48 with the icon at x 17, y 30; a height of 60 gives 58 - 40 = 18.
    const int size = jmax (0, jmin (48, bounds.getHeight() - 40));
    return { bounds.getX() + (80 - size) / 2, bounds.getY() + 29, size, size };
}

void ZvCLAF_Base::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>&, TextLayout& textLayout)
{
    const float cornerSize = 4.0f;
    g.setColour (alert.findColour (AlertWindow::outlineColourId));
    // Half of this 2-pixel stroke falls outside the component, and the background fill covers only
    // the area one pixel in, so a 1-pixel frame stays visible. The outline must therefore be drawn
    // before the clip is reduced.
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    int iconSpace = 0;
    const auto type = alert.getAlertType();
    if (type != MessageBoxIconType::NoIcon)
    {
        const auto r = alertIconArea (alert).toFloat();
        Path icon;
        Colour colour;
        juce_wchar character;
        if (type == MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (r.getCentreX(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
            // Rounding has to precede adding the sign, or the character's corners would be rounded
            // as well.
            icon = icon.createPathWithRoundedCorners (3.0f);
            colour = Colour (0x66ff2a00);
            character = '!';
        }
        else
        {
            icon.addEllipse (r);
            colour = Colour (0xff00b0b9).withAlpha (0.4f);
            character = type == MessageBoxIconType::InfoIcon ? 'i' : '?';
        }
        // The sign is cut out of the shape.
        GlyphArrangement sign;
        // In the triangle the sign is centred in the lower 85 per cent, where the shape is wider:
        // for a 48-pixel icon its box starts 7.2 below the top and is 40.8 high.
        sign.addFittedText (zvFont ("Bold", r.getHeight() * 0.6f), String::charToString (character), r.getX(),
                            r.getY() + (type == MessageBoxIconType::WarningIcon ? r.getHeight() * 0.15f : 0.0f),
                            r.getWidth(), r.getHeight() * (type == MessageBoxIconType::WarningIcon ? 0.85f : 1.0f),
                            Justification::centred, 1);
        sign.createPath (icon);
        // With even-odd filling, the character's area lies inside two outlines and stays
        // unpainted, so the alert's background shows through.
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);
        // Must match the 80-pixel column that alertIconArea centres the icon in; change both
        // together.
        iconSpace = 80;
    }

    g.setColour (alert.findColour (AlertWindow::textColourId));
    // The height leaves room below the text for the button row and 20 pixels more.
    const Rectangle<int> textBounds (bounds.getX() + iconSpace, 30, bounds.getWidth(),
                                     bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

void ZvCLAF_Base::layoutFileBrowserComponent (FileBrowserComponent& browser, DirectoryContentsDisplayComponent* list,
                                              FilePreviewComponent* preview, ComboBox* pathBox, TextEditor* filenameBox,
                                              Button* goUpButton)
{
    LookAndFeel_V4::layoutFileBrowserComponent (browser, list, preview, pathBox, filenameBox, goUpButton);
    // Layout runs again on every resize, so the handler is installed just once and one set
    // elsewhere is kept. Capturing the browser by reference relies on the name box belonging to
    // it. Outside a FileChooserDialogBox, Escape does nothing.
    if (filenameBox != nullptr && ! filenameBox->onEscapeKey)
        filenameBox->onEscapeKey = [&browser]
        {
            // A cancel: the chooser answers with no file.
            if (auto* dialog = browser.findParentComponentOfClass<FileChooserDialogBox>())
                dialog->exitModalState (0);
        };
}
