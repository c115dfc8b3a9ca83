#pragma once

#include <atomic>
#include <cstdint>

// What quib-commit-counter (bench/tools) counts in a Wayland client, in a
// file of this size that the benchmark makes and names in the client's
// QUIB_BENCH_COMMITS, shared by both through mmap.
struct SurfaceCommitRecord {
    // wl_surface.commit requests, on every surface and thread.
    std::atomic<std::uint64_t> commits;
    // Commits that came frameGapMilliseconds or more after the one before
    // (FrameGap.h): the frames the client sent.
    std::atomic<std::uint64_t> frames;
    // CLOCK_MONOTONIC of the last commit, in nanoseconds.
    std::atomic<std::int64_t> lastCommitNanoseconds;
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free,
              "shared between processes, the counters must not need a lock");
