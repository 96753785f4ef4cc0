// The export resolution and size tables: first start from the shipped
// defaults, reading user copies, sorted and indexed changes with their
// signals, and saving after every change.

#include "KLExportResolutions.h"
#include "KLExportSizes.h"
#include "VNApplication.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

namespace
{
// The 19 entries have indexes 0 to 18 and rise by width, then height. The index checks below
// depend on this order and count.
QList<QSize> DefaultResolutions()
{
    return {{800, 600},   {1024, 768},  {1152, 864},  {1176, 664},  {1280, 720},  {1280, 768},  {1280, 800},
            {1280, 1024}, {1360, 768},  {1366, 768},  {1400, 1050}, {1440, 900},  {1600, 900},  {1600, 1200},
            {1680, 1050}, {1768, 992},  {1920, 1080}, {2048, 1152}, {2560, 1440}};
}

QList<qint64> DefaultSizes()
{
    // Nine sizes in bytes, from 256 KiB at index 0 to 10 MiB at index 8.
    return {262144, 524288, 1048576, 2097152, 3145728, 4194304, 5242880, 7340032, 10485760};
}

// A user copy of the resolutions with the given keys of the group.
QString WriteResolutionCopy(const QTemporaryDir& dir, const QMap<QString, QString>& keys, bool withVersion = true)
{
    // The settings object is destroyed on return, which writes the file, so a caller can load the
    // path straight away. Without the version key the table treats the copy as unusable and takes
    // the defaults.
    const QString path = dir.filePath(QStringLiteral("resolutions.ini"));
    QSettings copy(path, QSettings::IniFormat);
    if (withVersion)
        copy.setValue(QStringLiteral("Version"), QStringLiteral("2.3.0"));
    for (auto key = keys.begin(); key != keys.end(); ++key)
        copy.setValue(QStringLiteral("Resolutions/") + key.key(), key.value());
    return path;
}

// Reads the file itself rather than the table in memory, so stale keys show up. The keys are
// sorted as numbers, because as text "10" would come before "2".
QStringList GroupKeys(const QString& path, const QString& group)
{
    QSettings copy(path, QSettings::IniFormat);
    copy.beginGroup(group);
    QStringList keys = copy.childKeys();
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return keys;
}
} // namespace

class TestExportTables : public QObject
{
    Q_OBJECT
private slots:
    // Has to stay the first slot: the tables are shared by the whole process, and later tests load
    // other files into them.
    void firstStartWritesTheDefaults()
    {
        // The application object loaded both tables from a user folder without copies.
        QCOMPARE(KLExportResolutions::GetList(), DefaultResolutions());
        QCOMPARE(KLExportSizes::GetList(), DefaultSizes());
        const QString folder = VNApplication::GetUserDataFolder();
        QSettings resolutions(folder + QStringLiteral("/exportandshareresolution.ini"), QSettings::IniFormat);
        QCOMPARE(resolutions.value(QStringLiteral("Version")).toString(), QStringLiteral("2.3.0"));
        QCOMPARE(resolutions.value(QStringLiteral("Resolutions/18")).toString(), QStringLiteral("2560x1440"));
        QSettings sizes(folder + QStringLiteral("/exportandsharesize.ini"), QSettings::IniFormat);
        QCOMPARE(sizes.value(QStringLiteral("Version")).toString(), QStringLiteral("2.3.0"));
        QCOMPARE(sizes.value(QStringLiteral("Sizes/8")).toLongLong(), qint64(10485760));
    }

    void readingUserCopies_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<QSize>>("expected");
        // A copy that has a version but no entries is a valid empty table; the defaults do not
        // come back.
        QTest::newRow("empty group") << QStringList() << QList<QSize>();
        QTest::newRow("blanks") << QStringList{QStringLiteral(" 1920 x 1080 ")} << QList<QSize>{{1920, 1080}};
        // A side may be 10000 but not 10001 or 0, and the two spellings of 640 by 480 give a
        // single entry. A bad value is only passed over: the last one, at key 6, is still read,
        // whereas a missing key would end the table.
        QTest::newRow("invalid values are skipped")
            << QStringList{QStringLiteral("640x480"), QStringLiteral("640X480"), QStringLiteral("0x600"),
                           QStringLiteral("10001x10"), QStringLiteral("1x2x3"), QStringLiteral("wide"),
                           QStringLiteral("10000x10000")}
            << QList<QSize>{{640, 480}, {10000, 10000}};
    }

    void readingUserCopies()
    {
        QFETCH(QStringList, values);
        QFETCH(QList<QSize>, expected);
        QTemporaryDir dir;
        QMap<QString, QString> keys;
        for (int i = 0; i < values.size(); ++i)
            keys.insert(QString::number(i), values.at(i));
        KLExportResolutions::Load(WriteResolutionCopy(dir, keys));
        QCOMPARE(KLExportResolutions::GetList(), expected);
    }

    // Keys 0, 1 and 3 are present, so reading stops at the missing 2 and 4000x3000 is never
    // loaded.
    void gapEndsTheTableAndNeverComesBack()
    {
        QTemporaryDir dir;
        const QString path = WriteResolutionCopy(
            dir, {{QStringLiteral("0"), QStringLiteral("800x600")}, {QStringLiteral("1"), QStringLiteral("1024x768")},
                  {QStringLiteral("3"), QStringLiteral("4000x3000")}});
        KLExportResolutions::Load(path);
        QCOMPARE(KLExportResolutions::GetList(), (QList<QSize>{{800, 600}, {1024, 768}}));
        // Growing the table past the gap must not revive the stale entry behind it.
        KLExportResolutions::Add(2, QSize(1100, 800));
        // Saving the added entry as key 2 closes the gap, so key 3 must be gone from the file by
        // now. If it stayed, the next load would read 4000x3000 as a fourth entry.
        QCOMPARE(GroupKeys(path, QStringLiteral("Resolutions")),
                 (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
        KLExportResolutions::Load(path);
        QCOMPARE(KLExportResolutions::GetList(), (QList<QSize>{{800, 600}, {1024, 768}, {1100, 800}}));
    }

    void copyWithoutVersionGetsTheDefaults()
    {
        QTemporaryDir dir;
        QMap<QString, QString> keys;
        // With 25 entries against 19 defaults, keys 19 to 24 would remain in the file if saving
        // only overwrote the keys it needs.
        for (int i = 0; i < 25; ++i)
            keys.insert(QString::number(i), QStringLiteral("100x100"));
        const QString path = WriteResolutionCopy(dir, keys, false);
        KLExportResolutions::Load(path);
        QCOMPARE(KLExportResolutions::GetList(), DefaultResolutions());
        QCOMPARE(GroupKeys(path, QStringLiteral("Resolutions")).size(), 19);
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Version")).toString(),
                 QStringLiteral("2.3.0"));
    }

    void sortedAddGoesAfterEqualKeys()
    {
        QTemporaryDir dir;
        // No such file exists yet, so the table starts from the 19 defaults.
        KLExportResolutions::Load(dir.filePath(QStringLiteral("r.ini")));
        QSignalSpy inserted(KLExportResolutions::GetInstance(), &KLExportResolutions::Inserted);
        // Only the width decides the place. The defaults of width 1280 sit at 4 to 7, so 1280x600
        // goes to 8, behind them all, though it is the lowest of them.
        QCOMPARE(KLExportResolutions::Add(QSize(1280, 600)), 8);
        QCOMPARE(KLExportResolutions::Get(8), QSize(1280, 600));
        QCOMPARE(KLExportResolutions::Add(QSize(3000, 2000)), 20);
        QCOMPARE(KLExportResolutions::Add(QSize(10, 10)), 0);
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(inserted.at(0).at(0).toInt(), 8);

        const QString sizesPath = dir.filePath(QStringLiteral("s.ini"));
        KLExportSizes::Load(sizesPath);
        // 1048576 is already at index 2, so the equal value goes to 3; duplicates are allowed.
        QCOMPARE(KLExportSizes::Add(1048576), 3);
        QCOMPARE(KLExportSizes::Add(1), 0);
        // The cast comes before the shift because 1 << 40 does not fit an int. Loading the file
        // again shows that a value beyond 32 bits survives saving.
        QCOMPARE(KLExportSizes::Add(qint64(1) << 40), 11);
        KLExportSizes::Load(sizesPath);
        QCOMPARE(KLExportSizes::GetSize(), 12);
        QCOMPARE(KLExportSizes::Get(11), qint64(1) << 40);
    }

    void indexedChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        KLExportSizes::Load(path);
        KLExportSizes* table = KLExportSizes::GetInstance();
        QSignalSpy inserted(table, &KLExportSizes::Inserted);
        QSignalSpy changed(table, &KLExportSizes::Changhed);
        QSignalSpy removed(table, &KLExportSizes::Removed);

        // An index outside the table is moved to the nearest end. Here -5 inserts at 0, and 100
        // appends at 10 because the table then holds ten entries.
        KLExportSizes::Add(-5, 7);
        QCOMPARE(inserted.takeFirst().at(0).toInt(), 0);
        KLExportSizes::Add(100, 8);
        QCOMPARE(inserted.takeFirst().at(0).toInt(), 10);
        QCOMPARE(KLExportSizes::Get(0), qint64(7));
        QCOMPARE(KLExportSizes::Get(10), qint64(8));

        // Writing the value already there gives no signal. Index 11 is one past the end of the
        // eleven entries and is ignored, unlike in Add, so only the last Set counts.
        KLExportSizes::Set(0, 7);
        QCOMPARE(changed.count(), 0);
        KLExportSizes::Set(11, 9);
        KLExportSizes::Set(0, 9);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 0);
        KLExportSizes::Load(path);
        QCOMPARE(KLExportSizes::Get(0), qint64(9));

        // Each removal moves the rest down, so index 0 takes out 9 and then the four smallest
        // defaults. Five defaults and the appended 8 remain, with 8 at index 5.
        for (int i = 0; i < 5; ++i)
            KLExportSizes::Remove(0);
        // Removing at -1 or one past the end does nothing and emits nothing, so the count of
        // signals stays at five.
        KLExportSizes::Remove(-1);
        KLExportSizes::Remove(KLExportSizes::GetSize());
        QCOMPARE(removed.count(), 5);
        QCOMPARE(KLExportSizes::GetSize(), 6);
        // The user copy holds no key beyond the new count.
        QCOMPARE(GroupKeys(path, QStringLiteral("Sizes")).size(), 6);
        KLExportSizes::Load(path);
        QCOMPARE(KLExportSizes::GetSize(), 6);
        QCOMPARE(KLExportSizes::Get(5), qint64(8));
    }

    void badIndexThrows()
    {
        QTemporaryDir dir;
        KLExportResolutions::Load(dir.filePath(QStringLiteral("r.ini")));
        KLExportSizes::Load(dir.filePath(QStringLiteral("s.ini")));
        // Tests the two indexes just outside the range. Reading throws there, while Set and Remove
        // ignore such an index.
        for (int index : {-1, KLExportResolutions::GetSize()})
        {
            try
            {
                KLExportResolutions::Get(index);
                QFAIL("no exception");
            }
            catch (const std::out_of_range& e)
            {
                QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("resolution index is out of range"));
            }
        }
        QVERIFY_EXCEPTION_THROWN(KLExportSizes::Get(KLExportSizes::GetSize()), std::out_of_range);
    }
};

VARNEX_TEST_MAIN(TestExportTables)
#include "tst_exporttables.moc"
