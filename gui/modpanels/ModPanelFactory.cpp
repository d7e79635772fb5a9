// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ModPanelFactory.h"

#include "gui/modpanels/Mod_EnvfPanel.h"
#include "gui/modpanels/Mod_GateSeqPanel.h"
#include "gui/modpanels/Mod_LfoPanel.h"
#include "gui/modpanels/Mod_MidiPanels.h"
#include "gui/modpanels/Mod_NotePanel.h"
#include "gui/modpanels/Mod_RndPanel.h"
#include "gui/modpanels/Mod_ShaperPanel.h"
#include "gui/modpanels/Mod_StepSeqPanel.h"
#include "gui/modpanels/Mod_TdLfoPanel.h"
#include "gui/modpanels/Mod_XyPanel.h"

namespace
{
// Turns a unit type number into a title, a rack width, an accent colour and a panel object. Two
// tables share that number as their key: the constant rows decide whether a type has a panel at
// all, and the changeable maker map decides which class is built for it. makeModUnitPanel consults
// the rows first, then the map, and falls back to the bare frame when the map yields nothing. A
// new type therefore needs a row before a maker can be set or used for it.
struct PanelType
{
    int type;
    const char* title;
    // Only the bare frame is handed this width; the maker signature has no width, so a type's own
    // panel does not receive it from here.
    int width;
    // An index for the theme's colourAt, not a colour value.
    int themeColour;
};

// Title, width in the rack and theme colour of every type that has a panel.
constexpr PanelType panelTypes[] = {
    { 10, "LFO", 148, 17 },       { 11, "2DLFO", 180, 18 },     { 13, "RND", 148, 19 },
    { 14, "ENVF", 200, 20 },      { 15, "XY", 148, 21 },        { 17, "STPSQ", 262, 22 },
    { 18, "GATESQ", 148, 23 },    { 19, "SHAPER", 262, 24 },    { 21, "MIDI NOTE", 89, 27 },
    { 22, "MIDI VELO", 89, 27 },  { 23, "MIDI CC", 89, 27 },    { 25, "NOTEPAD", 180, 26 },
};

// Fits any panel class with the common constructor arguments into the map. The lambda captures
// nothing, so a stored maker holds no reference that could outlive its target.
template <typename Panel>
ModPanelMaker maker()
{
    return [] (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo, MasterData& model)
    { return std::make_unique<Panel> (id, title, tree, undo, model); };
}

// Every type's own panel; a type whose maker is cleared or makes nothing keeps the bare frame.
std::map<int, ModPanelMaker>& makers()
{
    // Built on the first call and kept for the whole run, so a replaced maker stays in force until
    // it is set again.
    static std::map<int, ModPanelMaker> m {
        { 10, maker<Mod_LfoPanel>() },      { 11, maker<Mod_TdLfoPanel>() },    { 13, maker<Mod_RndPanel>() },
        { 14, maker<Mod_EnvfPanel>() },     { 21, maker<Mod_MidiNotePanel>() }, { 22, maker<Mod_MidiVelPanel>() },
        { 23, maker<Mod_MidiCcPanel>() },     { 15, maker<Mod_XyPanel>() },
        { 18, maker<Mod_GateSeqPanel>() },  { 25, maker<Mod_NotePanel>() },
        { 19, maker<Mod_ShaperPanel>() },  { 17, maker<Mod_StepSeqPanel>() },
    };
    return m;
}

const PanelType* findType (int type)
{
    // The pointer returned leads into the constant table and stays valid; callers need only check
    // for null.
    for (auto& t : panelTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}
} // namespace

juce::String modPanelTitle (int type)
{
    // modTypeHasPanel tests this text for emptiness, so a row with an empty title would count as
    // having no panel.
    auto* t = findType (type);
    return t != nullptr ? juce::String (t->title) : juce::String();
}

int modPanelWidth (int type)
{
    auto* t = findType (type);
    return t != nullptr ? t->width : 0;
}

juce::Colour modPanelAccent (int type)
{
    auto* t = findType (type);
    const auto c = t != nullptr ? getSharedColorTheme()->colourAt (t->themeColour) : juce::Colour();
    // Truncates instead of rounding: 255 becomes 121 (from 121.4) and 100 becomes 47 (from 47.6).
    // An unknown type starts from the default transparent black and stays so.
    auto scale = [] (juce::uint8 v) { return (juce::uint8) (int) ((float) v * 0.4761905f); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

Mod_FramePanel::Mod_FramePanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                MasterData& m, int widthIn, juce::Colour accent)
    : Mod_UnitPanelBase (id, title, tree, undo, m), width (widthIn)
{
    accentColour = accent;
    titleBar.setAccentColour (accent);
    applyAccentToButtons();
}

void Mod_FramePanel::setAttaches (juce::ValueTree&)
{
    // The frame has no controls to bind, so the tree goes unused; unit 7 gets the drag text "MA7",
    // the same form as in Mod_ContentPanel.
    titleBar.setDragDescription ("MA" + juce::String (unitId));
}

ModPanelMaker setModPanelMaker (int type, ModPanelMaker maker)
{
    // A type without a row is refused before the map is touched, since operator[] below would
    // insert an entry for it.
    if (findType (type) == nullptr)
        return {};
    auto& slot = makers()[type];
    // Moved out before the slot is overwritten, so the caller can hand the old maker back later to
    // restore it.
    auto previous = std::move (slot);
    slot = std::move (maker);
    return previous;
}

std::unique_ptr<Mod_UnitPanelBase> makeModUnitPanel (int unitId, int type, juce::ValueTree unitTree,
                                                     juce::UndoManager& undo, MasterData& model)
{
    auto* t = findType (type);
    if (t == nullptr)
        return nullptr;

    auto& all = makers();
    // An empty std::function throws when called, so a cleared slot has to be caught here as well
    // as a missing one.
    if (auto it = all.find (type); it != all.end() && it->second != nullptr)
        if (auto panel = it->second (unitId, t->title, unitTree, undo, model))
            return panel;
    return std::make_unique<Mod_FramePanel> (unitId, t->title, unitTree, undo, model, t->width, modPanelAccent (type));
}
