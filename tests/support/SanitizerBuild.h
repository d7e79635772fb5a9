// Which sanitizer, if any, this test build runs under: the counting test helpers replace
// C library functions that the sanitizers' runtimes own, and step aside under them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#if defined(__SANITIZE_THREAD__)
 #define ZV_UNDER_TSAN 1
#elif defined(__SANITIZE_ADDRESS__)
 #define ZV_UNDER_ASAN 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define ZV_UNDER_TSAN 1
 #elif __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  #define ZV_UNDER_ASAN 1
 #endif
#endif
#ifndef ZV_UNDER_TSAN
 #define ZV_UNDER_TSAN 0
#endif
#ifndef ZV_UNDER_ASAN
 #define ZV_UNDER_ASAN 0
#endif
