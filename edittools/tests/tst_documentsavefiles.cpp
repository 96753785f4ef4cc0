// Saving through the real image file plug-in: the replace question and the
// preselected filter over its write filter, a save that lands, and saves cut
// by the file-size limit (in a child process) or cancelled, which keep the
// old file's bytes, leave no temporary file and leave the document modified.
#include "CompositeProbe.h"
#include "DocumentFixture.h"
#include "KLConvertImage.h"
#include "ProgressGate.h"
#include "SaveTestSupport.h"
#include "VNDocumentIO.h"
#include "VNImageFileManager.h"

#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace DocumentSaveFilesTest
{
using namespace SaveTest;

// Set in the child process that saves under the file-size limit: the folder
// of the file it saves over.
const char* const kSaveFilesChildFolder = "VARNEX_SAVE_CUT_FOLDER";
const rlim_t kSaveFilesLimit = 32 * 1024;

// Hands out the real plug-in's writers and cancels the last one on request;
// registered after the real plug-in, it writes its formats.
class CancellingPlugin : public VNImageFilePlugin
{
    Q_OBJECT
public:
    explicit CancellingPlugin(VNImageFilePlugin* real)
        : m_real(real)
    {
    }
    QString GetName() override { return QStringLiteral("Cancelling writers"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{cancelling-writers}"); }
    QStringList GetReaderUIDs() override { return {}; }
    QString GetReaderName(const QString&) override { return {}; }
    QStringList GetWriterUIDs() override { return {}; }
    QString GetWriterName(const QString&) override { return {}; }
    QStringList GetReadFormats() override { return m_real->GetReadFormats(); }
    QStringList GetGroups() override { return {}; }
    QString GetGroupName(const QString&) override { return {}; }
    QStringList GetGroupFormats(const QString&) override { return {}; }
    // Writable formats only, so that reading stays with the real plug-in.
    int GetFormatCapabilities(const QString& format) override { return m_real->GetFormatCapabilities(format) & 2; }
    VNImageFileReader* CreateReader(const QString&) override { return nullptr; }
    VNImageFileReader* CreateReaderByUID(const QString&) override { return nullptr; }
    VNImageFileWriter* CreateWriter(const QString& key) override
    {
        VNImageFileWriter* writer = m_real->CreateWriter(key);
        m_last = writer;
        return writer;
    }
    VNImageFileWriter* CreateWriterByUID(const QString&) override { return nullptr; }
    bool ReleaseReader(VNImageFileReader*) override { return false; }
    bool ReleaseWriter(VNImageFileWriter* writer) override { return m_real->ReleaseWriter(writer); }
    QWidget* GetCompressionWidget(const QString&, const QByteArray&) override { return nullptr; }
    QByteArray SerializeCompressionSettings(QWidget*, bool* ok) override
    {
        *ok = false;
        return {};
    }
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    QString DecodeCompressionSettings(const QString&, const QByteArray&) override { return {}; }

    void CancelLast()
    {
        if (!m_last)
            return;
        m_last->Cancel();
        ++cancels;
    }

    int cancels = 0;

private:
    VNImageFilePlugin* m_real;
    QPointer<VNImageFileWriter> m_last;
};

// Opaque noise, which no format compresses much.
QImage SaveFilesNoise(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(41);
    for (int y = 0; y < size.height(); ++y)
    {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return image;
}

QByteArray SaveFilesBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child's leak options: those given, with a suppressions file that adds
// ImageMagick's PNG coder, which keeps its row buffer when the file it writes
// cannot grow (its error handler leaves the coder by a long jump).
QString SaveFilesChildLeakOptions(const QString& options, const QString& file)
{
    QStringList parts = options.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QByteArray rules;
    for (QString& part : parts)
    {
        if (!part.startsWith(QLatin1String("suppressions=")))
            continue;
        rules = SaveFilesBytes(part.mid(int(qstrlen("suppressions="))));
        part.clear();
    }
    parts.removeAll(QString());
    rules += "\nleak:AcquireQuantumInfo\n";
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(rules);
    parts << QStringLiteral("suppressions=") + file;
    return parts.join(QLatin1Char(':'));
}

// The tool over the image file manager (the test loads the real plug-in into
// it), a document manager that keeps paths and the tile store; no document
// area, so the writers run without a view.
struct RealSaveFixture
{
    RealSaveFixture() { tool.Initialize(); }
    ~RealSaveFixture() { DeletePopups(); }
    RealSaveFixture(const RealSaveFixture&) = delete;
    RealSaveFixture& operator=(const RealSaveFixture&) = delete;
    VNImageFilePlugin* RealPlugin() const
    {
        return VNImageFileManager::GetInstance()->GetPluginForWrite(QStringLiteral("png"));
    }
    // A modified document of one layer of noise without style, stored with the
    // path; its composite is ready.
    KLDocumentInterface* NoiseDocument(const QString& path, const QSize& size)
    {
        KLDocumentInterface* document = documents.Create();
        // Written from the plain composite, which the test waits for.
        document->EnableStyle(false);
        document->SetSize(size);
        const DocumentFixture::Image noise =
            ConvertImage<QImage, DocumentFixture::Image>(SaveFilesNoise(size));
        document->AddLayer(QStringLiteral("Noise"), noise);
        document->SetDocumentName(QFileInfo(path).fileName());
        manager.SetDocumentPath(document, path, QByteArray());
        document->SetDocumentState(3);
        if (!QTest::qWaitFor([&]() { return CompositeProbe::Same(CompositeProbe::Composite(document), noise); }, VARNEX_TRY_TIMEOUT_MS))
            qWarning("composite not ready");
        return document;
    }

    DocumentFixture documents;
    PathDocumentManager manager;
    VNDocumentIO tool;
};
} // namespace DocumentSaveFilesTest

using namespace DocumentSaveFilesTest;

class tst_DocumentSaveFiles : public QObject
{
    Q_OBJECT
    std::unique_ptr<FreshUserValues> m_values;

private:
    ManagerInstance* m_manager = nullptr;
    RealImageFiles* m_files = nullptr;

private slots:
    void initTestCase()
    {
        m_manager = new ManagerInstance;
        m_files = new RealImageFiles;
        QVERIFY(VNImageFileManager::GetInstance()->GetPluginForWrite(QStringLiteral("png")));
    }
    void cleanupTestCase()
    {
        delete m_files;
        delete m_manager;
    }
    // No suffix saved as yet.
    void init() { m_values.reset(new FreshUserValues); }
    void cleanup() { m_values.reset(); }

    // The save dialog's entries as the plug-in names them.
    void writeFilterEntries()
    {
        const QStringList entries = VNImageFileManager::GetFilterForWrite().split(QStringLiteral(";;"));
        QCOMPARE(entries.first(), QStringLiteral("Varnex files (*.varnx)"));
        for (const char* entry : {"JPEG files (*.jpg *.jpeg *.jpe)", "PNG files (*.png)", "TIFF files (*.tiff *.tif)"})
            QVERIFY2(entries.contains(QLatin1String(entry)), entry);
    }

    void selectedSaveFilter_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("entry");
        const QString jpeg = QStringLiteral("JPEG files (*.jpg *.jpeg *.jpe)");
        const QString png = QStringLiteral("PNG files (*.png)");
        const QString tiff = QStringLiteral("TIFF files (*.tiff *.tif)");
        QTest::newRow("png") << "png" << QString() << png;
        QTest::newRow("JPG in upper case") << "JPG" << QString() << jpeg;
        QTest::newRow("jpe") << "jpe" << QString() << jpeg;
        QTest::newRow("tif") << "tif" << QString() << tiff;
        QTest::newRow("varnx") << "varnx" << "png" << "Varnex files (*.varnx)";
        QTest::newRow("no suffix, none used yet") << QString() << QString() << png;
        QTest::newRow("no suffix, tiff used last") << QString() << "tiff" << tiff;
        QTest::newRow("camera raw, jpg used last") << "cr2" << "jpg" << jpeg;
        QTest::newRow("not writable, not writable used last") << "cr2" << "xyz" << QString();
    }
    void selectedSaveFilter()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, last);
        QFETCH(QString, entry);
        if (!last.isEmpty())
            VNApplication::SetUserValue(QStringLiteral("SaveAs/suffix"), last);
        QCOMPARE(VNDocumentIO::GetSelectedSaveFilter(suffix), entry);
    }

    // The name completed from the entry's first pattern, and the question
    // before an existing file is replaced.
    void confirmReplace_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("questions");
        const int yes = KLMessageBox::Yes;
        const int no = KLMessageBox::No;
        QTest::newRow("JPEG entry, new file") << "out" << "JPEG files (*.jpg *.jpeg *.jpe)" << QString() << no
                                              << "out.jpg" << yes << 0;
        QTest::newRow("TIFF entry takes its first pattern") << "out" << "TIFF files (*.tiff *.tif)" << QString()
                                                            << no << "out.tiff" << yes << 0;
        QTest::newRow("native entry") << "out" << "Varnex files (*.varnx)" << QString() << no << "out.varnx" << yes
                                      << 0;
        QTest::newRow("existing, No clears the name") << "out" << "PNG files (*.png)" << "out.png" << no << QString()
                                                      << no << 1;
        QTest::newRow("existing, Yes keeps it") << "out" << "PNG files (*.png)" << "out.png" << yes << "out.png"
                                                << yes << 1;
        QTest::newRow("typed with a suffix") << "out.tif" << "PNG files (*.png)" << "out.tif" << no << "out.tif"
                                             << yes << 0;
        QTest::newRow("no filter") << "out" << QString() << QString() << no << "out" << yes << 0;
        QTest::newRow("filter without a pattern") << "out" << "Everything" << QString() << no << "out" << yes << 0;
        QTest::newRow("dotted folder, plain name") << "my.folder/out" << "PNG files (*.png)" << QString() << no
                                                   << "my.folder/out.png" << yes << 0;
    }
    void confirmReplace()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, existing);
        QFETCH(int, answer);
        QFETCH(QString, name);
        QFETCH(int, result);
        QFETCH(int, questions);
        QTemporaryDir folder;
        QDir(folder.path()).mkdir(QStringLiteral("my.folder"));
        if (!existing.isEmpty())
            QFile(folder.filePath(existing)).open(QIODevice::WriteOnly);
        QWidget parent;
        ButtonAnswerer boxes({KLMessageBox::StandardButton(answer)});
        QString fileName = folder.filePath(typed);
        QCOMPARE(int(VNDocumentIO::ConfirmReplace(fileName, filter, &parent)), result);
        QCOMPARE(fileName, name.isEmpty() ? QString() : folder.filePath(name));
        QCOMPARE(boxes.boxes.size(), questions);
        if (questions)
        {
            QCOMPARE(boxes.boxes.first(),
                     "Save file|" + QFileInfo(existing).fileName() + " already exists.\nDo you want to replace it?");
            QCOMPARE(boxes.parents.first(), &parent);
        }
    }

    // A save through the real writers lands and clears the modified state.
    void saveLands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "picture.png";
        QTest::newRow("varnx") << "picture.varnx";
    }
    void saveLands()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        RealSaveFixture f;
        KLDocumentInterface* document = f.NoiseDocument(path, QSize(40, 30));
        ButtonAnswerer boxes;
        QVERIFY(VNImageFileManager::GetInstance()->Save(document));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(document->GetDocumentState(), 0);
        QCOMPARE(FilesIn(folder.path()), QStringList{name});
        QVERIFY(SaveFilesBytes(path).size() > 0);
        if (name.endsWith(QLatin1String(".png")))
        {
            const QImage read = QImage(path).convertToFormat(QImage::Format_ARGB32);
            const QImage noise = SaveFilesNoise(QSize(40, 30));
            QCOMPARE(read.size(), noise.size());
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    QCOMPARE(QString::number(read.pixel(x, y), 16), QString::number(noise.pixel(x, y), 16));
        }
    }

    // A write cut by the file-size limit fails with its message; the old
    // file stays as it was and the document stays modified with its path.
    // Run in a child process, whose limit binds no other test.
    void cutBySizeLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "kept.png";
        QTest::newRow("varnx") << "kept.varnx";
    }
    void cutBySizeLimit()
    {
        QFETCH(QString, name);
        const QString childFolder = qEnvironmentVariable(kSaveFilesChildFolder);
        if (!childFolder.isEmpty())
        {
            SaveInChildUnderLimit(QDir(childFolder).filePath(name));
            return;
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        WriteOldFile(path);
        const QByteArray old = SaveFilesBytes(path);
        QVERIFY(old.size() > 0);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kSaveFilesChildFolder), folder.path());
        QTemporaryDir suppressions;
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           SaveFilesChildLeakOptions(environment.value(QStringLiteral("LSAN_OPTIONS")),
                                                     suppressions.filePath(QStringLiteral("lsan.supp"))));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("tst_documentsavefiles"),
                     QStringLiteral("cutBySizeLimit:") + QLatin1String(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(300000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains(QByteArray("PASS   : tst_DocumentSaveFiles::cutBySizeLimit(") + QTest::currentDataTag()),
                 output.constData());
        QCOMPARE(SaveFilesBytes(path), old);
        QCOMPARE(FilesIn(folder.path()), QStringList{name});
    }

    // A cancelled write shows nothing; the rest as for a cut write. The job
    // waits at its first progress report until the cancel has been given, so
    // the save can never end before it.
    void cancelled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "kept.png";
        QTest::newRow("varnx") << "kept.varnx";
    }
    void cancelled()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        WriteOldFile(path);
        const QByteArray old = SaveFilesBytes(path);
        RealSaveFixture f;
        CancellingPlugin cancelling(f.RealPlugin());
        VNImageFileManager::GetInstance()->Register(&cancelling);
        KLDocumentInterface* document = f.NoiseDocument(path, QSize(300, 200));
        ButtonAnswerer boxes;
        bool saved = true;
        {
            ImageFilesTest::ProgressGate gate(ImageFilesTest::ProgressGate::AtPosition(),
                                              [&cancelling] { cancelling.CancelLast(); });
            saved = VNImageFileManager::GetInstance()->Save(document);
            QVERIFY(gate.Acted());
        }
        VNImageFileManager::GetInstance()->Unregister(&cancelling);
        QCOMPARE(cancelling.cancels, 1);
        QVERIFY(!saved);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(document->GetDocumentState(), 3);
        QCOMPARE(f.manager.paths.value(document).first, path);
        QCOMPARE(SaveFilesBytes(path), old);
        QCOMPARE(FilesIn(folder.path()), QStringList{name});
    }

private:
    // An earlier save of a small picture through the real writer.
    void WriteOldFile(const QString& path)
    {
        RealSaveFixture f;
        KLDocumentInterface* document = f.NoiseDocument(path, QSize(8, 6));
        QVERIFY(VNImageFileManager::GetInstance()->Save(document));
    }

    // The child's part: save a picture far above the limit over the file.
    void SaveInChildUnderLimit(const QString& path)
    {
        RealSaveFixture f;
        KLDocumentInterface* document = f.NoiseDocument(path, QSize(400, 300));
        ButtonAnswerer boxes;
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit previous = limit;
        limit.rlim_cur = kSaveFilesLimit;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool saved = VNImageFileManager::GetInstance()->Save(document);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        QVERIFY(!saved);
        QCOMPARE(boxes.boxes,
                 QStringList{"Warning|File \"" + path + "\" cannot be saved. Unexpected write error."});
        QCOMPARE(document->GetDocumentState(), 3);
        QCOMPARE(f.manager.paths.value(document).first, path);
    }
};

VARNEX_TEST_MAIN(tst_DocumentSaveFiles)
#include "tst_documentsavefiles.moc"
