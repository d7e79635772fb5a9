// Counts the heap allocations a thread makes, for tests of code that must not allocate
// (the audio thread). The test executable's global operator new/delete are replaced, and
// in plain builds malloc, calloc, realloc and free as well; all of them forward to the C
// library's allocator and count only on a thread inside a ScopedAllocationCounter.
// The executable that links AllocationCounter.cpp gets the replacements.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zvtest
{
// What the counter sees in this build. Under AddressSanitizer the sanitizer owns malloc, so
// only operator new/delete are counted; under ThreadSanitizer nothing is (tests skip).
struct AllocationCoverage
{
    bool operatorNew = false;
    bool mallocFamily = false;
    const char* description = "";
};

AllocationCoverage allocationCoverage() noexcept;

// Counts from construction to destruction, on the constructing thread only. Allocation
// calls made by other threads are never counted. Scopes may nest; an inner scope counts
// its own calls, and they count for the outer one as well.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    // operator new / new[] (every variant), malloc, calloc, realloc, and the aligned
    // allocation functions, made by this thread since construction.
    long allocations() const noexcept;
    // operator delete / delete[] and free of a non-null pointer, likewise.
    long deallocations() const noexcept;

private:
    long allocationsAtStart, deallocationsAtStart;
    bool wasCounting;
};
} // namespace zvtest
