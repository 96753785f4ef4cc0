/*
 * Checks the byte format of the filter parameter records: each one's length and tag, its round
 * trip, and its fall back to defaults when a read fails. Shared template helpers turn a record
 * into bytes, damage or cut those bytes, read them back and compare the bytes again. The
 * data-driven slots pick the record type through an integer kind, and the remaining slots pin
 * exact bytes, older tags and single odd values. Expected log lines have to be registered just
 * before the stream operator that writes them, because Qt Test fails a test whose expected message
 * never arrives.
 */
#include "KLFilterProcessing.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

namespace
{
// Names a record type at run time: a test data row can carry a value but no template argument, so
// the slots switch on this to choose the Params type. It travels as int, which spares the enum a
// metatype declaration.
enum RecordKind
{
    RecordRefineSelection,
    RecordAddNoise,
    RecordBoxBlur,
    RecordDiffuseGlow,
    RecordDropShadow,
    RecordGaussianBlur,
    RecordHighPass,
    RecordInnerShadow,
    RecordSharpen,
    RecordSmoothen,
    RecordVignette
};

// Serialises through operator<< into a fresh buffer with the stream's default settings, big-endian
// order among them. Comparing these bytes lets the helpers check two records for equality without
// needing operator== on the type.
template <class Record>
QByteArray RecordBytes(const Record& record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << record;
    return bytes;
}

// Registers one expected debug message, so it has to be called once for each failing operation and
// before it. Build date, time and line number vary and are matched by pattern; the message itself
// is escaped, since its full stop would otherwise match any character.
void ExpectRecordLog(const char* message)
{
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Build date=.+, time=.+\\. Line=\\d+, file=\"src/"
                                                           "KLFilterProcessing\"\\. ")
                                            + QRegularExpression::escape(QString::fromLatin1(message)) + "$"));
}

// Default bytes have the length, read back into a changed record give the
// default's bytes again and leave the stream at their end; a cut record, one
// with a flipped tag byte and a failed stream each fail with the log line and
// leave the default record.
template <class Record>
void CheckRecord(const Record& changed, int length, const char* readMessage)
{
    // The Qt Test macros return from the function they stand in, which is why these helpers return
    // void. A failure here ends only this helper, and the calling slot still goes on to its next
    // statement.
    const QByteArray bytes = RecordBytes(Record());
    QCOMPARE(bytes.size(), length);
    {
        // The records leave the stream's settings to the caller; an older
        // stream version writes the same bytes.
        QByteArray older;
        QDataStream stream(&older, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_5);
        stream << changed;
        QCOMPARE(older, RecordBytes(changed));
    }
    // The changed record must differ from the default, or the later checks that a failed read
    // restores the defaults would pass without proving anything.
    QVERIFY(RecordBytes(changed) != bytes);
    {
        // A reader that took too many bytes would run into the tail and miss the expected
        // position. Reading into a changed record also shows that the fields are overwritten and
        // not merely left at their defaults.
        QByteArray withTail = bytes + "tail";
        QDataStream stream(&withTail, QIODevice::ReadOnly);
        Record read = changed;
        stream >> read;
        QCOMPARE(stream.status(), QDataStream::Ok);
        QCOMPARE(stream.device()->pos(), qint64(length));
        QCOMPARE(RecordBytes(read), bytes);
    }
    {
        QByteArray changedBytes = RecordBytes(changed);
        QDataStream stream(&changedBytes, QIODevice::ReadOnly);
        Record read;
        stream >> read;
        QCOMPARE(RecordBytes(read), changedBytes);
    }
    // The three cuts are an empty stream, one that ends inside the tag, and one that lacks only
    // the last byte of the last field. In the third nearly all fields are readable, so it shows
    // that a partly read record is not kept.
    for (int cut : {0, 5, length - 1})
    {
        QByteArray part = RecordBytes(changed).left(cut);
        QDataStream stream(&part, QIODevice::ReadOnly);
        Record read = changed;
        ExpectRecordLog(readMessage);
        stream >> read;
        QCOMPARE(RecordBytes(read), bytes);
    }
    {
        QByteArray flipped = RecordBytes(changed);
        // Index 3 lies inside the tag text, and flipping 0x20 switches the case of an ASCII
        // letter. In the box blur tag, for example, the first "o" becomes "O", so the tag
        // comparison has to be case-sensitive.
        flipped[3] = char(flipped[3] ^ 0x20);
        QDataStream stream(&flipped, QIODevice::ReadOnly);
        Record read = changed;
        ExpectRecordLog(readMessage);
        stream >> read;
        QCOMPARE(RecordBytes(read), bytes);
    }
    {
        QByteArray good = RecordBytes(changed);
        QDataStream stream(&good, QIODevice::ReadOnly);
        // QDataStream keeps its first error status until it is reset, so both reads below meet a
        // failed stream although the bytes themselves are good.
        stream.setStatus(QDataStream::ReadCorruptData);
        Record read = changed;
        QVERIFY(!read.Read(stream));
        // Registered after the direct Read call, so the message has to come from operator>>; Read
        // itself reports failure through its return value.
        ExpectRecordLog(readMessage);
        stream >> read;
        QCOMPARE(RecordBytes(read), bytes);
    }
}

// The record read from bytes that were damaged at offset: the stream is
// marked corrupt, the log line is written and the default record is left.
template <class Record>
void CheckDamaged(int offset, const QByteArray& field, const char* readMessage)
{
    QByteArray bytes = RecordBytes(Record());
    // QByteArray::replace would lengthen the array if the field ran past the end, and the test
    // would then no longer damage a record of the right size.
    QVERIFY(offset + field.size() <= bytes.size());
    bytes.replace(offset, field.size(), field);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    Record read;
    ExpectRecordLog(readMessage);
    stream >> read;
    QCOMPARE(stream.status(), QDataStream::ReadCorruptData);
    QCOMPARE(RecordBytes(read), RecordBytes(Record()));
}

// The offset of the first field after a record's tag.
int AfterTag(const char* tag)
{
    return int(qstrlen(tag));
}

// Uses a buffer opened read-only, so every write to the device is refused. Write has to return
// false, operator<< has to log the message, and the array must stay empty. The record type is
// named by the caller because it cannot be deduced from the message.
template <class Record>
void CheckWriteFailure(const char* writeMessage)
{
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QDataStream stream(&readOnly);
    QVERIFY(!Record().Write(stream));
    ExpectRecordLog(writeMessage);
    stream << Record();
    QVERIFY(bytes.isEmpty());
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot named like another with _data
// appended supplies its rows. The tested slot then runs once per row and reads the columns with
// QFETCH, whose names must match those given to addColumn.
class TestFilterRecords : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void boxBlurGoldenBytes();
    void whiteColourBytes();
    void oldVignetteTag();
    void otherVignetteVersionFails();
    void addNoiseFromBoxBlurBytes();
    void addNoiseFlagTwoWritesOne();
    void highPassModeSeven();
    void indexToMode_data();
    void indexToMode();
    void glowEqualityComparesAlpha();
    void damagedFields_data();
    void damagedFields();
    void colourModels_data();
    void colourModels();
};

void TestFilterRecords::records_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("refine selection") << int(RecordRefineSelection);
    QTest::newRow("add noise") << int(RecordAddNoise);
    QTest::newRow("box blur") << int(RecordBoxBlur);
    QTest::newRow("diffuse glow") << int(RecordDiffuseGlow);
    QTest::newRow("drop shadow") << int(RecordDropShadow);
    QTest::newRow("gaussian blur") << int(RecordGaussianBlur);
    QTest::newRow("high pass") << int(RecordHighPass);
    QTest::newRow("inner shadow") << int(RecordInnerShadow);
    QTest::newRow("sharpen") << int(RecordSharpen);
    QTest::newRow("smoothen") << int(RecordSmoothen);
    QTest::newRow("vignette") << int(RecordVignette);
}

// Each case fills a record with values that differ from its defaults, then runs the read and write
// checks with that record's length and messages. A new kind needs an enum value, a row and a case
// here; a row without a case would check nothing.
void TestFilterRecords::records()
{
    QFETCH(int, kind);
    switch (RecordKind(kind))
    {
    case RecordRefineSelection:
    {
        VNRefineSelectionProcessing::Params p;
        p.feather = 2.5;
        p.shiftEdge = -3;
        CheckRecord(p, 37, "Read refine selection data error.");
        CheckWriteFailure<VNRefineSelectionProcessing::Params>("Write refine selection data error.");
        break;
    }
    case RecordAddNoise:
    {
        KLAddNoiseProcessing::Params p;
        p.amount = 7;
        p.distribution = 1;
        p.keepAlpha = false;
        // The length is the 18-byte tag plus three 32-bit fields: 18 + 12 = 30. The bool keepAlpha
        // takes four bytes as well.
        CheckRecord(p, 30, "Read add noise data error.");
        CheckWriteFailure<KLAddNoiseProcessing::Params>("Write add noise data error.");
        break;
    }
    case RecordBoxBlur:
    {
        KLBoxBlurProcessing::Params p;
        // A negative radius has to survive the round trip unchanged, so the reader applies no
        // lower limit to it.
        p.radius = -4;
        CheckRecord(p, 21, "Read box blur data error.");
        CheckWriteFailure<KLBoxBlurProcessing::Params>("Write box blur data error.");
        break;
    }
    case RecordDiffuseGlow:
    {
        KLDiffuseGlowProcessing::Params p;
        p.opacity = 3;
        p.radius = 4;
        p.level = 5;
        p.glowColor = QColor(1, 2, 3, 4);
        p.order = KLDiffuseGlowProcessing::Params::Below;
        // 21 bytes of tag, 12 for opacity, radius and level, 11 for the colour and 4 for the order
        // make 48. QDataStream writes a QColor as one model byte and five 16-bit values, hence 11.
        CheckRecord(p, 48, "Read diffuse glow data error.");
        CheckWriteFailure<KLDiffuseGlowProcessing::Params>("Write diffuse glow data error.");
        break;
    }
    case RecordDropShadow:
    {
        KLDropShadowProcessing::Params p;
        p.angle = 1;
        p.color = QColor(9, 8, 7);
        p.opacity = 2;
        p.distance = 3;
        p.spread = 4;
        p.size = 5;
        p.blendMode = 6;
        // 20 bytes of tag, 4 for the angle, 11 for the colour and 20 for the five remaining
        // integers make 55. The inner shadow has the same layout with a tag one byte longer, so
        // its length is 56.
        CheckRecord(p, 55, "Read drop shadow data error.");
        CheckWriteFailure<KLDropShadowProcessing::Params>("Write drop shadow data error.");
        break;
    }
    case RecordGaussianBlur:
    {
        KLGaussianBlurProcessing::Params p;
        p.radius = 0.25;
        CheckRecord(p, 30, "Read gaussian blur data error.");
        CheckWriteFailure<KLGaussianBlurProcessing::Params>("Write gaussian blur data error.");
        break;
    }
    case RecordHighPass:
    {
        KLHighPassProcessing::Params p;
        p.radius = 1.5;
        p.mode = 3;
        p.opacity = 40;
        CheckRecord(p, 34, "Read high pass data error.");
        CheckWriteFailure<KLHighPassProcessing::Params>("Write high pass data error.");
        break;
    }
    case RecordInnerShadow:
    {
        KLInnerShadowProcessing::Params p;
        p.angle = -1;
        p.color = QColor(Qt::red);
        p.opacity = 2;
        p.distance = 3;
        p.choke = 4;
        p.size = 5;
        p.blendMode = 12;
        CheckRecord(p, 56, "Read inner shadow data error.");
        CheckWriteFailure<KLInnerShadowProcessing::Params>("Write inner shadow data error.");
        break;
    }
    case RecordSharpen:
    {
        KLSharpenProcessing::Params p;
        p.radius = 99;
        CheckRecord(p, 21, "Read sharpen data error.");
        CheckWriteFailure<KLSharpenProcessing::Params>("Write sharpen data error.");
        break;
    }
    case RecordSmoothen:
    {
        KLSmoothenProcessing::Params p;
        p.radius = 0;
        CheckRecord(p, 22, "Read smoothen data error.");
        CheckWriteFailure<KLSmoothenProcessing::Params>("Write smoothen data error.");
        break;
    }
    case RecordVignette:
    {
        KLVignetteProcessing::Params p;
        p.radius = 30;
        p.amount = 20;
        p.color = QColor(Qt::blue);
        p.curve = KLVignetteProcessing::Params::Linear;
        // 18 bytes of tag, 12 for radius, amount and curve, and 11 for the colour make 41.
        CheckRecord(p, 41, "Read vignette data error.");
        CheckWriteFailure<KLVignetteProcessing::Params>("Write vignette data error.");
        break;
    }
    }
}

void TestFilterRecords::boxBlurGoldenBytes()
{
    // Literal bytes pin the stored format itself. The round trips above would still pass if reader
    // and writer changed together, but data saved earlier would then no longer load.
    QCOMPARE(RecordBytes(KLBoxBlurProcessing::Params()).toHex(),
             QByteArray("564e426f78426c757220312e303030303000000005"));
    KLGaussianBlurProcessing::Params gaussian;
    QCOMPARE(RecordBytes(gaussian).toHex(), QByteArray("564e476175737369616e426c757220312e30303030304014000000000000"));
}

void TestFilterRecords::whiteColourBytes()
{
    // Skips the 21-byte tag. Of the twelve zero digits at the end, the first four are the colour's
    // unused fifth value and the other eight are the order.
    const QByteArray bytes = RecordBytes(KLDiffuseGlowProcessing::Params());
    // Tag, opacity 100, radius 5, level 128, white, order 0.
    QCOMPARE(bytes.mid(21).toHex(), QByteArray("00000064000000050000008001ffffffffffffffff000000000000"));
}

void TestFilterRecords::oldVignetteTag()
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // writeRawData stores the 18 characters alone, whereas streaming a const char* would put a
        // length in front and add a terminating null.
        stream.writeRawData("VNVignette 1.00000", 18);
        // The older layout holds radius, amount and curve but no colour. The 777 stands for
        // whatever follows the record in the stream and must be left unread.
        stream << qint32(12) << qint32(34) << qint32(0) << qint32(777);
    }
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    KLVignetteProcessing::Params p;
    // Green is neither the expected result nor a value in the stream, so finding black afterwards
    // shows that the reader sets the missing colour itself and does not keep the caller's.
    p.color = QColor(Qt::green);
    stream >> p;
    QCOMPARE(p.radius, 12);
    QCOMPARE(p.amount, 34);
    QCOMPARE(p.curve, KLVignetteProcessing::Params::Linear);
    QCOMPARE(p.color, QColor(Qt::black));
    // 18 bytes of tag and three 32-bit fields end at 30. A reader that tried to take a colour here
    // would eat into the 777.
    QCOMPARE(stream.device()->pos(), qint64(30));
    qint32 next = 0;
    stream >> next;
    QCOMPARE(next, 777);
    // Written again under the current tag with all four fields.
    QCOMPARE(RecordBytes(p).left(18), QByteArray("VNVignette 1.00001"));
    QCOMPARE(RecordBytes(p).size(), 41);
}

void TestFilterRecords::otherVignetteVersionFails()
{
    QByteArray bytes = RecordBytes(KLVignetteProcessing::Params());
    // Index 17 is the last character of the tag, so 1.00001 becomes 1.00002. The reader accepts
    // the two known versions and no later one.
    bytes[17] = '2';
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    KLVignetteProcessing::Params p;
    p.radius = 9;
    ExpectRecordLog("Read vignette data error.");
    stream >> p;
    QCOMPARE(p.radius, 1);
    // Only the tag has been consumed: the reader gives up before touching the fields, and the
    // radius goes from 9 back to its default of 1.
    QCOMPARE(stream.device()->pos(), qint64(18));
}

void TestFilterRecords::addNoiseFromBoxBlurBytes()
{
    KLBoxBlurProcessing::Params box;
    // Four different bytes make it visible how many of them the wrong reader consumes.
    box.radius = 0x01020304;
    QByteArray bytes = RecordBytes(box);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    KLAddNoiseProcessing::Params noise;
    noise.amount = 1;
    noise.distribution = 2;
    noise.keepAlpha = false;
    ExpectRecordLog("Read add noise data error.");
    stream >> noise;
    QCOMPARE(noise.amount, 50);
    QCOMPARE(noise.distribution, 0);
    QCOMPARE(noise.keepAlpha, true);
    // The add noise tag is 18 bytes long and the box blur tag 17, so the reader also takes the
    // first radius byte, 01, before the comparison fails. The bytes 02 03 04 remain, and the
    // stream is not moved back.
    QCOMPARE(stream.device()->pos(), qint64(18));
    QCOMPARE(bytes.mid(18), QByteArray("\x02\x03\x04", 3));
}

// A stored flag other than 0 or 1 is read as true and written back as 1. Such a record is
// therefore accepted, but its bytes are normalised and do not round trip exactly.
void TestFilterRecords::addNoiseFlagTwoWritesOne()
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.writeRawData("VNAddNoise 1.00000", 18);
        stream << qint32(80) << qint32(1) << qint32(2);
    }
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    KLAddNoiseProcessing::Params p;
    stream >> p;
    QCOMPARE(p.keepAlpha, true);
    QCOMPARE(p.amount, 80);
    // The explicit length is needed because the literal contains null bytes, at the first of which
    // a plain C string would end.
    QCOMPARE(RecordBytes(p).right(4), QByteArray("\0\0\0\x01", 4));
}

// An unknown mode index is kept by the reader and written back unchanged, unlike the glow order,
// where an unknown value makes the read fail. The fallback happens only when IndexToMode turns the
// index into a mode.
void TestFilterRecords::highPassModeSeven()
{
    KLHighPassProcessing::Params p;
    p.mode = 7;
    QByteArray bytes = RecordBytes(p);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    KLHighPassProcessing::Params read;
    stream >> read;
    QCOMPARE(read.mode, 7);
    QCOMPARE(RecordBytes(read), bytes);
    QCOMPARE(KLHighPassProcessing::IndexToMode(read.mode), 0u);
}

void TestFilterRecords::indexToMode_data()
{
    QTest::addColumn<int>("index");
    // The values streamed into a row must have exactly the column's type, hence the u suffix on
    // the expected modes.
    QTest::addColumn<unsigned>("mode");
    QTest::newRow("normal") << 0 << 0u;
    QTest::newRow("overlay") << 1 << 15u;
    // The modes do not rise with the index: 2 gives 21 and 3 gives 20. An index outside 0 to 3,
    // such as 7 or -1, gives 0.
    QTest::newRow("soft light") << 2 << 21u;
    QTest::newRow("hard light") << 3 << 20u;
    QTest::newRow("seven") << 7 << 0u;
    QTest::newRow("minus one") << -1 << 0u;
}

void TestFilterRecords::indexToMode()
{
    QFETCH(int, index);
    QFETCH(unsigned, mode);
    QCOMPARE(KLHighPassProcessing::IndexToMode(index), mode);
}

void TestFilterRecords::glowEqualityComparesAlpha()
{
    KLDiffuseGlowProcessing::Params a;
    KLDiffuseGlowProcessing::Params b;
    QVERIFY(a == b);
    QVERIFY(!(a != b));
    // One step below the opaque default, so the colours differ in alpha alone.
    b.glowColor.setAlpha(254);
    QVERIFY(a != b);
    QVERIFY(!(a == b));
    // Copying a back restores the alpha, which leaves the order as the only difference for the
    // last check.
    b = a;
    b.order = KLDiffuseGlowProcessing::Params::Below;
    QVERIFY(a != b);
}

void TestFilterRecords::damagedFields_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("field");
    // Diffuse glow: opacity, radius and level come before the colour.
    const int glowColour = AfterTag("VNDiffuseGlow 1.00000") + 12;
    // Model 5, extended RGB, is the highest one accepted, so 6 is the first value past the range.
    // The byte is signed in the stream, which makes 0xff read as -1 and calls for a check at the
    // lower end too.
    QTest::newRow("glow model 6") << int(RecordDiffuseGlow) << glowColour << QByteArray("\x06", 1);
    QTest::newRow("glow model 127") << int(RecordDiffuseGlow) << glowColour << QByteArray("\x7f", 1);
    QTest::newRow("glow model -1") << int(RecordDiffuseGlow) << glowColour << QByteArray("\xff", 1);
    // The bytes are the model, a 16-bit alpha and a 16-bit hue. QColor stores hue in hundredths of
    // a degree, so 0x8ca1 is 36001, one above a full turn. In the next row 65534 is just below
    // 65535, which marks a colour without hue and is valid.
    QTest::newRow("glow hsv hue 36001")
        << int(RecordDiffuseGlow) << glowColour << QByteArray::fromHex("02ffff8ca1");
    QTest::newRow("glow hsl hue 65534")
        << int(RecordDiffuseGlow) << glowColour << QByteArray::fromHex("04fffffffe");
    // Extended RGB stores its components as half-precision floats: 3c00 is an alpha of 1.0 and
    // 7e00 is a NaN in red. In the next row 7c00 is infinity.
    QTest::newRow("glow extended red NaN")
        << int(RecordDiffuseGlow) << glowColour << QByteArray::fromHex("053c007e00");
    QTest::newRow("glow extended alpha infinity")
        << int(RecordDiffuseGlow) << glowColour << QByteArray::fromHex("057c00");
    QTest::newRow("glow order 2") << int(RecordDiffuseGlow) << glowColour + 11 << QByteArray::fromHex("00000002");
    QTest::newRow("glow order -1") << int(RecordDiffuseGlow) << glowColour + 11 << QByteArray::fromHex("ffffffff");
    // Vignette: radius and amount, then the curve and the colour.
    const int vignetteCurve = AfterTag("VNVignette 1.00001") + 8;
    QTest::newRow("vignette curve 2") << int(RecordVignette) << vignetteCurve << QByteArray::fromHex("00000002");
    QTest::newRow("vignette model 9") << int(RecordVignette) << vignetteCurve + 4 << QByteArray("\x09", 1);
    // The shadows: the angle, then the colour.
    QTest::newRow("drop shadow model 6")
        << int(RecordDropShadow) << AfterTag("VNDropShadow 1.00000") + 4 << QByteArray("\x06", 1);
    QTest::newRow("inner shadow model 200")
        << int(RecordInnerShadow) << AfterTag("VNInnerShadow 1.00000") + 4 << QByteArray("\xc8", 1);
}

void TestFilterRecords::damagedFields()
{
    QFETCH(int, kind);
    QFETCH(int, offset);
    QFETCH(QByteArray, field);
    switch (RecordKind(kind))
    {
    case RecordDiffuseGlow:
        CheckDamaged<KLDiffuseGlowProcessing::Params>(offset, field, "Read diffuse glow data error.");
        break;
    case RecordVignette:
        CheckDamaged<KLVignetteProcessing::Params>(offset, field, "Read vignette data error.");
        break;
    case RecordDropShadow:
        CheckDamaged<KLDropShadowProcessing::Params>(offset, field, "Read drop shadow data error.");
        break;
    case RecordInnerShadow:
        CheckDamaged<KLInnerShadowProcessing::Params>(offset, field, "Read inner shadow data error.");
        break;
    // Only the four records with damage rows have a case; a row for another kind has to fail here
    // rather than pass without checking anything.
    default:
        QFAIL("no damaged field for this record");
    }
}

// Every colour model that QColor writes reads back to the same colour and the
// same bytes, edges of the hue and the extended range included.
void TestFilterRecords::colourModels_data()
{
    QTest::addColumn<QColor>("colour");
    // A default-constructed QColor has the invalid model, 0, which is still a legal stored value
    // and must not be rejected as damage.
    QTest::newRow("invalid") << QColor();
    QTest::newRow("rgb") << QColor(1, 2, 3, 4);
    QTest::newRow("hsv hue 359") << QColor::fromHsv(359, 255, 255);
    QTest::newRow("hsv achromatic") << QColor::fromHsv(-1, 0, 90);
    // A hue of 1.0 is stored as 36000, the largest value accepted; the damaged rows begin at
    // 36001.
    QTest::newRow("hsl full turn") << QColor::fromHslF(1.0, 0.5, 0.5);
    QTest::newRow("cmyk") << QColor::fromCmyk(10, 20, 30, 40, 50);
    // Components outside 0 to 1 make QColor choose the extended RGB model.
    QTest::newRow("extended rgb") << QColor::fromRgbF(-0.5, 1.5, 0.25, 1.0);
}

void TestFilterRecords::colourModels()
{
    QFETCH(QColor, colour);
    KLDiffuseGlowProcessing::Params glow;
    glow.glowColor = colour;
    QByteArray bytes = RecordBytes(glow);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    KLDiffuseGlowProcessing::Params read;
    stream >> read;
    QCOMPARE(stream.status(), QDataStream::Ok);
    QCOMPARE(read.glowColor.spec(), colour.spec());
    QVERIFY(read == glow);
    // Stricter than comparing colours: QColor treats the HSL hues 0 and 36000 as equal, so only
    // the bytes show that a full turn was kept as it was.
    QCOMPARE(RecordBytes(read), bytes);
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below
// it; otherwise the meta-object that lists the test slots would be undefined at link time.
VARNEX_TEST_MAIN(TestFilterRecords)
#include "tst_filterrecords.moc"
