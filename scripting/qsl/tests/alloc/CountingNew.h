#pragma once

// Replaces the global operator new of the program that includes this header
// (include it from exactly one source file of a program) with one that counts
// its calls, so that a test or benchmark can prove that a piece of code
// allocates nothing.

#include <atomic>
#include <cstdlib>
#include <new>

namespace qsl::testing {
inline std::atomic<long> g_allocations{0};
// The number of operator new calls so far.
inline long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace qsl::testing

#if defined(__GNUC__) && !defined(__clang__)
// The replacement pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  qsl::testing::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
