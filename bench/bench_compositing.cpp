// Compositing throughput on a 6000 x 4000 layer: BlendMaskOn in Source Over
// through a mask against a plain memcpy of the destination's bytes in the same
// run (printed as a time ratio), and megapixels per second of every mode with
// and without the mask.
#include "BenchSupport.h"
#include "KLCompositing.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using Clock = std::chrono::steady_clock;

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr double Opacity = 0.8;
// Passed as the source, destination and mask rectangle alike, so the three line up pixel for pixel
// over the full 24 million pixels.
const QRect Whole(0, 0, Width, Height);

const unsigned Modes[] = {0,  2,  3,  6,  8,  12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                          24, 25, 31, 64, 88, 89, 90, 91, 92, 93, 94, 95};

struct Layers
{
    RGBAImage source = BenchNoise(Width, Height, 1, 0);
    RGBAImage destination = BenchNoise(Width, Height, 2, 0);
    RGBAImage mask = BenchNoise(Width, Height, 3, 0);
};

// Built on the first call, which comes from a running benchmark and not from registration, so the
// tile store in main already exists by then. The benchmarks share one set, and the destination is
// not restored between iterations or modes.
Layers& Shared()
{
    static Layers layers;
    return layers;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Masked Source Over and a memcpy of the destination's 96 MB in turn; the
// ratio is of the times.
void MaskedSourceOverVersusMemcpy(benchmark::State& state)
{
    Layers& layers = Shared();
    const size_t bytes = size_t(Width) * Height * 4;
    // Filling both buffers writes to their pages before the clock starts, so the first timed copy
    // does not pay for mapping them.
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 2);
    Clock::duration blendTime{};
    Clock::duration copyTime{};
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        BlendMaskOn(layers.source, Whole, 0, layers.destination, Whole, Opacity, layers.mask, Whole, true, false);
        // One reading ends the blend and starts the copy. Alternating the two within an iteration
        // exposes both to the same machine conditions.
        const Clock::time_point middle = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        blendTime += middle - start;
        copyTime += end - middle;
    }
    const double pixels = double(state.iterations()) * Width * Height;
    state.counters["BlendMaskOn MPix/s"] = pixels / Seconds(blendTime) / 1e6;
    state.counters["memcpy MPix/s"] = pixels / Seconds(copyTime) / 1e6;
    state.counters["BlendMaskOn/memcpy time"] = Seconds(blendTime) / Seconds(copyTime);
}

void Compose(benchmark::State& state, unsigned mode, bool masked)
{
    Layers& layers = Shared();
    for (auto _ : state)
    {
        if (masked)
            BlendMaskOn(layers.source, Whole, mode, layers.destination, Whole, Opacity, layers.mask, Whole, true,
                        false);
        else
            BlendOn(layers.source, Whole, mode, layers.destination, Whole, Opacity, false);
    }
    // kIsRate divides the total by the elapsed time, which is wall time because of UseRealTime: 10
    // iterations are 240 megapixels, and over 2 seconds that prints 120.
    state.counters["MPix/s"] =
        benchmark::Counter(double(state.iterations()) * Width * Height / 1e6, benchmark::Counter::kIsRate);
}

void RegisterAll()
{
    benchmark::RegisterBenchmark("BlendMaskOn_mode0_vs_memcpy", MaskedSourceOverVersusMemcpy)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (bool masked : {false, true})
    {
        for (unsigned mode : Modes)
        {
            // Gives names such as BlendMaskOn/mode:12, distinct for each pair of mode and masking.
            const std::string name = std::string(masked ? "BlendMaskOn" : "BlendOn") + "/mode:" + std::to_string(mode);
            benchmark::RegisterBenchmark(name.c_str(), Compose, mode, masked)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchTileStore store;
    RegisterAll();
    RunBenchmarks(argc, argv);
    // The static layers outlive main's locals, so they are swapped for empty images here, while
    // the tile store still exists.
    Shared() = Layers{RGBAImage(), RGBAImage(), RGBAImage()};
    return 0;
}
