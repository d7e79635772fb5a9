// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/AllocationCounter.h"
#include "tests/support/SanitizerBuild.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Constant-initialised, so reading them never runs an initialiser (which could allocate),
// even from inside malloc.
thread_local bool counting = false;
// Both totals only grow and are never reset. A scope remembers where they stood when it opened and
// reports the difference, which is what lets scopes nest.
thread_local long allocationCount = 0;
thread_local long deallocationCount = 0;

// In a ThreadSanitizer build nothing calls these two helpers, hence maybe_unused.
[[maybe_unused]] inline void noteAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

[[maybe_unused]] inline void noteDeallocation (const void* p) noexcept
{
    // Freeing a null pointer releases nothing, so it is left out of the count.
    if (counting && p != nullptr)
        ++deallocationCount;
}
} // namespace

#if ZV_UNDER_TSAN

// ThreadSanitizer owns malloc and operator new alike (with clang its runtime's definitions
// would clash with ours): nothing is replaced and nothing is counted.

#elif ZV_UNDER_ASAN

namespace
{
void* rawMalloc (std::size_t n) noexcept { return std::malloc (n); }
void rawFree (void* p) noexcept { std::free (p); }

void* rawAligned (std::size_t alignment, std::size_t n) noexcept
{
    void* p = nullptr;
    // posix_memalign reports failure through its return value and may leave p unspecified then, so
    // the code decides, not p.
    return posix_memalign (&p, alignment, n) == 0 ? p : nullptr;
}
} // namespace

#else

// glibc's own entry points, which our definitions below forward to. Defining malloc and
// friends in the executable interposes them for the whole process (shared libraries too).
extern "C"
{
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void __libc_free (void*) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;
void* __libc_valloc (std::size_t) noexcept;
void* __libc_pvalloc (std::size_t) noexcept;
}

namespace
{
// Going straight to glibc skips the counting malloc below. Through std::malloc one operator new
// would count twice.
void* rawMalloc (std::size_t n) noexcept { return __libc_malloc (n); }
void rawFree (void* p) noexcept { __libc_free (p); }
void* rawAligned (std::size_t alignment, std::size_t n) noexcept { return __libc_memalign (alignment, n); }

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, while 12 & 11 leaves 8. Zero has no bit to
// clear and is ruled out first.
bool isPowerOfTwo (std::size_t v) noexcept { return v != 0 && (v & (v - 1)) == 0; }
} // namespace

extern "C"
{
void* malloc (std::size_t n) noexcept
{
    noteAllocation();
    return __libc_malloc (n);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t n) noexcept
{
    // Any realloc may move the block, so each one counts, shrinking included.
    noteAllocation();
    return __libc_realloc (p, n);
}

void free (void* p) noexcept
{
    noteDeallocation (p);
    __libc_free (p);
}

void* memalign (std::size_t alignment, std::size_t n) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, n);
}

void* aligned_alloc (std::size_t alignment, std::size_t n) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, n);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t n) noexcept
{
    // Counted before the checks, so a refused call counts too.
    noteAllocation();
    // With 8-byte pointers, 4 fails as no multiple of 8 and 24 as no power of two; 16 passes. On
    // either error *result stays untouched and the code is returned, not put in errno.
    if (! isPowerOfTwo (alignment) || alignment % sizeof (void*) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, n);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

void* valloc (std::size_t n) noexcept
{
    noteAllocation();
    return __libc_valloc (n);
}

void* pvalloc (std::size_t n) noexcept
{
    noteAllocation();
    return __libc_pvalloc (n);
}
}

#endif

#if ! ZV_UNDER_TSAN

namespace
{
void* allocateOrThrow (std::size_t n)
{
    // Outside the loop, so one request counts once however many retries it takes.
    noteAllocation();
    for (;;)
    {
        // malloc may answer a size of 0 with null, which would look like running out of memory
        // here; asking for one byte avoids that.
        if (void* p = rawMalloc (n == 0 ? 1 : n))
            return p;
        // The installed handler may free some memory, so the request is tried again after it
        // returns. The loop ends with a block, with an exception from the handler, or with
        // bad_alloc once no handler is set.
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateAlignedOrThrow (std::size_t n, std::align_val_t alignment)
{
    noteAllocation();
    // posix_memalign wants at least pointer alignment; a smaller request is met by it anyway.
    auto a = static_cast<std::size_t> (alignment);
    if (a < sizeof (void*))
        a = sizeof (void*);
    for (;;)
    {
        // An empty request becomes one alignment unit, again so that null can only mean failure.
        if (void* p = rawAligned (a, n == 0 ? a : n))
            return p;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

// Every operator delete ends here. free takes blocks from rawMalloc and rawAligned alike, so the
// size and alignment arguments can be dropped.
void release (void* p) noexcept
{
    noteDeallocation (p);
    rawFree (p);
}
} // namespace

void* operator new (std::size_t n) { return allocateOrThrow (n); }
void* operator new[] (std::size_t n) { return allocateOrThrow (n); }
void* operator new (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow (n, a); }

void* operator new (std::size_t n, const std::nothrow_t&) noexcept
{
    // Built on the throwing version so that the new handler still gets its turn; whatever is
    // thrown must become null, since leaving a noexcept function by exception terminates the
    // program.
    try { return allocateOrThrow (n); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept
{
    try { return allocateOrThrow (n); } catch (...) { return nullptr; }
}
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAlignedOrThrow (n, a); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAlignedOrThrow (n, a); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
// The language calls the nothrow forms itself when a constructor throws inside a new
// (std::nothrow) expression.
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

#endif

namespace zvtest
{
// The answers must stay in step with the conditional blocks above that choose what is replaced.
AllocationCoverage allocationCoverage() noexcept
{
   #if ZV_UNDER_TSAN
    return { false, false, "nothing (ThreadSanitizer owns the allocator in this build)" };
   #elif ZV_UNDER_ASAN
    return { true, false, "operator new/delete only (AddressSanitizer owns malloc in this build)" };
   #else
    return { true, true, "operator new/delete and the malloc family" };
   #endif
}

// Saves the flag before setting it, so an inner scope knows that an outer one is running.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : allocationsAtStart (allocationCount), deallocationsAtStart (deallocationCount), wasCounting (counting)
{
    counting = true;
}

// Restores the saved flag instead of clearing it, so an outer scope goes on counting. This relies
// on scopes closing in reverse order, on the thread that opened them.
ScopedAllocationCounter::~ScopedAllocationCounter() { counting = wasCounting; }

// Reads the calling thread's own total, so ask on the thread that built the scope. If the outer
// scope starts at 0, two allocations follow and an inner scope then sees three more, the inner
// reports 5 - 2 = 3 and the outer 5.
long ScopedAllocationCounter::allocations() const noexcept { return allocationCount - allocationsAtStart; }
long ScopedAllocationCounter::deallocations() const noexcept { return deallocationCount - deallocationsAtStart; }
} // namespace zvtest
