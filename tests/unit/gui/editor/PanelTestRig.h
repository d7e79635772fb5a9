// Stand-ins for the containers unit panels sit in (an FX lane, the modulation rack) inside
// a test editor, recording what the panels ask of them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/UnitContainers.h"
#include "gui/frame/UnitPanelBases.h"
#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/looks/LookTestSupport.h"
#include "tests/unit/gui/widgets/TestEditor.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace paneltest
{
// The test binary is built as plug-in code, for which the framework leaves X errors to
// Xlib's default handler (which exits); a window of our own here is no plug-in window,
// so errors on the properties a host would set are ignored for this test.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

struct Call
{
    juce::String what;
    std::vector<int> args;
    bool operator== (const Call& o) const { return what == o.what && args == o.args; }
};
inline std::ostream& operator<< (std::ostream& os, const Call& c)
{
    os << c.what.toStdString();
    for (auto a : c.args)
        os << " " << a;
    return os;
}

struct FakeRack : juce::Component, UnitRackLayout
{
    void relayoutUnits() override { ++relayouts; }
    int relayouts = 0;
};

struct FakeLane : juce::Component, FxUnitContainer, UnitScrollArea
{
    explicit FakeLane (int laneIndex) : lane (laneIndex) { addAndMakeVisible (viewport); }
    void duplicateUnit (int id) override { calls.push_back ({ "duplicate", { id } }); }
    void removeUnit (int id) override { calls.push_back ({ "remove", { id } }); }
    void moveUnit (int from, int dropped, int target) override { calls.push_back ({ "move", { from, dropped, target } }); }
    juce::Viewport* getUnitViewport() override { return &viewport; }
    int getLaneIndex() const override { return lane; }

    int lane;
    juce::Viewport viewport;
    std::vector<Call> calls;
};

struct FakeModRack : juce::Component, ModUnitContainer, UnitRackLayout
{
    void duplicateUnit (int id) override { calls.push_back ({ "duplicate", { id } }); }
    void removeUnit (int id) override { calls.push_back ({ "remove", { id } }); }
    bool swapUnits (int a, int b) override
    {
        calls.push_back ({ "swap", { a, b } });
        return swapEntries (order, a, b);
    }
    void writeUnitOrder() override { calls.push_back ({ "write", {} }); }
    void scheduleUnitOrderWrite (int ms) override { calls.push_back ({ "schedule", { ms } }); }
    void relayoutUnits() override { calls.push_back ({ "relayout", {} }); }

    juce::Array<int> order;
    std::vector<Call> calls;
};

// A master tree and its model inside a test editor.
struct Rig
{
    Rig() { editor = std::make_unique<zvtest::TestEditor> (*data, master, undo); }

    juce::ValueTree unit (const juce::String& kind, int id)
    {
        auto t = master.getOrCreateChildWithName (kind + juce::String (id), nullptr);
        return t;
    }

    std::unique_ptr<MasterData> data = std::make_unique<MasterData>();
    juce::ValueTree master { "mastertree" };
    juce::UndoManager undo;
    std::unique_ptr<zvtest::TestEditor> editor;
};

// One effect panel of the given type made by the factory, bound and laid out in a lane.
template <typename Panel>
struct EffectPanelScene
{
    EffectPanelScene (Rig& rig, int type) : lane (0)
    {
        rig.editor->addAndMakeVisible (lane);
        lane.setBounds (0, 0, 800, 220);
        const int id = type * 1000 + 100;
        createUnitPanel (owned, id, type, rig.unit ("F", id), rig.undo, *rig.data, lane);
        panel = dynamic_cast<Panel*> (owned.get());
        if (panel != nullptr)
        {
            lane.addAndMakeVisible (*panel);
            panel->setAttaches (panel->getUnitTree());
            panel->setBounds (0, 0, panel->getPanelHeight(), 200);
        }
    }
    // The framing of the pictures: the panel at (4, 4), width x height, in a lane 4 px larger all round.
    void frame (int width, int height)
    {
        lane.setBounds (0, 0, width + 8, height + 8);
        panel->setBounds (4, 4, width, height);
    }

    FakeLane lane;
    std::unique_ptr<FX_UnitPanelBase> owned;
    Panel* panel = nullptr;
};

// Effect panels made by the factory for the given unit ids (type = id / 1000), bound and set
// side by side in one lane, 4 px apart and height px tall, the lane fitted around them. An
// id the factory makes no panel for leaves a null entry.
struct PanelRowScene
{
    PanelRowScene (Rig& rig, std::initializer_list<int> ids, int height) : lane (0)
    {
        rig.editor->addAndMakeVisible (lane);
        int x = 4;
        for (int id : ids)
        {
            std::unique_ptr<FX_UnitPanelBase> p;
            createUnitPanel (p, id, id / 1000, rig.unit ("F", id), rig.undo, *rig.data, lane);
            if (p != nullptr)
            {
                lane.addAndMakeVisible (*p);
                p->setAttaches (p->getUnitTree());
                p->setBounds (x, 4, p->getPanelHeight(), height);
                x += p->getPanelHeight() + 4;
            }
            panels.push_back (std::move (p));
        }
        lane.setBounds (0, 0, x, height + 8);
    }

    bool allMade() const
    {
        return std::all_of (panels.begin(), panels.end(), [] (const auto& p) { return p != nullptr; });
    }

    FakeLane lane;
    std::vector<std::unique_ptr<FX_UnitPanelBase>> panels;
};

// The knob panels of a table panel, in table order.
inline std::vector<MKnobPanel*> knobsOf (FX_TablePnl& p)
{
    std::vector<MKnobPanel*> knobs;
    for (int i = 0; i < p.getNumControls(); ++i)
        if (auto* k = dynamic_cast<MKnobPanel*> (p.getControl (i)))
            knobs.push_back (k);
    return knobs;
}

// Records which properties of a tree change, each name once, in the order of their first change.
struct ChangeLog : juce::ValueTree::Listener
{
    explicit ChangeLog (juce::ValueTree t) : tree (t) { tree.addListener (this); }
    ~ChangeLog() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override
    {
        names.addIfNotAlreadyThere (p.toString());
    }
    juce::ValueTree tree;
    juce::StringArray names;
};

// A lane and the panels in it drawn at scale over the rack's background; width x height
// in logical pixels.
inline juce::Image paintLane (juce::Component& lane, int width, int height, float scale)
{
    return zvtest::paint ((int) std::ceil ((float) width * scale), (int) std::ceil ((float) height * scale),
                          [&] (juce::Graphics& g)
                          {
                              g.addTransform (juce::AffineTransform::scale (scale));
                              lane.paintEntireComponent (g, false);
                          },
                          juce::Colour (0xff191a1b));
}

inline juce::Image paintLane (juce::Component& lane, float scale)
{
    return paintLane (lane, lane.getWidth(), lane.getHeight(), scale);
}

// Keeps the image as "<name>-<scale>x.png" in the picture folder, for a look; false when it
// cannot be written.
inline bool writePng (const juce::Image& image, const juce::String& name, float scale)
{
    return zvtest::keepPng (image, name + "-" + juce::String (scale, 1) + "x.png");
}

// The lane at 1x and 2x, each saved for a look; returns the 1x image.
inline juce::Image paintLaneAt1xAnd2x (juce::Component& lane, const juce::String& name)
{
    juce::Image first;
    for (float scale : { 1.0f, 2.0f })
    {
        auto image = paintLane (lane, scale);
        writePng (image, name, scale);
        if (scale == 1.0f)
            first = image;
    }
    return first;
}
// A panel toggle that brightens on hover as every panel's toggles do: its on and off
// colours and the fade amounts.
inline void expectHoverToggle (juce::Component* control, const char* name)
{
    auto* b = dynamic_cast<AniButton*> (control);
    ASSERT_NE (b, nullptr) << name;
    EXPECT_EQ (b->onColour, juce::Colour (0xffd0d0d0)) << name;
    EXPECT_EQ (b->offColour, juce::Colour (0xff171819)) << name;
    EXPECT_FLOAT_EQ (b->onAmount, 0.2f) << name;
    EXPECT_FLOAT_EQ (b->offAmount, 0.09f) << name;
}
} // namespace paneltest
