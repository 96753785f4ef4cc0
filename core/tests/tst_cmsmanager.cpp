// The colour profile registry: the RGB profiles of a folder in name order, with
// damaged and other-space profiles left out, and the working profile index.

#include "VNCMSManager.h"
#include "VNCMSProfile.h"

#include <QtCore/QDataStream>
#include <QtCore/QTemporaryDir>

namespace
{
// Gives an ICC s15Fixed16 number, with 16 bits after the binary point: 1.0 becomes 65536 and
// 0.9642 becomes 63189.8, rounded to 63190.
qint32 Fixed(double value)
{
    return qint32(std::lround(value * 65536.0));
}

// A small ICC profile: header, a white point and a description, which is
// enough to load and to report its colour space and name.
QByteArray MinimalProfile(const char* colourSpace, const char* deviceClass, const QByteArray& name)
{
    // The length is passed because the literal holds NUL bytes; without it the array would stop
    // after "desc".
    QByteArray description("desc\0\0\0\0", 8);
    {
        // QDataStream writes big-endian by default, which is the byte order ICC data needs. The
        // inner scope ends the stream before the array is extended directly.
        QDataStream s(&description, QIODevice::Append);
        // The count includes the closing NUL, so "Profile a" is stored as 10 bytes.
        s << quint32(name.size() + 1);
        s.writeRawData(name.constData(), name.size() + 1);
        s << quint32(0) << quint32(0) << quint16(0) << quint8(0);
    }
    description.append(67, '\0');
    // The white point follows directly and tag data must start on a 4-byte boundary. For "Grey"
    // the block is 95 bytes long here and grows to 96.
    while (description.size() % 4)
        description.append('\0');
    QByteArray whitePoint("XYZ \0\0\0\0", 8);
    {
        QDataStream s(&whitePoint, QIODevice::Append);
        s << Fixed(0.9642) << Fixed(1.0) << Fixed(0.8249);
    }
    // A 4-byte tag count and two 12-byte entries make 28 bytes, so the first tag's data starts at
    // 128 + 28 = 156.
    const quint32 tableSize = 4 + 2 * 12;
    QByteArray table;
    {
        QDataStream t(&table, QIODevice::WriteOnly);
        t << quint32(2);
        t.writeRawData("desc", 4);
        t << quint32(128 + tableSize) << quint32(description.size());
        t.writeRawData("wtpt", 4);
        // Offsets count from the start of the file and must match the order in which the parts are
        // joined at the end. With "Profile a" the description takes 100 bytes, so the white point
        // starts at 256.
        t << quint32(128 + tableSize + description.size()) << quint32(whitePoint.size());
    }
    QByteArray header;
    {
        QDataStream h(&header, QIODevice::WriteOnly);
        h << quint32(128 + tableSize + description.size() + whitePoint.size()) << quint32(0) << quint32(0x02100000);
        h.writeRawData(deviceClass, 4);
        h.writeRawData(colourSpace, 4);
        h.writeRawData("XYZ ", 4);
        for (int i = 0; i < 6; ++i)
            h << quint16(0);
        h.writeRawData("acsp", 4);
        h << quint32(0) << quint32(0) << quint32(0) << quint32(0) << quint64(0) << quint32(0);
        h << Fixed(0.9642) << Fixed(1.0) << Fixed(0.8249);
    }
    // The fields above fill 80 bytes; 48 zero bytes bring the header to its fixed 128, on which
    // the tag offsets rely.
    header.append(128 - header.size(), '\0');
    return header + table + description + whitePoint;
}

// A failed open is not reported here; the missing file shows up later as a wrong profile count.
// The file is closed on return, so the registry can read it at once.
void WriteProfile(const QTemporaryDir& dir, const char* fileName, const QByteArray& bytes)
{
    QFile file(dir.filePath(QLatin1String(fileName)));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
} // namespace

class TestCMSManager : public QObject
{
    Q_OBJECT
private slots:
    // The registry keeps its first list until it is released, so without this a test would see the
    // previous test's folder.
    void cleanup() { VNCMSManager::ReleaseInstance(); }

    void rgbProfilesInNameOrder()
    {
        QTemporaryDir dir;
        WriteProfile(dir, "a.icc", MinimalProfile("RGB ", "mntr", "Profile a"));
        WriteProfile(dir, "B.icm", MinimalProfile("RGB ", "mntr", "Profile B"));
        WriteProfile(dir, "c.ICC", MinimalProfile("RGB ", "mntr", "Profile c"));
        WriteProfile(dir, "print.icc", MinimalProfile("CMYK", "prtr", "Print"));
        WriteProfile(dir, "grey.icc", MinimalProfile("GRAY", "mntr", "Grey"));
        WriteProfile(dir, "damaged.icc", QByteArray("not a profile at all"));
        WriteProfile(dir, "notes.txt", MinimalProfile("RGB ", "mntr", "Not listed"));
        // A folder with a profile suffix must not be counted as a profile.
        QDir(dir.path()).mkdir(QStringLiteral("folder.icc"));

        VNCMSManager::InitInstance(QDir::toNativeSeparators(dir.path()));
        VNCMSManager* manager = VNCMSManager::GetInstance();
        QCOMPARE(manager->GetRGBProfileCount(), 3);
        QStringList names;
        for (int i = 0; i < manager->GetRGBProfileCount(); ++i)
            names << manager->GetRGBProfile(i).GetInfo();
        // Upper case sorts before lower case here, so B comes ahead of a.
        QVERIFY2(names.at(0).startsWith(QStringLiteral("Profile B")), qPrintable(names.join(',')));
        QVERIFY(names.at(1).startsWith(QStringLiteral("Profile a")));
        QVERIFY(names.at(2).startsWith(QStringLiteral("Profile c")));
        QVERIFY(manager->GetRGBProfile(-1).IsEmpty());
        QVERIFY(manager->GetRGBProfile(3).IsEmpty());

        // A second call keeps the first list; after a release the folder is read again.
        QTemporaryDir empty;
        VNCMSManager::InitInstance(empty.path());
        QCOMPARE(VNCMSManager::GetInstance()->GetRGBProfileCount(), 3);
        VNCMSManager::ReleaseInstance();
        QVERIFY(!VNCMSManager::GetInstance());
        // A missing folder still gives an instance, just one without profiles.
        VNCMSManager::InitInstance(empty.path() + QStringLiteral("/missing"));
        QCOMPARE(VNCMSManager::GetInstance()->GetRGBProfileCount(), 0);
    }

    void workingIndex()
    {
        QTemporaryDir dir;
        VNCMSManager::InitInstance(dir.path());
        VNCMSManager* manager = VNCMSManager::GetInstance();
        QCOMPARE(manager->GetWorkingRGBIndex(), -1);
        QSignalSpy changed(manager, &VNCMSManager::WorkingRGBIndexChanged);
        // The index is not checked against the list: 8 is stored although the folder is empty, and
        // looking it up gives an empty profile. Setting the same value again emits nothing.
        manager->SetWorkingRGBIndex(8);
        manager->SetWorkingRGBIndex(8);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 8);
        QCOMPARE(manager->GetWorkingRGBIndex(), 8);
        QVERIFY(manager->GetRGBProfile(manager->GetWorkingRGBIndex()).IsEmpty());
    }
};

VARNEX_TEST_MAIN(TestCMSManager)
#include "tst_cmsmanager.moc"
