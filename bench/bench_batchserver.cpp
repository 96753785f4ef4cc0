// The batch server on photos: generated 6000 x 4000 JPEGs made at most 1600
// pixels a side at quality 85 by VarnexBatch, started by the batch engine and
// timed from the process message to the finished reply (its start-up apart),
// against ImageMagick's mogrify and libvips's thumbnail on the same files in
// the same run. Printed: files per second of each, "ratio_mogrify" and
// "ratio_vips" (the server's time over each tool's; aim: below 1 against
// mogrify), the peak resident memory of each (MB) and the bytes each wrote;
// every output is checked for its size (1600 on the long side).
//
// bench_batchserver [--files=N] [benchmark flags]: N files (default 100); a
// few distinct pictures are generated and copied to make up the number.

#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchManager.h"
#include "KLBatchOutputSettings.h"
#include "VNJPEGCompressionSettings.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr int BatchWidth = 6000;
constexpr int BatchHeight = 4000;
constexpr int BatchSide = 1600;
constexpr int BatchQuality = 85;
// Distinct pictures generated; the other files are copies of them.
constexpr int BatchDistinct = 6;

int g_fileCount = 100;

// A photograph-like picture: smooth gradients, a few soft discs and a little
// noise, so that the JPEG coder has real work; variant changes all three.
QImage BatchPhoto(int variant)
{
    QImage image(BatchWidth, BatchHeight, QImage::Format_RGB32);
    std::mt19937 random(quint32(variant) * 7919u + 17u);
    std::uniform_int_distribution<int> noise(-6, 6);
    struct Disc
    {
        int x, y, r;
        QRgb colour;
    };
    std::vector<Disc> discs;
    std::uniform_int_distribution<int> px(0, BatchWidth - 1), py(0, BatchHeight - 1), pr(200, 900), pc(0, 255);
    for (int i = 0; i < 6; ++i)
        discs.push_back({px(random), py(random), pr(random), qRgb(pc(random), pc(random), pc(random))});
    for (int y = 0; y < BatchHeight; ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < BatchWidth; ++x)
        {
            int r = x * 255 / BatchWidth;
            int g = y * 255 / BatchHeight;
            int b = (x + y + variant * 500) * 255 / (BatchWidth + BatchHeight + 3000);
            for (const Disc& disc : discs)
            {
                const int dx = x - disc.x;
                const int dy = y - disc.y;
                if (dx * dx + dy * dy < disc.r * disc.r)
                {
                    r = (r + qRed(disc.colour)) / 2;
                    g = (g + qGreen(disc.colour)) / 2;
                    b = (b + qBlue(disc.colour)) / 2;
                }
            }
            const int n = noise(random);
            line[x] = qRgb(qBound(0, r + n, 255), qBound(0, g + n, 255), qBound(0, b + n, 255));
        }
    }
    return image;
}

// The input folder, made once: "photo_NNN.jpg" at quality 92.
QString BatchInputs(QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("in"));
    QDir().mkpath(folder);
    for (int i = 0; i < g_fileCount; ++i)
    {
        const QString path = QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        if (i < BatchDistinct)
            BatchPhoto(i).save(path, "JPG", 92);
        else
            QFile::copy(QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i % BatchDistinct, 3, 10, QLatin1Char('0')),
                        path);
    }
    return folder;
}

struct BatchOutcome
{
    double seconds = 0.0;
    double peakMB = 0.0;
    qint64 bytes = 0;
    bool sizesRight = false;
};

// Every input has its output, 1600 on the long side and 1066 or 1067 on the
// short one (tools round the short side either way); the bytes they take.
void BatchCheckOutputs(const QString& folder, BatchOutcome& outcome)
{
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files);
    outcome.sizesRight = files.size() == g_fileCount;
    outcome.bytes = 0;
    for (const QFileInfo& file : files)
    {
        outcome.bytes += file.size();
        const QSize size = QImageReader(file.filePath()).size();
        if (size.width() != BatchSide || size.height() < 1066 || size.height() > 1067)
            outcome.sizesRight = false;
    }
}

// Runs a tool to its end; its peak resident memory from the kernel's account
// of the waited child.
bool BatchSpawn(const QStringList& arguments, double& peakMB)
{
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    peakMB = qMax(peakMB, usage.ru_maxrss / 1024.0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

BatchOutcome BatchMogrify(const QString& inputs, const QString& output)
{
    BatchOutcome outcome;
    QDir().mkpath(output);
    QStringList arguments{QStringLiteral("mogrify"), QStringLiteral("-path"), output, QStringLiteral("-resize"),
                          QStringLiteral("%1x%1").arg(BatchSide), QStringLiteral("-quality"),
                          QString::number(BatchQuality)};
    for (const QFileInfo& file : QDir(inputs).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        arguments << file.filePath();
    QElapsedTimer timer;
    timer.start();
    const bool ran = BatchSpawn(arguments, outcome.peakMB);
    outcome.seconds = timer.nsecsElapsed() / 1e9;
    BatchCheckOutputs(output, outcome);
    outcome.sizesRight = outcome.sizesRight && ran;
    return outcome;
}

BatchOutcome BatchVips(const QString& inputs, const QString& output)
{
    BatchOutcome outcome;
    QDir().mkpath(output);
    bool ran = true;
    QElapsedTimer timer;
    timer.start();
    for (const QFileInfo& file : QDir(inputs).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        ran = BatchSpawn({QStringLiteral("vips"), QStringLiteral("thumbnail"), file.filePath(),
                          QStringLiteral("%1/%2[Q=%3]").arg(output, file.fileName()).arg(BatchQuality),
                          QString::number(BatchSide)},
                         outcome.peakMB)
            && ran;
    outcome.seconds = timer.nsecsElapsed() / 1e9;
    BatchCheckOutputs(output, outcome);
    outcome.sizesRight = outcome.sizesRight && ran;
    return outcome;
}

// The peak resident memory of the running server, a child of this process.
double BatchServerPeakMB()
{
    double peak = 0.0;
    const QString parent = QString::number(getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(stat.readAll());
        // "pid (comm) state ppid ...": the fields after the name's bracket.
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() < 2 || fields.at(1) != parent || !text.contains(QLatin1String("(VarnexBatch)")))
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
        {
            if (line.startsWith("VmHWM:"))
                peak = qMax(peak, line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0);
        }
    }
    return peak;
}

// Waits in the event loop until done() holds or the time-out passes.
template <class Done>
bool BatchWait(Done done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done())
    {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

BatchOutcome BatchServer(const QString& inputs, const QString& output, const QString& managerFolder)
{
    BatchOutcome outcome;
    KLBatchManager::SetServerProgramForTesting(QStringLiteral(BATCH_SERVER_PROGRAM), 100);
    KLBatchManager::InitInstance(managerFolder);
    KLBatchManager::KLBatchSession* session = nullptr;
    if (!BatchWait([&] { return (session = KLBatchManager::Instance()->CreateBatchSession()) != nullptr; }, 60000))
        return outcome;

    KLBatchDocument document(nullptr);
    KLBatchOutputSettings* settings = document.GetOutputSettings();
    VNJPEGCompressionSettings jpeg;
    jpeg.m_quality = BatchQuality;
    settings->SetFormat(QStringLiteral("JPG"), jpeg.Serialize());
    settings->SetRestriction(KLBatchOutputSettings::RestrictionMaximum);
    settings->SetSide(KLBatchOutputSettings::SideAny);
    settings->SetUnit(KLBatchOutputSettings::UnitPixels);
    settings->SetSize(BatchSide);
    settings->SetPath(output);
    settings->SetNamingTemplate(KLBatchOutputSettings::Prefix, KLBatchOutputSettings::OriginalName);
    settings->SetNamingTemplate(KLBatchOutputSettings::Middle, KLBatchOutputSettings::NoText);
    settings->SetNamingTemplate(KLBatchOutputSettings::Suffix, KLBatchOutputSettings::NoText);
    settings->SetPrefixSeparator(QString());
    settings->SetSuffixSeparator(QString());
    for (const QFileInfo& file : QDir(inputs).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
    {
        auto* node = new KLBatchInputModel::Node;
        node->data.roles.insert(Qt::DisplayRole, file.fileName());
        node->data.roles.insert(KLBatchInputModel::TypeRole, 1);
        node->data.roles.insert(KLBatchInputModel::PathRole, file.filePath());
        node->data.roles.insert(KLBatchInputModel::FileCountRole, 1);
        document.GetInputModel()->InsertBranch(node, QModelIndex());
    }
    bool finished = false;
    int errors = 0;
    QObject::connect(session, &KLBatchManager::KLBatchSession::Finished, [&finished] { finished = true; });
    QObject::connect(session, &KLBatchManager::KLBatchSession::ProcessError, [&errors] { ++errors; });
    const QString text = document.Serialize();

    QElapsedTimer timer;
    timer.start();
    const bool sent = session->Process(text);
    const bool done = sent && BatchWait([&finished] { return finished; }, 3600000);
    outcome.seconds = timer.nsecsElapsed() / 1e9;
    outcome.peakMB = BatchServerPeakMB();
    delete session;
    KLBatchManager::ReleaseInstance();
    KLBatchManager::SetServerProgramForTesting(QString(), 0);
    BatchCheckOutputs(output, outcome);
    outcome.sizesRight = outcome.sizesRight && done && errors == 0;
    return outcome;
}

void BM_BatchMaximum1600(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString inputs = BatchInputs(dir);
    for (auto _ : state)
    {
        const BatchOutcome server = BatchServer(inputs, dir.filePath(QStringLiteral("out-server")),
                                                dir.filePath(QStringLiteral("manager")));
        const BatchOutcome mogrify = BatchMogrify(inputs, dir.filePath(QStringLiteral("out-mogrify")));
        const BatchOutcome vips = BatchVips(inputs, dir.filePath(QStringLiteral("out-vips")));
        if (!server.sizesRight || !mogrify.sizesRight || !vips.sizesRight)
        {
            state.SkipWithError(server.sizesRight ? (mogrify.sizesRight ? "vips outputs wrong or missing"
                                                                        : "mogrify outputs wrong or missing")
                                                  : "server outputs wrong or missing");
            return;
        }
        state.SetIterationTime(server.seconds);
        state.counters["files"] = g_fileCount;
        state.counters["files_per_s"] = g_fileCount / server.seconds;
        state.counters["mogrify_files_per_s"] = g_fileCount / mogrify.seconds;
        state.counters["vips_files_per_s"] = g_fileCount / vips.seconds;
        state.counters["ratio_mogrify"] = server.seconds / mogrify.seconds;
        state.counters["ratio_vips"] = server.seconds / vips.seconds;
        state.counters["peak_MB"] = server.peakMB;
        state.counters["mogrify_peak_MB"] = mogrify.peakMB;
        state.counters["vips_peak_MB"] = vips.peakMB;
        state.counters["out_KB"] = server.bytes / 1024.0;
        state.counters["mogrify_out_KB"] = mogrify.bytes / 1024.0;
        state.counters["vips_out_KB"] = vips.bytes / 1024.0;
    }
}
BENCHMARK(BM_BatchMaximum1600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    // "--files=N" is ours; the rest goes to the benchmark library.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
    {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--files="))
            g_fileCount = qMax(1, argument.mid(8).toInt());
        else
            rest.push_back(argv[i]);
    }
    int count = int(rest.size());
    QApplication application(count, rest.data());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
