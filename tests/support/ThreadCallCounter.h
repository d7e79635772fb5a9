// Counts the threads a thread starts and the times it sleeps, for tests of code that must
// never start a thread or wait for one (the audio thread, and whatever a host calls on it).
// The test executable's pthread_create, nanosleep and clock_nanosleep are replaced in plain
// builds; they forward to the C library's and count only on a thread inside a
// ScopedThreadCallCounter. (JUCE's stopThread waits for the thread's end in short sleeps.)
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zvtest
{
// False under the sanitizers, whose runtimes own these calls: tests then skip.
bool threadCallsCounted() noexcept;

// Counts from construction to destruction, on the constructing thread only.
class ScopedThreadCallCounter
{
public:
    ScopedThreadCallCounter() noexcept;
    ~ScopedThreadCallCounter();

    ScopedThreadCallCounter (const ScopedThreadCallCounter&) = delete;
    ScopedThreadCallCounter& operator= (const ScopedThreadCallCounter&) = delete;

    long threadStarts() const noexcept;
    long sleeps() const noexcept;

private:
    long startsAtStart, sleepsAtStart;
    bool wasCounting;
};
} // namespace zvtest
