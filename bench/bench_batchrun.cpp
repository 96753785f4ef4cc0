// A batch run as the user starts it: the batch view's Run Batch clicked and
// its question answered, timed to the session's Finished, with the real
// VarnexBatch started by the batch engine (running before the click, as it
// is once the editor has started) and the editor's image file plug-in loaded
// in this process, so the preview of the file in progress costs what it costs
// in the editor (the input list's thumbnails are read before the click, as a
// shown batch has them long before). 100 generated 6000 x 4000
// JPEGs go to at most 1600 pixels a side at quality 85; in the same run
// ImageMagick's mogrify and one libvips "vips thumbnail" per file make the
// same outputs from the same inputs. Printed: files per second of each,
// "ratio_mogrify" and "ratio_vips" (the view's time over each tool's; aim:
// below 1 against mogrify). Every tool's outputs are checked: one per input,
// 1600 on the long side.
//
// bench_batchrun [--files=N] [benchmark flags]: N files (default 100); a few
// distinct pictures are made by ImageMagick and copied to make up the number.

#include "BenchSupport.h"
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchManager.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchView.h"
#include "KLMessageBox.h"
#include "VNApplication.h"
#include "VNImageFileManager.h"
#include "VNJPEGCompressionSettings.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int RunSide = 1600;
constexpr int RunQuality = 85;
constexpr int RunDistinct = 4;
const QString RunJpegs = QStringLiteral("*.jpg");

int g_runFiles = 100;

// Runs a tool to its end; false when it cannot start or does not end well.
bool RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments, QIODevice::ReadOnly);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QFileInfoList RunInputFiles(const QString& folder)
{
    return QDir(folder).entryInfoList({RunJpegs}, QDir::Files, QDir::Name);
}

// The inputs, "photo_NNN.jpg" at quality 92: a colour gradient swirled and
// speckled with noise so that the JPEG coder has a photo's work; the first
// few are made, the others are their copies.
QString RunMakeInputs(const QDir& base)
{
    const QString folder = base.filePath(QStringLiteral("in"));
    QDir().mkpath(folder);
    const QStringList gradients{QStringLiteral("gradient:#20406a-#e8c890"), QStringLiteral("gradient:#0a3020-#f0f0d0"),
                                QStringLiteral("gradient:#602010-#80c0f0"), QStringLiteral("gradient:#303030-#d0a060")};
    for (int i = 0; i < g_runFiles; ++i)
    {
        const QString path = QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        const bool made =
            i < RunDistinct
                ? RunTool(QStringLiteral("convert"),
                          {QStringLiteral("-size"), QStringLiteral("6000x4000"), gradients.at(i), QStringLiteral("-swirl"), QString::number(90 + 40 * i),
                           QStringLiteral("-attenuate"), QStringLiteral("0.4"), QStringLiteral("+noise"),
                           QStringLiteral("Gaussian"), QStringLiteral("-quality"), QStringLiteral("92"), path})
                : QFile::copy(QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i % RunDistinct, 3, 10, QLatin1Char('0')),
                              path);
        if (!made)
            qFatal("The input %s cannot be made.", qPrintable(path));
    }
    return folder;
}

// One output per input, each at most 1600 a side with its long side 1600.
bool RunOutputsRight(const QString& inputs, const QString& outputs)
{
    const QFileInfoList made = RunInputFiles(outputs);
    if (made.size() != RunInputFiles(inputs).size())
        return false;
    for (const QFileInfo& file : made)
    {
        const QSize size = QImageReader(file.filePath()).size();
        if (qMax(size.width(), size.height()) != RunSide)
            return false;
    }
    return true;
}

struct RunTimed
{
    double seconds = 0.0;
    bool right = false;
};

template <class Work>
RunTimed RunTime(const QString& inputs, const QString& outputs, Work work)
{
    QDir().mkpath(outputs);
    RunTimed timed;
    QElapsedTimer timer;
    timer.start();
    const bool ran = work();
    timed.seconds = timer.nsecsElapsed() / 1e9;
    timed.right = ran && RunOutputsRight(inputs, outputs);
    return timed;
}

RunTimed RunMogrify(const QString& inputs, const QString& outputs)
{
    return RunTime(inputs, outputs, [&] {
        QStringList arguments{QStringLiteral("-path"), outputs, QStringLiteral("-resize"),
                              QStringLiteral("%1x%1").arg(RunSide), QStringLiteral("-quality"),
                              QString::number(RunQuality)};
        for (const QFileInfo& file : RunInputFiles(inputs))
            arguments << file.filePath();
        return RunTool(QStringLiteral("mogrify"), arguments);
    });
}

RunTimed RunVips(const QString& inputs, const QString& outputs)
{
    return RunTime(inputs, outputs, [&] {
        bool ran = true;
        for (const QFileInfo& file : RunInputFiles(inputs))
            ran = RunTool(QStringLiteral("vips"),
                          {QStringLiteral("thumbnail"), file.filePath(),
                           QStringLiteral("%1/%2[Q=%3]").arg(outputs, file.fileName()).arg(RunQuality),
                           QString::number(RunSide)})
                && ran;
        return ran;
    });
}

// The batch as the user sets it up: the input files, JPEG at quality 85, at
// most 1600 pixels on any side, the original names in one output folder.
KLBatchDocument* RunBatch(const QString& inputs, const QString& outputs)
{
    auto* batch = new KLBatchDocument(nullptr);
    batch->SetDocumentName(QStringLiteral("Photos to 1600"));
    for (const QFileInfo& file : RunInputFiles(inputs))
    {
        auto* node = new KLBatchInputModel::Node;
        node->data.roles.insert(Qt::DisplayRole, file.fileName());
        node->data.roles.insert(KLBatchInputModel::TypeRole, 1);
        node->data.roles.insert(KLBatchInputModel::PathRole, file.filePath());
        node->data.roles.insert(KLBatchInputModel::ExistsRole, true);
        node->data.roles.insert(KLBatchInputModel::FileCountRole, 1);
        batch->GetInputModel()->InsertBranch(node, QModelIndex());
    }
    KLBatchOutputSettings* settings = batch->GetOutputSettings();
    VNJPEGCompressionSettings jpeg;
    jpeg.m_quality = RunQuality;
    settings->SetFormat(QStringLiteral("JPG"), jpeg.Serialize());
    settings->SetRestriction(KLBatchOutputSettings::RestrictionMaximum);
    settings->SetSide(KLBatchOutputSettings::SideAny);
    settings->SetUnit(KLBatchOutputSettings::UnitPixels);
    settings->SetSize(RunSide);
    settings->SetPath(outputs);
    settings->SetFolderStructure(KLBatchOutputSettings::OneFolder);
    settings->SetNamingTemplate(KLBatchOutputSettings::Prefix, KLBatchOutputSettings::OriginalName);
    settings->SetNamingTemplate(KLBatchOutputSettings::Middle, KLBatchOutputSettings::NoText);
    settings->SetNamingTemplate(KLBatchOutputSettings::Suffix, KLBatchOutputSettings::NoText);
    settings->SetPrefixSeparator(QString());
    settings->SetSuffixSeparator(QString());
    return batch;
}

// Runs the event loop until the batch server answers on its pipe: the
// manager offers a session only then (and has no signal for it), so a probe
// session is asked for on each turn of a short timer and given back.
bool RunServerReady()
{
    QEventLoop loop;
    QTimer probe;
    probe.setInterval(20);
    bool ready = false;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (KLBatchManager::KLBatchSession* session = KLBatchManager::Instance()->CreateBatchSession())
        {
            delete session;
            ready = true;
            loop.quit();
        }
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    probe.start();
    loop.exec();
    return ready;
}

// The view's Run Batch clicked, its question answered Yes at once, and the
// event loop run until the session ends; true when it finished with every
// file processed and no error.
bool RunClickedToFinished(KLBatchView& view)
{
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        if (auto* box = qobject_cast<KLMessageBox*>(QApplication::activeModalWidget()))
        {
            answer.stop();
            box->Done(KLMessageBox::Yes);
        }
    });
    answer.start();
    view.findChild<QPushButton*>(QStringLiteral("m_pRunBatch"))->click();
    auto* session = KLBatchManager::Instance()->findChild<KLBatchManager::KLBatchSession*>();
    if (!session)
        return false;
    QEventLoop loop;
    bool finished = false;
    int processed = 0;
    int errors = 0;
    QObject::connect(session, &KLBatchManager::KLBatchSession::FileProcessed, [&processed] { ++processed; });
    QObject::connect(session, &KLBatchManager::KLBatchSession::ProcessError, [&errors] { ++errors; });
    QObject::connect(session, &KLBatchManager::KLBatchSession::Finished, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(session, &KLBatchManager::KLBatchSession::Cancelled, &loop, &QEventLoop::quit);
    QObject::connect(session, &KLBatchManager::KLBatchSession::Aborted, &loop, &QEventLoop::quit);
    QTimer::singleShot(3600000, &loop, &QEventLoop::quit);
    loop.exec();
    return finished && errors == 0 && processed == g_runFiles;
}

RunTimed RunView(const QString& inputs, const QString& outputs)
{
    KLBatchView view;
    KLBatchDocument* batch = RunBatch(inputs, outputs);
    view.SetDocument(batch);
    view.resize(1280, 800);
    view.show();
    // The input list's thumbnails of the shown rows are read before the
    // click, as they are long before a user clicks: a paint asks for them,
    // and the paint after their arrival finds them all cached.
    for (int paint = 0; paint < 2; ++paint)
    {
        view.grab();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    // The batch built here counts as saved, so that Run asks only for its
    // confirmation and not where to save it.
    batch->SetModificationState(0);
    return RunTime(inputs, outputs, [&view] { return RunClickedToFinished(view); });
}

// The editor's side of a run: the user data folder, the image file plug-in
// with its reader pool, and the batch manager whose server is up.
class RunEditor
{
public:
    explicit RunEditor(const QDir& base)
        : m_plugin(QStringLiteral(BATCH_IMAGEFILES_PLUGIN))
    {
        const QString data = base.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        VNApplication::SetUserDataFolder(data);
        VNImageFileManager::InitInstance();
        VNApplication::LoadPlugin(m_plugin);
        if (!VNImageFileManager::GetInstance()->GetPluginForWrite(QStringLiteral("jpg")))
            qFatal("The image file plug-in does not load.");
        VNImageFileManager::InitReadersPool();
        KLBatchManager::SetServerProgramForTesting(QStringLiteral(BATCH_SERVER_PROGRAM), 100);
        KLBatchManager::InitInstance(data);
        if (!RunServerReady())
            qFatal("The batch server does not answer.");
    }
    ~RunEditor()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KLBatchManager::ReleaseInstance();
        KLBatchManager::SetServerProgramForTesting(QString(), 0);
        VNImageFileManager::ReleaseReadersPool();
        VNApplication::UnloadPlugin(m_plugin);
        VNImageFileManager::ReleaseInstance();
    }
    RunEditor(const RunEditor&) = delete;
    RunEditor& operator=(const RunEditor&) = delete;

private:
    QString m_plugin;
};

// The view's run first, then the two tools, each into its own folder.
struct RunContender
{
    const char* name;
    RunTimed (*run)(const QString& inputs, const QString& outputs);
};
const RunContender RunContenders[] = {{"view", RunView}, {"mogrify", RunMogrify}, {"vips", RunVips}};

void BM_BatchRunMaximum1600(benchmark::State& state)
{
    QTemporaryDir dir;
    const QDir base(dir.path());
    const QString inputs = RunMakeInputs(base);
    RunEditor editor(base);
    for (auto _ : state)
    {
        std::vector<double> seconds;
        for (const RunContender& contender : RunContenders)
        {
            const RunTimed timed =
                contender.run(inputs, base.filePath(QStringLiteral("out-%1").arg(QLatin1String(contender.name))));
            if (!timed.right)
            {
                state.SkipWithError(
                    qPrintable(QStringLiteral("%1: unfinished, or outputs wrong or missing").arg(contender.name)));
                return;
            }
            seconds.push_back(timed.seconds);
        }
        state.SetIterationTime(seconds.front());
        state.counters["files"] = g_runFiles;
        state.counters["files_per_s"] = g_runFiles / seconds.front();
        for (size_t i = 1; i < seconds.size(); ++i)
        {
            const std::string name = RunContenders[i].name;
            state.counters[name + "_files_per_s"] = g_runFiles / seconds[i];
            state.counters["ratio_" + name] = seconds.front() / seconds[i];
        }
    }
}
BENCHMARK(BM_BatchRunMaximum1600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VNApplication application(argc, argv);
    // "--files=N" is ours; the benchmark library passes over what it does not know.
    for (const QString& argument : QCoreApplication::arguments())
    {
        if (argument.startsWith(QLatin1String("--files=")))
            g_runFiles = qMax(1, argument.mid(8).toInt());
    }
    BenchTileStore store;
    RunBenchmarks(argc, argv);
    return 0;
}
