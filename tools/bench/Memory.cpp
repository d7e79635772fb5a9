// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// Returns 0 when the file can't be opened or has no such key. The colon check keeps a key from
// matching a longer name that starts with it.
double statusMB (const char* key)
{
    double kb = 0.0;
    if (auto* f = std::fopen ("/proc/self/status", "r"))
    {
        char line[256];
        const auto n = std::strlen (key);
        while (std::fgets (line, sizeof line, f) != nullptr)
            if (std::strncmp (line, key, n) == 0 && line[n] == ':')
            {
                // atof skips the padding and stops at the unit, so 204800 kB returns 200.
                kb = std::atof (line + n + 1);
                break;
            }
        std::fclose (f);
    }
    return kb / 1024.0;
}
} // namespace

MemoryProbe::MemoryProbe() : before (heapInUseMB()) {}
double MemoryProbe::growthMB() const { return heapInUseMB() - before; }
double MemoryProbe::heapInUseMB()
{
    const auto m = mallinfo2();
    // Large blocks that malloc maps separately are counted only in hblkhd, so big audio buffers
    // could be missed without it.
    return (double) (m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}
double MemoryProbe::residentMB() { return statusMB ("VmRSS"); }
double MemoryProbe::peakMB() { return statusMB ("VmHWM"); }
