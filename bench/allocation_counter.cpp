/*
 * Replaces the global operator new so that each call bumps a process-wide atomic counter before it
 * allocates with malloc. A benchmark reads allocation_count() before its timed loop.
 * report_allocations_per_call then divides the growth by iterations times calls per iteration.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-byte request asks malloc for one byte, so a successful call never returns null.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tallyvale::bench {

long allocation_count() { return g_allocations.load(std::memory_order_relaxed); }

void report_allocations_per_call(benchmark::State& state, long before, std::size_t calls_per_iter) {
  const double calls =
      static_cast<double>(state.iterations()) * static_cast<double>(calls_per_iter);
  state.counters["allocs_per_call"] = static_cast<double>(allocation_count() - before) / calls;
}

}  // namespace tallyvale::bench
