// Heap allocations made by this process so far, counted by a replaced global operator new.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

namespace tallyvale::bench {

long allocation_count();

// Sets the "allocs_per_call" counter from the allocations made since `before`.
void report_allocations_per_call(benchmark::State& state, long before, std::size_t calls_per_iter);

}  // namespace tallyvale::bench
