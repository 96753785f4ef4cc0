// The native writer: its identity; saves that fail or are cancelled keep the
// earlier file with its bytes and mode and leave no temporary file; calls of
// other threads show no dialog; the encoders' pixels and progress.
#include "ImageWriteTestSupport.h"
#include "InternalTestSupport.h"
#include "KLDocumentInterface.h"
#include "KLPrivateFolder.h"
#include "PixelLoopCopyRows.h"
#include "ProgressGate.h"
#include "../../document/tests/ParameterThreadHold.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"
#include "VNInternalPngEncoder.h"
#include "VNInternalWriteProcessor.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QWaitCondition>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <zlib.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
QStringList WriterLeftovers()
{
    QStringList found;
    QDirIterator it(QDir::tempPath(), {QStringLiteral("~varnx*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// Opaque colours of the layers of the thumbnail test.
constexpr QRgb WriterRed = 0xFFDC141Eu;
constexpr QRgb WriterBlue = 0xFF0A28C8u;
constexpr QRgb WriterGreen = 0xFF1EB43Cu;

mode_t WriterMode(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

// Limits the size of files that this process writes while it lives.
class WriterFileSizeLimit
{
public:
    explicit WriterFileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~WriterFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous;
    void (*m_handler)(int);
};

// Puts a regular file where the private temporary folder was, and the folder
// back when it goes. Changing TMPDIR instead would rewrite the environment
// while the log of other threads reads it (the local time looks up TZ).
class PrivateTemporaryFolderAsFile
{
public:
    PrivateTemporaryFolderAsFile()
        : m_folder(KLPrivateFolder::PrepareTemporary(QDir::tempPath()))
        , m_moved(m_folder + QStringLiteral(".moved"))
    {
        if (!m_folder.isEmpty() && QDir().rename(m_folder, m_moved))
        {
            QFile file(m_folder);
            m_ready = file.open(QIODevice::WriteOnly);
        }
    }
    ~PrivateTemporaryFolderAsFile()
    {
        QFile::remove(m_folder);
        QDir().rename(m_moved, m_folder);
    }
    bool IsReady() const { return m_ready; }

private:
    QString m_folder;
    QString m_moved;
    bool m_ready = false;
};

enum class WriterFailure
{
    CancelAtFirstProgress,
    LongChannelName,
    FileSizeLimit,
    FileSizeLimitWhileEncoding
};
} // namespace

Q_DECLARE_METATYPE(WriterFailure)

class tst_InternalWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InternalTest::Init(m_dir.filePath(QStringLiteral("profiles")));
    }
    void cleanupTestCase() { InternalTest::Release(); }

    void identity()
    {
        VNInternalIOWriter writer;
        QCOMPARE(writer.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
        QCOMPARE(writer.GetName(), QStringLiteral("Varnex writer"));
        QCOMPARE(writer.GetExtensions(), QStringList{QStringLiteral("varnx")});
        QCOMPARE(writer.GetFormatOptions(QStringLiteral("varnx")), 0);
        QVERIFY(writer.CanWrite(QStringLiteral("anything")));
        QVERIFY(writer.GetSettings().isEmpty());
        // A null document leaves the last error as it was.
        writer.WriteImage(InternalTest::Image(), QByteArray(), QStringLiteral("/nonexistent/folder/x.varnx"), false,
                          nullptr);
        QCOMPARE(writer.GetLastError(), 2);
        writer.WriteDocument(nullptr, m_dir.filePath(QStringLiteral("null.varnx")), QByteArray(), false, nullptr);
        QCOMPARE(writer.GetLastError(), 2);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("null.varnx"))));
        VNInternalIOReader reader;
        QCOMPARE(reader.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000003}"));
        QCOMPARE(reader.GetName(), QStringLiteral("Varnex reader"));
        QCOMPARE(reader.GetExtensions(), QStringList{QStringLiteral("varnx")});
        QVERIFY(reader.CanRead(QStringLiteral("x.png")));
        QVERIFY(reader.GetSettings().isEmpty());
    }

    void failedSaveKeepsTarget_data()
    {
        QTest::addColumn<WriterFailure>("failure");
        QTest::addColumn<int>("result");
        QTest::newRow("cancel at the first progress of a prompted save") << WriterFailure::CancelAtFirstProgress << 4;
        QTest::newRow("channel name of 1024 bytes") << WriterFailure::LongChannelName << 2;
        QTest::newRow("file size limit") << WriterFailure::FileSizeLimit << 2;
        QTest::newRow("file size limit while large layers are encoded") << WriterFailure::FileSizeLimitWhileEncoding
                                                                        << 2;
    }
    void failedSaveKeepsTarget()
    {
        QFETCH(WriterFailure, failure);
        QFETCH(int, result);
        const QString folder = m_dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/old.varnx");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("the earlier file");
        }
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        const QStringList entries = ImageWriteTest::FolderEntries(folder);

        KLDocumentInterface* document = InternalTest::NewDocument();
        InternalTest::FillDocument(document, InternalTest::WorkingProfile());
        VNInternalIOWriter writer;
        std::unique_ptr<WriterFileSizeLimit> limit;
        std::unique_ptr<ImageFilesTest::ProgressGate> gate;
        bool prompt = false;
        switch (failure)
        {
        case WriterFailure::CancelAtFirstProgress:
            // The job waits at its first position until the cancel is given.
            prompt = true;
            gate.reset(new ImageFilesTest::ProgressGate(ImageFilesTest::ProgressGate::AtPosition(),
                                                        [&writer] { writer.Cancel(); }));
            break;
        case WriterFailure::LongChannelName:
            QVERIFY(document->AddChannel(QString(1024, QLatin1Char('c')), InternalTest::MaskPattern(4, 4, 1)));
            break;
        case WriterFailure::FileSizeLimit:
            limit.reset(new WriterFileSizeLimit(4096));
            break;
        case WriterFailure::FileSizeLimitWhileEncoding:
            // Pictures of many strips each: the first record that does not
            // fit stops the save while the pool still encodes them.
            for (int i = 0; i < 3; ++i)
                QVERIFY(document->AddLayer(QStringLiteral("Large %1").arg(i), InternalTest::Pattern(1500, 1000, i, true),
                                           QPoint(), 0, 1.0, document->GetLayersCount()));
            limit.reset(new WriterFileSizeLimit(4096));
            break;
        }
        writer.WriteDocument(document, path, prompt, nullptr);
        limit.reset();
        QCOMPARE(gate && gate->Acted(), prompt);
        QCOMPARE(writer.GetLastError(), result);
        QCOMPARE(ImageWriteTest::FileBytes(path), QByteArray("the earlier file"));
        QCOMPARE(WriterMode(path) & 0777, mode_t(0640));
        QCOMPARE(ImageWriteTest::FolderEntries(folder), entries);
        QVERIFY(WriterLeftovers().isEmpty());
        InternalTest::ReleaseDocument(document);
    }

    // Pictures are encoded and decoded in memory: a regular file in place of
    // the private temporary folder keeps no save or reopen from working, and
    // nothing is left anywhere.
    void noPrivateTemporaryFolderNeeded()
    {
        const QString path = m_dir.filePath(QStringLiteral("nofolder.varnx"));
        KLDocumentInterface* document = InternalTest::NewDocument();
        InternalTest::FillDocument(document, InternalTest::WorkingProfile());
        int written = -1, read = -1;
        {
            PrivateTemporaryFolderAsFile folderAsFile;
            QVERIFY(folderAsFile.IsReady());
            VNInternalIOWriter writer;
            writer.WriteDocument(document, path, false, nullptr);
            written = writer.GetLastError();
            VNInternalIOReader reader;
            KLDocumentInterface* opened = reader.ReadDocument(path, false, nullptr);
            read = reader.GetLastError();
            InternalTest::ReleaseDocument(opened);
        }
        QCOMPARE(written, 0);
        QCOMPARE(read, 0);
        QVERIFY(WriterLeftovers().isEmpty());
        InternalTest::ReleaseDocument(document);
    }

    // A save over an earlier file keeps its mode.
    void replacedFileKeepsMode()
    {
        const QString path = m_dir.filePath(QStringLiteral("mode.varnx"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("old");
        }
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0604), 0);
        VNInternalIOWriter writer;
        writer.WriteImage(InternalTest::Pattern(20, 10, 3, true), path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        QCOMPARE(WriterMode(path) & 0777, mode_t(0604));
        QVERIFY(ImageWriteTest::FileBytes(path).startsWith("Varnex"));
    }

    // Prompts asked of a writer or reader of another thread: logged, no
    // widget, the same result as without prompt.
    void otherThreads()
    {
        const QString path = m_dir.filePath(QStringLiteral("thread.varnx"));
        KLDocumentInterface* document = InternalTest::NewDocument();
        InternalTest::FillDocument(document, InternalTest::WorkingProfile());
        const QSet<QWidget*> widgets = ImageWriteTest::ExistingWidgets();
        ImageWriteTest::WriteLog log;
        int written = -1, read = -1;
        // A thread of its own: a waited-for pool task may run on this thread.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            VNInternalIOWriter writer;
            writer.WriteDocument(document, path, true, nullptr);
            written = writer.GetLastError();
            VNInternalIOReader reader;
            KLDocumentInterface* opened = reader.ReadDocument(path, true, nullptr);
            read = reader.GetLastError();
            InternalTest::ReleaseDocument(opened);
        }));
        thread->start();
        QVERIFY(thread->wait(120000));
        QCOMPARE(written, 0);
        QCOMPARE(read, 0);
        QCOMPARE(log.Count(QStringLiteral("Write an image error with prompt.")), 1);
        QVERIFY(log.Count(QStringLiteral("Read an image error with prompt.")) >= 1);
        QCOMPARE(ImageWriteTest::NewWidgets(widgets), 0);
        InternalTest::ReleaseDocument(document);
    }

    // Every byte value of every channel survives the encoding and decoding.
    void everyByteValue()
    {
        const QString path = m_dir.filePath(QStringLiteral("bytes.varnx"));
        const InternalTest::Image image = ImageWriteTest::FromQImage(ImageWriteTest::Gradient(256, 8, 0));
        VNInternalIOWriter writer;
        writer.WriteImage(image, path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        const InternalTest::Image* layer = static_cast<const KLDocumentInterface*>(document)->GetLayerImage(1);
        QVERIFY(layer);
        QVERIFY(InternalTest::ToQImage(*layer) == InternalTest::ToQImage(image));
        InternalTest::ReleaseDocument(document);
    }

    // Each picture is stored in the smallest PNG colour type that keeps it
    // (0 grey, 2 RGB, 6 RGBA), in one strip or (1500 x 800) several joined,
    // as a stream that another decoder reads too, and reopens with the same
    // pixels. One odd pixel away from the first, middle and last rows (a
    // coloured or a see-through one) decides the type as well.
    void pictureKinds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("oddPixel");
        QTest::addColumn<int>("colourType");
        enum
        {
            None,
            Coloured,
            SeeThrough
        };
        for (const QSize& size : {QSize(37, 23), QSize(1500, 800)})
        {
            const QString name = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
            const auto row = [&](const char* what, int kind, int odd, int type) {
                QTest::newRow(qPrintable(name + QLatin1Char(' ') + QLatin1String(what)))
                    << size.width() << size.height() << kind << odd << type;
            };
            row("grey", 0, None, 0);
            row("opaque", 1, None, 2);
            row("with alpha", 2, None, 6);
            row("grey, one coloured pixel", 0, Coloured, 2);
            row("grey, one see-through pixel", 0, SeeThrough, 6);
            row("opaque, one see-through pixel", 1, SeeThrough, 6);
        }
    }
    void pictureKinds()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, kind);
        QFETCH(int, oddPixel);
        QFETCH(int, colourType);
        InternalTest::Image image = kind == 0 ? InternalTest::MaskPattern(width, height, 5)
                                              : InternalTest::Pattern(width, height, 5, kind == 2);
        if (oddPixel != 0)
        {
            QImage pixels = InternalTest::ToQImage(image);
            const QPoint odd(width / 3, height / 3);
            const QRgb was = pixels.pixel(odd);
            pixels.setPixel(odd, oddPixel == 1 ? qRgba(qRed(was) ^ 0x40, qGreen(was), qBlue(was), 255)
                                               : qRgba(qRed(was), qGreen(was), qBlue(was), 128));
            image = ImageWriteTest::FromQImage(pixels);
        }
        const QString path = m_dir.filePath(QStringLiteral("kinds.varnx"));
        VNInternalIOWriter writer;
        writer.WriteImage(image, path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        // The layer's stream is the file's last PNG.
        const QByteArray file = ImageWriteTest::FileBytes(path);
        const QByteArray png = file.mid(file.lastIndexOf("\x89PNG\r\n\x1a\n"));
        QVERIFY(png.size() > 33);
        QCOMPARE(int(uchar(png[25])), colourType);
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), InternalTest::ToQImage(image));
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        const InternalTest::Image* layer = static_cast<const KLDocumentInterface*>(document)->GetLayerImage(1);
        QVERIFY(layer);
        QCOMPARE(InternalTest::ToQImage(*layer), InternalTest::ToQImage(image));
        InternalTest::ReleaseDocument(document);
    }

    // The strips of a picture are deflated each on its own and joined into
    // one zlib stream: zlib inflates the data of all IDAT chunks to its end
    // in one go, with every row and a matching check value, and the picture
    // reads back with its pixels. Random pixels (which deflate keeps as they
    // are), flat ones (a few bytes a strip) and bands of both, all with
    // alpha, at the levels the writers use, with each copy of the row filter
    // the processor runs.
    void stripsJoinIntoOneStream_data()
    {
        PixelLoopCopyRows::AddColumn();
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("level");
        for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
        {
            for (const char* content : {"random", "flat", "bands"})
                PixelLoopCopyRows::NewRow(copy, QStringLiteral("%1, level 6").arg(QLatin1String(content)))
                    << QString::fromLatin1(content) << 6;
            for (int level : {0, 1, 9})
                PixelLoopCopyRows::NewRow(copy, QStringLiteral("bands, level %1").arg(level))
                    << QStringLiteral("bands") << level;
        }
    }
    void stripsJoinIntoOneStream()
    {
        const PixelLoopCopyRows::Running running;
        QFETCH(QString, content);
        QFETCH(int, level);
        // 4001 filtered bytes a row: about 260 rows a strip, three strips.
        QImage picture(1000, 700, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < picture.height(); ++y)
        {
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            const bool noise = content == QLatin1String("random") || (content == QLatin1String("bands") && (y / 50) % 2);
            for (int x = 0; x < picture.width(); ++x)
                row[x] = noise ? random.generate() : qRgba(200, 120, 40, 90);
        }
        VNInternalPngEncoder::Options options;
        options.colourType = 6;
        options.level = level;
        QByteArray png;
        QVERIFY(VNInternalPngEncoder::Encode(picture.constBits(), picture.width(), picture.height(),
                                             picture.bytesPerLine(), png, options));
        QByteArray stream;
        int chunks = 0;
        for (int at = 8; at + 12 <= png.size();)
        {
            const int length = int(qFromBigEndian<quint32>(png.constData() + at));
            QVERIFY(length >= 0 && at + 12 + length <= png.size());
            if (png.mid(at + 4, 4) == "IDAT")
            {
                stream.append(png.constData() + at + 8, length);
                ++chunks;
            }
            at += 12 + length;
        }
        QVERIFY(chunks > 1);
        const qint64 rowsBytes = qint64(picture.height()) * (picture.width() * 4 + 1);
        QByteArray rows(int(rowsBytes) + 1, Qt::Uninitialized);
        z_stream z{};
        QCOMPARE(inflateInit(&z), Z_OK);
        z.next_in = reinterpret_cast<Bytef*>(stream.data());
        z.avail_in = uInt(stream.size());
        z.next_out = reinterpret_cast<Bytef*>(rows.data());
        z.avail_out = uInt(rows.size());
        const int result = inflate(&z, Z_FINISH);
        const uLong read = z.total_in;
        const uLong written = z.total_out;
        inflateEnd(&z);
        QCOMPARE(result, Z_STREAM_END);
        QCOMPARE(qint64(read), qint64(stream.size()));
        QCOMPARE(qint64(written), rowsBytes);
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), picture);
    }

    // The strips of every picture are filtered and deflated on the pool at
    // once; the file's bytes do not depend on how many threads share that
    // work: a document of large layers (grey, RGB, RGBA, a mask, several
    // strips each) saved with one pool thread equals the same save with all.
    void poolThreadsKeepTheBytes()
    {
        KLDocumentInterface* document = InternalTest::NewDocument();
        document->SetSize(QSize(1400, 900));
        QVERIFY(document->AddLayer(QStringLiteral("Grey"), InternalTest::MaskPattern(1400, 900, 1)));
        QVERIFY(document->AddLayer(QStringLiteral("Opaque"), InternalTest::Pattern(1400, 900, 2, false)));
        QVERIFY(document->AddLayer(QStringLiteral("With alpha"), InternalTest::Pattern(1400, 900, 3, true)));
        QVERIFY(document->CreateMask(3, InternalTest::MaskPattern(1400, 900, 4), false));
        // The blending thread may still be composing the layers just added
        // (slowly on a busy machine, and on one pool thread) while both saves
        // run: the header's thumbnail is composed from the layers saved, so
        // it does not depend on how far the thread has come.
        const auto save = [&](const QString& name) {
            const QString path = m_dir.filePath(name);
            VNInternalIOWriter writer;
            writer.WriteDocument(document, path, QByteArray(), false, nullptr);
            return writer.GetLastError() == 0 ? ImageWriteTest::FileBytes(path) : QByteArray();
        };
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        const QByteArray alone = save(QStringLiteral("alone.varnx"));
        pool->setMaxThreadCount(std::max(threads, 4));
        const QByteArray shared = save(QStringLiteral("shared.varnx"));
        pool->setMaxThreadCount(threads);
        InternalTest::ReleaseDocument(document);
        QVERIFY(!alone.isEmpty());
        QVERIFY(alone == shared);
    }

    // A save right after an edit, while the composite does not show it yet
    // (here the blending thread is stopped once the first state is composed,
    // so it never will), stores a thumbnail of the document as saved. A red
    // background and a blue layer over the left half of the canvas; the
    // edit changes what shows, and the thumbnail is the canvas halved.
    // An opacity the document's parameter thread has not applied yet is the
    // one saved: the thread is held while the change is asked for and saved.
    void savesTheRequestedOpacity()
    {
        KLDocumentInterface* document = InternalTest::NewDocument();
        document->SetSize(QSize(16, 16));
        InternalTest::Image pixels{16u, 16u};
        pixels.Fill(KLRGBA32i(WriterRed));
        QVERIFY(document->AddLayer(QStringLiteral("Red"), pixels, QPoint(0, 0), 0, 1.0, 1));
        ParameterThreadHold hold(document);
        QVERIFY(hold.IsHeld());
        document->SetOpacity(1, 0.25);
        QCOMPARE(document->GetOpacity(1), 1.0);
        const QString path = m_dir.filePath(QStringLiteral("opacity.varnx"));
        VNInternalIOWriter writer;
        writer.WriteDocument(document, path, QByteArray(), false, nullptr);
        hold.Release();
        QCOMPARE(writer.GetLastError(), 0);
        InternalTest::ReleaseDocument(document);

        VNInternalIOReader reader;
        KLDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(read->GetRequestedOpacity(1), 0.25);
        QTRY_COMPARE(read->GetOpacity(1), 0.25);
        InternalTest::ReleaseDocument(read);
    }

    void thumbnailShowsTheSavedDocument_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("edit");
        // The colours of the thumbnail's left and right halves.
        QTest::addColumn<QRgb>("left");
        QTest::addColumn<QRgb>("right");
        QTest::newRow("wide, nothing changed") << QSize(512, 256) << 0 << WriterBlue << WriterRed;
        QTest::newRow("wide, a green layer added over the right half")
            << QSize(512, 256) << 1 << WriterBlue << WriterGreen;
        QTest::newRow("wide, the blue layer hidden") << QSize(512, 256) << 2 << WriterRed << WriterRed;
        QTest::newRow("tall, the blue layer's pixels made green") << QSize(256, 512) << 3 << WriterGreen << WriterRed;
    }
    void thumbnailShowsTheSavedDocument()
    {
        QFETCH(QSize, canvas);
        QFETCH(int, edit);
        QFETCH(QRgb, left);
        QFETCH(QRgb, right);
        const auto solid = [](int width, int height, QRgb colour) {
            InternalTest::Image image{unsigned(width), unsigned(height)};
            image.Fill(KLRGBA32i(colour));
            return image;
        };
        const int half = canvas.width() / 2;
        KLDocumentInterface* document = InternalTest::NewDocument();
        document->SetSize(canvas);
        QVERIFY(document->AddLayer(QStringLiteral("Red"), solid(canvas.width(), canvas.height(), WriterRed),
                                   QPoint(0, 0), 0, 1.0, 1));
        QVERIFY(document->AddLayer(QStringLiteral("Blue"), solid(half, canvas.height(), WriterBlue), QPoint(0, 0),
                                   0, 1.0, 1));
        const auto composed = [&] {
            const QImage composite =
                document->GetLayerQImage(0, QRect(QPoint(0, 0), canvas)).convertToFormat(QImage::Format_ARGB32);
            return !document->IsInBlending() && composite.size() == canvas && composite.pixel(0, 0) == WriterBlue &&
                   composite.pixel(canvas.width() - 1, 0) == WriterRed;
        };
        QTRY_VERIFY(composed());
        document->StopBlending();
        switch (edit)
        {
        case 1:
            QVERIFY(document->AddLayer(QStringLiteral("Green"), solid(half, canvas.height(), WriterGreen),
                                       QPoint(half, 0), 0, 1.0, 1));
            break;
        case 2:
            QVERIFY(document->SetVisible(1, false));
            break;
        case 3:
            document->SetLayerImage(1, solid(half, canvas.height(), WriterGreen));
            break;
        }
        const QString path = m_dir.filePath(QStringLiteral("thumbnail.varnx"));
        VNInternalIOWriter writer;
        writer.WriteDocument(document, path, QByteArray(), false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        InternalTest::ReleaseDocument(document);

        VNInternalIOReader reader;
        const QImage thumbnail = reader.ReadThumbnail(path).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(thumbnail.size(), canvas / 2);
        for (int y = 0; y < thumbnail.height(); ++y)
            for (int x = 0; x < thumbnail.width(); ++x)
            {
                const QRgb expected = x < thumbnail.width() / 2 ? left : right;
                if (thumbnail.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(thumbnail.pixel(x, y), 8, 16, QLatin1Char('0'))
                                         .arg(expected, 8, 16, QLatin1Char('0'))));
            }
    }

    // A workstation's pool has a thread for each of its many logical
    // processors, and each strip reads its rows out of the tiles on one of
    // them while the tile store has a fixed number of RAM blocks. A document
    // of several layers 10,000 pixels wide (79 tiles a row) still saves with
    // 64 and 128 pool threads and reopens with its pixels.
    void manyPoolThreads_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("64 threads") << 64;
        QTest::newRow("128 threads") << 128;
    }
    void manyPoolThreads()
    {
        QFETCH(int, threads);
        constexpr int Width = 10000;
        constexpr int Height = 768;
        KLDocumentInterface* document = InternalTest::NewDocument();
        document->SetSize(QSize(Width, Height));
        for (int layer = 1; layer <= 3; ++layer)
            QVERIFY(document->AddLayer(QStringLiteral("Layer %1").arg(layer),
                                       InternalTest::Pattern(Width, Height, layer, layer % 2 == 0)));
        QThreadPool* pool = QThreadPool::globalInstance();
        const int before = pool->maxThreadCount();
        pool->setMaxThreadCount(threads);
        const QString path = m_dir.filePath(QStringLiteral("wide.varnx"));
        VNInternalIOWriter writer;
        writer.WriteDocument(document, path, QByteArray(), false, nullptr);
        pool->setMaxThreadCount(before);
        QCOMPARE(writer.GetLastError(), 0);
        VNInternalIOReader reader;
        KLDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        InternalTest::CompareDocuments(document, read);
        InternalTest::ReleaseDocument(read);
        InternalTest::ReleaseDocument(document);
    }

    // A prompted save runs its job on a pool thread, and the job mostly
    // waits for the strips of its pictures: meanwhile the strips have every
    // pool thread. Each strip's rows are handed out only once as many strips
    // as the pool has threads read at once, which the job's own thread
    // would otherwise keep from happening; the job waits until the strips
    // that can start have started, so that it finds them running.
    void stripsHaveTheWaitingJobsThread_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("2 threads") << 2;
        QTest::newRow("4 threads") << 4;
    }
    void stripsHaveTheWaitingJobsThread()
    {
        QFETCH(int, threads);
        // 4097 filtered bytes a row: 255 rows a strip, three strips a thread.
        constexpr int Width = 1024;
        const int height = 255 * 3 * threads;
        QMutex mutex;
        QWaitCondition changed;
        int reading = 0;
        bool together = false;
        // One bound for every wait: a run where the strips never meet ends
        // once, with its rows.
        const QDeadlineTimer deadline(60000);
        const auto rows = [&](int first, int last, uchar* out) {
            QMutexLocker locker(&mutex);
            ++reading;
            together = together || reading >= threads;
            changed.wakeAll();
            while (!together && changed.wait(&mutex, deadline))
            {
            }
            --reading;
            locker.unlock();
            for (int y = first; y < last; ++y, out += Width * 4)
                std::memset(out, y % 251, Width * 4);
        };
        QThreadPool* pool = QThreadPool::globalInstance();
        const int before = pool->maxThreadCount();
        pool->setMaxThreadCount(threads);
        QByteArray png;
        QFuture<bool> job = QtConcurrent::run([&] {
            VNInternalPngEncoder::Options options;
            options.colourType = 6;
            VNInternalPngEncoder::Job encoding(rows, Width, height, options);
            {
                QMutexLocker locker(&mutex);
                while (!together && reading < threads - 1 && changed.wait(&mutex, deadline))
                {
                }
            }
            return encoding.Finish(png);
        });
        const bool encoded = job.result();
        pool->setMaxThreadCount(before);
        QVERIFY(encoded);
        QVERIFY(together);
        const QImage decoded = QImage::fromData(png, "PNG");
        QCOMPARE(decoded.size(), QSize(Width, height));
        for (const int y : {0, height / 2, height - 1})
            QCOMPARE(decoded.pixel(Width - 1, y), qRgba(y % 251, y % 251, y % 251, y % 251));
    }

    // The encoding reports 0, then the share of its strips joined, up to
    // 100; writing 2.5 MiB of encoded data reports 0, 40, 80, 100.
    void encoderProgress()
    {
        VNInternalIOWriter writer;
        KLDocumentInterface* document = InternalTest::NewDocument();
        QList<int> values;
        connect(&writer, &VNInternalIOWriter::WriteProgressChanged, this, [&values](int value) { values.append(value); });
        {
            VNInternalWriteProcessor job(&writer, document, QString());
            job.BeginProgress();
            QByteArray data;
            QVERIFY(job.EncodeRaster(InternalTest::Pattern(7, 4, 1, true), data));
            QVERIFY(data.startsWith("\x89PNG"));
            QCoreApplication::processEvents();
            QCOMPARE(values, (QList<int>{0, 100}));
        }
        values.clear();
        {
            QBuffer target;
            target.open(QIODevice::WriteOnly);
            VNInternalWriteProcessor job(&writer, document, QString());
            job.BeginProgress();
            QVERIFY(job.WriteRasterData(QByteArray(5 * 1048576 / 2, 'b'), &target));
            QCoreApplication::processEvents();
            QCOMPARE(values, (QList<int>{0, 40, 80, 100}));
            QCOMPARE(target.data().size(), 5 * 1048576 / 2);
        }
        InternalTest::ReleaseDocument(document);
        QVERIFY(WriterLeftovers().isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_InternalWriter)
#include "tst_internalwriter.moc"
