/*
 * Checks how a brightness and contrast pair goes through a QDataStream: a 28-byte tag with the
 * version, then two 32-bit integers, 36 bytes in all. The helpers build a pair, turn it into bytes
 * and announce the log line a failure must produce, while a device with limited room forces write
 * errors. The tests separate two layers: Read and Write report failure through their return value,
 * whereas the stream operators log it, and the reading operator also falls back to the defaults.
 */
#include "KLBrightnessContrastWidget.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtTest/QtTest>

namespace
{
using BCParams = KLBrightnessContrastWidget::Params;

const QByteArray BCTag = QByteArrayLiteral("VNBrightnessContrast 1.00000");

BCParams BCMake(int brightness, int contrast)
{
    BCParams params;
    params.brightness = brightness;
    params.contrast = contrast;
    return params;
}

QByteArray BCWrite(const BCParams& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

// A device that takes only so many bytes.
class BCShortDevice : public QIODevice
{
public:
    explicit BCShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Takes what fits and reports -1 once the room is used up. With room for 10, a write of 28
    // bytes is accepted in part and the next one fails.
    qint64 writeData(const char*, qint64 length) override
    {
        const qint64 taken = qMin(length, m_room);
        m_room -= taken;
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 m_room;
};

// Must be called before the operation that logs, and the test fails if the message does not come.
// Date, time and line number may vary. The text is escaped, so its full stop matches literally.
void BCExpectLog(const char* text)
{
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Build date=.*, time=.*\\. Line=\\d+, "
                                                           "file=\"src/KLBrightnessContrastWidget\"\\. ")
                                            + QRegularExpression::escape(QString::fromLatin1(text)) + "$"));
}
} // namespace

class TestBrightnessContrastParams : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        const BCParams params;
        QCOMPARE(params.brightness, 0);
        QCOMPARE(params.contrast, 0);
        BCParams copy = BCMake(5, 6);
        copy = BCMake(-7, 8);
        QCOMPARE(copy.brightness, -7);
        QCOMPARE(copy.contrast, 8);
    }

    void bytes_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<QByteArray>("fields");
        QTest::newRow("(0, 0)") << 0 << 0 << QByteArray::fromHex("0000000000000000");
        QTest::newRow("(-127, 127)") << -127 << 127 << QByteArray::fromHex("ffffff810000007f");
        // Values beyond the range of the controls are stored as they are: 200 is 0xc8, and -300 is
        // 0xfffffed4 in two's complement.
        QTest::newRow("unclamped (200, -300)") << 200 << -300 << QByteArray::fromHex("000000c8fffffed4");
    }

    // The 36 bytes exactly, and read back to the same values with the stream
    // consumed whole.
    void bytes()
    {
        QFETCH(int, brightness);
        QFETCH(int, contrast);
        QFETCH(QByteArray, fields);
        const QByteArray bytes = BCWrite(BCMake(brightness, contrast));
        QCOMPARE(bytes.size(), 36);
        QCOMPARE(bytes, BCTag + fields);

        QDataStream in(bytes);
        // Starts from a pair that no row uses, so equal values afterwards must have come from the
        // stream.
        BCParams read = BCMake(1, 1);
        QVERIFY(read.Read(in));
        QCOMPARE(read.brightness, brightness);
        QCOMPARE(read.contrast, contrast);
        QVERIFY(in.atEnd());
    }

    void littleEndianStream()
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::LittleEndian);
        QVERIFY(BCMake(-127, 127).Write(stream));
        // The byte order of the stream affects the two integers, while the tag is written as plain
        // bytes and stays the same.
        QCOMPARE(bytes, BCTag + QByteArray::fromHex("81ffffff7f000000"));
    }

    // Every cut of a record, a foreign version or tag: the defaults and the
    // log line.
    void badRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("tagConsumed");
        const QByteArray whole = BCWrite(BCMake(-127, 127));
        // Lengths 0 to 35, so the record breaks off inside the tag, between the fields and inside
        // each integer.
        for (int length = 0; length < whole.size(); ++length)
            QTest::addRow("cut at %d", length) << whole.left(length) << false;
        QByteArray version = whole;
        // Index 27 is the last character of the 28-byte tag.
        version[27] = '1';
        QTest::newRow("version 1.00001") << version << true;
        QByteArray foreign = whole;
        // Ten bytes replace ten, so the tag keeps its length and the reader still consumes 28
        // bytes.
        foreign.replace(0, 10, "VNGammaCor");
        QTest::newRow("foreign tag") << foreign << true;
        QTest::newRow("lower-case tag") << whole.toLower() << true;
    }

    void badRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, tagConsumed);
        QDataStream in(bytes);
        // Neither value is a default, so the zeros below show that the operator reset the pair.
        BCParams params = BCMake(12, -34);
        BCExpectLog("Read brightness and contrast data error.");
        in >> params;
        QCOMPARE(params.brightness, 0);
        QCOMPARE(params.contrast, 0);
        if (tagConsumed)
        {
            // Only the tag was refused: its bytes are gone, the stream is fine.
            QCOMPARE(in.status(), QDataStream::Ok);
            QCOMPARE(in.device()->pos(), qint64(28));
        }
    }

    // A refused tag leaves the record as it was and the integers unread.
    void refusedTagLeavesRecord()
    {
        QByteArray bytes = BCWrite(BCMake(3, 4));
        bytes[27] = '1';
        QDataStream in(bytes);
        BCParams params = BCMake(12, -34);
        // Read alone does not touch the pair on a refused tag. The reset seen in badRecords
        // belongs to the stream operator.
        QVERIFY(!params.Read(in));
        QCOMPARE(params.brightness, 12);
        QCOMPARE(params.contrast, -34);
        QCOMPARE(in.device()->pos(), qint64(28));
    }

    void writeFailure_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("no room at all") << 0;
        QTest::newRow("room for part of the tag") << 10;
        QTest::newRow("room for the tag only") << 28;
        // The tag takes 28 bytes and brightness 4, so 32 lets the write fail at contrast.
        QTest::newRow("room for brightness only") << 32;
    }

    // A stream that cannot take the record: logged, the record unchanged.
    void writeFailure()
    {
        QFETCH(int, room);
        const BCParams params = BCMake(7, -8);
        BCShortDevice device(room);
        QDataStream out(&device);
        QVERIFY(!params.Write(out));
        // The first device has spent its room, so the operator gets a fresh one. A QDataStream
        // also keeps its error status and writes nothing further until it is reset, which would
        // hide where the second attempt fails.
        BCShortDevice second(room);
        out.setDevice(&second);
        out.resetStatus();
        BCExpectLog("Write brightness and contrast data error.");
        out << params;
        QCOMPARE(params.brightness, 7);
        QCOMPARE(params.contrast, -8);
    }
};

VARNEX_TEST_MAIN(TestBrightnessContrastParams)
#include "tst_brightnesscontrastparams.moc"
