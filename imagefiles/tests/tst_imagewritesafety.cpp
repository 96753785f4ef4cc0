// A write never harms what is already there: failed and cancelled writes
// leave the earlier file with its bytes and mode and no temporary file; a
// link stays a link; something that is not a regular file is never replaced.
#include "ImageFilesTestSupport.h"
#include "ImageWriteTestSupport.h"
#include "ProgressGate.h"
#include "VNImageFilesWriter.h"
#include "VNPNGCompressionSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// What goes wrong in a row of the table.
enum class SafetyCase
{
    CancelDuringCopy,
    CancelDuringEncoding,
    UnknownSuffix,
    EmptyImage,
    FullDisk
};

namespace
{
int SafetyMode(const QString& path)
{
    struct stat status;
    // lstat looks at the path itself, so a link reports S_IFLNK and not the type of its target.
    // The value holds type and permission bits together: a regular file with mode 0640 gives
    // S_IFREG | 0640. A path that can't be examined gives -1, which matches no expected mode.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode) : -1;
}

QByteArray SafetyPNG(int level)
{
    VNPNGCompressionSettings record;
    record.m_compressionLevel = level;
    return record.Serialize();
}

// Lowers the largest file size the process may write, with the signal that
// would end the process ignored, for its lifetime.
class SafetyFileSizeLimit
{
public:
    explicit SafetyFileSizeLimit(rlim_t bytes)
    {
        // Ignored before the limit drops: with the default action, a write past the limit would
        // end the test process. Ignored, the write call fails with an error the writer can handle.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        // Only the soft limit changes. The hard limit stays as it was, so the destructor may raise
        // the soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order, so the signal is still ignored for as long as the
    // low limit applies.
    ~SafetyFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous;
    void (*m_handler)(int);
};
} // namespace

// QtTest stores table values in QVariant, which needs the enum known as a metatype. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SafetyCase)

class tst_ImageWriteSafety : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ImageFilesTest::InitEnvironment(); }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void failedWritesKeepTheFile_data()
    {
        QTest::addColumn<SafetyCase>("what");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        // The rows expect 4 after a cancel and 2 after the other failures.
        QTest::newRow("cancel during the copy") << SafetyCase::CancelDuringCopy << "keep.png" << 4;
        QTest::newRow("cancel during the encoding") << SafetyCase::CancelDuringEncoding << "keep.png" << 4;
        QTest::newRow("unknown suffix") << SafetyCase::UnknownSuffix << "keep.gif" << 2;
        QTest::newRow("empty image") << SafetyCase::EmptyImage << "keep.png" << 2;
        // A bitmap: ImageMagick's PNG coder leaks its quantum buffer when a
        // write fails inside it.
        QTest::newRow("full disk") << SafetyCase::FullDisk << "keep.bmp" << 2;
    }
    void failedWritesKeepTheFile()
    {
        QFETCH(SafetyCase, what);
        QFETCH(QString, name);
        QFETCH(int, result);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        const QByteArray earlier("earlier content of the target");
        WriteFile(path, earlier, 0640);
        // Taken once the earlier file exists, so a temporary file left by the write shows up as a
        // difference at the end.
        const QStringList entries = ImageWriteTest::FolderEntries(dir.path());

        VNImageFilesWriter writer;
        const bool cancelling = what == SafetyCase::CancelDuringCopy || what == SafetyCase::CancelDuringEncoding;
        // The job waits at its first position of the phase (the copy below 30)
        // until the cancel is given.
        const auto phase = [what, cancelling](int value) {
            // True when the position lies in the wanted phase. For CancelDuringCopy, 12 gives true
            // == true and matches, while 45 gives false == true and doesn't. For
            // CancelDuringEncoding, 45 gives false == false and matches. Rows that don't cancel
            // never match.
            return cancelling && (value < 30) == (what == SafetyCase::CancelDuringCopy);
        };
        // Declared after the writer, so it is destroyed first; its callback holds a reference to
        // the writer.
        const ImageFilesTest::ProgressGate gate(ImageFilesTest::ProgressGate::AtPosition(phase),
                                                [&writer] { writer.Cancel(); });
        const ImageWriteTest::Image image = what == SafetyCase::EmptyImage
                                                ? ImageWriteTest::Image()
                                                : ImageWriteTest::FromQImage(ImageWriteTest::Noise(1500, 1000));
        if (what == SafetyCase::FullDisk)
        {
            // The limit covers the whole process, so its block holds just the write and ends
            // before the checks. At 1500 by 1000 pixels, even one byte per pixel makes 1500000
            // bytes, far above 16384.
            const SafetyFileSizeLimit limit(16384);
            writer.WriteImage(image, QByteArray(), path, false, nullptr);
        }
        else
            writer.WriteImage(image, SafetyPNG(9), path, cancelling, nullptr);

        QCOMPARE(writer.GetLastError(), result);
        // Shows that the cancel came from the intended phase, and that the gate stayed idle in the
        // other rows.
        QCOMPARE(gate.Acted(), cancelling);
        QCOMPARE(ImageWriteTest::FileBytes(path), earlier);
        QCOMPARE(SafetyMode(path), int(S_IFREG | 0640));
        QCOMPARE(ImageWriteTest::FolderEntries(dir.path()), entries);
    }

    void replacedFileKeepsItsMode()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("replaced.png"));
        // 0604 is an unlikely default: a new file under the common umask 022 would get 0644.
        // Finding 0604 afterwards means the mode was carried over.
        WriteFile(path, "earlier", 0604);
        QCOMPARE(Write(path), 0);
        QVERIFY(ImageWriteTest::FileBytes(path).startsWith("\x89PNG"));
        QCOMPARE(SafetyMode(path), int(S_IFREG | 0604));
        QCOMPARE(ImageWriteTest::FolderEntries(dir.path()), QStringList{QStringLiteral("replaced.png")});
    }

    void linkStaysALink()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("files")));
        const QString target = dir.filePath(QStringLiteral("files/target.png"));
        const QString link = dir.filePath(QStringLiteral("link.png"));
        WriteFile(target, "earlier", 0600);
        // The link text is relative and counts from the folder of the link, not from the working
        // directory.
        QVERIFY(QFile::link(QStringLiteral("files/target.png"), link));
        QCOMPARE(Write(link), 0);
        QVERIFY(QFileInfo(link).isSymLink());
        // symLinkTarget returns an absolute path, so the relative link compares equal to the full
        // target path.
        QCOMPARE(QFile::symLinkTarget(link), target);
        QVERIFY(ImageWriteTest::FileBytes(target).startsWith("\x89PNG"));
        QCOMPARE(SafetyMode(target), int(S_IFREG | 0600));
        // The folder of the target is checked, as a temporary file may be made beside the real
        // file and not beside the link.
        QCOMPARE(ImageWriteTest::FolderEntries(dir.filePath(QStringLiteral("files"))),
                 QStringList{QStringLiteral("target.png")});
    }

    void onlyRegularFilesAreReplaced_data()
    {
        // Holds a file type bit pattern, so it compares directly with the masked mode after the
        // write.
        QTest::addColumn<int>("kind");
        QTest::newRow("folder") << int(S_IFDIR);
        QTest::newRow("pipe") << int(S_IFIFO);
        QTest::newRow("link to a pipe") << int(S_IFLNK);
    }
    void onlyRegularFilesAreReplaced()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("target.png"));
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        if (kind == int(S_IFDIR))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target.png")));
        else
        {
            // A pipe nobody reads: opening it for writing would block.
            QCOMPARE(::mkfifo(QFile::encodeName(kind == int(S_IFIFO) ? path : pipe).constData(), 0600), 0);
            // In this row the pipe has its own name and target.png is the link to it; in the plain
            // pipe row target.png is itself the pipe.
            if (kind == int(S_IFLNK))
                QVERIFY(QFile::link(pipe, path));
        }
        const QStringList entries = ImageWriteTest::FolderEntries(dir.path());
        ImageWriteTest::WriteLog log;
        QCOMPARE(Write(path), 2);
        // The type is read without following links, so a link replaced by a regular file would
        // show S_IFREG here.
        QCOMPARE(SafetyMode(path) & S_IFMT, kind);
        QCOMPARE(ImageWriteTest::FolderEntries(dir.path()), entries);
        QCOMPARE(log.Count(QStringLiteral("is not a regular file and is not replaced.")), 1);
    }

    void missingOrUnusableFolders_data()
    {
        QTest::addColumn<QString>("name");
        // The second row uses file.txt, which the test creates as a regular file, as if it were a
        // folder.
        QTest::newRow("missing folder") << "missing/image.png";
        QTest::newRow("folder is a file") << "file.txt/image.png";
    }
    void missingOrUnusableFolders()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteFile(dir.filePath(QStringLiteral("file.txt")), "text", 0644);
        ImageWriteTest::WriteLog log;
        QCOMPARE(Write(dir.filePath(name)), 2);
        // Also shows that the writer doesn't create the missing folder.
        QCOMPARE(ImageWriteTest::FolderEntries(dir.path()), QStringList{QStringLiteral("file.txt")});
        QCOMPARE(log.Count(QStringLiteral("src\\VNImageFilesWriteProcessor")), 1);
    }

private:
    // A failed check returns from this helper only: QtTest records the failure, but the calling
    // test runs on.
    static void WriteFile(const QString& path, const QByteArray& bytes, int mode)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
        // Set explicitly because the mode given at creation depends on the umask.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }

    // Writes a small image with empty settings through a fresh writer and returns its error code;
    // 0 means success.
    static int Write(const QString& path)
    {
        VNImageFilesWriter writer;
        writer.WriteImage(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(40, 30, 255)), QByteArray(), path,
                          false, nullptr);
        return writer.GetLastError();
    }
};

VARNEX_TEST_MAIN(tst_ImageWriteSafety)
#include "tst_imagewritesafety.moc"
