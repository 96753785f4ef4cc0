// The parameter records of hue and saturation and of colour balance: their
// byte forms, values read back as written, and damaged records (cut at every
// offset, a foreign tag, another version, out-of-range tone ranges) read as
// the defaults with the record's read error logged.
#include "KLColorBalanceWidget.h"
#include "KLHueSaturationWidget.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtTest/QtTest>

#include <functional>

namespace
{
using HSParams = KLHueSaturationWidget::Params;
using CBParams = KLColorBalanceWidget::Params;

// Tags stand in the record as plain characters, with no length before them and no zero after: 23
// bytes here, 22 for colour balance. The version is part of the tag.
const QByteArray ToneHSTag = QByteArrayLiteral("VNHueSaturation 1.00000");
const QByteArray ToneCBTag = QByteArrayLiteral("VNColorBalance 1.00000");

// Builds a record by hand: the tag, then each field as four bytes, high byte first, which is
// QDataStream's default order. Append mode makes the fields follow the tag instead of being
// written over it.
QByteArray ToneInts(const QByteArray& tag, const QVector<qint32>& fields)
{
    QByteArray bytes = tag;
    QDataStream stream(&bytes, QIODevice::Append);
    for (qint32 field : fields)
        stream << field;
    return bytes;
}

// Reads the bytes with the record's stream operator and writes what it got.
template <class Params>
QByteArray ToneRoundTrip(const QByteArray& bytes)
{
    // Starts at the defaults, so a field left over from a half-read record shows up in the bytes
    // written back.
    Params params;
    QDataStream in(bytes);
    in >> params;
    QByteArray written;
    QDataStream out(&written, QIODevice::WriteOnly);
    out << params;
    return written;
}

// Any name other than "hs" is taken as colour balance.
QByteArray ToneRoundTripOf(const QString& record, const QByteArray& bytes)
{
    return record == QLatin1String("hs") ? ToneRoundTrip<HSParams>(bytes) : ToneRoundTrip<CBParams>(bytes);
}

// Must be called before the code that logs: QtTest fails the test if the announced message never
// comes. Date, time and line number may vary, while path and text are escaped and must match
// exactly.
void ToneExpectLog(const QString& path, const QString& text)
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Build date=.*, time=.*\\. Line=\\d+, file=\"") +
                                                        QRegularExpression::escape(path) + QStringLiteral("\"\\. ") +
                                                        QRegularExpression::escape(text) + QStringLiteral("$")));
}

// A device that takes only so many bytes.
class ToneShortDevice : public QIODevice
{
public:
    // Opens itself, since a QDataStream can write only to an open device.
    explicit ToneShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // Takes what fits and reports a short count, then fails once nothing fits. With room for
        // 26 bytes, a 22-byte tag leaves 4, the first field uses those, and the next write returns
        // -1.
        const qint64 taken = qMin(length, m_room);
        m_room -= taken;
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 m_room;
};
} // namespace

class TestToneRecords : public QObject
{
    Q_OBJECT
private slots:
    // The records are written while the table is built, so written() only compares bytes. Each
    // lambda runs on the spot and therefore sees the values set just above it.
    void written_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        HSParams hs;
        QTest::newRow("hs defaults") << [&] {
            QByteArray b;
            QDataStream s(&b, QIODevice::WriteOnly);
            s << HSParams();
            return b;
        }() << ToneHSTag + QByteArray(16, '\0');
        hs.hue = 359;
        hs.saturation = -100;
        hs.lightness = 100;
        hs.colorize = true;
        // Spelled out in hexadecimal to pin the byte order without help from ToneInts(): 0x167 is
        // 359, 0xffffff9c is -100, 0x64 is 100, and colorize takes a full four bytes as 1.
        QTest::newRow("hs values") << [&] {
            QByteArray b;
            QDataStream s(&b, QIODevice::WriteOnly);
            s << hs;
            return b;
        }() << ToneHSTag + QByteArray::fromHex("00000167ffffff9c0000006400000001");
        CBParams cb;
        // Luminosity is preserved (1) and the tone range is 2 by default; the 36 zero bytes are
        // the nine shifts.
        QTest::newRow("cb defaults") << [&] {
            QByteArray b;
            QDataStream s(&b, QIODevice::WriteOnly);
            s << CBParams();
            return b;
        }() << ToneCBTag + QByteArray::fromHex("0000000100000002") + QByteArray(36, '\0');
        cb.preserveLuminosity = false;
        cb.toneRange = 3;
        // Nine different values, so the row below also proves that the three arrays are written
        // one after another and not interleaved.
        for (int i = 0; i < 3; ++i)
        {
            cb.cyanRed[i] = 1 + i;
            cb.magentaGreen[i] = -10 - i;
            cb.yellowBlue[i] = 100 - i;
        }
        QTest::newRow("cb values: flag and tone range first") << [&] {
            QByteArray b;
            QDataStream s(&b, QIODevice::WriteOnly);
            s << cb;
            return b;
        }() << ToneInts(ToneCBTag, {0, 3, 1, 2, 3, -10, -11, -12, 100, 99, 98});
    }

    void written()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(bytes, expected);
        // 23 tag bytes and 4 fields of 4 bytes make 39; 22 tag bytes and 11 fields make 66.
        QCOMPARE(bytes.size(), expected.startsWith("VNHue") ? 39 : 66);
    }

    void read_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("logged");

        const QByteArray hsDefault = ToneInts(ToneHSTag, {0, 0, 0, 0});
        const QByteArray cbDefault = ToneInts(ToneCBTag, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        // Every field of the two good records differs from its default, so a damaged record that
        // kept even one of them would not match the expected defaults.
        const QByteArray hsGood = ToneInts(ToneHSTag, {120, -40, 25, 1});
        const QByteArray cbGood = ToneInts(ToneCBTag, {0, 1, 5, -6, 7, -8, 9, -10, 11, -12, 13});

        QTest::newRow("hs read back") << "hs" << hsGood << hsGood << false;
        QTest::newRow("hs colorize 2 reads true, written 1")
            << "hs" << ToneInts(ToneHSTag, {1, 2, 3, 2}) << ToneInts(ToneHSTag, {1, 2, 3, 1}) << false;
        QTest::newRow("hs trailing bytes ignored") << "hs" << hsGood + "xyz" << hsGood << false;
        // The record does not limit the hue.
        QTest::newRow("hs hue INT_MIN kept") << "hs" << ToneInts(ToneHSTag, {INT_MIN, 0, 0, 0})
                                             << ToneInts(ToneHSTag, {INT_MIN, 0, 0, 0}) << false;
        QTest::newRow("cb read back") << "cb" << cbGood << cbGood << false;
        QTest::newRow("cb flag 5 reads true, written 1")
            << "cb" << ToneInts(ToneCBTag, {5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}) << cbDefault << false;
        // Only the tone range is replaced, by 0 and not by its default 2; the shifts survive and
        // no error is logged.
        QTest::newRow("cb tone range 7 reads none, shifts kept")
            << "cb" << ToneInts(ToneCBTag, {1, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9})
            << ToneInts(ToneCBTag, {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) << false;
        QTest::newRow("cb tone range -1 reads none, shifts kept")
            << "cb" << ToneInts(ToneCBTag, {1, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9})
            << ToneInts(ToneCBTag, {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) << false;
        QTest::newRow("cb tone range 0 kept")
            << "cb" << ToneInts(ToneCBTag, {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
            << ToneInts(ToneCBTag, {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) << false;

        // Every proper prefix, 0 to 38 bytes. Below 23 the tag itself is cut; a cut at 25 leaves
        // two bytes of the hue. The full length is left out because it reads well.
        for (int cut = 0; cut < hsGood.size(); ++cut)
            QTest::addRow("hs cut at %d", cut) << "hs" << hsGood.left(cut) << hsDefault << true;
        for (int cut = 0; cut < cbGood.size(); ++cut)
            QTest::addRow("cb cut at %d", cut) << "cb" << cbGood.left(cut) << cbDefault << true;

        QByteArray hsVersion = hsGood;
        // Same length as before, so the fields stay in place and only the version can cause the
        // refusal.
        hsVersion.replace("1.00000", "1.00001");
        QByteArray cbVersion = cbGood;
        cbVersion.replace("1.00000", "1.00001");
        QTest::newRow("hs version 1.00001") << "hs" << hsVersion << hsDefault << true;
        QTest::newRow("cb version 1.00001") << "cb" << cbVersion << cbDefault << true;
        QTest::newRow("hs with the colour balance tag") << "hs" << cbGood << hsDefault << true;
        // The padding makes 79 bytes, more than the 66 a colour balance record needs, so the tag
        // and not a lack of data is what gets refused.
        QTest::newRow("cb with the hue and saturation tag") << "cb" << hsGood + QByteArray(40, '\1') << cbDefault
                                                            << true;
        QTest::newRow("cb with the brightness and contrast tag")
            << "cb" << ToneInts(QByteArrayLiteral("VNBrightnessContrast 1.00000"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
            << cbDefault << true;
    }

    void read()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QFETCH(bool, logged);
        // Announced before the read below, which is what logs it.
        if (logged)
        {
            if (record == QLatin1String("hs"))
                ToneExpectLog(QStringLiteral("src/KLHueSaturationWidget"),
                              QStringLiteral("Read hue and saturation data error."));
            else
                ToneExpectLog(QStringLiteral("src/KLColorBalanceWidget"),
                              QStringLiteral("Read color balance data error."));
        }
        QCOMPARE(ToneRoundTripOf(record, bytes), expected);
    }

    // A refused tag leaves the record as it was and reads no further.
    void refusedTagReadsNothing()
    {
        // Set off its default, so that a reset to the defaults would show as well as a read field
        // would.
        CBParams cb;
        cb.cyanRed[1] = 40;
        QByteArray bytes = ToneInts(ToneCBTag, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        bytes[0] = 'X';
        QDataStream stream(bytes);
        QVERIFY(!cb.Read(stream));
        QCOMPARE(cb.cyanRed[1], 40);
        QCOMPARE(cb.toneRange, 2);
        QVERIFY(cb.preserveLuminosity);
        // A refused tag is not a stream error: the status stays Ok and the position is just behind
        // the 22 tag bytes, before the first field.
        QCOMPARE(stream.status(), QDataStream::Ok);
        QCOMPARE(stream.device()->pos(), qint64(ToneCBTag.size()));

        HSParams hs;
        hs.colorize = true;
        hs.hue = 9;
        QByteArray hsBytes = ToneInts(ToneHSTag, {1, 1, 1, 0});
        // The second character this time, with the first still right.
        hsBytes[1] = 'X';
        QDataStream hsStream(hsBytes);
        QVERIFY(!hs.Read(hsStream));
        QVERIFY(hs.colorize);
        QCOMPARE(hs.hue, 9);
    }

    void writeErrors_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("room");
        // Rooms are chosen by where the write breaks off: before the tag, inside it, right after
        // its 23 bytes, after tag and flag (22 + 4), and one byte short of the full 66.
        QTest::newRow("hs no room") << "hs" << 0;
        QTest::newRow("hs half a tag") << "hs" << 10;
        QTest::newRow("hs tag only") << "hs" << 23;
        QTest::newRow("cb no room") << "cb" << 0;
        QTest::newRow("cb tag and flag") << "cb" << 26;
        QTest::newRow("cb one byte short") << "cb" << 65;
    }

    void writeErrors()
    {
        QFETCH(QString, record);
        QFETCH(int, room);
        ToneShortDevice device(room);
        QDataStream stream(&device);
        if (record == QLatin1String("hs"))
        {
            ToneExpectLog(QStringLiteral("src/KLHueSaturationWidget"), QStringLiteral("Write hue and saturation data error."));
            HSParams params;
            // Not the default, so the check after the failed write would notice a reset record.
            params.hue = 5;
            stream << params;
            QCOMPARE(params.hue, 5);
        }
        else
        {
            ToneExpectLog(QStringLiteral("src/KLColorBalanceWidget"), QStringLiteral("Write color balance data error."));
            CBParams params;
            params.toneRange = 3;
            stream << params;
            QCOMPARE(params.toneRange, 3);
        }
    }
};

VARNEX_TEST_MAIN(TestToneRecords)
#include "tst_tonerecords.moc"
