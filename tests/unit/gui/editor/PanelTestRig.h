// Stand-ins for the containers unit panels sit in (an FX lane, the modulation rack) inside
// a test editor, recording what the panels ask of them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/FxPanelFactory.h"
#include "gui/editor/UnitContainers.h"
#include "gui/editor/UnitPanelBases.h"
#include "tests/unit/gui/widgets/TestEditor.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <dlfcn.h>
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
    FakeLane lane;
    std::unique_ptr<FX_UnitPanelBase> owned;
    Panel* panel = nullptr;
};
} // namespace paneltest
