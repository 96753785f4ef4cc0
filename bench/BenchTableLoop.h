#pragma once
// The baseline of the adjustment benchmarks, a 256-entry table looked up for
// each colour byte of every tile on one thread, and the loop that times a run
// against its baseline, each on a fresh copy of the layer, so that both pay
// for the copy of the tiles they write.

#include "BenchSupport.h"
#include "KLTileLock.h"

#include <array>
#include <functional>

using BenchByteTable = std::array<quint8, 256>;
using BenchImageStep = std::function<void(BenchImage&)>;

// A table that changes every level, so that no byte stays as it was.
inline BenchByteTable BenchHalvingTable()
{
    BenchByteTable table{};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = quint8(255 - v / 2);
    return table;
}

inline void BenchTableLoop(BenchImage& image, const BenchByteTable& table)
{
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            KLTileWriteLock lock(image.GetTile(tx, ty)->data());
            auto* bytes = reinterpret_cast<quint8*>(lock.Data());
            for (int i = 0; i < 128 * 128 * 4; i += 4)
            {
                bytes[i] = table[bytes[i]];
                bytes[i + 1] = table[bytes[i + 1]];
                bytes[i + 2] = table[bytes[i + 2]];
            }
        }
    }
}

// Two copies of the layer written first, so that the timed runs reuse tile
// memory instead of paying for fresh pages.
inline void BenchWarmTiles(const BenchImage& layer, const BenchImageStep& write)
{
    BenchImage first = layer;
    BenchImage second = layer;
    write(first);
    write(second);
}

// The counters: the run's time over the baseline's, and each one's
// milliseconds per iteration.
struct BenchRatioNames
{
    const char* ratio = "ratio";
    const char* baseline = "baseline_ms";
};

inline void BenchAgainst(benchmark::State& state, const BenchImage& layer, const BenchImageStep& baseline,
                         const BenchImageStep& run, const BenchRatioNames& names = BenchRatioNames())
{
    double measured = 0.0;
    double base = 0.0;
    for (auto _ : state)
    {
        BenchImage forBase = layer;
        base += BenchTimeMs([&] {
            baseline(forBase);
            benchmark::ClobberMemory();
        });
        BenchImage forRun = layer;
        measured += BenchTimeMs([&] {
            run(forRun);
            benchmark::ClobberMemory();
        });
    }
    state.counters[names.ratio] = measured / base;
    state.counters["run_ms"] = measured / double(state.iterations());
    state.counters[names.baseline] = base / double(state.iterations());
}
