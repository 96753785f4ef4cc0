// Tile store costs: a GetMemory/FreeMemory pair on a resident tile, from one
// thread and from all cores, and swap traffic against plain file transfers of
// the same bytes into the same folder.
#include "BenchSupport.h"
#include "KLFileIOManager.h"
#include "KLTileManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUuid>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{
constexpr qint64 kTileBytes = 65536;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// One resident tile that every thread reads, and one tile per thread of its own.
struct ResidentTiles
{
    void* shared = nullptr;
    std::vector<void*> own;
};
ResidentTiles g_resident;

void MakeResident(void* tile)
{
    KLTileManager* store = KLTileManager::Instance();
    std::memset(store->GetMemory(tile, true), 1, kTileBytes);
    store->FreeMemory(tile);
}

void PairLoop(benchmark::State& state, void* tile)
{
    KLTileManager* store = KLTileManager::Instance();
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(store->GetMemory(tile, false));
        store->FreeMemory(tile);
    }
    const double ns = Seconds(Clock::now() - start) * 1e9 / double(state.iterations());
    state.counters["ns_per_pair"] = benchmark::Counter(ns, benchmark::Counter::kAvgThreads);
}

// All threads on the same tile: the pairs overlap, so the tile stays pinned.
void BM_ResidentPairSharedTile(benchmark::State& state)
{
    PairLoop(state, g_resident.shared);
}

// Each thread on a tile of its own: every pair unpins its tile and pins it again.
void BM_ResidentPairOwnTile(benchmark::State& state)
{
    PairLoop(state, g_resident.own[size_t(state.thread_index())]);
}

// Writes every tile of a working set twice the pool once, then reads each
// back, through the store; then moves the same bytes with pwrite and pread to
// a file in the same folder. Reports both rates and their ratio.
void BM_SwapAgainstPlainFile(benchmark::State& state)
{
    KLTileManager* store = KLTileManager::Instance();
    const KLTileManager::MemoryInfo info = KLTileManager::GetMemInfo();
    const int tiles = int(2 * info.ramPoolBytes / kTileBytes);
    const double bytes = 2.0 * double(tiles) * double(kTileBytes); // written once, read once
    const QString folder = QDir::tempPath() + QStringLiteral("/VarnexLabs-%1/Varnex/tmp").arg(::getuid());
    std::vector<char> buffer(static_cast<size_t>(kTileBytes));
    double storeSeconds = 0;
    double plainSeconds = 0;
    quint64 sum = 0;

    for (auto _ : state)
    {
        const QList<void*> handles = store->MakeTiles(unsigned(tiles));
        Clock::time_point start = Clock::now();
        for (int i = 0; i < tiles; ++i)
        {
            std::memset(store->GetMemory(handles[i], true), i & 0xFF, kTileBytes);
            store->FreeMemory(handles[i]);
        }
        for (int i = 0; i < tiles; ++i)
        {
            sum += static_cast<const unsigned char*>(store->GetMemory(handles[i], false))[kTileBytes - 1];
            store->FreeMemory(handles[i]);
        }
        const double iterationSeconds = Seconds(Clock::now() - start);
        storeSeconds += iterationSeconds;
        store->CleanUpTiles(handles);

        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QUuid::createUuid().toString() + ".plain");
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            state.SkipWithError("cannot create the comparison file");
            return;
        }
        start = Clock::now();
        for (int i = 0; i < tiles; ++i)
        {
            std::memset(buffer.data(), i & 0xFF, kTileBytes);
            if (::pwrite(fd, buffer.data(), kTileBytes, i * kTileBytes) != kTileBytes)
                state.SkipWithError("pwrite failed");
        }
        for (int i = 0; i < tiles; ++i)
        {
            if (::pread(fd, buffer.data(), kTileBytes, i * kTileBytes) != kTileBytes)
                state.SkipWithError("pread failed");
            sum += static_cast<unsigned char>(buffer[kTileBytes - 1]);
        }
        plainSeconds += Seconds(Clock::now() - start);
        ::close(fd);
        ::unlink(path.constData());
        state.SetIterationTime(iterationSeconds);
    }
    benchmark::DoNotOptimize(sum);
    const double runs = double(state.iterations());
    state.counters["store_MBps"] = bytes * runs / storeSeconds / 1e6;
    state.counters["plain_MBps"] = bytes * runs / plainSeconds / 1e6;
    state.counters["store_to_plain"] = plainSeconds / storeSeconds;
    state.SetLabel(QStringLiteral("%1 tiles, pool %2").arg(tiles).arg(info.ramPoolBytes / kTileBytes).toStdString());
}
} // namespace

BENCHMARK(BM_ResidentPairSharedTile)->ThreadRange(1, 1)->UseRealTime();
BENCHMARK(BM_ResidentPairSharedTile)->ThreadPerCpu()->UseRealTime();
BENCHMARK(BM_ResidentPairOwnTile)->ThreadRange(1, 1)->UseRealTime();
BENCHMARK(BM_ResidentPairOwnTile)->ThreadPerCpu()->UseRealTime();
BENCHMARK(BM_SwapAgainstPlainFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchTileStore tileStore;
    KLTileManager* store = KLTileManager::Instance();
    g_resident.shared = store->MakeTile();
    MakeResident(g_resident.shared);
    for (int t = 0; t < QThread::idealThreadCount(); ++t)
    {
        g_resident.own.push_back(store->MakeTile());
        MakeResident(g_resident.own.back());
    }

    RunBenchmarks(argc, argv);

    store->CleanUpTile(g_resident.shared);
    store->CleanUpTiles(QList<void*>(g_resident.own.begin(), g_resident.own.end()));
    return 0;
}
