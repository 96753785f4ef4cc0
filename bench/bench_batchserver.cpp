// The batch server on photos, started by the batch engine and timed from the
// process message to the finished reply (its start-up apart), against
// ImageMagick's mogrify and libvips's thumbnail on the same files in the same
// run. Two jobs:
// - BM_BatchMaximum1600: generated 6000 x 4000 JPEGs made at most 1600 pixels
//   a side at quality 85. Printed: files per second of each, "ratio_mogrify"
//   and "ratio_vips" (the server's time over each tool's; aim: below 1 against
//   mogrify), the peak resident memory of each (MB) and the bytes each wrote.
// - BM_BatchFolderWidth1600: a folder of generated 4000 x 3000 and 3000 x 4000
//   JPEGs of varied content made 1600 pixels wide at quality 90; beside the
//   server, mogrify and "vips thumbnail" (when on PATH) one file after another
//   and with xargs -P on every core. Printed: a table of each one's wall time,
//   user + system CPU time, cores used, peak resident memory (the sum over
//   the processes running at once) and the ratios of the server's wall time
//   to each.
// Every output is checked for its name and size.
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
#include <QtCore/QHash>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <sched.h>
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
// noise, so that the JPEG coder has real work; variant changes all three, and
// from variant 6 on every third picture has fine stripes and every third
// strong grain.
QImage BatchPhoto(int variant, int width = BatchWidth, int height = BatchHeight)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(quint32(variant) * 7919u + 17u);
    const int grain = variant >= 6 && variant % 3 == 2 ? 40 : 6;
    const bool stripes = variant >= 6 && variant % 3 == 1;
    std::uniform_int_distribution<int> noise(-grain, grain);
    struct Disc
    {
        int x, y, r;
        QRgb colour;
    };
    std::vector<Disc> discs;
    std::uniform_int_distribution<int> px(0, width - 1), py(0, height - 1), pr(200, 900), pc(0, 255);
    for (int i = 0; i < 6; ++i)
        discs.push_back({px(random), py(random), pr(random), qRgb(pc(random), pc(random), pc(random))});
    for (int y = 0; y < height; ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
        {
            int r = x * 255 / width;
            int g = y * 255 / height;
            int b = (x + y + variant * 500) * 255 / (width + height + 3000);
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
            if (stripes && (x / 3 + y / 5) % 2 == 0)
                r = 255 - r;
            const int n = noise(random);
            line[x] = qRgb(qBound(0, r + n, 255), qBound(0, g + n, 255), qBound(0, b + n, 255));
        }
    }
    return image;
}

// The input folder, made once: "photo_NNN.jpg" at quality 92; with mixed,
// every other distinct picture is 3000 x 4000, the others 4000 x 3000.
QString BatchInputs(QTemporaryDir& dir, bool mixed = false)
{
    const QString folder = dir.filePath(mixed ? QStringLiteral("in-mixed") : QStringLiteral("in"));
    QDir().mkpath(folder);
    for (int i = 0; i < g_fileCount; ++i)
    {
        const QString path = QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        if (i >= BatchDistinct)
            QFile::copy(QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i % BatchDistinct, 3, 10, QLatin1Char('0')),
                        path);
        else if (!mixed)
            BatchPhoto(i).save(path, "JPG", 92);
        else if (i % 2 == 0)
            BatchPhoto(i + 6, 4000, 3000).save(path, "JPG", 92);
        else
            BatchPhoto(i + 6, 3000, 4000).save(path, "JPG", 92);
    }
    return folder;
}

struct BatchOutcome
{
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double peakMB = 0.0;
    qint64 bytes = 0;
    bool sizesRight = false;
};

// Every input has its output, 1600 on the long side and 1066 or 1067 on the
// short one (tools round the short side either way); the bytes they take.
bool BatchLongSide1600(const QSize& size)
{
    return size.width() == BatchSide && size.height() >= 1066 && size.height() <= 1067;
}

// Every input has its output of the same name (the server writes the
// format's own suffix, "JPG") and a size that fits; the bytes they take.
void BatchCheckOutputs(const QString& folder, BatchOutcome& outcome,
                       const std::function<bool(const QSize&)>& fits = BatchLongSide1600)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    outcome.sizesRight = files.size() == g_fileCount;
    outcome.bytes = 0;
    for (int i = 0; i < files.size(); ++i)
    {
        const QFileInfo& file = files.at(i);
        outcome.bytes += file.size();
        if (file.completeBaseName() != QStringLiteral("photo_%1").arg(i, 3, 10, QLatin1Char('0'))
            || !fits(QImageReader(file.filePath()).size()))
            outcome.sizesRight = false;
    }
}

// The fields of /proc/PID/stat after the name's bracket ("state ppid ..."),
// empty when the process is gone.
QStringList BatchStatFields(const QString& pid, QString* name = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(stat.readAll());
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (name)
        *name = text.mid(text.indexOf(QLatin1Char('(')) + 1, close - text.indexOf(QLatin1Char('(')) - 1);
    return text.mid(close + 2).split(QLatin1Char(' '));
}

// The resident memory (MB) of root and every process below it, now.
double BatchTreeMB(pid_t root)
{
    QHash<QString, QString> parents;
    QHash<QString, double> resident;
    const double pageMB = double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
    {
        const QStringList fields = BatchStatFields(entry);
        // State, parent, ... the resident pages are field 24 of the line.
        if (fields.size() < 22)
            continue;
        parents.insert(entry, fields.at(1));
        resident.insert(entry, fields.at(21).toDouble() * pageMB);
    }
    const QString top = QString::number(root);
    double total = 0.0;
    for (auto it = resident.constBegin(); it != resident.constEnd(); ++it)
    {
        QString pid = it.key();
        for (int depth = 0; depth < 16 && !pid.isEmpty() && pid != top && pid != QLatin1String("0"); ++depth)
            pid = parents.value(pid);
        if (pid == top)
            total += it.value();
    }
    return total;
}

// Runs a tool to its end: its user + system CPU time (its own and its waited
// children's, from the kernel's account of the waited child) and the peak of
// the resident memory of it and its children running at once, sampled.
bool BatchSpawn(const QStringList& arguments, double& peakMB, double* cpuSeconds = nullptr)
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
    for (;;)
    {
        const pid_t waited = wait4(pid, &status, WNOHANG, &usage);
        if (waited == pid)
            break;
        if (waited < 0)
            return false;
        peakMB = qMax(peakMB, BatchTreeMB(pid));
        QThread::msleep(20);
    }
    peakMB = qMax(peakMB, usage.ru_maxrss / 1024.0);
    if (cpuSeconds)
        *cpuSeconds += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
                       + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

// The running server, a child of this process; empty when there is none.
QString BatchServerPid()
{
    const QString parent = QString::number(getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
    {
        QString name;
        const QStringList fields = BatchStatFields(entry, &name);
        if (fields.size() >= 2 && fields.at(1) == parent && name == QLatin1String("VarnexBatch"))
            return entry;
    }
    return QString();
}

// The peak resident memory of the running server.
double BatchServerPeakMB()
{
    double peak = 0.0;
    QFile status(QStringLiteral("/proc/%1/status").arg(BatchServerPid()));
    if (!status.open(QIODevice::ReadOnly))
        return peak;
    for (const QByteArray& line : status.readAll().split('\n'))
    {
        if (line.startsWith("VmHWM:"))
            peak = qMax(peak, line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0);
    }
    return peak;
}

// The user + system CPU time of the running server so far.
double BatchServerCpuSeconds()
{
    const QStringList fields = BatchStatFields(BatchServerPid());
    // utime and stime are fields 14 and 15 of the line.
    if (fields.size() < 13)
        return 0.0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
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

// The job of a run: its size rule, quality and what its outputs must fit.
struct BatchJob
{
    KLBatchOutputSettings::Side side;
    int quality;
    std::function<bool(const QSize&)> fits;
};

const BatchJob MaximumJob{KLBatchOutputSettings::SideAny, BatchQuality, BatchLongSide1600};

BatchOutcome BatchServer(const QString& inputs, const QString& output, const QString& managerFolder,
                         const BatchJob& job = MaximumJob)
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
    jpeg.m_quality = job.quality;
    settings->SetFormat(QStringLiteral("JPG"), jpeg.Serialize());
    settings->SetRestriction(KLBatchOutputSettings::RestrictionMaximum);
    settings->SetSide(job.side);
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

    const double cpuBefore = BatchServerCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const bool sent = session->Process(text);
    const bool done = sent && BatchWait([&finished] { return finished; }, 3600000);
    outcome.seconds = timer.nsecsElapsed() / 1e9;
    outcome.cpuSeconds = BatchServerCpuSeconds() - cpuBefore;
    outcome.peakMB = BatchServerPeakMB();
    delete session;
    KLBatchManager::ReleaseInstance();
    KLBatchManager::SetServerProgramForTesting(QString(), 0);
    BatchCheckOutputs(output, outcome, job.fits);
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
// The folder job: 1600 pixels wide, so 1600 x 1200 from a landscape and
// 1600 x 2133 (or 2134, as a tool rounds) from a portrait.
const BatchJob FolderJob{KLBatchOutputSettings::SideHorizontal, 90, [](const QSize& size) {
                             return size.width() == BatchSide
                                    && (size.height() == 1200 || size.height() == 2133 || size.height() == 2134);
                         }};

// The JPEGs of the folder, by name.
QStringList BatchJpegs(const QString& inputs)
{
    QStringList paths;
    for (const QFileInfo& file : QDir(inputs).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        paths << file.filePath();
    return paths;
}

// A command line of sh run on every input by xargs, cores at a time: the
// input is "$1".
bool BatchXargs(const QString& inputs, const QString& command, int cores, BatchOutcome& outcome)
{
    const QString script = QStringLiteral("find '%1' -maxdepth 1 -name '*.jpg' -print0 | xargs -0 -n 1 -P %2 sh -c '%3' sh")
                               .arg(inputs)
                               .arg(cores)
                               .arg(command);
    return BatchSpawn({QStringLiteral("sh"), QStringLiteral("-c"), script}, outcome.peakMB, &outcome.cpuSeconds);
}

// mogrify to 1600 wide at quality 90: one process for every file, or one per
// file with cores of them at once.
BatchOutcome BatchFolderMogrify(const QString& inputs, const QString& output, int cores)
{
    BatchOutcome outcome;
    QDir().mkpath(output);
    const QStringList options{QStringLiteral("-path"), output, QStringLiteral("-resize"),
                              QStringLiteral("%1x").arg(BatchSide), QStringLiteral("-quality"),
                              QString::number(FolderJob.quality)};
    QElapsedTimer timer;
    timer.start();
    const bool ran = cores > 1 ? BatchXargs(inputs, QStringLiteral("mogrify ") + options.join(QLatin1Char(' ')) + QStringLiteral(" \"$1\""), cores, outcome)
                               : BatchSpawn(QStringList{QStringLiteral("mogrify")} + options + BatchJpegs(inputs),
                                            outcome.peakMB, &outcome.cpuSeconds);
    outcome.seconds = timer.nsecsElapsed() / 1e9;
    BatchCheckOutputs(output, outcome, FolderJob.fits);
    outcome.sizesRight = outcome.sizesRight && ran;
    return outcome;
}

// "vips thumbnail" to 1600 wide (the height left free) at quality 90, one
// file after another or cores at once.
BatchOutcome BatchFolderVips(const QString& inputs, const QString& output, int cores)
{
    BatchOutcome outcome;
    QDir().mkpath(output);
    bool ran = true;
    QElapsedTimer timer;
    timer.start();
    if (cores > 1)
        ran = BatchXargs(inputs,
                         QStringLiteral("vips thumbnail \"$1\" \"%1/$(basename \"$1\")[Q=%2]\" %3 --height 100000")
                             .arg(output)
                             .arg(FolderJob.quality)
                             .arg(BatchSide),
                         cores, outcome);
    else
        for (const QString& path : BatchJpegs(inputs))
            ran = BatchSpawn({QStringLiteral("vips"), QStringLiteral("thumbnail"), path,
                              QStringLiteral("%1/%2[Q=%3]").arg(output, QFileInfo(path).fileName()).arg(FolderJob.quality),
                              QString::number(BatchSide), QStringLiteral("--height"), QStringLiteral("100000")},
                             outcome.peakMB, &outcome.cpuSeconds)
                && ran;
    outcome.seconds = timer.nsecsElapsed() / 1e9;
    BatchCheckOutputs(output, outcome, FolderJob.fits);
    outcome.sizesRight = outcome.sizesRight && ran;
    return outcome;
}

void BM_BatchFolderWidth1600(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString inputs = BatchInputs(dir, true);
    // As nproc counts them: the cores this process may run on.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                           : QThread::idealThreadCount();
    const bool vips = !QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty();
    for (auto _ : state)
    {
        struct Row
        {
            QString tool;
            BatchOutcome outcome;
        };
        std::vector<Row> rows;
        rows.push_back({QStringLiteral("VarnexBatch through its pipe"),
                        BatchServer(inputs, dir.filePath(QStringLiteral("folder-server")),
                                    dir.filePath(QStringLiteral("folder-manager")), FolderJob)});
        rows.push_back({QStringLiteral("mogrify -resize 1600x -quality 90"),
                        BatchFolderMogrify(inputs, dir.filePath(QStringLiteral("folder-mogrify")), 1)});
        rows.push_back({QStringLiteral("mogrify, xargs -P %1").arg(cores),
                        BatchFolderMogrify(inputs, dir.filePath(QStringLiteral("folder-mogrify-p")), cores)});
        if (vips)
        {
            rows.push_back({QStringLiteral("vips thumbnail, one after another"),
                            BatchFolderVips(inputs, dir.filePath(QStringLiteral("folder-vips")), 1)});
            rows.push_back({QStringLiteral("vips thumbnail, xargs -P %1").arg(cores),
                            BatchFolderVips(inputs, dir.filePath(QStringLiteral("folder-vips-p")), cores)});
        }
        for (const Row& row : rows)
        {
            if (!row.outcome.sizesRight)
            {
                state.SkipWithError(qPrintable(row.tool + QStringLiteral(": outputs wrong or missing")));
                return;
            }
        }
        const BatchOutcome& server = rows.front().outcome;
        std::printf("%d files, %d cores%s\n", g_fileCount, cores, vips ? "" : ", vips absent from PATH");
        std::printf("%-36s %9s %11s %6s %9s %14s\n", "tool", "wall s", "user+sys s", "cores", "peak MB",
                    "server/tool");
        for (const Row& row : rows)
            std::printf("%-36s %9.2f %11.2f %6.2f %9.0f %14.2f\n", qPrintable(row.tool), row.outcome.seconds,
                        row.outcome.cpuSeconds, row.outcome.cpuSeconds / row.outcome.seconds, row.outcome.peakMB,
                        server.seconds / row.outcome.seconds);
        std::fflush(stdout);
        state.SetIterationTime(server.seconds);
        state.counters["cpu_s"] = server.cpuSeconds;
        state.counters["peak_MB"] = server.peakMB;
        state.counters["ratio_mogrify"] = server.seconds / rows.at(1).outcome.seconds;
        state.counters["ratio_mogrify_P"] = server.seconds / rows.at(2).outcome.seconds;
        if (vips)
        {
            state.counters["ratio_vips"] = server.seconds / rows.at(3).outcome.seconds;
            state.counters["ratio_vips_P"] = server.seconds / rows.at(4).outcome.seconds;
        }
    }
}
BENCHMARK(BM_BatchFolderWidth1600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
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
