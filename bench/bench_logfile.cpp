// The log file's message handler against a plain QFile write and flush under
// a mutex, from one and from eight threads, in the same run.

#include "VNApplication.h"
#include "VNExceptionHandling.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

namespace
{
// Times one fixed line going through LogFileMessageHandler, then the same text going through a
// locked QFile. main sets the environment, opens the log and the baseline file, and publishes the
// baseline through a global pointer before any benchmark runs.
const QString LogBenchLine = QStringLiteral(
    "Build date=Dec 13 2026, time=13:31:02. Line=189, file=\"src\\KLApplication\". A line of the usual length in the log.");

struct LogBenchBaseline
{
    std::mutex mutex;
    QFile file;
};

LogBenchBaseline* g_logBenchBaseline = nullptr;

void BM_LogFileMessageHandler(benchmark::State& state)
{
    const QMessageLogContext context;
    for (auto _ : state)
        LogFileMessageHandler(QtDebugMsg, context, LogBenchLine);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogFileMessageHandler)->Threads(1)->Threads(8)->UseRealTime();

void BM_QFileWriteFlushUnderMutex(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The conversion happens before the lock is taken, so threads queue only for the write and
        // the flush.
        const QByteArray bytes = LogBenchLine.toUtf8() + '\n';
        std::lock_guard<std::mutex> lock(g_logBenchBaseline->mutex);
        g_logBenchBaseline->file.write(bytes);
        g_logBenchBaseline->file.flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QFileWriteFlushUnderMutex)->Threads(1)->Threads(8)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last, after the baseline file inside it has been closed.
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application sees the program name alone; the benchmark flags stay in argc for
    // benchmark::Initialize.
    int appArgc = 1;
    VNApplication application(appArgc, argv);
    if (!OpenLog())
        return 1;
    // Qt's default handler goes back in; the benchmark calls LogFileMessageHandler directly.
    qInstallMessageHandler(nullptr);
    LogBenchBaseline baseline;
    baseline.file.setFileName(folder.path() + QStringLiteral("/baseline.txt"));
    if (!baseline.file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return 1;
    g_logBenchBaseline = &baseline;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_logBenchBaseline = nullptr;
    return 0;
}
