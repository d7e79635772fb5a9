// The debouncer behind the rack list's and the editor size's delayed work: one call per
// burst of pokes, never before the quiet time has passed since the last poke.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Debouncer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
double now() { return juce::Time::getMillisecondCounterHiRes(); }
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
} // namespace

TEST (Debouncer, CallsOnceTheQuietTimeAfterTheLastPoke)
{
    constexpr double quietMs = 60.0;
    double lastPoke = 0.0;
    std::vector<double> quietAtCalls;
    Debouncer d (quietMs, [&] { quietAtCalls.push_back (now() - lastPoke); });

    // Bursts begin at different points of the timer thread's sleep: a plainly restarted timer
    // is charged the time that thread slept before the restart and fires early.
    juce::Random random (11);
    for (int burst = 0; burst < 16; ++burst)
    {
        pump (random.nextInt (110));
        quietAtCalls.clear();
        for (int i = 0; i < 4; ++i)
        {
            lastPoke = now(); // taken before the poke's own clock reading, so never later
            d.poke();
            pump (15);
        }
        EXPECT_TRUE (d.isPending() || ! quietAtCalls.empty());
        for (int waited = 0; waited < 5000 && d.isPending(); waited += 5)
            pump (5);
        pump ((int) quietMs + 20); // nothing more comes

        // A loaded machine may stretch a pause within the burst past the quiet time, and then
        // an earlier call is right; but no call may come sooner than the quiet time.
        ASSERT_FALSE (quietAtCalls.empty()) << burst;
        for (const double quiet : quietAtCalls)
            EXPECT_GE (quiet, quietMs) << burst;
        EXPECT_FALSE (d.isPending());
    }

    // Cancelled, it stays silent.
    quietAtCalls.clear();
    d.poke();
    d.cancel();
    pump ((int) quietMs + 40);
    EXPECT_TRUE (quietAtCalls.empty());
}
