// On these machines the first touch of a fresh memory page is unusually
// slow.  A benchmark that builds and frees a large structure in every
// iteration would pay it anew each time, and measure the kernel rather than
// the code, whenever glibc hands freed memory back to the system.  Keeping
// freed memory in the process keeps the heap warm from one iteration to the
// next, for every library measured alike.
#pragma once
#include <benchmark/benchmark.h>
#include <malloc.h>

// Runs the registered benchmarks, as BENCHMARK_MAIN would, on a warm heap.
inline int RunBenchmarksOnWarmHeap(int argc, char **argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
