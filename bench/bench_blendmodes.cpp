// Throughput of the blend row kernels: megapixels per second of every mode's
// row (unmasked and masked, both flags) over rows of 6000 pixels, and the
// masked Source Over row against a plain memcpy of the same bytes.

#include "KLBlendKernels.h"
#include "KLBlendModes.h"
#include "KLPixelTypes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int RowLength = 6000;
constexpr unsigned Opacity = 200;

const unsigned Modes[] = {0,  2,  3,  6,  8,  12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                          24, 25, 31, 64, 88, 89, 90, 91, 92, 93, 94, 95};

struct Rows
{
    std::vector<KLRGBA32i> source, destination, mask;

    Rows() : source(RowLength), destination(RowLength), mask(RowLength)
    {
        std::mt19937 random(42);
        for (int i = 0; i < RowLength; ++i) {
            source[i] = quint32(random());
            destination[i] = quint32(random());
            mask[i] = quint32(random());
        }
    }
};

void SetThroughput(benchmark::State& state)
{
    state.counters["MPix/s"] = benchmark::Counter(double(state.iterations()) * RowLength / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void RowBenchmark(benchmark::State& state, KLBlendSource source, unsigned mode, bool keep)
{
    Rows rows;
    const KLBlendRowFunction row = GetBlendRowFunction(source, mode, keep);
    for (auto _ : state) {
        row(rows.source.data(), rows.destination.data(), RowLength, Opacity);
        benchmark::DoNotOptimize(rows.destination.data());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

void MaskedRowBenchmark(benchmark::State& state, KLBlendSource source, unsigned mode, bool keep)
{
    Rows rows;
    const KLBlendMaskedRowFunction row = GetMaskedBlendRowFunction(source, mode, keep);
    for (auto _ : state) {
        row(rows.source.data(), rows.destination.data(), rows.mask.data(), RowLength, Opacity);
        benchmark::DoNotOptimize(rows.destination.data());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

// Times the masked Source Over row and a memcpy of its 24000 bytes in turn,
// in batches long enough for the clock, and reports the time ratio.
void MaskedSourceOverVersusMemcpy(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int Batch = 200;
    Rows rows;
    const KLBlendMaskedRowFunction row = GetMaskedBlendRowFunction(KLBlendSource::Tile, KLBlendMode::SourceOver, false);
    std::vector<KLRGBA32i> copy(RowLength);
    Clock::duration kernelTime{}, copyTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            row(rows.source.data(), rows.destination.data(), rows.mask.data(), RowLength, Opacity);
            benchmark::ClobberMemory();
        }
        const Clock::time_point middle = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            std::memcpy(copy.data(), rows.source.data(), RowLength * sizeof(KLRGBA32i));
            benchmark::ClobberMemory();
        }
        const Clock::time_point end = Clock::now();
        kernelTime += middle - start;
        copyTime += end - middle;
    }
    const double pixels = double(state.iterations()) * Batch * RowLength;
    const double kernelSeconds = std::chrono::duration<double>(kernelTime).count();
    const double copySeconds = std::chrono::duration<double>(copyTime).count();
    state.counters["kernel MPix/s"] = pixels / kernelSeconds / 1e6;
    state.counters["memcpy MPix/s"] = pixels / copySeconds / 1e6;
    state.counters["kernel/memcpy time"] = kernelSeconds / copySeconds;
}

void RegisterAll()
{
    const struct
    {
        const char* name;
        KLBlendSource source;
    } sources[] = {{"tile", KLBlendSource::Tile}, {"image", KLBlendSource::Image}};
    for (const auto& source : sources) {
        for (unsigned mode : Modes) {
            for (bool keep : {false, true}) {
                const std::string suffix = std::string(source.name) + "/mode:" + std::to_string(mode)
                    + (keep ? "/keep" : "/write");
                benchmark::RegisterBenchmark(("row/" + suffix).c_str(), RowBenchmark, source.source, mode, keep);
                benchmark::RegisterBenchmark(("masked/" + suffix).c_str(), MaskedRowBenchmark, source.source, mode,
                                             keep);
            }
        }
    }
    benchmark::RegisterBenchmark("masked_mode0_vs_memcpy", MaskedSourceOverVersusMemcpy);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
