// Throughput of the blend kernels.
// - row/... and masked/...: megapixels per second of every mode's row
//   (unmasked and masked, both flags) over cache-resident rows of 6000 pixels.
// - layer/...: the masked Source Over row (the alpha-writing kernel that
//   BlendMaskOn runs in mode 0) walked over a whole 6000 x 4000 layer the way
//   the compositor walks it: tile by tile, 128-pixel rows 512 bytes apart, with
//   source, mask and destination in separate tiled images far larger than the
//   caches, against a memcpy of the destination's 96,000,000 bytes between
//   two other buffers. "kernel/memcpy time" is the ratio the layer must keep
//   within 3. Two contents: random pixels (every pixel takes the full rule)
//   and a photo-like layer (an opaque source through a mask that is 255 in an
//   ellipse, 0 outside and ramps over a soft edge), at opacity 256.
// - masked_mode0_vs_memcpy: the masked Source Over row against a memcpy of
//   its bytes, both cache-resident.

#include "KLBlendKernels.h"
#include "KLBlendModes.h"
#include "KLPixelTypes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// A layer of LayerWidth x LayerHeight pixels in tiles of 128 x 128, as
// KLImage keeps it: every tile its own 64 KB block.
constexpr int LayerWidth = 6000;
constexpr int LayerHeight = 4000;
constexpr int TileSide = 128;
constexpr int TileColumns = (LayerWidth + TileSide - 1) / TileSide;
constexpr int TileRows = (LayerHeight + TileSide - 1) / TileSide;

class TiledLayer
{
public:
    // Fills every pixel from pixel(x, y).
    template <class Pixel>
    explicit TiledLayer(Pixel pixel) : m_tiles(TileColumns * TileRows)
    {
        for (int row = 0; row < TileRows; ++row) {
            for (int column = 0; column < TileColumns; ++column) {
                std::vector<KLRGBA32i>& tile = m_tiles[row * TileColumns + column];
                tile.resize(TileSide * TileSide);
                for (int y = 0; y < TileSide; ++y)
                    for (int x = 0; x < TileSide; ++x)
                        tile[y * TileSide + x] = pixel(column * TileSide + x, row * TileSide + y);
            }
        }
    }

    KLRGBA32i* Tile(int column, int row) { return m_tiles[row * TileColumns + column].data(); }

private:
    std::vector<std::vector<KLRGBA32i>> m_tiles;
};

enum class LayerContent
{
    Random,
    Photo
};

// 255 inside an ellipse over most of the layer, 0 outside, a linear ramp over
// a soft edge of about 200 pixels.
quint32 EllipseMask(int x, int y)
{
    const double dx = (x - LayerWidth / 2.0) / (LayerWidth * 0.4);
    const double dy = (y - LayerHeight / 2.0) / (LayerHeight * 0.4);
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double inside = std::clamp((1.08 - distance) / 0.08, 0.0, 1.0);
    return quint32(std::lround(inside * 255)) << 24;
}

// BlendMaskOn's walk for aligned layers: each destination tile, each of its
// rows cut to the layer, one row call with the source and mask rows at the
// same place in their tiles.
void BlendLayer(TiledLayer& source, TiledLayer& mask, TiledLayer& destination, KLBlendMaskedRowFunction row,
                unsigned opacity)
{
    for (int tileRow = 0; tileRow < TileRows; ++tileRow) {
        const int height = std::min(TileSide, LayerHeight - tileRow * TileSide);
        for (int tileColumn = 0; tileColumn < TileColumns; ++tileColumn) {
            const int width = std::min(TileSide, LayerWidth - tileColumn * TileSide);
            const KLRGBA32i* src = source.Tile(tileColumn, tileRow);
            const KLRGBA32i* msk = mask.Tile(tileColumn, tileRow);
            KLRGBA32i* dst = destination.Tile(tileColumn, tileRow);
            for (int y = 0; y < height; ++y)
                row(src + y * TileSide, dst + y * TileSide, msk + y * TileSide, width, opacity);
        }
    }
}

// One layer pass and one memcpy of the destination's bytes an iteration,
// timed apart; the reported time is the layer pass.
void LayerVersusMemcpy(benchmark::State& state, LayerContent content)
{
    using Clock = std::chrono::steady_clock;
    std::mt19937 random(7);
    const bool photo = content == LayerContent::Photo;
    TiledLayer source([&](int, int) { return KLRGBA32i(quint32(random()) | (photo ? 0xFF000000u : 0u)); });
    TiledLayer mask([&](int x, int y) { return KLRGBA32i(photo ? EllipseMask(x, y) : quint32(random())); });
    TiledLayer destination([&](int, int) { return KLRGBA32i(quint32(random()) | (photo ? 0xFF000000u : 0u)); });
    const size_t bytes = size_t(LayerWidth) * LayerHeight * sizeof(KLRGBA32i);
    std::vector<char> copyFrom(bytes, 1), copyTo(bytes, 2);
    const KLBlendMaskedRowFunction row = GetMaskedBlendRowFunction(KLBlendSource::Tile, KLBlendMode::SourceOver, false);
    Clock::duration kernelTime{}, copyTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        BlendLayer(source, mask, destination, row, KLBlendOpaque);
        benchmark::ClobberMemory();
        const Clock::time_point middle = Clock::now();
        std::memcpy(copyTo.data(), copyFrom.data(), bytes);
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
        kernelTime += middle - start;
        copyTime += end - middle;
    }
    const double iterations = double(state.iterations());
    const double kernelSeconds = std::chrono::duration<double>(kernelTime).count();
    const double copySeconds = std::chrono::duration<double>(copyTime).count();
    state.counters["MPix/s"] = iterations * LayerWidth * LayerHeight / kernelSeconds / 1e6;
    state.counters["memcpy ms"] = copySeconds * 1e3 / iterations;
    state.counters["memcpy GB/s"] = double(bytes) * iterations / copySeconds / 1e9;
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
    benchmark::RegisterBenchmark("layer/mode:0/masked/random", LayerVersusMemcpy, LayerContent::Random)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("layer/mode:0/masked/photo", LayerVersusMemcpy, LayerContent::Photo)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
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
