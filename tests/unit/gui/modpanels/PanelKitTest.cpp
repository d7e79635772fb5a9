// The pieces every panel shares: the look getters, the one-call button set-up and the
// frame ticker.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/ZvBinding.h"
#include "gui/widgets/ZvFrameTicker.h"
#include "gui/widgets/ZvGuiBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Checks the shared look getters, the button set-up and the frame ticker, each without a window on
// screen. For the looks, this helper takes two holders, expects one object with a count of 2, and
// drops both at the end of the inner block. A third holder must then see a count of 1, which fails
// if anything else still keeps the look alive. The getters run through it one by one, and a
// threaded test asks for one look from two threads at once.
template <typename Look, typename Getter>
void expectSharedByEveryHolder (Getter getter, const char* name)
{
    const Look* firstAddress = nullptr;
    {
        auto a = getter();
        auto b = getter();
        EXPECT_EQ (&a.get(), &b.get()) << name << ": two holders share one look";
        EXPECT_EQ (a.getReferenceCount(), 2) << name;
        firstAddress = &a.get();
    }
    auto later = getter();
    EXPECT_EQ (later.getReferenceCount(), 1) << name << ": built anew after the last holder went";
    juce::ignoreUnused (firstAddress);
}
} // namespace

TEST (SharedLooks, EveryGetterHandsOutOneLiveInstance)
{
    expectSharedByEveryHolder<ZvCLAF_IconButton> (getSharedClafIconButton, "IconButton");
    expectSharedByEveryHolder<ZvCLAF_ArrowButton> (getSharedClafArrowButton, "ArrowButton");
    expectSharedByEveryHolder<ZvCLAF_Label> (getSharedClafLabel, "Label");
    expectSharedByEveryHolder<ZvCLAF_DirButton> (getSharedClafDirButton, "DirButton");
    expectSharedByEveryHolder<ZvCLAF_RangeSlider> (getSharedClafRangeSlider, "RangeSlider");
    expectSharedByEveryHolder<ZvCLAF_TxtButton> (getSharedClafTxtButton, "TxtButton");
    expectSharedByEveryHolder<ZvCLAF_Numbox2> (getSharedClafNumbox2, "Numbox2");
    expectSharedByEveryHolder<ZvCLAF_GridButton> (getSharedClafGridButton, "GridButton");
}

TEST (SharedLooks, TwoThreadsAskingAtOnceGetTheSameInstance)
{
    // A race may stay hidden in a single run, so the attempt is repeated.
    for (int round = 0; round < 20; ++round)
    {
        // Both threads spin on this flag, so they ask at nearly the same moment however long each
        // took to start.
        std::atomic<bool> go { false };
        // Each thread writes only its own slot, and the joins come before the reads, so plain
        // pointers need no lock.
        const ZvCLAF_GridButton* seen[2] {};
        auto ask = [&] (int slot)
        {
            while (! go.load())
                std::this_thread::yield();
            auto look = getSharedClafGridButton();
            seen[slot] = &look.get();
            std::this_thread::sleep_for (std::chrono::milliseconds (2)); // both hold it at once
        };
        auto keep = getSharedClafGridButton(); // keeps the address comparable after the threads end
        std::thread t1 (ask, 0), t2 (ask, 1);
        go = true;
        t1.join();
        t2.join();
        EXPECT_EQ (seen[0], seen[1]);
        EXPECT_EQ (seen[0], &keep.get());
    }
}

TEST (ButtonSetUp, OneCallSetsEverythingButLookBoundsAndAction)
{
    ZvGuiBase parent;
    // An older child gives the z-order check a meaning: the button has to land above it, at the
    // last index.
    juce::Label earlier;
    parent.addAndMakeVisible (earlier);

    struct Case { int radio; const char* tooltip; bool toggles; };
    // For the group -2 the expected id is jmax (0, -2) = 0, the value of a button that was never
    // put in a group.
    const Case cases[] = { { 0, "", false }, { 3, "Syncs to the host", true }, { -2, "x", true } };
    for (const auto& c : cases)
    {
        juce::TextButton b;
        setupTextButton (b, "SYNC", c.toggles, 11.0f, 3.0f, c.radio, juce::Colour (0xffd0d0d0), juce::Colour (0xff171819),
                         juce::Colour (0xff101010), juce::Colour (0xff888888), c.tooltip, parent);
        EXPECT_EQ (b.getParentComponent(), &parent);
        EXPECT_EQ (parent.getChildComponent (parent.getNumChildComponents() - 1), &b) << "topmost child";
        EXPECT_TRUE (b.isVisible());
        EXPECT_EQ (b.getButtonText(), "SYNC");
        EXPECT_EQ (b.getClickingTogglesState(), c.toggles);
        EXPECT_EQ (b.getRadioGroupId(), juce::jmax (0, c.radio)) << "only a positive group is set";
        EXPECT_EQ (b.getTooltip(), juce::String (c.tooltip));
        EXPECT_DOUBLE_EQ ((double) b.getProperties()["fnth"], 11.0);
        EXPECT_DOUBLE_EQ ((double) b.getProperties()["cnr"], 3.0);
        EXPECT_EQ (b.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffd0d0d0u);
        EXPECT_EQ (b.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff171819u);
        EXPECT_EQ (b.findColour (juce::TextButton::textColourOnId).getARGB(), 0xff101010u);
        EXPECT_EQ (b.findColour (juce::TextButton::textColourOffId).getARGB(), 0xff888888u);
        // Bounds and click action stay untouched, because the caller sets them afterwards.
        EXPECT_TRUE (b.getBounds().isEmpty());
        EXPECT_EQ (b.onClick, nullptr);
        // Leaves only the label in the parent, so the next case starts from the same children.
        parent.removeChildComponent (&b);
    }
}

TEST (FrameTicker, RunsPerVBlankWhileStartedAndByHand)
{
    juce::Component display;
    // The counter and the component are declared outside the block, so they outlive the ticker
    // whose callback uses them.
    int frames = 0;
    {
        ZvFrameTicker ticker (display, [&] { ++frames; });
        EXPECT_FALSE (ticker.isRunning());
        ticker.tick();
        ticker.tick();
        EXPECT_EQ (frames, 2);
        EXPECT_EQ (ticker.getFrameCount(), 2);

        // The component has no window, so no vblank adds frames here and the count stays exact:
        // two ticks before, one after the stop, 3 in all.
        ticker.start();
        ticker.start(); // idempotent
        EXPECT_TRUE (ticker.isRunning());

        ticker.stop();
        EXPECT_FALSE (ticker.isRunning());
        ticker.tick();
        EXPECT_EQ (frames, 3) << "by hand also while stopped";

        ticker.start(); // destroyed while running: the attachment goes with it
    }
}
