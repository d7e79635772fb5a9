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
    // SSE2 has no gather: the indices go through memory.
    alignas (16) int k[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (k), whole);
    const __m128 x0 = _mm_setr_ps (table[k[0]], table[k[1]], table[k[2]], table[k[3]]);
    const __m128 x1 = _mm_setr_ps (table[k[0] + 1], table[k[1] + 1], table[k[2] + 1], table[k[3] + 1]);
    return _mm_add_ps (x0, _mm_mul_ps (f, _mm_sub_ps (x1, x0)));
}
#endif
