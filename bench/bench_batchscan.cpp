// Add-to-batch scan: 100 000 files in 1 000 folders scanned into a batch input
// model through the add-to-batch dialog, against a one-thread QDirIterator
// walk over the same tree in the same run (aim: within 1.5x), with the
// longest stall of the GUI thread while the dialog scans (aim: under 50 ms).
#include "BenchStallWatch.h"
#include "BenchSupport.h"
#include "FakeImageFilePlugin.h"
#include "KLAddToBatchDialog.h"
#include "KLBatchInputModel.h"
#include "VNImageFileManager.h"

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <fcntl.h>

namespace
{
const int kBatchScanFolders = 1000;
const int kBatchScanFilesPerFolder = 100;

// The tree, made once: root/fNNN/pMMM.jpg (and .png every third file).
const QString& BatchScanTree()
{
    // Static, so the tree outlives the call and is removed when the process ends.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        for (int f = 0; f < kBatchScanFolders; ++f)
        {
            const QString folder = dir.path() + QStringLiteral("/top/f%1").arg(f, 3, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            for (int i = 0; i < kBatchScanFilesPerFolder; ++i)
            {
                // Multiples of 3 become png: p0.png, p1.jpg, p2.jpg, p3.png. With i from 0 to 99 a
                // folder holds 34 png and 66 jpg files.
                const QByteArray path =
                    QFile::encodeName(folder + QStringLiteral("/p%1.%2").arg(i).arg(i % 3 ? "jpg" : "png"));
                // The files are created empty, since only their names matter to the walk. One that
                // cannot be created is passed over here and shows up later as a wrong file count
                // in BatchScan.
                const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    static const QString root = dir.path() + QStringLiteral("/top");
    return root;
}

void BatchScan(benchmark::State& state)
{
    // Asked for before the loop, so making the tree is not part of either time.
    const QString root = BatchScanTree();
    double ours = 0;
    double base = 0;
    BenchStallWatch watch;
    for (auto _ : state)
    {
        // A new model for each iteration, so the count checked below is that of this scan alone.
        // It is built before the clock starts.
        KLBatchInputModel model(nullptr);
        QElapsedTimer clock;
        clock.start();
        {
            // The inner block ends the dialog's life before the clock is read, so its construction
            // and teardown count towards the scan's time.
            KLAddToBatchDialog dialog(&model, nullptr);
            BenchWatched(watch, [&] { dialog.AddFiles({root}); });
        }
        ours += clock.nsecsElapsed();
        // A scan that missed files would look fast, so the run counts only with all 1000 * 100 =
        // 100 000 files in the model.
        if (model.GetFileNodesCount() != kBatchScanFolders * kBatchScanFilesPerFolder)
            state.SkipWithError("not every file was scanned");

        clock.restart();
        int files = 0;
        // The filters name the two suffixes the tree holds. QDir::Files keeps folders out of the
        // results, while Subdirectories still descends into them.
        QDirIterator walk(root, {QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (walk.hasNext())
        {
            walk.next();
            ++files;
        }
        base += clock.nsecsElapsed();
        benchmark::DoNotOptimize(files);
    }
    // Both sums are in nanoseconds over all iterations, so 600 ms against 500 ms gives 1.2. An
    // empty baseline gives 0 instead of a division by zero.
    state.counters["ratio_to_QDirIterator"] = base > 0 ? ours / base : 0;
    state.counters["scan_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["baseline_ms"] = base / 1e6 / double(state.iterations());
    state.counters["longest_stall_ms"] = watch.LongestMs();
}
// The library's own time covers the scan and the baseline walk together; the counters hold them
// apart.
BENCHMARK(BatchScan)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plug-in;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    VNImageFileManager::InitInstance();
    FakeImageFileSetup setup;
    setup.formats = {{QStringLiteral("varnx"), 3}, {QStringLiteral("png"), 3}, {QStringLiteral("jpg"), 3}};
    // The group holds png and jpg, the same suffixes that the tree is made of and the baseline
    // filters on.
    setup.groups = {{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000b2}"), QStringLiteral("Pictures"),
                     {QStringLiteral("png"), QStringLiteral("jpg")}}};
    setup.readerUIDs = QStringList{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000d1}")};
    // Registered by address, so it must outlive the manager's use of it: it is destroyed at the
    // end of main, after ReleaseInstance.
    FakeImageFilePlugin plugin(setup);
    VNImageFileManager::GetInstance()->Register(&plugin);
    RunBenchmarks(argc, argv);
    VNImageFileManager::ReleaseInstance();
    return 0;
}
