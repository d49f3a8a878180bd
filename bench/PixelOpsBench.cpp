// The stretch alone, in one process: enlarging the zoom source of a client area by each factor,
// beside a plain copy of the same destination size, the memory-speed floor it cannot beat.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/PixelOps.h"

namespace {

// The source is as large as the destination, and each iteration enlarges a centred part of it to
// fill the whole destination, so the benchmark arguments are width, height and factor in that
// order.
void Stretch(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int m = static_cast<int>(state.range(2));
    std::vector<std::uint32_t> src(static_cast<std::size_t>(w) * h), dst(src.size());
    // The multiplication spreads the index over the bits so that neighbouring pixels differ, and
    // the mask clears the top byte: index 1 gives 0x3779B1.
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    // Integer division truncates, so the real enlargement can be slightly above the factor: 640 /
    // 3 gives 213 source columns.
    const int sw = w / m, sh = h / m;
    for (auto _ : state) {
        // For 320x240 at factor 4 the source rectangle is 80x60 at (120, 90).
        StretchPixels({dst.data(), w, h}, {0, 0, w, h}, {src.data(), w, h}, {w / 2 - sw / 2, h / 2 - sh / 2, sw, sh});
        // Together with the clobber below, this makes the compiler treat the pixels as used, so it
        // cannot drop the writes.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Counts destination bytes, not the fewer source bytes, so the rate compares directly with
    // Copy.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 4);
}

void Copy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<std::uint32_t> src(static_cast<std::size_t>(w) * h, 0x123456), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 4);
}

void Sizes(benchmark::internal::Benchmark* b, bool factors) {
    const std::pair<int, int> sizes[] = {{320, 240}, {640, 480}, {1280, 960}, {1920, 1080}, {3840, 2160}};
    for (auto [w, h] : sizes) {
        // Copy reads just two arguments, so it gets one case per size, while Stretch gets one for
        // each of the four factors.
        if (!factors) {
            b->Args({w, h});
            continue;
        }
        for (int m : {2, 3, 4, 16}) b->Args({w, h, m});
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Stretch)->ArgNames({"w", "h", "x"})->Apply([](auto* b) { Sizes(b, true); });
BENCHMARK(Copy)->ArgNames({"w", "h"})->Apply([](auto* b) { Sizes(b, false); });

}  // namespace

BENCHMARK_MAIN();
