// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvIconTables.h"
#include "dsp/tables/WaveTables.h"
#include "modulation/sources/TwodLfoCore.h"

namespace
{
// Every icon spans its whole box, whatever its own extent, so icons fit alike.
void keepBox (juce::Path& p)
{
    // Lone start points stretch the bounds but draw nothing, as no line follows them. Call this
    // last: a later lineTo would continue from (100, 100).
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (100.0f, 100.0f);
}
} // namespace

// The index into paths is the wave number, so icons have to be added in loop order.
ZvStepWaveData::ZvStepWaveData()
{
    WaveTablesPtr waves;
    for (int i = 0; i < numIcons; ++i)
    {
        juce::Path p;
        // 101 points include both ends of the cycle, so the line reaches the right edge of the box
        // at x = 100, where the wave is read at phase 1.
        for (int k = 0; k <= 100; ++k)
        {
            // Turns the value upside down because y grows downwards: 1 lands at y 0, 0.25 at y 75
            // and 0 at y 100.
            const float x = (float) k, y = 100.0f * (1.0f - waves->wave (i) ((float) k / 100.0f));
            if (k == 0)
                p.startNewSubPath (x, y);
            else
                p.lineTo (x, y);
        }
        keepBox (p);
        paths.push_back (std::move (p));
    }
}

ZvTdWaveData::ZvTdWaveData()
{
    for (int i = 0; i < numIcons; ++i)
    {
        juce::Path p;
        addTwodLfoShapeToPath (p, i, { 0.0f, 0.0f, 100.0f, 100.0f }, 0.0f, 0.0f, 1.0f);
        keepBox (p);
        paths.push_back (std::move (p));
    }
}

// Directions go in pairs up to 5: 0 and 1 are rows, 2 and 3 columns, 4 and 5 serpentine rows; 6 to
// 9 are spirals. The picture is built in a separate path first, so the mirroring and turning leave
// what the caller already has in path alone.
void addGateDirShapeToPath (juce::Path& path, int d, juce::Rectangle<float> box)
{
    if (d < 0 || d > 9)
        return;
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    const juce::PathStrokeType mitred (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    auto polyline = [] (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path p;
        bool first = true;
        for (auto pt : points)
        {
            if (first)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
            first = false;
        }
        return p;
    };
    auto strokeOf = [&] (const juce::Path& line, float thickness)
    {
        juce::Path out;
        auto stroke = mitred;
        stroke.setStrokeThickness (thickness);
        stroke.createStrokedPath (out, line);
        return out;
    };

    juce::Path icon;
    if (d <= 5)
    {
        // In the 100 x 100 box this gives L = 15, T = 20, R = 85 and B = 80. The line thicknesses
        // below are fixed and don't follow the box size.
        const float L = x + 0.15f * w, T = y + 0.2f * h, W = juce::jmax (0.0f, 0.7f * w), H = juce::jmax (0.0f, 0.6f * h);
        const float R = L + W, B = T + H;
        juce::Path line;
        // One unbroken line: after a row it runs diagonally back to the start of the next, giving
        // a zigzag. The column version does the same from bottom to top.
        if (d <= 1)
            line = polyline ({ { L, T }, { R, T }, { L, T + H / 2 }, { R, T + H / 2 }, { L, B }, { R, B } });
        else if (d <= 3)
            line = polyline ({ { L, T }, { L, B }, { L + W / 2, T }, { L + W / 2, B }, { R, T }, { R, B } });
        else
            line = polyline ({ { L, T }, { R, T }, { R, T + 0.3333333f * H }, { L, T + 0.3333333f * H },
                               { L, T + 0.6666666f * H }, { R, T + 0.6666666f * H }, { R, T + 0.9999999f * H },
                               { L, T + 0.9999999f * H } });
        icon = strokeOf (line, 4.0f);
        // The arrowhead's tip sits on the line's last point and points along the final stretch:
        // right for rows, down for columns, left for serpentine rows.
        if (d <= 1)
            icon.addTriangle ({ R, B }, { R - 0.18f * W, B + 0.13f * H }, { R - 0.18f * W, B - 0.13f * H });
        else if (d <= 3)
            icon.addTriangle ({ R, B }, { R - 0.2f * W, B - 0.2f * H }, { R + 0.2f * W, B - 0.2f * H });
        else
            icon.addTriangle ({ L, B }, { L + 0.2f * W, B - 0.2f * H }, { L + 0.2f * W, B + 0.2f * H });
        // Odd directions run the other way: mirrored within the picture's own box (only the
        // shape matters; the looks fit it).
        if (d % 2 == 1)
            icon.applyTransform (juce::AffineTransform (-1.0f, 0.0f, 2.0f * L + W, 0.0f, 1.0f, 0.0f));
    }
    else
    {
        const float L = x + 0.15f * w, W = juce::jmax (0.0f, 0.7f * w), H = juce::jmax (0.0f, 0.7f * h);
        // Winds inwards clockwise from the top left corner and ends at (L + 0.25 W, 0.625 H),
        // where the arrowhead's tip is placed.
        const auto line = polyline ({ { L + 0.125f * W, 0.125f * H }, { L + 0.875f * W, 0.125f * H },
                                      { L + 0.875f * W, 0.875f * H }, { L + 0.125f * W, 0.875f * H },
                                      { L + 0.125f * W, 0.375f * H }, { L + 0.625f * W, 0.375f * H },
                                      { L + 0.625f * W, 0.625f * H }, { L + 0.25f * W, 0.625f * H } });
        icon = strokeOf (line, 3.0f);
        icon.addTriangle ({ L + 0.25f * W, 0.625f * H }, { L + 0.38f * W, 0.5f * H }, { L + 0.38f * W, 0.75f * H });
        // x becomes 2L + W - x, a mirror about the picture's middle: with L = 15 and W = 70, 15
        // goes to 85. Direction 6 stays plain, 7 is mirrored, 8 is mirrored and then turned, 9 is
        // just turned. For 8 the order counts: turning before mirroring would give another
        // picture.
        if (d == 7 || d == 8)
            icon.applyTransform (juce::AffineTransform (-1.0f, 0.0f, 2.0f * L + W, 0.0f, 1.0f, 0.0f));
        if (d == 8 || d == 9)
        {
            // The centre is taken after any mirroring, so the turn, 270 degrees for 8 and 90 for
            // 9, leaves the picture's middle in place.
            const auto c = icon.getBounds().getCentre();
            icon.applyTransform (juce::AffineTransform::rotation (d == 8 ? 4.712389f : 1.5707964f, c.x, c.y));
        }
    }
    path.addPath (icon);
}

ZvGateDirData::ZvGateDirData()
{
    const juce::PathStrokeType outline (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (int i = 0; i < numIcons; ++i)
    {
        juce::Path shape, p;
        addGateDirShapeToPath (shape, i, { 0.0f, 0.0f, 100.0f, 100.0f });
        // shape is already a filled outline, so stroking its edge yields the hollow version.
        outline.createStrokedPath (p, shape, {}, 1.0f);
        // The arrowheads' outline reaches past the box edge: fitted back in, centred.
        if (! juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f).contains (p.getBounds()))
            p.applyTransform (p.getTransformToScaleToFit ({ 1.0f, 1.0f, 98.0f, 98.0f }, true));
        // This has to follow the fit above, which would otherwise move the corner points off the
        // box.
        keepBox (p);
        paths.push_back (std::move (p));
    }
}
