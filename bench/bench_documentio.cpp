// Opening a 6000 x 4000 PNG through the document input/output tool up to the
// document manager's AddDocument, and saving that document in the native
// layered format through the tool's Save, each beside the reader's and the
// writer's calls alone (made by the image file manager the same way) on the
// same file in the same run. "ratio" is the tool's time over the bare calls'
// (aim: within 1.1 for both).
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLPopupInfo.h"
#include "VNApplication.h"
#include "VNDocumentIO.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"
#include "VNImageFileWriter.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
constexpr int DocumentIOWidth = 6000;
constexpr int DocumentIOHeight = 4000;

// Takes every document it is handed and keeps its path, as the main window does.
class DocumentIOManager : public KLDocumentManager
{
public:
    DocumentIOManager()
        : KLDocumentManager(nullptr, nullptr)
    {
    }
    bool AddBatchDocument(KLBatchDocument*, const QString&) override { return false; }
    bool AddDocument(KLDocumentInterface* document, const QString& path, const QByteArray& format) override
    {
        added = document;
        return SetDocumentPath(document, path, format);
    }
    bool SetBatchDocumentPath(KLBatchDocument*, const QString&) override { return false; }
    bool SetDocumentPath(KLDocumentInterface* document, const QString& path, const QByteArray& format) override
    {
        stored = document;
        this->path = path;
        this->format = format;
        return true;
    }
    bool GetBatchDocumentPath(KLBatchDocument*, QString&) override { return false; }
    bool GetDocumentPath(KLDocumentInterface* document, QString& path, QByteArray& format) override
    {
        if (document != stored)
            return false;
        path = this->path;
        format = this->format;
        return true;
    }
    KLDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KLBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString MakeNewDocumentName() override { return QString(); }

    KLDocumentInterface* added = nullptr;
    KLDocumentInterface* stored = nullptr;
    QString path;
    QByteArray format;
};

struct DocumentIOSetup
{
    DocumentIOSetup()
        : plugins(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/plugins/imagefiles.so")))
    {
        VNImageFileManager::InitInstance();
        KLDocumentFactory::InitInstance();
        // The plug-in file as the editor loads it; its objects and the tool's
        // cannot share one program, each being a plug-in root.
        VNApplication::LoadPlugin(plugins);
        if (!VNImageFileManager::GetInstance()->GetPluginForWrite(QStringLiteral("varnx")))
            qFatal("The image file plug-in does not load.");
        tool.Initialize();
        // A picture without a profile takes the working one without a question.
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        png = folder.filePath(QStringLiteral("source.png"));
        varnx = folder.filePath(QStringLiteral("saved.varnx"));
        const BenchImage photo = BenchPhoto(DocumentIOWidth, DocumentIOHeight, 7);
        QImage picture(DocumentIOWidth, DocumentIOHeight, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            photo.GetRow(unsigned(y), 0, picture.scanLine(y), unsigned(picture.width() * 4));
        if (!QImageWriter(png, "png").write(picture))
            qFatal("The source PNG cannot be written.");
    }
    ~DocumentIOSetup()
    {
        VNApplication::UnloadPlugin(plugins);
        for (KLDocumentInterface* document : KLDocumentFactory::Instance()->CreatedDocuments())
            KLDocumentFactory::Instance()->Release(document);
        KLDocumentFactory::ReleaseInstance();
        VNImageFileManager::ReleaseInstance();
    }
    DocumentIOSetup(const DocumentIOSetup&) = delete;
    DocumentIOSetup& operator=(const DocumentIOSetup&) = delete;

    // The reader's call alone, as the tool makes it; the document goes back.
    void ReadAlone()
    {
        VNImageFileReader* reader = VNImageFileManager::GetInstance()->CreateReader(QStringLiteral("png"));
        KLDocumentInterface* document = reader->ReadDocument(png, true, nullptr);
        if (reader->GetLastError() != 0 || !document)
            qFatal("The bare read failed.");
        VNImageFileManager::GetInstance()->ReleaseReader(reader);
        KLDocumentFactory::Instance()->Release(document);
    }

    // The writer's call alone, as the tool's Save makes it.
    void WriteAlone(KLDocumentInterface* document)
    {
        VNImageFileWriter* writer = VNImageFileManager::GetInstance()->CreateWriter(QStringLiteral("varnx"));
        writer->WriteDocument(document, varnx, QByteArray(), true, nullptr);
        if (writer->GetLastError() != 0)
            qFatal("The bare write failed.");
        VNImageFileManager::GetInstance()->ReleaseWriter(writer);
    }

    QString plugins;
    DocumentIOManager manager;
    VNDocumentIO tool;
    QTemporaryDir folder;
    QString png;
    QString varnx;
};

DocumentIOSetup* g_documentIO = nullptr;

// The pop-ups of completed saves, closed at once so that none piles up.
void DocumentIODropPopups()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (qobject_cast<KLPopupInfo*>(widget))
            delete widget;
    }
}

void BM_DocumentIOOpen(benchmark::State& state)
{
    double ours = 0.0;
    double bare = 0.0;
    for (auto _ : state)
    {
        const double tool = BenchTimeMs([] {
            bool goOn = true;
            if (!g_documentIO->tool.OpenFile(g_documentIO->png, &goOn))
                qFatal("The tool's open failed.");
        });
        KLDocumentFactory::Instance()->Release(g_documentIO->manager.added);
        g_documentIO->manager.added = nullptr;
        const double alone = BenchTimeMs([] { g_documentIO->ReadAlone(); });
        ours += tool;
        bare += alone;
        state.SetIterationTime(tool / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["tool_ms"] = ours / n;
    state.counters["reader_ms"] = bare / n;
    state.counters["ratio"] = ours / bare;
}

void BM_DocumentIOSave(benchmark::State& state)
{
    bool goOn = true;
    if (!g_documentIO->tool.OpenFile(g_documentIO->png, &goOn))
    {
        state.SkipWithError("The PNG does not open.");
        return;
    }
    KLDocumentInterface* document = g_documentIO->manager.added;
    g_documentIO->manager.SetDocumentPath(document, g_documentIO->varnx, QByteArray());
    double ours = 0.0;
    double bare = 0.0;
    for (auto _ : state)
    {
        document->SetDocumentState(1);
        const double tool = BenchTimeMs([document] {
            if (!g_documentIO->tool.SaveDocument(document))
                qFatal("The tool's save failed.");
        });
        DocumentIODropPopups();
        const double alone = BenchTimeMs([document] { g_documentIO->WriteAlone(document); });
        ours += tool;
        bare += alone;
        state.SetIterationTime(tool / 1000.0);
    }
    KLDocumentFactory::Instance()->Release(document);
    const double n = double(state.iterations());
    state.counters["tool_ms"] = ours / n;
    state.counters["writer_ms"] = bare / n;
    state.counters["ratio"] = ours / bare;
}

BENCHMARK(BM_DocumentIOOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_DocumentIOSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VNApplication app(argc, argv);
    {
        BenchTileStore store;
        DocumentIOSetup setup;
        g_documentIO = &setup;
        RunBenchmarks(argc, argv);
        g_documentIO = nullptr;
    }
    return 0;
}
