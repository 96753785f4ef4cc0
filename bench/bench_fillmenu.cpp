// The Edit menu's fill and alpha clean-up on a 10000 x 10000 layer, without
// and with a feathered half selection, against a memcpy of the layer's bytes
// in the same run; the counters also tell how many tiles each run duplicated
// (a tile shared by many places of the result counts once). Each operation
// runs behind its progress dialog as the menu runs it, the GUI thread's
// longest stall meanwhile printed beside.
#include "BenchStallWatch.h"
#include "BenchSupport.h"
#include "KLUndefinedOperationProgress.h"
#include "fillmenu/KLFillToolOperations.h"

#include <QtWidgets/QApplication>

#include <cstring>
#include <set>
#include <vector>

namespace
{
constexpr int kFillMenuBenchSide = 10000;
constexpr int kFillMenuBenchFeather = 64;

struct FillMenuBenchImages
{
    FillMenuBenchImages()
        : layer(BenchPhoto(kFillMenuBenchSide, kFillMenuBenchSide, 3))
        , selection(unsigned(kFillMenuBenchSide), unsigned(kFillMenuBenchSide))
        , from(size_t(kFillMenuBenchSide) * kFillMenuBenchSide * 4, 1)
        , to(from.size(), 0)
    {
        // The left half selected, fading out over the feather width.
        std::vector<quint32> row(size_t(kFillMenuBenchSide), 0);
        const int edge = kFillMenuBenchSide / 2;
        for (int x = 0; x < kFillMenuBenchSide; ++x)
        {
            const int fade = std::min(std::max(edge + kFillMenuBenchFeather - x, 0), kFillMenuBenchFeather);
            row[size_t(x)] = quint32(fade * 255 / kFillMenuBenchFeather) << 24;
        }
        for (int y = 0; y < kFillMenuBenchSide; ++y)
            selection.SetRow(unsigned(y), row.data(), unsigned(row.size() * 4));
    }
    BenchImage layer;
    BenchImage selection;
    std::vector<char> from;
    std::vector<char> to;
};

FillMenuBenchImages* g_fillMenuBench = nullptr;

// The tiles of after that before does not hold in the same place, each
// counted once however many places share it.
int FillMenuBenchDuplicated(const BenchImage& before, const BenchImage& after)
{
    std::set<const KLTileData*> duplicated;
    for (quint32 ty = 0; ty < after.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < after.GetTilesAcross(); ++tx)
        {
            const KLTileData* tile = after.GetTile(tx, ty)->constData();
            if (tile != before.GetTile(tx, ty)->constData())
                duplicated.insert(tile);
        }
    }
    return int(duplicated.size());
}

// The operation's work on the pool behind its progress dialog.
template <class Operation>
void FillMenuBenchProcess(Operation& operation)
{
    KLUndefinedOperationProgressTemplate<Operation> progress(&operation);
    progress.Execute();
}

template <class Run>
void FillMenuBenchAgainstCopy(benchmark::State& state, Run run)
{
    FillMenuBenchImages& images = *g_fillMenuBench;
    double measured = 0.0;
    double base = 0.0;
    int duplicated = 0;
    BenchStallWatch watch;
    for (auto _ : state)
    {
        base += BenchTimeMs([&] {
            std::memcpy(images.to.data(), images.from.data(), images.from.size());
            benchmark::ClobberMemory();
        });
        BenchImage result;
        measured += BenchWatched(watch, [&] { return BenchTimeMs([&] { result = run(images); }); });
        duplicated = FillMenuBenchDuplicated(images.layer, result);
    }
    state.counters["ratio"] = measured / base;
    state.counters["run_ms"] = measured / double(state.iterations());
    state.counters["memcpy_ms"] = base / double(state.iterations());
    state.counters["tiles_duplicated"] = duplicated;
    state.counters["gui_longest_stall_ms"] = watch.LongestMs();
}

void BM_FillLayer(benchmark::State& state)
{
    const bool selected = state.range(0) != 0;
    FillMenuBenchAgainstCopy(state, [selected](FillMenuBenchImages& images) {
        KLFillTool::LayerFillCustomOperation operation;
        operation.brush = QBrush(QColor(200, 40, 30));
        operation.image = images.layer;
        operation.D = operation.T = operation.A = images.layer.GetRect();
        if (selected)
        {
            operation.selection = images.selection;
            operation.S = images.selection.GetRect();
        }
        FillMenuBenchProcess(operation);
        return operation.selection;
    });
}

void BM_CleanupAlpha(benchmark::State& state)
{
    const bool selected = state.range(0) != 0;
    FillMenuBenchAgainstCopy(state, [selected](FillMenuBenchImages& images) {
        KLFillTool::CleanupAlphaOperation operation;
        operation.layerImage = images.layer;
        if (selected)
        {
            operation.selection = images.selection;
            operation.boundingRect = QRect(0, 0, kFillMenuBenchSide / 2 + kFillMenuBenchFeather, kFillMenuBenchSide);
        }
        FillMenuBenchProcess(operation);
        return operation.result;
    });
}
} // namespace

BENCHMARK(BM_FillLayer)->ArgName("selection")->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanupAlpha)->ArgName("selection")->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchTileStore tiles;
    {
        FillMenuBenchImages images;
        g_fillMenuBench = &images;
        RunBenchmarks(argc, argv);
        g_fillMenuBench = nullptr;
    }
    return 0;
}
