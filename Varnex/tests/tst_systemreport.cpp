// The installation listing written into the log and the system report that
// packs the log for support.

#include "KLInstallationTree.h"
#include "KLSystemReport.h"
#include "KLVersion.h"
#include "VNExceptionHandling.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>

namespace
{
// The texts of the listing's log lines while it lives.
class ReportListingCapture
{
public:
    // Clearing comes before the handler is installed, so that lines from an earlier capture cannot
    // be taken for this one's.
    ReportListingCapture()
    {
        Texts().clear();
        m_previous = qInstallMessageHandler(&ReportListingCapture::Handle);
    }
    ~ReportListingCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& Texts()
    {
        // Qt takes a plain function as message handler, which cannot carry an object. The texts
        // are therefore static and shared, and two captures must not live at the same time.
        static QStringList texts;
        return texts;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        // Only a message with this marker is kept, cut down to the text behind it. Others are
        // dropped while the capture lives, since nothing is passed on to the previous handler.
        const QString marker = QStringLiteral("file=\"src\\KLInstallationTree\". ");
        const int at = message.indexOf(marker);
        if (at >= 0)
            Texts() << message.mid(at + marker.size());
    }
    QtMessageHandler m_previous = nullptr;
};

// A folder is made with its missing parents. A file is made empty and needs its folder to be there
// already, which is why the tests make the folder first.
bool ReportMake(const QString& path, bool folder)
{
    if (folder)
        return QDir().mkpath(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QString ReportListing(const QString& root)
{
    ReportListingCapture capture;
    ListInstallationTree(root, true);
    // The listing is expected as a single message. If nothing was captured, value(0) gives an
    // empty string, so the caller's comparison fails instead of an index running out of range.
    return ReportListingCapture::Texts().value(0);
}

QString ReportVersionLine()
{
    // The version is spelled out here and only the build number comes from the program, so a new
    // version number has to be entered here too.
    return QStringLiteral("Varnex version: 2.4.1 build: %1").arg(GetBuildNumber());
}

// The log file holds exactly these bytes.
bool ReportWriteLog(const QByteArray& bytes)
{
    QFile log(GetLogFileName());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, while an empty array passes as 0 == 0. The file is closed
    // when log goes out of scope, so the bytes are on disk before a report is built.
    return log.write(bytes) == bytes.size();
}

// The chunks of a report between its begin and end lines, unpacked.
QStringList ReportChunks(const QString& report, const QString& separator)
{
    const QStringList lines = report.split(separator);
    QStringList chunks;
    const int begin = lines.indexOf(QString(80, QLatin1Char('-')));
    for (int i = begin + 1; i < lines.size() && !lines.at(i).startsWith(QLatin1Char('-')); ++i)
        chunks << QString::fromUtf8(qUncompress(QByteArray::fromHex(lines.at(i).toLatin1())));
    return chunks;
}
} // namespace

// Checks the text of the installation listing and of the system report. The listing tests each
// build a tree in their own temporary folder, while the report tests share the log file of the run
// and set its contents first. Qt Test runs the slots in the order of their declaration:
// initTestCase must have opened the log, and reportOfRemovedLog, which deletes it, stands last.
class TestSystemReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The log of this run: the report reads it.
        QVERIFY(OpenLog());
        QVERIFY(!GetLogFileName().isEmpty());
    }

    void listingOfOneFileAndOneFolder()
    {
        QTemporaryDir folder;
        const QString root = folder.path();
        QVERIFY(ReportMake(root + QStringLiteral("/file.txt"), false));
        QVERIFY(ReportMake(root + QStringLiteral("/sub"), true));
        // The listing is framed by two line breaks on each side. Split at the breaks, that gives
        // two empty strings at either end, which the lists expected by the other tests contain.
        QCOMPARE(ReportListing(root), QStringLiteral("\n\n%1\n%1/file.txt\n%1/sub\n\n").arg(root));
    }

    void listingBreadthFirst()
    {
        QTemporaryDir folder;
        const QString r = folder.path();
        // The paths are made with b before a and the deepest first, so that the expected order
        // cannot come from the order of creation.
        for (const QString& path : {QStringLiteral("/b/b1/deep.txt"), QStringLiteral("/a/a1/x.txt"), QStringLiteral("/a/y.txt"),
                                    QStringLiteral("/top.txt"), QStringLiteral("/.hidden")})
        {
            // For "/top.txt" the folder part is "/", so this asks for the root again, and mkpath
            // succeeds on a folder that exists.
            QVERIFY(ReportMake(r + QFileInfo(path).path(), true));
            QVERIFY(ReportMake(r + path, false));
        }
        // Each folder is followed at once by its own files, and its subfolders wait until the
        // whole level is done: a and b come before a/a1 and b/b1. The hidden file must not appear.
        const QStringList expected{QString(), QString(), r, r + "/top.txt", r + "/a", r + "/a/y.txt", r + "/b",
                                   r + "/a/a1", r + "/a/a1/x.txt", r + "/b/b1", r + "/b/b1/deep.txt", QString(), QString()};
        QCOMPARE(ReportListing(r).split(QLatin1Char('\n')), expected);
    }

    void listingNeverWalksALinkCycle()
    {
        QTemporaryDir folder;
        const QString r = folder.path();
        QVERIFY(ReportMake(r + QStringLiteral("/sub"), true));
        QVERIFY(ReportMake(r + QStringLiteral("/sub/f.txt"), false));
        // This link closes the cycle: a walk that entered it would go on through sub/up/sub/up
        // without end.
        QVERIFY(QFile::link(r, r + QStringLiteral("/sub/up")));
        QVERIFY(QFile::link(r + QStringLiteral("/sub"), r + QStringLiteral("/side")));
        // The link to an ancestor is named but not entered; another link to
        // a folder is walked as written.
        const QStringList expected{QString(), QString(), r, r + "/side", r + "/side/f.txt", r + "/sub", r + "/sub/f.txt",
                                   r + "/side/up", r + "/sub/up", QString(), QString()};
        QCOMPARE(ReportListing(r).split(QLatin1Char('\n')), expected);
    }

    void listingOfBuildTreeWalksOnlyTheInstallation()
    {
        // A build tree holds the programs and resources beside its own
        // intermediate files; only the first are listed below the root.
        QTemporaryDir folder;
        const QString r = folder.path();
        for (const QString& path : {QStringLiteral("/bin/Varnex"), QStringLiteral("/Resources/styles/Warm.ini"),
                                    QStringLiteral("/core/CMakeFiles/core.dir/a.cpp.o"), QStringLiteral("/tests/x")})
        {
            QVERIFY(ReportMake(r + QFileInfo(path).path(), true));
            QVERIFY(ReportMake(r + path, false));
        }
        QVERIFY(ReportMake(r + QStringLiteral("/CMakeCache.txt"), false));
        // Nothing of core or tests may appear, while a file directly in the root is still listed.
        // Resources stands before bin because capitals sort first.
        const QStringList expected{QString(), QString(), r, r + "/CMakeCache.txt", r + "/Resources", r + "/bin",
                                   r + "/bin/Varnex", r + "/Resources/styles", r + "/Resources/styles/Warm.ini",
                                   QString(), QString()};
        QCOMPARE(ReportListing(r).split(QLatin1Char('\n')), expected);
    }

    void listingOfMissingRoot()
    {
        QTemporaryDir folder;
        const QString root = folder.filePath(QStringLiteral("missing"));
        // A root that does not exist is still named, with nothing below it, so the log shows which
        // folder was looked for.
        QCOMPARE(ReportListing(root), QStringLiteral("\n\n%1\n\n").arg(root));
    }

    void reportFrame_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::newRow("LF") << "\n";
        QTest::newRow("CRLF") << "\r\n";
    }

    // Runs once for each separator. The expected chunk is compared as hex text, so the compression
    // level of 9 matters here, although other levels would unpack to the same log. The separator
    // stands only between the lines of the report; the log's own line breaks are packed unchanged.
    void reportFrame()
    {
        QFETCH(QString, separator);
        const QByteArray log = QByteArrayLiteral("first line\nsecond line\n");
        QVERIFY(ReportWriteLog(log));
        const QString rule(80, QLatin1Char('-'));
        const QString chunk = QString::fromLatin1(qCompress(log, 9).toHex());
        const QString S = separator;
        const QString expected = "Log begin " + S + rule + S + chunk + S + rule + S + "Log end" + S + S + S
                                 + ReportVersionLine() + S;
        QCOMPARE(BuildSystemReport(separator), expected);
    }

    // An empty log gives no chunk line at all, so the two rules follow each other directly.
    void reportOfEmptyLog()
    {
        QVERIFY(ReportWriteLog(QByteArray()));
        const QString rule(80, QLatin1Char('-'));
        QCOMPARE(BuildSystemReport(QStringLiteral("\n")),
                 "Log begin \n" + rule + "\n" + rule + "\nLog end\n\n\n" + ReportVersionLine() + "\n");
    }

    void reportInTwoChunks()
    {
        // A chunk holds 5242880 characters (5 * 1024 * 1024), so one more character forces a
        // second chunk. That last one differs from the rest, so a lost or repeated tail would
        // show.
        QString text(5242881, QLatin1Char('a'));
        text[5242880] = QLatin1Char('z');
        QVERIFY(ReportWriteLog(text.toUtf8()));
        const QStringList chunks = ReportChunks(BuildSystemReport(QStringLiteral("\n")), QStringLiteral("\n"));
        QCOMPARE(chunks.size(), 2);
        QCOMPARE(chunks.at(0).size(), 5242880);
        QCOMPARE(chunks.join(QString()), text);
    }

    void reportKeepsCharacterAcrossChunks()
    {
        // A character of two UTF-16 units at the chunk border stays whole.
        QString text(5242879, QLatin1Char('a'));
        // The character takes the units 5242879 and 5242880, counted from 0, so a cut after
        // 5242880 units would split it, and neither half could be written as UTF-8 alone. Which
        // chunk receives it is left open.
        text += QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b");
        QVERIFY(ReportWriteLog(text.toUtf8()));
        const QStringList chunks = ReportChunks(BuildSystemReport(QStringLiteral("\n")), QStringLiteral("\n"));
        QCOMPARE(chunks.size(), 2);
        QCOMPARE(chunks.join(QString()), text);
    }

    void reportReadsUtf8WhateverTheLocale()
    {
        QTextCodec* locale = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        const QString text = QString::fromUtf8("\xC3\xA4\xF0\x9F\x98\x80\n");
        QVERIFY(ReportWriteLog(text.toUtf8()));
        const QStringList chunks = ReportChunks(BuildSystemReport(QStringLiteral("\n")), QStringLiteral("\n"));
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would run with the wrong codec.
        QTextCodec::setCodecForLocale(locale);
        QCOMPARE(chunks, QStringList{text});
    }

    void reportOfRemovedLog()
    {
        QVERIFY(QFile::remove(GetLogFileName()));
        // Without a log file the frame is left out as well: only a separator and the version line
        // remain.
        QCOMPARE(BuildSystemReport(QStringLiteral("\r\n")), "\r\n" + ReportVersionLine() + "\r\n");
    }
};

VARNEX_TEST_MAIN(TestSystemReport)
#include "tst_systemreport.moc"
