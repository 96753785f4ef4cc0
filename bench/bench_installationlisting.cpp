// The installation listing of 50 000 files in 2 500 folders against a bare
// QDirIterator walk building the same kind of text, and the system report of
// a 20 MB log against qCompress at level 9 plus toHex of the same chunks, each
// with its ratio to the baseline measured in the same run.

#include "KLInstallationTree.h"
#include "KLSystemReport.h"
#include "VNApplication.h"
#include "VNExceptionHandling.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>
#include <QtCore/QTextStream>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
// Benchmark functions receive only a State, so main hands them their input through these two
// globals. Both stay empty until main has built the tree and opened the log.
QString g_listingRoot;
QString g_reportLog;

// Drops every Qt message while the measurements run, so that message output is not counted in the
// times.
void ListingBenchQuiet(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// 50 folders of 49 folders each (2 500 with the 50), 20 files in every one.
bool ListingBenchMakeTree(const QString& root)
{
    // The root need not exist beforehand: mkpath creates missing parents along with the folder
    // asked for.
    QDir dir(root);
    int folders = 0;
    for (int a = 0; a < 50; ++a)
    {
        const QString top = QStringLiteral("folder%1").arg(a, 2, 10, QLatin1Char('0'));
        // The top folder is in its own list, giving 1 + 49 = 50 folders per round, 2 500 in 50
        // rounds and 50 000 files.
        QStringList paths{top};
        for (int b = 0; b < 49; ++b)
            paths << top + QStringLiteral("/sub%1").arg(b, 2, 10, QLatin1Char('0'));
        for (const QString& path : paths)
        {
            if (!dir.mkpath(path))
                return false;
            ++folders;
            for (int f = 0; f < 20; ++f)
            {
                // Opening for writing is enough to create the file. It stays empty and is closed
                // when it leaves scope.
                QFile file(root + QLatin1Char('/') + path + QStringLiteral("/file%1.dat").arg(f));
                if (!file.open(QIODevice::WriteOnly))
                    return false;
            }
        }
    }
    return folders == 2500;
}

QString ListingBenchBaseline(const QString& root)
{
    QString text;
    QTextStream stream(&text);
    stream << '\n' << '\n';
    // Folders are reported as well as files, so the made tree gives 50 000 + 2 500 = 52 500 lines;
    // the root itself is not among them.
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        stream << it.next() << '\n';
    stream << '\n';
    stream.flush();
    return text;
}

// Does the report's heavy work alone: read, compress, convert to hex. An unreadable log gives an
// empty string, not an error.
QString ReportBenchBaseline(const QString& path)
{
    QString report;
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return report;
    QTextStream stream(&log);
    // Has to come before the first read, which would otherwise decode with the locale's codec.
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    while (!stream.atEnd())
    {
        report += QLatin1Char('\n');
        // Each chunk is compressed on its own. The log is plain ASCII, so 5242880 characters are
        // as many bytes, and 20 MB makes four full chunks plus at most a short rest.
        report += QString::fromLatin1(qCompress(stream.read(5242880).toUtf8(), 9).toHex());
    }
    return report;
}

void BM_ListInstallationTree(benchmark::State& state)
{
    for (auto _ : state)
        ListInstallationTree(g_listingRoot, true);
}
BENCHMARK(BM_ListInstallationTree)->Unit(benchmark::kMillisecond);

void BM_QDirIteratorWalk(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ListingBenchBaseline(g_listingRoot));
}
BENCHMARK(BM_QDirIteratorWalk)->Unit(benchmark::kMillisecond);

// The call is given no path; it depends on main having filled the application's log first.
void BM_BuildSystemReport(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildSystemReport(QStringLiteral("\r\n")));
}
BENCHMARK(BM_BuildSystemReport)->Unit(benchmark::kMillisecond);

void BM_CompressHexChunks(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportBenchBaseline(g_reportLog));
}
BENCHMARK(BM_CompressHexChunks)->Unit(benchmark::kMillisecond);

// The best of a few runs, in milliseconds.
double ListingBenchBest(const std::function<void()>& work)
{
    // Larger than any real time, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < 3; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        // The minimum drops runs slowed by cold caches or other load: 120, 95 and 98 ms give 95.
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    // Declared before the application, so the tree and the log are deleted only after the
    // application is gone.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // Before any thread: the log and its folder go below the temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application sees just the program name; the benchmark flags stay in argc and argv for
    // benchmark::Initialize.
    int appArgc = 1;
    VNApplication application(appArgc, argv);
    g_listingRoot = folder.filePath(QStringLiteral("tree"));
    if (!ListingBenchMakeTree(g_listingRoot) || !OpenLog())
        return 1;
    qInstallMessageHandler(ListingBenchQuiet);
    g_reportLog = GetLogFileName();
    {
        // Truncating discards what the log already held, and the enclosing block closes the file
        // before anything is measured.
        QFile log(g_reportLog);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        const QByteArray line = QByteArrayLiteral(
            "Build date=Dec 13 2026, time=13:31:02. Line=189, file=\"src\\KLApplication\". A line of the usual length "
            "in the log, number ");
        // The size is tested before each line, so the log ends less than one line past 20971520
        // bytes.
        for (int i = 0; log.size() < 20 * 1024 * 1024; ++i)
            log.write(line + QByteArray::number(i) + '\n');
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Measured again outside the library, so the ratios are printed whatever benchmark filter was
    // given. The aims are only printed too: a higher ratio leaves the exit code at 0.
    const double listing = ListingBenchBest([]() { ListInstallationTree(g_listingRoot, true); });
    const double walk = ListingBenchBest([]() { ListingBenchBaseline(g_listingRoot); });
    const double report = ListingBenchBest([]() { BuildSystemReport(QStringLiteral("\r\n")); });
    const double packed = ListingBenchBest([]() { ReportBenchBaseline(g_reportLog); });
    std::printf("listing %.1f ms, QDirIterator walk %.1f ms: ratio %.2f (aim 1.3)\n", listing, walk, listing / walk);
    std::printf("report %.1f ms, qCompress and toHex %.1f ms: ratio %.2f (aim 1.1)\n", report, packed, report / packed);
    // Null brings back Qt's default handler.
    qInstallMessageHandler(nullptr);
    return 0;
}
