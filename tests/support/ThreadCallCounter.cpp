// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ThreadCallCounter.h"

#include <dlfcn.h>
#include <sys/types.h>
#include <time.h>

#include "tests/support/SanitizerBuild.h"

// Counts the thread starts and sleeps a thread makes while a scope object lives on it. Definitions
// named like the C library's functions take the program's calls, add to the calling thread's
// counters when its flag is set, then forward to the real functions. The scope object sets the
// flag and reports the difference since its construction. Under a sanitizer the replacements are
// left out and the counts stay 0.
#define ZV_THREAD_CALLS_SANITIZED (ZV_UNDER_TSAN || ZV_UNDER_ASAN)

namespace
{
// Constant-initialised, like the allocation counter's.
thread_local bool counting = false;
thread_local long startCount = 0;
thread_local long sleepCount = 0;
} // namespace

#if ! ZV_THREAD_CALLS_SANITIZED

namespace
{
using CreateFn = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
using NanosleepFn = int (*) (const timespec*, timespec*);
using ClockNanosleepFn = int (*) (clockid_t, int, const timespec*, timespec*);

// The C library's functions, looked up once before main (dlsym may allocate, which must
// not land inside a counted scope).
template <typename Fn>
Fn nextDefinition (const char* name) { return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name)); }

// The function-local static also serves a call made before this file's own initialisers have run.
CreateFn realCreate() { static const auto f = nextDefinition<CreateFn> ("pthread_create"); return f; }
NanosleepFn realNanosleep() { static const auto f = nextDefinition<NanosleepFn> ("nanosleep"); return f; }
ClockNanosleepFn realClockNanosleep() { static const auto f = nextDefinition<ClockNanosleepFn> ("clock_nanosleep"); return f; }

[[maybe_unused]] const bool resolved = realCreate() != nullptr && realNanosleep() != nullptr && realClockNanosleep() != nullptr;
} // namespace

extern "C"
{
int pthread_create (pthread_t* thread, const pthread_attr_t* attr, void* (*start) (void*), void* arg) noexcept
{
    // Counted before forwarding, so a start that fails counts too. The new thread's own flag
    // begins false.
    if (counting)
        ++startCount;
    return realCreate() (thread, attr, start, arg);
}

int nanosleep (const timespec* duration, timespec* remaining)
{
    if (counting)
        ++sleepCount;
    return realNanosleep() (duration, remaining);
}

int clock_nanosleep (clockid_t clock, int flags, const timespec* request, timespec* remaining)
{
    if (counting)
        ++sleepCount;
    return realClockNanosleep() (clock, flags, request, remaining);
}
}

#endif

namespace zvtest
{
// When false, a count of 0 proves nothing.
bool threadCallsCounted() noexcept { return ! ZV_THREAD_CALLS_SANITIZED; }

// Counters are never reset, so scopes can nest: entered at startCount 1, an inner scope with one
// start reports 1, the outer 2.
ScopedThreadCallCounter::ScopedThreadCallCounter() noexcept
    : startsAtStart (startCount), sleepsAtStart (sleepCount), wasCounting (counting)
{
    counting = true;
}

ScopedThreadCallCounter::~ScopedThreadCallCounter() { counting = wasCounting; }

// Reads the calling thread's counter, so ask on the thread that built the scope.
long ScopedThreadCallCounter::threadStarts() const noexcept { return startCount - startsAtStart; }
long ScopedThreadCallCounter::sleeps() const noexcept { return sleepCount - sleepsAtStart; }
} // namespace zvtest
