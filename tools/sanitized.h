#pragma once
// VESKARO_SANITIZED: this build runs under AddressSanitizer or ThreadSanitizer, whose
// shadow memory and checks cost memory and time of their own, so bounds measured on
// the shipped build do not hold. gcc and clang say so differently. Shared by the
// tools and the tests.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VESKARO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VESKARO_SANITIZED 1
#endif
#endif
