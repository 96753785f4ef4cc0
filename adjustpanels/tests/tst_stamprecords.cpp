// The stored records of the sign, watermark and replace colour settings: the
// bytes of the defaults, round trips, and damaged records read as the
// defaults with the read error logged.
#include "KLReplaceColorWidget.h"
#include "KLSignWidget.h"
#include "KLWatermarkWidget.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtTest/QtTest>

namespace
{
using SignParams = KLSignWidget::Params;
using WatermarkParams = KLWatermarkWidget::Params;
using ReplaceParams = KLReplaceColorWidget::Params;

// The stream version is pinned because the bytes of a QFont differ between stream versions.
// StampRead pins the same one, so a record written here can be read back there.
template <class Params>
QByteArray StampWrite(const Params& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_5);
    stream << params;
    return bytes;
}

// The stream status is not handed back. Callers notice a refused record by the result being equal
// to a default Params and by the log line they announced beforehand.
template <class Params>
Params StampRead(const QByteArray& bytes)
{
    Params params;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_5);
    stream >> params;
    return params;
}

// QString's == treats a null and an empty string as equal, so isNull is compared as well. The
// record stores the two differently.
bool StampSame(const SignParams& a, const SignParams& b)
{
    return a.alignment == b.alignment && a.fileName == b.fileName && a.fileName.isNull() == b.fileName.isNull() &&
           a.margins == b.margins && a.blendMode == b.blendMode && a.opacity == b.opacity;
}

bool StampSame(const WatermarkParams& a, const WatermarkParams& b)
{
    return a.angle == b.angle && a.margins == b.margins && a.text == b.text && a.font == b.font &&
           a.color == b.color && a.blendMode == b.blendMode && a.opacity == b.opacity &&
           a.horizontalCount == b.horizontalCount && a.verticalCount == b.verticalCount;
}

bool StampSame(const ReplaceParams& a, const ReplaceParams& b)
{
    return a.tolerance == b.tolerance && a.position == b.position && a.color == b.color && a.opacity == b.opacity;
}

// The default font depends on the application and platform, so its bytes cannot be spelled out as
// hex. Qt encodes it here under the same version as StampWrite.
QByteArray StampQt55(const QFont& font, const QColor& color)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_5);
    stream << font << color;
    return bytes;
}

// QDataStream writes each qint32 as four bytes, highest first: 5 becomes 00000005 and -1 becomes
// ffffffff. No stream version is needed, as this encoding is the same in all of them.
QByteArray StampInts(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 value : values)
        stream << value;
    return bytes;
}

// A QString is stored as its length in bytes and then UTF-16 units. "Watermark" has 9 characters,
// so the length field holds 18 and the whole takes 22 bytes.
QByteArray StampString(const QString& text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << text;
    return bytes;
}

// White as a QColor stream writes it: colour model RGB, alpha, red, green, blue, pad.
const QByteArray StampWhite = QByteArray::fromHex("01ffffffffffffffff0000");

// No field holds its default, so a field left out by the writer or the reader shows up in the
// round trip, and a spoiled record read only in part differs from the defaults.
SignParams StampSign()
{
    SignParams params;
    params.alignment = 0x42;
    params.fileName = QStringLiteral("/home/anna/Bilder/Ünterschrift 署名.png");
    // QRect serves as four separate margins. Built from two corners it keeps left, top, right and
    // bottom as given, with no width or height worked out, so even INT_MIN can be stored.
    params.margins = QRect(QPoint(-3, 7), QPoint(2000, INT_MIN));
    params.blendMode = 22;
    params.opacity = 37;
    return params;
}

// The angle of -180 and the counts 20 and 0 lie outside what the widget's boxes can show. The
// record has to keep them unclamped.
WatermarkParams StampWatermark()
{
    WatermarkParams params;
    params.angle = -180;
    params.margins = QRect(QPoint(1, 2), QPoint(3, 4));
    params.text = QStringLiteral("© Ägäis");
    params.font = QFont(QStringLiteral("DejaVu Sans"), 31, 75, true);
    params.color = QColor(10, 20, 30, 40);
    params.blendMode = 14;
    params.opacity = 55;
    params.horizontalCount = 20;
    params.verticalCount = 0;
    return params;
}

// Tolerance 1000, position 7 and opacity -5 have no matching setting in the controls, yet must
// come back from a record unchanged.
ReplaceParams StampReplace()
{
    ReplaceParams params;
    params.tolerance = 1000;
    params.position = 7;
    params.color = QColor(1, 2, 3);
    params.opacity = -5;
    return params;
}

// Call this before the step that logs. One call accounts for one message, and QtTest fails the
// test function if an announced message never comes.
void StampExpectLog(const char* path, const char* text)
{
    // Build date, time and line number vary, so they are matched by patterns. The path goes into
    // the expression as it is, while the text is escaped so that its full stop matches only a full
    // stop.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Build date=.*, time=.*\\. Line=\\d+, file=\"") +
                                                        QString::fromLatin1(path) + QStringLiteral("\"\\. ") +
                                                        QRegularExpression::escape(QString::fromLatin1(text)) + "$"));
}

// Every way of spoiling a record: cut at each offset, the last digit of its
// version changed, another record's tag in front.
template <class Params>
void StampCheckSpoiled(const Params& sample, const QByteArray& tag, const char* path, const char* text)
{
    // Cuts run from 0, the empty record, to one byte short of the whole, so each field boundary
    // and each place inside a field is tried.
    const QByteArray whole = StampWrite(sample);
    QVector<QByteArray> spoiled;
    for (int cut = 0; cut < whole.size(); ++cut)
        spoiled << whole.left(cut);
    // For the 14-byte tag "VNSign 1.00000" index 13 is the last zero, giving "VNSign 1.00001". The
    // payload stays intact, so only the version check can refuse it.
    QByteArray version = whole;
    version[tag.size() - 1] = '1';
    spoiled << version;
    spoiled << QByteArray("VNBrightnessContrast 1.00000").append(whole.mid(tag.size()));
    for (const QByteArray& bytes : spoiled)
    {
        // Announced anew for each record, so a record that is refused without a log line, or
        // accepted, fails the test.
        StampExpectLog(path, text);
        const Params read = StampRead<Params>(bytes);
        // A failure leaves only this helper, skipping its remaining records. The hex in the
        // message tells which record it was.
        QVERIFY2(StampSame(read, Params()), bytes.toHex().constData());
    }
}

// A device that takes only so many bytes.
class StampShortDevice : public QIODevice
{
public:
    explicit StampShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // With room for 10, a write of 14 bytes gets 10 and the next one gets -1. QDataStream
        // counts both the short write and the error as a failed write.
        const qint64 taken = qMin(length, m_room);
        m_room -= taken;
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 m_room;
};
} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestStampRecords : public QObject
{
    Q_OBJECT
private slots:
    void defaultBytes_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");
        // Tag of 14 bytes, then eight 4-byte values: alignment 0x21, four margins of 5, ffffffff
        // as the length of a null path, blend mode 0 and opacity 0x64, which is 100. That makes 14
        // + 32 = 46.
        QTest::newRow("sign, 46 bytes")
            << StampWrite(SignParams())
            << QByteArray("VNSign 1.00000") + QByteArray::fromHex("00000021000000050000000500000005"
                                                                  "00000005ffffffff0000000000000064");
        // No size is given in the row name because the default font's family name changes the
        // length.
        QTest::newRow("watermark") << StampWrite(WatermarkParams())
                                   << QByteArray("VNWatermark 1.00000") + StampInts({0, 5, 5, 5, 5}) +
                                          StampString(QStringLiteral("Watermark")) + StampQt55(QFont(), Qt::white) +
                                          StampInts({0, 100, 1, 1});
        // Tag of 22 bytes, two zero integers for tolerance and position, 11 bytes of colour and 4
        // of opacity make 45.
        QTest::newRow("replace colour, 45 bytes")
            << StampWrite(ReplaceParams())
            << QByteArray("VNReplaceColor 1.00000") + QByteArray::fromHex("0000000000000000") + StampWhite +
                   QByteArray::fromHex("00000064");
    }
    void defaultBytes()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        QCOMPARE(written.toHex(), expected.toHex());
    }

    void defaults()
    {
        const SignParams sign;
        QCOMPARE(sign.alignment, 33);
        QVERIFY(sign.fileName.isNull());
        QCOMPARE(sign.margins, QRect(QPoint(5, 5), QPoint(5, 5)));
        QCOMPARE(StampWrite(sign).size(), 46);
        const WatermarkParams watermark;
        QCOMPARE(watermark.text, QStringLiteral("Watermark"));
        QCOMPARE(watermark.color, QColor(Qt::white));
        QCOMPARE(watermark.font, QFont());
        QCOMPARE(StampWrite(ReplaceParams()).size(), 45);
    }

    void roundTrip()
    {
        const SignParams sign = StampSign();
        const QByteArray signBytes = StampWrite(sign);
        // The null path of the default record takes only its length field, so a real path adds
        // just two bytes per UTF-16 unit.
        QCOMPARE(signBytes.size(), 46 + 2 * sign.fileName.size());
        QVERIFY(StampSame(StampRead<SignParams>(signBytes), sign));
        // Margins come before the path.
        QCOMPARE(signBytes.mid(18, 16), StampInts({-3, 7, 2000, INT_MIN}));
        // The tag takes 14 bytes, the alignment 4 and the margins 16, so the path's length field
        // starts at 34. It counts bytes, hence twice the number of units.
        QCOMPARE(signBytes.mid(34, 4), StampInts({qint32(2 * sign.fileName.size())}));

        const WatermarkParams watermark = StampWatermark();
        QVERIFY(StampSame(StampRead<WatermarkParams>(StampWrite(watermark)), watermark));
        const ReplaceParams replace = StampReplace();
        QVERIFY(StampSame(StampRead<ReplaceParams>(StampWrite(replace)), replace));

        // An empty, not null, path stays empty.
        SignParams empty;
        empty.fileName = QStringLiteral("");
        const SignParams readEmpty = StampRead<SignParams>(StampWrite(empty));
        // isEmpty is true for a null string too, so only isNull tells the two apart.
        QVERIFY(!readEmpty.fileName.isNull());
        QVERIFY(readEmpty.fileName.isEmpty());
    }

    void spoiledRecords()
    {
        // The tag passed must be exactly what the writer puts in front, since its length decides
        // which byte is the version's last digit and where the payload begins.
        StampCheckSpoiled(StampSign(), "VNSign 1.00000", "src/KLSignWidget", "Read sign data error.");
        StampCheckSpoiled(StampWatermark(), "VNWatermark 1.00000", "src/KLWatermarkWidget",
                          "Read watermark data error.");
        StampCheckSpoiled(StampReplace(), "VNReplaceColor 1.00000", "src/KLReplaceColorWidget",
                          "Read replace color data error.");
    }

    // The watermark's font size: unset or within 1 to a picture's largest
    // side reads back; beyond, and a pixel size no font can have (as a
    // damaged batch or style stores it), reads as the defaults with the
    // read error logged.
    void watermarkFontSizes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        // Only the font differs from the sample, so a refusal can come from nothing else.
        const auto withFont = [](const QFont& font) {
            WatermarkParams params = StampWatermark();
            params.font = font;
            return StampWrite(params);
        };
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        const QByteArray pixels20 = withFont(font);
        QTest::newRow("pixel size 20") << pixels20 << true;
        font.setPixelSize(10000);
        QTest::newRow("pixel size 10000") << withFont(font) << true;
        // One above the largest size taken, which pins the limit at exactly 10000.
        font.setPixelSize(10001);
        QTest::newRow("pixel size 10001") << withFont(font) << false;
        font.setPointSizeF(10000.0);
        QTest::newRow("point size 10000") << withFont(font) << true;
        font.setPointSizeF(1e6);
        QTest::newRow("point size 1e6") << withFont(font) << false;
        // The point size -1 of a pixel-sized font, then the pixel size.
        const QByteArray unsetPoints = QByteArray::fromHex("bff000000000000000000014");
        // If the pattern were absent, the replacements below would change nothing and the rows
        // would test a sound record; if it came twice, they would spoil more than the font.
        QVERIFY(pixels20.count(unsetPoints) == 1);
        QByteArray damaged = pixels20;
        // Read as a signed integer this is -2130706433. setPixelSize refuses sizes of zero or
        // less, so the value has to be patched into the bytes.
        damaged.replace(unsetPoints, QByteArray::fromHex("bff000000000000080ffffff"));
        QTest::newRow("pixel size 0x80ffffff") << damaged << false;
        damaged = pixels20;
        // Every ordered comparison with NaN is false, so a check that only asks whether the size
        // is too small or too large would let it pass.
        damaged.replace(unsetPoints, QByteArray::fromHex("7ff800000000000000000014"));
        QTest::newRow("point size NaN") << damaged << false;
    }
    void watermarkFontSizes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        if (!taken)
            StampExpectLog("src/KLWatermarkWidget", "Read watermark data error.");
        const WatermarkParams read = StampRead<WatermarkParams>(bytes);
        // One comparison serves both kinds of row: a taken record is written back byte for byte,
        // while a refused one is written back as the defaults and so differs.
        QCOMPARE(StampWrite(read) == bytes, taken);
        if (!taken)
            QVERIFY(StampSame(read, WatermarkParams()));
    }

    // The length fffffffe is even, as UTF-16 needs, and is not the null marker ffffffff, so it
    // counts as a real length of almost 4 GB with a single character behind it.
    void hugeLengthInsideRecord()
    {
        // A path length far beyond the bytes that follow is a cut record, not
        // an allocation of gigabytes.
        const QByteArray bytes = QByteArray("VNSign 1.00000") + StampInts({33, 5, 5, 5, 5}) +
                                 QByteArray::fromHex("fffffffe0041");
        StampExpectLog("src/KLSignWidget", "Read sign data error.");
        QVERIFY(StampSame(StampRead<SignParams>(bytes), SignParams()));
    }

    void writeErrors()
    {
        // Ten bytes end inside the 14-byte tag. The announced log line is the only thing checked
        // for the three devices.
        StampShortDevice signDevice(10);
        QDataStream signStream(&signDevice);
        StampExpectLog("src/KLSignWidget", "Write sign data error.");
        signStream << StampSign();

        // The tag takes 19 bytes and the angle and left margin 8 more, so 30 bytes end inside the
        // top margin.
        StampShortDevice watermarkDevice(30);
        QDataStream watermarkStream(&watermarkDevice);
        StampExpectLog("src/KLWatermarkWidget", "Write watermark data error.");
        watermarkStream << StampWatermark();

        // Room for exactly the 22-byte tag, so the first value after it is what fails.
        StampShortDevice replaceDevice(22);
        QDataStream replaceStream(&replaceDevice);
        StampExpectLog("src/KLReplaceColorWidget", "Write replace color data error.");
        replaceStream << StampReplace();
    }
};

VARNEX_TEST_MAIN(TestStampRecords)
#include "tst_stamprecords.moc"
