// The recent files list: limited, most recent first, stored in the user values
// in its exact byte form and restored at start.

#include "VNApplication.h"
#include "VNRecentManager.h"

#include <QtCore/QTemporaryDir>

namespace
{
// The stored form: a big-endian 32-bit count, then each path as a 32-bit byte
// length and its UTF-16 code units.
QByteArray StoredForm(const QStringList& paths)
{
    QByteArray bytes;
    // Writes the highest byte first: 2 becomes 00 00 00 02.
    auto appendInt = [&bytes](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xFF));
    };
    appendInt(quint32(paths.size()));
    for (const QString& path : paths)
    {
        // The length counts bytes, not characters: "/a" gives 4, followed by 00 2F 00 61.
        // QDataStream uses the same layout for a list of strings by default.
        appendInt(quint32(path.size() * 2));
        for (QChar c : path)
        {
            bytes.append(char(c.unicode() >> 8));
            bytes.append(char(c.unicode() & 0xFF));
        }
    }
    return bytes;
}

// Reads the stored bytes past the recent manager, so a test sees what was written and not what the
// manager holds.
QByteArray StoredRecentFiles()
{
    return VNApplication::GetUserValue(QStringLiteral("RecentFiles")).toByteArray();
}
} // namespace

// The list lives in a single instance and in the user values. InitInstance reads the values and
// ReleaseInstance writes them, so a test has to set them before the first and must not expect its
// own to survive the second.
class TestRecentManager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Removed here at the start, because releasing the instance in cleanup writes the list and
        // limit of the test before.
        QFile::remove(VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini"));
        // The files must really exist, as restoring drops paths without a file. c.jpg and C.jpg
        // are two files on a case-sensitive file system.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "C.jpg"})
        {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void cleanup() { VNRecentManager::ReleaseInstance(); }

    void limitedAndStoredInByteForm()
    {
        VNApplication::SetUserValue(QStringLiteral("RecentLimit"), 2);
        VNRecentManager::InitInstance();
        QCOMPARE(VNRecentManager::GetRecentLimit(), 2);
        QSignalSpy changed(VNRecentManager::GetInstance(), &VNRecentManager::RecentChanged);
        // With a limit of 2 the list goes from a to b, a and then to c, b; the oldest entry falls
        // out.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            VNRecentManager::Add(Path(name));
        QCOMPARE(changed.count(), 3);
        const QStringList expected{Path("c.jpg"), Path("b.jpg")};
        QCOMPARE(VNRecentManager::GetRecent(), expected);
        QCOMPARE(StoredRecentFiles(), StoredForm(expected));
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("RecentLimit")).toInt(), 2);

        // The first entry again: no signal, nothing written.
        VNApplication::SetUserValue(QStringLiteral("RecentFiles"), QByteArray("marker"));
        VNRecentManager::Add(Path("c.jpg"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(StoredRecentFiles(), QByteArray("marker"));
    }

    void movesToFrontAndKeepsCase()
    {
        VNRecentManager::InitInstance();
        // The limit when no value is stored.
        QCOMPARE(VNRecentManager::GetRecentLimit(), 10);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "C.jpg"})
            VNRecentManager::Add(Path(name));
        // The five calls gave C, d, c, b, a. Adding b again moves it to the front without a second
        // entry, while c and C stay separate.
        VNRecentManager::Add(Path("b.jpg"));
        QCOMPARE(VNRecentManager::GetRecent(),
                 (QStringList{Path("b.jpg"), Path("C.jpg"), Path("d.jpg"), Path("c.jpg"), Path("a.jpg")}));

        // Lowering the limit keeps the newest; raising it emits nothing.
        QSignalSpy changed(VNRecentManager::GetInstance(), &VNRecentManager::RecentChanged);
        VNRecentManager::SetRecentListLimit(3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(VNRecentManager::GetRecent(), (QStringList{Path("b.jpg"), Path("C.jpg"), Path("d.jpg")}));
        VNRecentManager::SetRecentListLimit(8);
        // A negative limit is ignored, so the 8 set just before remains.
        VNRecentManager::SetRecentListLimit(-1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(VNRecentManager::GetRecentLimit(), 8);
    }

    void restoredAtStart()
    {
        // A stored list longer than the limit is cut before missing files drop out.
        VNApplication::SetUserValue(QStringLiteral("RecentLimit"), 3);
        // The limit of 3 first leaves a, gone and b, and then gone.jpg drops out as it has no
        // file. c.jpg exists but does not move up into the free place.
        VNApplication::SetUserValue(QStringLiteral("RecentFiles"),
                                    StoredForm({Path("a.jpg"), Path("gone.jpg"), Path("b.jpg"), Path("c.jpg")}));
        VNRecentManager::InitInstance();
        QCOMPARE(VNRecentManager::GetRecent(), (QStringList{Path("a.jpg"), Path("b.jpg")}));

        // Released, the list and the limit are written once more and read back.
        VNRecentManager::SetRecentListLimit(5);
        VNRecentManager::ReleaseInstance();
        QCOMPARE(StoredRecentFiles(), StoredForm({Path("a.jpg"), Path("b.jpg")}));
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("RecentLimit")).toInt(), 5);
        VNRecentManager::InitInstance();
        QCOMPARE(VNRecentManager::GetRecent(), (QStringList{Path("a.jpg"), Path("b.jpg")}));
    }

    void brokenOrDisabledList()
    {
        // Two bytes are too short for the count, and the result is an empty list. The length is
        // given because a zero byte would otherwise end the text at once.
        VNApplication::SetUserValue(QStringLiteral("RecentFiles"), QByteArray("\x00\x00", 2));
        VNRecentManager::InitInstance();
        QVERIFY(VNRecentManager::GetRecent().isEmpty());
        // Released before the next values are set, since the release would write its own list and
        // limit over them.
        VNRecentManager::ReleaseInstance();

        // A limit of 0 switches the list off: the stored entry is not restored and a new one is
        // not taken.
        VNApplication::SetUserValue(QStringLiteral("RecentLimit"), 0);
        VNApplication::SetUserValue(QStringLiteral("RecentFiles"), StoredForm({Path("a.jpg")}));
        VNRecentManager::InitInstance();
        QVERIFY(VNRecentManager::GetRecent().isEmpty());
        VNRecentManager::Add(Path("b.jpg"));
        QVERIFY(VNRecentManager::GetRecent().isEmpty());
    }

private:
    // The files sit in one folder for the whole class, so a name gives the same path in all the
    // tests.
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
};

VARNEX_TEST_MAIN(TestRecentManager)
#include "tst_recentmanager.moc"
