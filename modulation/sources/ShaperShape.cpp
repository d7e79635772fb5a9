// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ShaperShape.h"

#include "model/MasterData.h"

#include <array>
#include <cmath>

// Moves breakpoints between three forms: numbered text properties in the shape tree, a vector of
// points, and the flat float list published for the engine. Lists parsed from a tree and lists
// being published both go through the sanitiser, which compacts them in place. Whole-shape writers
// number points from S1 and close with the end mark; the reader stops there, so older properties
// with higher numbers can stay in the tree unread.
int sanitizeShaperPoints (ShaperPoint* points, int count) noexcept
{
    if (points == nullptr || count <= 0)
        return 0;

    // kept never runs ahead of i, so each point is read before its slot can be overwritten.
    int kept = 0;
    for (int i = 0; i < count && kept < shaper::maxPoints; ++i)
    {
        ShaperPoint p = points[i];
        if (! std::isfinite (p.x) || ! std::isfinite (p.y))
            continue;
        if (p.x >= 1.0f)
            continue;
        p.x = juce::jmax (0.0f, p.x);
        p.y = juce::jlimit (0.0f, 1.0f, p.y);
        p.curve = std::isfinite (p.curve) ? juce::jlimit (-1.0f, 1.0f, p.curve) : 0.0f;
        // Compares with the last point kept, not the last one read: after 0.2, 0.6 both 0.4 and
        // 0.5 are dropped. Equal positions stay, since they form vertical jumps.
        if (kept > 0 && p.x < points[kept - 1].x)
            continue;
        points[kept++] = p;
    }
    return kept;
}

ShaperPoint parseShaperPoint (const juce::String& text)
{
    juce::StringArray fields;
    fields.addTokens (text, ",", "");
    auto field = [&fields] (int i) { return i < fields.size() ? (float) fields[i].getDoubleValue() : 0.0f; };
    return { field (0), field (1), field (2) };
}

juce::String shaperPointText (const ShaperPoint& p)
{
    return juce::String (p.x) + "," + juce::String (p.y) + "," + juce::String (p.curve);
}

namespace
{
juce::Identifier pointId (int n)
{
    return juce::Identifier ("S" + juce::String (n));
}

void writeDefaultShape (juce::ValueTree& tree, juce::UndoManager* undo)
{
    tree.setProperty (pointId (1), "0.,0.,0.", undo);
    tree.setProperty (pointId (2), "0.5,1.,0.", undo);
    tree.setProperty (pointId (3), shaper::endMarkText, undo);
}

void setDefaultPoints (std::vector<ShaperPoint>& points)
{
    points.assign ({ { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f } });
}

float curvature (juce::Random& random)
{
    // Spans -0.9 to just under 0.9, inside the -1..1 that the sanitiser allows.
    return (juce::jmin (random.nextFloat(), 0.9999999f) - 0.5f) * 1.8f;
}
} // namespace

void parseShaperTree (const juce::ValueTree& tree, std::vector<ShaperPoint>& points)
{
    const size_t first = points.size();
    const int last = juce::jmin (tree.getNumProperties(), shaper::maxPoints);
    for (int n = 1; n <= last; ++n)
    {
        const auto text = tree.getProperty (pointId (n)).toString();
        if (text.isEmpty())
            continue;
        const auto p = parseShaperPoint (text);
        // The end mark must be caught on the raw value, because the sanitiser would raise its -1
        // to 0 and keep it as a point.
        if (p.x < 0.0f)
            break;
        points.push_back (p);
    }

    // The earlier content stays as it was; only what was read here is checked, against
    // the last point before it.
    const size_t start = first > 0 ? first - 1 : 0;
    const int kept = sanitizeShaperPoints (points.data() + start, (int) (points.size() - start));
    points.resize (start + (size_t) kept);
    // The sanitiser's limit covers only the part it was given; together with earlier points the
    // vector could exceed 200.
    if (points.size() > (size_t) shaper::maxPoints)
        points.resize ((size_t) shaper::maxPoints);
}

void readShaperPoints (juce::ValueTree& tree, std::vector<ShaperPoint>& points, juce::UndoManager* undo)
{
    parseShaperTree (tree, points);
    // Points the vector held before the call count here too.
    if (points.size() < 2)
    {
        writeDefaultShape (tree, undo);
        setDefaultPoints (points);
    }
}

void writeShaperPoints (juce::ValueTree& tree, const std::vector<ShaperPoint>& points, juce::UndoManager* undo)
{
    // The reader never takes more, so no more are stored.
    const int count = juce::jmin ((int) points.size(), shaper::maxPoints);
    for (int i = 0; i < count; ++i)
    {
        const auto id = pointId (i + 1);
        const auto& p = points[(size_t) i];
        const auto stored = tree.getProperty (id).toString();
        // Compares numbers, not text, so "0.5,1.,0." is left alone for the point 0.5, 1, 0. The
        // empty check matters because missing text would parse as 0, 0, 0 and match a point at the
        // origin.
        if (stored.isNotEmpty() && parseShaperPoint (stored) == p)
            continue;
        tree.setProperty (id, shaperPointText (p), undo);
    }
    // Shrinking from five points to three turns S4 into the mark and leaves S5 behind it, unread.
    tree.setProperty (pointId (count + 1), shaper::endMarkText, undo);
}

void resetShaperShapeWithPoints (juce::ValueTree& tree, std::vector<ShaperPoint>& points, juce::UndoManager* undo)
{
    writeDefaultShape (tree, undo);
    setDefaultPoints (points);
}

void resetShaperShape (juce::ValueTree& tree, juce::UndoManager* undo)
{
    writeDefaultShape (tree, undo);
}

void writeShaperPoint (juce::ValueTree& tree, int index, float x, float y, float curve, juce::UndoManager* undo)
{
    tree.setProperty (pointId (index), shaperPointText ({ x, y, curve }), undo);
}

float randomShaperLevel (juce::Random& random, float a, float b)
{
    // Two excluded levels leave at least 15 of the 17, so the loop ends.
    for (;;)
    {
        const float v = (float) random.nextInt (17) / 16.0f;
        if (v != a && v != b)
            return v;
    }
}

void randomizeShaperShape (juce::Random& random, juce::ValueTree& tree, juce::UndoManager* undo)
{
    // Discards the caller's generator state; a repeatable shape needs writeRandomShaperShape
    // directly.
    random.setSeedRandomly();
    writeRandomShaperShape (random, tree, undo);
}

void writeRandomShaperShape (juce::Random& random, juce::ValueTree& tree, juce::UndoManager* undo)
{
    if (undo != nullptr)
        undo->beginNewTransaction();

    // A group has 1 << h steps of widths[h], a quarter cycle for each h (4 x 0.0625 = 0.25), so
    // four groups fill the cycle. These are powers of two, so x adds up to exactly 1 in float.
    static constexpr float widths[3] { 0.25f, 0.125f, 0.0625f };
    const int pattern = random.nextInt (3);
    float x = 0.0f;
    int count = 0;

    if (pattern == 0) // free steps
    {
        for (int group = 0; group < 4; ++group)
        {
            const int h = random.nextInt (3);
            const bool curved = random.nextBool();
            for (int step = 0; step < (1 << h); ++step)
            {
                ++count;
                float c = 0.0f;
                if (curved)
                    c = curvature (random);
                const float y = (float) random.nextInt (17) / 16.0f;
                writeShaperPoint (tree, count, x, y, c, undo);
                x += widths[h];
            }
        }
        tree.setProperty (pointId (count + 1), shaper::endMarkText, undo);
    }
    else if (pattern == 1) // pulses from 0 to a level and back
    {
        writeShaperPoint (tree, 1, 0.0f, 0.0f, 0.0f, undo);
        const bool curved = random.nextBool();
        int previousKind = -1;
        int m = 0;
        int endIndex = 2;
        for (int group = 0; group < 4; ++group)
        {
            int kind = random.nextInt (3);
            // A jump straight after a peak at the end of a step would stack three points.
            while (previousKind == 2 && kind == 1)
                kind = random.nextInt (3);
            previousKind = kind;
            const int h = random.nextInt (3);
            const float u = widths[h] * 0.5f;
            const int steps = 1 << h;
            for (int step = 0; step < steps; ++step, ++m)
            {
                float v = 0.0f, z = 0.0f;
                if (curved)
                {
                    v = curvature (random);
                    z = curvature (random);
                }
                // Runs from 1/16 to 1, never 0, so a pulse cannot vanish.
                const float y = (float) (random.nextInt (16) + 1) / 16.0f;
                // Kind 0 peaks mid-step, 1 jumps up at the start, 2 jumps down at the end: with x
                // = 0.25 and u = 0.0625 the peak sits at 0.3125, 0.25 or 0.375.
                const float levelX = kind == 0 ? x + u : (kind == 1 ? x : x + 2.0f * u);
                const bool lastStep = group == 3 && step == steps - 1;
                // Step m owns S(2m + 2) for its level and S(2m + 3) for the return to 0, so m must
                // count across groups. With four steps in all, the last has m = 3 and the mark
                // lands on S8.
                endIndex = 2 * m + 2;
                if (! lastStep) // the end mark takes the last level point's place
                    writeShaperPoint (tree, 2 * m + 2, levelX, y, v, undo);
                x += 2.0f * u;
                if (x < 1.0f)
                    writeShaperPoint (tree, 2 * m + 3, x, 0.0f, z, undo);
            }
        }
        tree.setProperty (pointId (endIndex), shaper::endMarkText, undo);
    }
    else // held steps that loop seamlessly
    {
        // No level is -1, so nothing is excluded here.
        const float b = randomShaperLevel (random, -1.0f, -1.0f);
        float d = -1.0f;
        for (int group = 0; group < 4; ++group)
        {
            const int h = random.nextInt (3);
            const int steps = 1 << h;
            for (int step = 0; step < steps; ++step)
            {
                float y;
                // Differing from b as well as from the previous step guarantees a jump into the
                // last step, which is set to b below.
                do
                    y = (float) random.nextInt (17) / 16.0f;
                while (y == d || y == b);
                const bool firstStep = group == 0 && step == 0;
                const bool lastStep = group == 3 && step == steps - 1;
                // Starting and ending on the same level removes the jump where the cycle wraps.
                if (firstStep || lastStep)
                    y = b;
                writeShaperPoint (tree, ++count, x, y, 0.0f, undo);
                d = y;
                x += widths[h];
                // Each step is a pair of equal levels at its two edges. The last step's right edge
                // would lie at 1, which the sanitiser drops, so it is left out.
                if (! lastStep)
                    writeShaperPoint (tree, ++count, x, y, 0.0f, undo);
            }
        }
        tree.setProperty (pointId (count + 1), shaper::endMarkText, undo);
    }
}

juce::ValueTree ensureChildTree (const juce::Identifier& type, juce::ValueTree& parent)
{
    auto child = parent.getChildWithName (type);
    if (! child.isValid())
    {
        child = juce::ValueTree (type);
        // If the parent is a shaper unit in the master tree, this makes ShaperModel publish the
        // default points, as the new child is still empty.
        parent.appendChild (child, nullptr);
    }
    return child;
}

void storeShaperPoints (MasterData& master, const std::vector<ShaperPoint>& points, int unitId)
{
    auto copy = points;
    // Done on the copy, so the caller's points keep their positions: a first point at 0.004 plays
    // from 0 but stays 0.004 in the editor's list.
    if (! copy.empty() && copy[0].x < 0.006f)
        copy[0].x = 0.0f;
    const int count = sanitizeShaperPoints (copy.data(), (int) copy.size());

    std::array<float, shaper::maxPoints * 3> flat {};
    for (int i = 0; i < count; ++i)
    {
        flat[(size_t) (3 * i)] = copy[(size_t) i].x;
        flat[(size_t) (3 * i + 1)] = copy[(size_t) i].y;
        flat[(size_t) (3 * i + 2)] = copy[(size_t) i].curve;
    }
    // The length is in floats, three per point in the order x, y, curve;
    // ZvShaperEngine::takeNewPoints divides it by 3 again.
    master.shaperPoints.publish (unitId, flat.data(), count * 3);
}
