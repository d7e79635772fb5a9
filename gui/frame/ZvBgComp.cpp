// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/frame/ZvBgComp.h"
#include "gui/looks/ZvLookFonts.h"

namespace
{
using juce::Path;
using juce::Rectangle;

// One rotated caption, fitted into the middle of its tab.
void addCaption (Path& target, const juce::String& text, float tabX, float tabW, float sectionY, float sectionH,
                 float fontHeight)
{
    // The caption column is inset by 12 on each side, so a tab of 24 or less leaves it no width.
    if (tabW <= 24.0f || sectionH <= 0.0f)
        return;

    // The text is laid out horizontally and turned later, so the box's width becomes the caption's
    // length along the tab: a section 205 high gives a box 143 wide.
    const float boxW = (float) (int) (sectionH * 0.7f);
    const Rectangle<float> box (tabX + tabW * 0.5f - boxW * 0.5f, sectionY, boxW, sectionH);

    juce::GlyphArrangement glyphs;
    // One line only, squeezed to no less than 90% of its natural width.
    glyphs.addFittedText (zvFont ("Bold", fontHeight), text, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                          juce::Justification::centred, 1, 0.9f);
    Path p;
    glyphs.createPath (p);
    // An outline without points has no extent from which to work out a scale.
    if (p.isEmpty())
        return;

    // Three quarters of a clockwise turn about the box's centre makes the text read from bottom to
    // top.
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 1.5f, box.getCentreX(),
                                                       box.getCentreY()));
    const Rectangle<float> column (tabX + 12.0f, sectionY, tabW - 24.0f, sectionH);
    // Fitting after the turn measures the caption as it will stand. Proportions are kept, so the
    // column sets the final size and the font height alone does not.
    p.applyTransform (p.getTransformToScaleToFit (column, true, juce::Justification::centred));
    target.addPath (p);
}

// A rectangle whose left corners (or none) are rounded.
void addTab (Path& p, Rectangle<float> r, float corner, bool roundLeft)
{
    // Widths and heights clamped to zero end here and add nothing to the path.
    if (r.isEmpty())
        return;
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, roundLeft, false, roundLeft,
                           false);
}

void setShape (juce::DrawablePath& shape, const Path& p)
{
    shape.setPath (p);
}
} // namespace

ZvBgComp::ZvBgComp()
{
    frameShape.setFill (theme->colourAt (2));
    hairlineShape.setFill (juce::Colour (0xff000000));
    captionShape.setFill (juce::Colour (captionColour));
    // The same colour as the fill in paint(), so the separators look like gaps cut into the frame.
    separatorShape.setFill (theme->colourAt (1));

    for (auto* shape : { &frameShape, &hairlineShape, &captionShape, &separatorShape })
    {
        // The shapes are filled only; lines are drawn as thin rectangles.
        shape->setStrokeThickness (0.0f);
        shape->setInterceptsMouseClicks (false, false);
        // Later children lie on top, so the separators must come after the frames they cross.
        addAndMakeVisible (shape);
    }
    setInterceptsMouseClicks (false, false);
}

void ZvBgComp::paint (juce::Graphics& g)
{
    g.fillAll (theme->colourAt (1));
}

// Rebuilds all four paths from the current size and focusedLane, so calling it again after a
// change of focus is enough to move the tall lane box.
void ZvBgComp::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto& t = *theme;

    Path hairlines;
    hairlines.addRectangle (0.0f, 0.0f, W, 0.5f);
    hairlines.addRectangle (0.0f, H - 0.5f, W, 0.5f);

    const int gap = t.intAt (9);          // 8
    const int margin = t.intAt (8);       // 6
    const int tabW = t.intAt (10);        // 36
    const int tabGap = t.intAt (11);      // 2
    const float corner = t.floatAt (1);   // 4

    const int height = getHeight(), width = getWidth();
    // Each row takes its height from what the rows before it left, and the effect row gets the
    // rest. If 100 remain and R wants 240, R gets 100 and Q and N get 0.
    const int top = juce::jmin (height, t.intAt (0));
    const int bottom = juce::jmin (height - top, t.intAt (1));
    const int m = height - top - bottom;
    const int R = juce::jmin (m, t.intAt (2));
    const int Q = juce::jmin (m - R, t.intAt (3));
    const int N = juce::jmax (0, m - R - Q);
    // The drawn frames are shorter than their rows by the gap below them; a row no higher than the
    // gap draws nothing.
    const int hr = R - juce::jmin (R, gap);
    const int hq = Q - juce::jmin (Q, gap);
    const int iw = juce::jmax (0, width - 2 * margin);

    // The master section is served first and routing gets what is left. With iw 988, mw 300,
    // margin 6 and gap 8, routing is 688 wide and master starts at 702 with width 292, ending at
    // the inner right edge, 994.
    const int mw = juce::jmin (iw, t.intAt (5));
    const int routingW = iw - mw;
    const int masterX = margin + iw + juce::jmin (mw, gap) - mw;
    const int masterW = mw - juce::jmin (mw, gap);

    // A section narrower than a tab and its gap gives up the gap first: width 20 leaves a tab of
    // 18, and width 2 or less leaves none.
    auto tabWidth = [&] (int sectionWidth) { return juce::jmax (0, juce::jmin (sectionWidth, tabW + tabGap) - tabGap); };
    const int step = tabW + tabGap;   // 38: a tab and the gap after it

    Path frames;
    const int routingTab = tabWidth (routingW), masterTab = tabWidth (masterW), sideTab = tabWidth (iw);
    addTab (frames, { (float) margin, (float) top, (float) routingTab, (float) hr }, corner, true);
    addTab (frames, { (float) masterX, (float) top, (float) masterTab, (float) hr }, corner, true);
    addTab (frames, { (float) margin, (float) (top + R), (float) sideTab, (float) hq }, corner, true);
    addTab (frames, { (float) margin, (float) (top + R + Q), (float) sideTab, (float) N }, corner, true);

    const int bodyX = margin + step;
    addTab (frames, { (float) bodyX, (float) top, (float) juce::jmax (0, routingW - step), (float) hr }, corner, false);
    addTab (frames, { (float) (masterX + step), (float) top, (float) juce::jmax (0, masterW - step), (float) hr }, corner,
            false);
    const int sideBodyW = juce::jmax (0, iw - step);
    addTab (frames, { (float) bodyX, (float) (top + R), (float) sideBodyW, (float) hq }, corner, false);

    const int fxY = top + R + Q;
    const int columnW = t.intAt (7) + tabGap;   // 82: the lane-control column and its gap
    // The gap comes off after clamping, so a body of 50 gives a column of 48 and a wide one gives
    // 80.
    const int c = juce::jmin (sideBodyW, columnW) - juce::jmin (juce::jmin (sideBodyW, columnW), tabGap);
    if (c > 0 && N > 0)
        frames.addRectangle ((float) bodyX, (float) fxY, (float) c, (float) N);

    if (juce::isPositiveAndBelow (focusedLane, 3))
    {
        const int boxX = bodyX + columnW;
        const int boxW = juce::jmax (0, sideBodyW - columnW);
        const int tall = juce::jmin (N, t.intAt (17)), shortH = juce::jmin (N, t.intAt (18));
        int y = fxY;
        for (int lane = 0; lane < 3 && boxW > 0; ++lane)
        {
            int h = lane == focusedLane ? tall : shortH;
            // The last lane takes the remaining height in place of its tall or short one. With N
            // 400, tall 200, short 80 and lane 0 focused, it starts 284 down and gets 116.
            if (lane == 2)
                h = juce::jmax (0, N - (y - fxY));
            if (h > 0)
                frames.addRectangle ((float) boxX, (float) y, (float) boxW, (float) h);
            y += h + tabGap;
        }
    }

    Path separators;
    const int cell = 106;
    if (c > 0 && N > cell)
    {
        separators.addRectangle ((float) bodyX, (float) (fxY + cell), (float) c, 1.0f);
        // The second line sits 213 down, after two cells and the first line, and appears only once
        // N reaches 214.
        const int secondH = N - (cell + 1) >= cell + 1 ? 1 : juce::jmax (0, N - 2 * cell - 1);
        if (secondH > 0)
            separators.addRectangle ((float) bodyX, (float) (fxY + cell + 1 + cell), (float) c, (float) secondH);
    }

    Path captions;
    const float fontH = t.floatAt (3);
    // Captions reuse the tab widths and row heights of the frames, so a caption vanishes together
    // with its tab.
    addCaption (captions, "ROUTING", (float) margin, (float) routingTab, (float) top, (float) hr, fontH);
    addCaption (captions, "MASTER", (float) masterX, (float) masterTab, (float) top, (float) hr, fontH);
    addCaption (captions, "MOD SOURCE", (float) margin, (float) sideTab, (float) (top + R), (float) hq, fontH);
    addCaption (captions, "EFFECT", (float) margin, (float) sideTab, (float) fxY, (float) N, fontH);

    setShape (hairlineShape, hairlines);
    setShape (frameShape, frames);
    setShape (separatorShape, separators);
    setShape (captionShape, captions);
}
