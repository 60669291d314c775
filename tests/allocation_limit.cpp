/*
 * Replaces the global operator new with one that compares each request with a shared atomic limit
 * and adds up the bytes it lets through. The test functions only set or read that shared state, so
 * a limit holds for all threads. Under the sanitizers the replacement is left out and the limit
 * has no effect.
 */
#include "allocation_limit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// The address and thread sanitizers bring allocation functions of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PALLVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PALLVANE_ASAN 1
#endif
#endif

namespace {

// No size exceeds SIZE_MAX, so this value means no limit.
std::atomic<size_t> largestAllowed{SIZE_MAX};
std::atomic<size_t> allocated{0};
std::atomic<bool> failOnce{false};

}  // namespace

namespace pallvane::testing {

bool AllocationLimitAvailable() {
#ifdef PALLVANE_ASAN
  return false;
#else
  return true;
#endif
}

void FailAllocationsAbove(size_t bytes) {
  // A one-time failure still pending would otherwise lift this limit at its first hit.
  failOnce.store(false);
  largestAllowed.store(bytes);
}

void FailOneAllocationAbove(size_t bytes) {
  failOnce.store(true);
  largestAllowed.store(bytes);
}

size_t AllocatedBytes() {
  // Refused requests are not counted, and freeing does not lower the sum.
  return allocated.load();
}

void AllowAllAllocations() {
  largestAllowed.store(SIZE_MAX);
}

}  // namespace pallvane::testing

#ifndef PALLVANE_ASAN
// The replaceable allocation functions of the test program; the array and nothrow forms call
// these.
void* operator new(std::size_t size) {
  if (size > largestAllowed.load(std::memory_order_relaxed)) {
    // exchange lets just one thread take the one-time failure; the limit is lifted before the
    // throw, so handling the exception can allocate again.
    if (failOnce.exchange(false)) largestAllowed.store(SIZE_MAX);
    throw std::bad_alloc();
  }
  allocated.fetch_add(size, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure, so an empty request asks for one
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#endif
