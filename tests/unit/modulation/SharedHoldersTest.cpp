// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/CalcUtils.h"
#include "modulation/ModSrcHandler.h"
#include "dsp/tables/Scurve.h"
#include "dsp/tables/SharedFuncs.h"
#include "dsp/tables/SharedTable.h"
#include "dsp/tables/TimeData.h"
#include "dsp/tables/WaveTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace
{
//==============================================================================
struct ScurvePoint
{
    int curve;
    // Value at x = 0.5 to about three digits, a check on the curve that does not depend on f.
    double atHalf;
    std::function<double (double)> f;
};

// Each formula gives 0 at 0 and 1 at 1, for example 3 - 2 = 1 or (256 - 1) / 255 = 1.
const ScurvePoint scurvePoints[] = {
    { 0, 0.406, [] (double x) { return 3 * std::pow (x, 2.3) - 2 * std::pow (x, 3.3); } },
    { 1, 0.125, [] (double x) { return x * x * x; } },
    { 2, 0.0625, [] (double x) { return x * x * x * x; } },
    { 3, 0.611, [] (double x) { return 3 * std::pow (x, 1.6) - 2 * std::pow (x, 2.4); } },
    { 4, 0.255, [] (double x) { return 3 * std::pow (x, 3.2) - 2 * std::pow (x, 4.8); } },
    { 5, 0.0588, [] (double x) { return (std::pow (256.0, x) - 1) / 255; } },
};

TEST (Scurve, CurvesRiseFromZeroToOneThroughTheirListedMiddle)
{
    const Scurve s;
    for (const auto& p : scurvePoints)
    {
        const auto& c = s.curve (p.curve);
        EXPECT_NEAR (c.processSample (0.0f), 0.0f, 1e-7f) << p.curve;
        EXPECT_NEAR (c.processSample (1.0f), 1.0f, 1e-6f) << p.curve;
        // The half percent covers the rounding of the listed middle and the interpolation, since
        // 0.5 x 127 = 63.5 falls between two entries.
        EXPECT_NEAR (c.processSample (0.5f), p.atHalf, p.atHalf * 5e-3) << p.curve;
        // At multiples of 1/127 the input lands on a table entry, so the formula must match far
        // more closely than between entries.
        for (int i = 0; i < 128; ++i)
            EXPECT_NEAR (c.processSample ((float) i / 127.0f), p.f (i / 127.0), 2e-6) << p.curve << " entry " << i;

        float previous = c.processSample (0.0f);
        // About eight steps per table segment, so a dip between entries would show as well. Equal
        // neighbours are allowed.
        for (int i = 1; i <= 1000; ++i)
        {
            const float y = c.processSample ((float) i / 1000.0f);
            EXPECT_GE (y, previous) << p.curve << " at " << i;
            previous = y;
        }
    }

    // The double version has the shape of float curve 0, which is why it is compared with
    // scurvePoints[0].
    const auto& d = s.curveDouble();
    EXPECT_EQ (d.processSample (0.0), 0.0);
    EXPECT_NEAR (d.processSample (1.0), 1.0, 1e-12);
    EXPECT_NEAR (d.processSample (0.5), 0.406, 0.406 * 5e-3);
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (d.processSample (i / 127.0), scurvePoints[0].f (i / 127.0), 1e-12) << i;
}

TEST (Scurve, InputsAndIndicesOutsideTheRangeAreClamped)
{
    const Scurve s;
    EXPECT_NEAR (s.curve (5).processSample (2.0f), 1.0f, 1e-6f);
    EXPECT_EQ (s.curve (5).processSample (-1.0f), s.curve (5).processSample (0.0f));
    for (int k = 0; k < Scurve::numFloatCurves; ++k)
    {
        // NaN must read as input 0. A NaN result would fail here, as NaN equals nothing, itself
        // included.
        EXPECT_EQ (s.curve (k).processSample (std::nanf ("")), s.curve (k).processSample (0.0f)) << k;
        EXPECT_EQ (s.curve (k).processSample (std::numeric_limits<float>::infinity()), s.curve (k).processSample (1.0f)) << k;
    }
    EXPECT_EQ (s.curveDouble().processSample (std::nan ("")), 0.0);
    EXPECT_EQ (s.curveDouble().processSample (5.0), s.curveDouble().processSample (1.0));
    // Comparing addresses shows that an index out of range returns the end curve itself, not a
    // copy.
    EXPECT_EQ (&s.curve (-3), &s.curve (0));
    EXPECT_EQ (&s.curve (6), &s.curve (5));
}

//==============================================================================
// Every getter hands out one instance while it has holders.
template <typename Getter>
void expectOneInstance (Getter get, const char* what)
{
    auto first = get();
    // Taken as a baseline instead of assuming 1, because other holders may be alive elsewhere in
    // the process.
    const int before = first.getReferenceCount();
    {
        auto second = get();
        auto third = get();
        EXPECT_EQ (&first.get(), &second.get()) << what;
        EXPECT_EQ (&first.get(), &third.get()) << what;
        EXPECT_EQ (first.getReferenceCount(), before + 2) << what;
    }
    EXPECT_EQ (first.getReferenceCount(), before) << what;
}

TEST (SharedHolders, OneInstanceHoweverManyHolders)
{
    expectOneInstance (getSharedFuncs, "SharedFuncs");
    expectOneInstance (getSharedScurve, "Scurve");
    expectOneInstance (getSharedCalcUtils, "CalcUtils");
    expectOneInstance (getSharedTable, "SharedTable");
    expectOneInstance (getSharedWaveTables, "WaveTables");
    expectOneInstance (getSharedTimeData, "TimeData");
    expectOneInstance (getSharedModSrcHandler, "ModSrcHandler");

    // Holders declared as members reach the same objects as the getters.
    const SharedTablePtr member;
    const auto fromGetter = getSharedTable();
    EXPECT_EQ (&member.get(), &fromGetter.get());
}

// The tables that take other shared objects show, through those objects' reference
// counts, when they are built and when they are gone.
TEST (SharedHolders, ReleasedWithTheLastHolderAndRebuiltOnTheNextRequest)
{
    // These two holders keep both objects alive for the whole test, so their counts can be read
    // after the tables that use them are gone.
    const SharedFuncsPtr funcs;
    const ScurvePtr scurve;
    const int funcsBase = funcs.getReferenceCount();
    const int scurveBase = scurve.getReferenceCount();

    // The second round shows that a table destroyed at the end of the first is built again and
    // takes its references anew.
    for (int round = 0; round < 2; ++round)
    {
        {
            const auto a = getSharedTable();
            const auto b = getSharedTable();
            EXPECT_EQ (a.getReferenceCount(), 2) << "another holder is alive";
            // One more, not two: a and b share a single table, and that table holds one reference.
            EXPECT_EQ (funcs.getReferenceCount(), funcsBase + 1) << round;
        }
        // Back at the baseline only if the table was destroyed with its last holder, a or b.
        EXPECT_EQ (funcs.getReferenceCount(), funcsBase) << round;

        {
            const auto a = getSharedCalcUtils();
            const auto b = getSharedCalcUtils();
            EXPECT_EQ (a.getReferenceCount(), 2) << "another holder is alive";
            EXPECT_EQ (&a->scurve.get(), &scurve.get());
            EXPECT_EQ (&a->sharedFuncs.get(), &funcs.get());
            EXPECT_EQ (scurve.getReferenceCount(), scurveBase + 1) << round;
            EXPECT_EQ (funcs.getReferenceCount(), funcsBase + 1) << round;
        }
        EXPECT_EQ (scurve.getReferenceCount(), scurveBase) << round;
        EXPECT_EQ (funcs.getReferenceCount(), funcsBase) << round;
    }

    // An embedded CalcUtils holds its own references, copies included.
    {
        const CalcUtils embedded;
        const CalcUtils copy (embedded);
        // Two separate objects, so two references each, unlike the two holders of one shared
        // CalcUtils above.
        EXPECT_EQ (scurve.getReferenceCount(), scurveBase + 2);
        EXPECT_EQ (funcs.getReferenceCount(), funcsBase + 2);
    }
    EXPECT_EQ (funcs.getReferenceCount(), funcsBase);
}

// Each table type under a holder of its own, counting its constructions and destructions.
template <typename T>
struct Counted : T
{
    // The base T is already built when this body runs, so only completed constructions count.
    // SharedResourcePointer keeps one object per type, so Counted<T> is shared apart from the T
    // behind the getters, and holders of T do not disturb the counts.
    Counted() { ++built; }
    ~Counted() { ++destroyed; }
    inline static std::atomic<int> built { 0 }, destroyed { 0 };
};

template <typename T>
class SharedHolderTypes : public ::testing::Test
{
};

using TableTypes = ::testing::Types<SharedFuncs, Scurve, CalcUtils, SharedTable, WaveTables, TimeData, ModSrcHandler>;
TYPED_TEST_SUITE (SharedHolderTypes, TableTypes);

TYPED_TEST (SharedHolderTypes, BuiltOnceForConcurrentFirstRequestsAndAgainAfterTheLast)
{
    using C = Counted<TypeParam>;
    using Ptr = juce::SharedResourcePointer<C>;
    // The counters are static and outlive a test run, so the checks use differences from these
    // values.
    const int builtBefore = C::built, destroyedBefore = C::destroyed;

    constexpr int numThreads = 8;
    std::atomic<int> waiting { 0 }, holding { 0 };
    std::atomic<bool> release { false };
    // Sized before the threads start, so each thread writes its own element with no lock and no
    // reallocation.
    std::vector<const C*> seen (numThreads, nullptr);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t] {
            // All threads ask at the same moment.
            ++waiting;
            while (waiting.load() < numThreads)
                std::this_thread::yield();
            const Ptr p;
            seen[(size_t) t] = &p.get();
            // Comes after the write to seen: once the main thread reads the full count, all the
            // addresses are visible to it.
            ++holding;
            // Each thread keeps its holder until all have one. If an early thread let go first,
            // the object could be destroyed and built again, and the count of 1 below would fail.
            while (! release.load())
                std::this_thread::yield();
        });

    while (holding.load() < numThreads)
        std::this_thread::yield();

    // These checks must not be fatal. Returning here would leave the threads waiting for release
    // and destroy them unjoined, which terminates the process.
    EXPECT_EQ (C::built - builtBefore, 1);
    EXPECT_EQ (C::destroyed - destroyedBefore, 0);
    for (int t = 1; t < numThreads; ++t)
        EXPECT_EQ (seen[(size_t) t], seen[0]) << t;

    release = true;
    // A thread's holder is gone when its function ends, so after the joins the destruction count
    // is final.
    for (auto& th : threads)
        th.join();

    EXPECT_EQ (C::destroyed - destroyedBefore, 1);
    {
        // With no holder left, this request has to build a second object, which goes away at the
        // end of the scope.
        const Ptr again;
        EXPECT_EQ (C::built - builtBefore, 2);
    }
    EXPECT_EQ (C::destroyed - destroyedBefore, 2);
}

// The same race through the getter itself: one table, holding one SharedFuncs reference.
TEST (SharedHolders, ConcurrentFirstRequestsThroughTheGetterShareOneTable)
{
    // Counted does not reach the object behind the getter, so the reference count of SharedFuncs
    // stands in for a construction counter: each live SharedTable adds one.
    const SharedFuncsPtr funcs;
    const int funcsBase = funcs.getReferenceCount();

    constexpr int numThreads = 8;
    std::atomic<int> waiting { 0 }, holding { 0 };
    std::atomic<bool> release { false };
    std::vector<const SharedTable*> seen (numThreads, nullptr);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t] {
            ++waiting;
            while (waiting.load() < numThreads)
                std::this_thread::yield();
            const auto table = getSharedTable();
            seen[(size_t) t] = &table.get();
            ++holding;
            while (! release.load())
                std::this_thread::yield();
        });

    while (holding.load() < numThreads)
        std::this_thread::yield();

    // With eight threads holding, a second table alive at this point would raise the count to
    // funcsBase + 2.
    EXPECT_EQ (funcs.getReferenceCount(), funcsBase + 1);
    for (int t = 1; t < numThreads; ++t)
        EXPECT_EQ (seen[(size_t) t], seen[0]) << t;

    release = true;
    for (auto& th : threads)
        th.join();
    // Checked after the joins, when the last holder has released the table and the table its
    // reference.
    EXPECT_EQ (funcs.getReferenceCount(), funcsBase);
}
} // namespace
