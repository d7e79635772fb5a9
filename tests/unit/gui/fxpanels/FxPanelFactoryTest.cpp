// The effect panel factory (class, title and width of all 42 types), the tile names, and
// the scope panel reading its unit's own queue.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ScopeEngine.h"
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_FormantPnl.h"
#include "gui/fxpanels/FX_LofiPnl.h"
#include "gui/fxpanels/FX_ReverbColumnPnls.h"
#include "gui/fxpanels/FX_ScopePnl.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>
#include <typeinfo>

using namespace paneltest;

// Creates a panel for each type from 10 to 51 and checks it against a table, then checks that
// refused requests leave the caller's pointer alone.
TEST (FxPanelFactory, EveryTypeGetsItsPanelTitleAndWidth)
{
    struct Row
    {
        int type;
        const char* title;
        int width;
    };
    // Written out again here (not read from the factory's own table) so a slip in either shows.
    const Row rows[] = {
        { 10, "DELAY", 262 },       { 11, "GRAIN DELAY", 383 },   { 12, "FILTER DELAY", 383 }, { 13, "MOD DELAY", 383 },
        { 14, "TAPE DELAY", 383 },  { 15, "CHORUS", 200 },        { 16, "TRI CHORUS", 200 },   { 17, "VIBRATO", 148 },
        { 18, "FLANGER", 200 },     { 19, "BBP FLANGER", 200 },   { 20, "PHASER", 200 },       { 21, "DUAL COMB", 200 },
        { 22, "TREPAN", 200 },      { 23, "WOW FLUTTER", 148 },   { 24, "BIQUAD", 200 },       { 25, "LADDER", 200 },
        { 26, "3BAND EQ", 200 },    { 27, "FORMANT", 200 },       { 28, "TILT EQ", 200 },      { 29, "LOFI", 262 },
        { 30, "CLIPPER", 200 },     { 31, "OD|DIST", 200 },       { 32, "FOLD DIST", 200 },    { 33, "PULSEMOD", 200 },
        { 34, "RINGMOD", 89 },      { 35, "PITCH SHIFTER", 148 }, { 36, "FREQ SHIFTER", 148 }, { 37, "COMPRESSOR", 262 },
        { 38, "GATE", 148 },        { 39, "ENV SHAPER", 89 },     { 40, "LIMITER", 89 },       { 41, "REVERB", 200 },
        { 42, "MODVERB", 271 },     { 43, "TREMVERB", 271 },      { 44, "TAPE STOP", 89 },     { 45, "REVERSE", 262 },
        { 46, "REPEAT", 262 },      { 47, "ENVTRIG", 262 },       { 48, "UTILITY", 89 },       { 49, "HAAS", 89 },
        { 50, "BASS MONO", 89 },    { 51, "SCOPE", 200 },
    };
    // Types 10 to 51 inclusive make 51 - 10 + 1 = 42 rows, so a row dropped from the table is
    // noticed.
    ASSERT_EQ (std::size (rows), 42u);

    Rig rig;
    FakeLane lane (0);
    // The lane has to sit inside the editor, because the factory refuses a scope panel for a lane
    // that does not.
    rig.editor->addAndMakeVisible (lane);
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.title);
        // A unit id is the type times 1000 plus a number within the type, so dividing by 1000
        // gives the type back: 10100 / 1000 = 10.
        const int id = r.type * 1000 + 100;
        std::unique_ptr<FX_UnitPanelBase> panel;
        createUnitPanel (panel, id, id / 1000, rig.unit ("F", id), rig.undo, *rig.data, lane);
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getTitleBar().getTitle(), r.title);
        // getPanelHeight() returns the panel's extent along the lane, which is the width column of
        // the table.
        EXPECT_EQ (panel->getPanelHeight(), r.width);
        EXPECT_EQ (panel->getUnitId(), id);
        EXPECT_TRUE (panel->isEffectUnit());
        // Compares two truth values, so it fails both when type 51 gets another panel and when
        // another type gets the scope.
        EXPECT_EQ (r.type == 51, dynamic_cast<FX_ScopePnl*> (panel.get()) != nullptr);
        // Its own panel, never the bare table frame with an empty body.
        EXPECT_TRUE (typeid (*panel) != typeid (FX_TablePnl));
        // Bound like a lane binds it: power and fold created, the drag handle named.
        panel->setAttaches (panel->getUnitTree());
        EXPECT_TRUE (panel->getUnitTree().hasProperty ("a"));
        EXPECT_TRUE (panel->getUnitTree().hasProperty ("z"));
    }

    // No panel, and what the pointer held stays, for other types and for a scope outside
    // an editor.
    FakeLane outside (1);
    // 9100 and 52100 are the types just below and just above the valid range, and 0 gives type 0.
    // 51100 is a valid type, but its lane was never added to the editor.
    const std::pair<int, FakeLane*> refused[] = { { 9100, &lane }, { 52100, &lane }, { 0, &lane }, { 51100, &outside } };
    for (auto [id, where] : refused)
    {
        auto kept = std::make_unique<FX_TablePnl> (17100, "VIBRATO", rig.unit ("F", 17100), rig.undo, *rig.data, 148);
        // Moving a unique_ptr keeps the object's address, so comparing with this raw pointer shows
        // whether the factory replaced or cleared what the caller held.
        auto* before = kept.get();
        std::unique_ptr<FX_UnitPanelBase> out (std::move (kept));
        createUnitPanel (out, id, id / 1000, rig.unit ("F", id), rig.undo, *rig.data, *where);
        EXPECT_EQ (out.get(), before) << id;
    }
    // The table lookup has the same limits as the factory: null on either side of 10 to 51.
    EXPECT_EQ (fxPanelInfo (9), nullptr);
    EXPECT_EQ (fxPanelInfo (52), nullptr);
}

TEST (FxPanelFactory, TooltipsReadAsWritten)
{
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);
    // Builds a fresh panel of the type and returns its non-empty tooltips. The strings are held by
    // value, so they stay valid after the panel is destroyed on return. A type without a panel
    // gives an empty list.
    auto tooltipsOf = [&] (int type)
    {
        const int id = type * 1000 + 100;
        std::unique_ptr<FX_UnitPanelBase> panel;
        createUnitPanel (panel, id, type, rig.unit ("F", id), rig.undo, *rig.data, lane);
        juce::StringArray tips;
        if (panel == nullptr)
            return tips;
        std::vector<juce::TooltipClient*> clients;
        zvtest::collect (*panel, clients);
        for (auto* c : clients)
            if (auto tip = c->getTooltip(); tip.isNotEmpty())
                tips.add (tip);
        return tips;
    };

    // Every tip of every panel starts as a sentence does (its first letter a capital) and
    // repeats no word.
    for (int type = 10; type <= 51; ++type)
        for (const auto& tip : tooltipsOf (type))
        {
            // Digits, spaces and punctuation are dropped first, so a tip that begins with a number
            // is judged by its first letter, and one without any letters passes.
            const auto letters = tip.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
            EXPECT_TRUE (letters.isEmpty() || juce::CharacterFunctions::isUpperCase (letters[0])) << type << ": " << tip;
            // Lower case lets "The the" count as a repeat. Words are split at spaces only, so
            // punctuation stays attached and "on, on" would count as two different words.
            const auto words = juce::StringArray::fromTokens (tip.toLowerCase(), " ", {});
            // Starts at 1 because each word is compared with the one before it; a tip of one word
            // has nothing to compare.
            for (int i = 1; i < words.size(); ++i)
                EXPECT_NE (words[i], words[i - 1]) << type << ": " << tip;
        }

    // Texts that once carried a slip.
    const struct { int type; const char* tip; } mended[] = {
        { 15, "Sets the modulation depth." },                       // CHORUS Depth
        { 47, "Controls the envelope shape." },                     // ENVTRIG Shape
        { 40, "Sets the release time." },                           // LIMITER Release
        { 25, "Sets the smoothness of the cutoff change" },         // LADDER Smooth
        { 44, "Sets the amount of time until tape reel stops." },   // TAPE STOP Time
        { 29, "Sets the quality of the bit reduction." },           // LOFI Quality
        { 45, "Controls the output volume." },                      // REVERSE Volume
        { 21, "Extends the delay range of the first comb filter to 300 ms." },
        { 21, "Extends the delay range of the second comb filter to 300 ms." },
    };
    // contains() matches a whole tip, not a part of one, so the final full stop counts: the tip
    // for type 25 is expected without it.
    for (auto& k : mended)
        EXPECT_TRUE (tooltipsOf (k.type).contains (k.tip)) << k.type << ": " << k.tip;
}

TEST (FxPanelFactory, FormantLofiVerbsAndScopeGetTheirOwnPanels)
{
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);
    // Returns the panel as its base type and leaves the checks to the caller.
    auto made = [&] (int type)
    {
        std::unique_ptr<FX_UnitPanelBase> p;
        createUnitPanel (p, type * 1000 + 100, type, rig.unit ("F", type * 1000 + 100), rig.undo, *rig.data, lane);
        return p;
    };
    // typeid on the dereferenced panel gives its exact class, where a dynamic_cast would also
    // accept a subclass. The temporary returned by made() lives until the end of the full
    // expression, so the object still exists when it is examined.
    EXPECT_TRUE (typeid (*made (27)) == typeid (FX_FormantPnl));
    EXPECT_TRUE (typeid (*made (29)) == typeid (FX_LofiPnl));
    EXPECT_TRUE (typeid (*made (42)) == typeid (FX_ModverbPnl));
    EXPECT_TRUE (typeid (*made (43)) == typeid (FX_TremverbPnl));
    EXPECT_TRUE (typeid (*made (51)) == typeid (FX_ScopePnl));
}

TEST (FxPanelFactory, TileNamesOfOneOrTwoLines)
{
    // Holds the shared name data for the whole test; the lifetime checks at the end rely on this
    // being the only lasting holder.
    auto names = getSharedFxNameData();
    struct Row
    {
        int type;
        const char* name;
    };
    // A "\n" marks the break between the two lines of a tile; names without one take a single
    // line.
    const Row rows[] = {
        { 10, "Simple\nDelay" }, { 11, "Grain\nDelay" }, { 12, "Filter\nDelay" }, { 13, "Mod\nDelay" },
        { 14, "Tape\nDelay" },   { 15, "Chorus" },       { 16, "TriChorus" },     { 17, "Vibrato" },
        { 18, "Flanger" },       { 19, "BBP\nFlanger" }, { 20, "Phaser" },        { 21, "Dual\nComb" },
        { 22, "Tre/Pan" },       { 23, "Wow\nFlutter" }, { 24, "Biquad" },        { 25, "Ladder" },
        { 26, "3Band\nEQ" },     { 27, "Formant" },      { 28, "TiltEQ" },        { 29, "Lofi" },
        { 30, "Clipper" },       { 31, "OD/Dist" },      { 32, "Fold\nDist" },    { 33, "Pulse\nMod" },
        { 34, "RingMod" },       { 35, "Pitch\nShifter" }, { 36, "Freq\nShifter" }, { 37, "Comp" },
        { 38, "Gate" },          { 39, "Env\nShaper" },  { 40, "Limiter" },       { 41, "Reverb" },
        { 42, "Modverb" },       { 43, "Tremverb" },     { 44, "Tape\nStop" },    { 45, "Reverse" },
        { 46, "Repeat" },        { 47, "Env\nTrig" },    { 48, "Utility" },       { 49, "Haas" },
        { 50, "Bass\nMod" },     { 51, "Scope" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (names->nameOf (r.type), juce::String (r.name)) << r.type;
    EXPECT_EQ (names->nameOf (50).upToFirstOccurrenceOf ("\n", false, false), "Bass");
    EXPECT_EQ (names->nameOf (50).fromFirstOccurrenceOf ("\n", false, false), "Mod");
    // Types outside 10 to 51 give an empty name, so a caller may ask for any number.
    EXPECT_TRUE (names->nameOf (9).isEmpty());
    EXPECT_TRUE (names->nameOf (52).isEmpty());

    // One instance while held; a new one after the last holder let go.
    EXPECT_EQ (getSharedFxNameData().get(), names.get());
    // A weak pointer watches the data without keeping it alive. The temporary from the line above
    // is already gone, so resetting names drops the last owner; if the getter itself kept a strong
    // pointer, expired() would be false.
    std::weak_ptr<FxNameData> weak = names;
    names.reset();
    EXPECT_TRUE (weak.expired());
    EXPECT_NE (getSharedFxNameData(), nullptr);
}

TEST (ScopePanel, ShowsTheBlocksOfItsOwnUnitsEngine)
{
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);

    // Units 51115 and 51116 collide on queue 15: each panel reads its own engine's queue.
    auto makePanel = [&] (int id)
    {
        // Takes the panel from the factory as its base type and hands it on as FX_ScopePnl.
        // release() gives up the first ownership so that only the returned pointer deletes the
        // panel.
        std::unique_ptr<FX_UnitPanelBase> p;
        createUnitPanel (p, id, 51, rig.unit ("F", id), rig.undo, *rig.data, lane);
        auto* scope = dynamic_cast<FX_ScopePnl*> (p.get());
        p.release();
        return std::unique_ptr<FX_ScopePnl> (scope);
    };
    // The order matters: the panel made first gets queue 15, and the second has to move to another
    // one.
    auto a = makePanel (51115);
    auto b = makePanel (51116);
    // The engines are built after the panels and with the same unit ids, so each must find the
    // queue its panel already holds instead of claiming a new one.
    ScopeEngine engineA (51115, rig.master, *rig.data), engineB (51116, rig.master, *rig.data);
    EXPECT_EQ (a->getQueueIndex(), 15);
    EXPECT_EQ (engineA.getScopeQueue(), 15);
    EXPECT_NE (b->getQueueIndex(), 15);
    EXPECT_EQ (engineB.getScopeQueue(), b->getQueueIndex());

    // A block for b reaches b's display only.
    std::vector<float> block (512, 0.5f);
    rig.data->scopeQueues.getQueue (b->getQueueIndex()).writeBlock (block.data());
    // Both displays are polled by hand, a's as well: its samples must stay 0 because its own queue
    // is empty, not because it was never asked.
    a->getScope().pollQueue();
    b->getScope().pollQueue();
    EXPECT_EQ (a->getScope().getSamples()[100], 0.0f);
    EXPECT_EQ (b->getScope().getSamples()[100], 0.5f);

    // The zoom follows "c" (4 x c; 0.25 by default gives 1).
    b->setAttaches (b->getUnitTree());
    EXPECT_FLOAT_EQ (b->getScope().zoom, 1.0f);
    // 4 * 0.5 = 2, and pumping gives the change time to reach the display.
    b->getUnitTree().setProperty ("c", 0.5f, nullptr);
    zvtest::pump (30);
    EXPECT_FLOAT_EQ (b->getScope().zoom, 2.0f);
    // Back to zoom 1, which the drawing check below counts on.
    b->getUnitTree().setProperty ("c", 0.25f, nullptr);
    zvtest::pump (30);

    // Drawn at zoom 1 a sample of 0.5 touches the top edge; switched off, nothing is drawn.
    auto& scope = b->getScope();
    scope.setBounds (0, 0, 100, 60);
    // Paints into a new, fully transparent image each time, so any alpha found afterwards was
    // drawn by the scope.
    auto render = [&scope]
    {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        scope.paintEntireComponent (g, false);
        return image;
    };
    auto on = render();
    // At zoom 1 a sample of 0.5 rises by half the height, 30 of 60 px, from the middle row to row
    // 0. The middle row itself stays empty, so the trace is a line there and not a filled area.
    EXPECT_GT (on.getPixelAt (50, 0).getAlpha(), 60);
    EXPECT_EQ (on.getPixelAt (50, 30).getAlpha(), 0);
    b->getUnitTree().setProperty ("a", false, nullptr);
    // The button is switched without a notification, so updatePowerState() has to be called for
    // the display to change.
    b->getTitleBar().powerButton.setToggleState (false, juce::dontSendNotification);
    b->updatePowerState();
    auto off = render();
    EXPECT_EQ (off.getPixelAt (50, 0).getAlpha(), 0);

    // Panels and engines let go of their queues; a freed queue serves the next unit.
    const int qb = b->getQueueIndex();
    // The queue index was copied first because b is gone after this. Destroying the panel must not
    // free the queue while engineB still uses it.
    b.reset();
    EXPECT_EQ (rig.data->scopeQueues.getOwner (qb), 51116) << "its engine still holds it";
}
