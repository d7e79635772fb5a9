// Four linear-interpolated table reads at once, for the loops that read a table for every
// sample: the same operations, lane by lane, as the scalar read
//   k = (int) position; f = position - k; table[k] + f * (table[k + 1] - table[k])
// so the two give the same bits. The positions must be non-negative (truncation is then
// the floor), and table[k + 1] must exist for each.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>

inline __m128 tableLerpFour (const float* table, __m128 position) noexcept
{
    const __m128i whole = _mm_cvttps_epi32 (position);
    const __m128 f = _mm_sub_ps (position, _mm_cvtepi32_ps (whole));
    // SSE2 has no gather: the indices go through memory, and each lane's two neighbours
    // come in one 8-byte load, then are sorted into the x0 and the x1 lanes.
    alignas (16) int k[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (k), whole);
    const auto pair = [table] (int i) noexcept
    { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (table + i)); };
    const __m128 low = _mm_unpacklo_ps (pair (k[0]), pair (k[1]));  // x0[0] x0[1] x1[0] x1[1]
    const __m128 high = _mm_unpacklo_ps (pair (k[2]), pair (k[3])); // x0[2] x0[3] x1[2] x1[3]
    const __m128 x0 = _mm_movelh_ps (low, high);
    const __m128 x1 = _mm_movehl_ps (high, low);
    return _mm_add_ps (x0, _mm_mul_ps (f, _mm_sub_ps (x1, x0)));
}
#endif
