#pragma once
// What every benchmark program of tiled images needs around its runs.

#include "KLFileIOManager.h"
#include "KLTileManager.h"

#include <benchmark/benchmark.h>

// The tile store and the input/output thread for the life of the program;
// images held in statics must be released before this object goes.
class BenchTileStore
{
public:
    BenchTileStore() { KLTileManager::InitInstance(true); }
    ~BenchTileStore()
    {
        KLTileManager::ReleaseInstance();
        KLFileIOManager::Stop();
    }
    BenchTileStore(const BenchTileStore&) = delete;
    BenchTileStore& operator=(const BenchTileStore&) = delete;
};

inline void RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
