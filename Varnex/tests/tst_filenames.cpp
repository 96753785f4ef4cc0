// The "Open file" message form, the build number and the system name table.

#include "KLDistributor.h"
#include "KLFileNames.h"
#include "KLVersion.h"

#include <QtCore/QDataStream>
#include <QtTest/QtTest>

namespace
{
// versionTable and userAgent fill these three before they install the two functions below as the
// version source, so one pair of functions can answer differently for each row.
int g_fileNamesMajor = 0;
int g_fileNamesMinor = 0;
bool g_fileNamesServer = false;

// The build is fixed at 7601 so that the expected log lines can end in it. Returning true says a
// version was found; noWindowsVersion installs a source that returns false instead.
bool FileNamesVersion(int* major, int* minor, int* build)
{
    *major = g_fileNamesMajor;
    *minor = g_fileNamesMinor;
    *build = 7601;
    return true;
}

bool FileNamesServer()
{
    return g_fileNamesServer;
}
} // namespace

class TestFileNames : public QObject
{
    Q_OBJECT
private slots:
    void packedBytes()
    {
        // The null string is packed as the length ffffffff, where an empty one would have the
        // length 0. Only the comparison of the bytes shows this, as QString counts null and empty
        // as equal when the list is compared after unpacking.
        const QByteArray bytes = PackFileNames({QStringLiteral("/a"), QString()});
        // count 2, "/a" as 4 bytes of UTF-16 big-endian, a null string.
        QCOMPARE(bytes.toHex(), QByteArray("00000002" "00000004002f0061" "ffffffff"));
        QCOMPARE(UnpackFileNames(bytes), (QStringList{QStringLiteral("/a"), QString()}));
    }

    void oddData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("names");
        // The count at the front is only a claim: names are taken while whole ones can be read,
        // and those read before the data fails are kept.
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("count only") << QByteArray::fromHex("7fffffff") << QStringList();
        QTest::newRow("huge count, one name") << QByteArray::fromHex("7fffffff" "00000002" "0078")
                                              << QStringList{QStringLiteral("x")};
        // The second name claims 8 bytes but 2 follow, so it is dropped and "x" before it stays.
        QTest::newRow("cut mid-name") << QByteArray::fromHex("00000002" "00000002" "0078" "00000008" "0079")
                                      << QStringList{QStringLiteral("x")};
        // Three bytes cannot be whole UTF-16 units of two bytes each, so the name is refused
        // although all its bytes are there.
        QTest::newRow("odd name length") << QByteArray::fromHex("00000001" "00000003" "007800") << QStringList();
    }
    void oddData()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, names);
        QCOMPARE(UnpackFileNames(data), names);
    }

    void versionAndBuild()
    {
        QCOMPARE(g_VarnexVersion, QStringLiteral("2.4.1"));
        QCOMPARE(GetBuildNumber(), QStringLiteral("7427"));
    }

    void noWindowsVersion()
    {
        // With no version to be had the code is 0, the product type still reads 1, and the name
        // falls back to the same "Unknown" that an unmapped version gets.
        SetSystemVersionSource(KLSystemVersionSource{[](int*, int*, int*) { return false; }, [] { return false; }});
        QCOMPARE(GetWindowsVersion(), 0);
        QCOMPARE(GetWindowsProductType(), 1);
        QCOMPARE(GetOSName(GetWindowsVersion(), GetWindowsProductType()), QStringLiteral("Unknown"));
    }

    void versionTable_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("server");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("10.0") << 10 << 0 << false << 12 << QStringLiteral("Windows10");
        // The server flag matters for the name: 6.1 without it is the Windows7 that userAgent
        // expects.
        QTest::newRow("6.1 server") << 6 << 1 << true << 8 << QStringLiteral("Windows7Server");
        QTest::newRow("5.2") << 5 << 2 << false << 4 << QStringLiteral("WindowsXPSP3");
        QTest::newRow("7.0") << 7 << 0 << false << 0 << QStringLiteral("Unknown");
    }
    void versionTable()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, server);
        QFETCH(int, code);
        QFETCH(QString, name);
        g_fileNamesMajor = major;
        g_fileNamesMinor = minor;
        g_fileNamesServer = server;
        // Setting the source has to come first in each row: the row expects its own name although
        // the row before left one kept.
        SetSystemVersionSource(KLSystemVersionSource{FileNamesVersion, FileNamesServer});
        // QtTest fails the function when an announced message does not come, so this also checks
        // that the version is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Version %1\\.%2 build 7601$").arg(major).arg(minor)));
        QCOMPARE(GetWindowsVersion(), code);
        QCOMPARE(GetOSName(code, GetWindowsProductType()), name);
        // The name is kept whatever later calls pass.
        QCOMPARE(GetOSName(1, 1), name);
        if (code == 0)
        {
            // An unmapped version is not kept: the next call asks and logs again.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Version 7\\.0 build 7601$")));
            QCOMPARE(GetWindowsVersion(), 0);
        }
        else
        {
            QCOMPARE(GetWindowsVersion(), code);
        }
    }

    void userAgent()
    {
        g_fileNamesMajor = 6;
        g_fileNamesMinor = 1;
        g_fileNamesServer = false;
        SetSystemVersionSource(KLSystemVersionSource{FileNamesVersion, FileNamesServer});
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Version 6\\.1 build 7601$")));
        // Building the agent string asks for the version, which is why the log line is announced
        // before this call. The pattern leaves only the fourth field after the bracket open, as
        // long as it has no semicolon or underscore.
        const QByteArray agent = GetUserAgent();
        QVERIFY2(QRegularExpression(QStringLiteral("^Varnex/2\\.4\\.1 \\(Varnex; Windows7; 0; [^;_]*; Varnex\\)$"))
                     .match(QString::fromLatin1(agent))
                     .hasMatch(),
                 agent.constData());
    }
};

VARNEX_TEST_MAIN(TestFileNames)
#include "tst_filenames.moc"
