// The JPEG, PNG, TIFF and raw settings records: their exact bytes, the older
// streams they still read, what bad streams restore to, and their summaries.

#include "VarnexTestLog.h"
#include "FormatPanelsTestRecords.h"
#include "VNJPEGCompressionSettings.h"
#include "VNJPEGCompressionWidget.h"
#include "VNPNGCompressionSettings.h"
#include "VNPNGCompressionWidget.h"
#include "VNRAWSettingsRecord.h"
#include "VNTIFFCompressionSettings.h"
#include "VNTIFFCompressionWidget.h"
#include "VNWhiteBalanceTriple.h"
#include "VarnexMutation.h"

#include <QtCore/QtEndian>

#include <cstring>

using FormatPanelsTest::Jpeg;
using FormatPanelsTest::Png;
using FormatPanelsTest::Tiff;

namespace
{
// Bytes built by hand, independently of QDataStream.
QByteArray RecordTag(const QString& text)
{
    // Lays a string out as QDataStream writes a QString: a big-endian 32-bit length, then
    // big-endian UTF-16. A tag of 32 characters has length 64 and takes 68 bytes.
    QByteArray bytes(4, '\0');
    // The length counts bytes, not characters, hence the doubling.
    qToBigEndian<quint32>(quint32(text.size() * 2), bytes.data());
    for (const QChar c : text)
    {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

// Big-endian two's complement, so -1 becomes four ff bytes.
QByteArray Int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<qint32>(value, bytes.data());
    return bytes;
}

// One byte, the size QDataStream gives a bool. Values other than 0 and 1 can be passed to test how
// a record reads them.
QByteArray Byte(int value)
{
    return QByteArray(1, char(value));
}

// Copies the IEEE 754 bits into an integer so that the byte order can be set; 1.0 becomes 3f f0
// followed by six zero bytes.
QByteArray Double(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToBigEndian<quint64>(bits, bytes.data());
    return bytes;
}

// After the 68-byte tag come six doubles (68 to 115), the white balance mode (116), the four
// rectangle edges (120 to 135), the noise switch (136) and threshold (140), the aberration switch
// (148) and two doubles, 168 bytes in all. Other tests patch and cut these bytes by offset, so a
// change of layout must be followed there.
QByteArray DefaultRawBytes()
{
    return RecordTag(QStringLiteral("VNImageFilesRAWReadProcessor 1.0")) + Double(1.0) + Double(1.0) + Double(1.0)
        + Double(1.0) + Double(2.222) + Double(4.5) + Int32(0) + Int32(0) + Int32(0) + Int32(-1) + Int32(-1)
        + Int32(0) + Double(100.0) + Int32(0) + Double(1.0) + Double(1.0);
}

// Records with every field away from its default, so that a restore that
// overwrites or keeps them shows either way.
VNJPEGCompressionSettings ChangedJpeg()
{
    VNJPEGCompressionSettings record;
    record.m_quality = 33;
    // Jpeg() cannot set this field, so this record is what shows that it survives a round trip.
    record.m_reserved = 5;
    record.m_dctMethod = 1;
    record.m_progressive = true;
    record.m_optimizeHuffman = true;
    return record;
}

VNPNGCompressionSettings ChangedPng()
{
    VNPNGCompressionSettings record;
    record.m_compressionLevel = 8;
    record.m_interlace = 1;
    record.m_colorSpace = 2;
    record.m_embedICCProfile = false;
    return record;
}

VNTIFFCompressionSettings ChangedTiff()
{
    VNTIFFCompressionSettings record;
    record.m_compression = 2;
    record.m_colorSpace = 2;
    record.m_embedICCProfile = true;
    return record;
}

// The rectangle is stored by its edges: left 10, top 20, right 39 and bottom 59, because QRect's
// right is left + width - 1.
VNRAWSettingsRecord ChangedRaw()
{
    VNRAWSettingsRecord record;
    record.m_customRed = 2.5;
    record.m_customGreen = 1.25;
    record.m_customBlue = 3.0;
    record.m_brightness = 1.75;
    record.m_gammaPower = 2.4;
    record.m_gammaSlope = 12.92;
    record.m_whiteBalanceMode = 2;
    record.m_greyCardRect = QRect(10, 20, 30, 40);
    record.m_noiseReduction = true;
    record.m_noiseThreshold = 350.0;
    record.m_aberrations = true;
    record.m_aberrationRed = 0.999;
    record.m_aberrationBlue = 1.001;
    return record;
}

// Restores `input` into a changed record of the kind and answers the record's
// bytes afterwards.
QByteArray RestoredBytes(const QString& kind, const QByteArray& input)
{
    // Starting from changed fields tells two outcomes apart: a compression record that falls back
    // shows its fallback values, while a raw record that refuses a stream still shows the changed
    // ones. Any kind other than the three named here is taken as raw.
    if (kind == QLatin1String("jpeg"))
    {
        VNJPEGCompressionSettings record = ChangedJpeg();
        record.Restore(input);
        return record.Serialize();
    }
    if (kind == QLatin1String("png"))
    {
        VNPNGCompressionSettings record = ChangedPng();
        record.Restore(input);
        return record.Serialize();
    }
    if (kind == QLatin1String("tiff"))
    {
        VNTIFFCompressionSettings record = ChangedTiff();
        record.Restore(input);
        return record.Serialize();
    }
    VNRAWSettingsRecord record = ChangedRaw();
    record.Restore(input);
    return record.Serialize();
}

// Starts from a default record. Any kind other than "jpeg" and "png" is read as TIFF, so raw bytes
// must not be passed here.
QString Summary(const QString& kind, const QByteArray& bytes)
{
    if (kind == QLatin1String("jpeg"))
    {
        VNJPEGCompressionSettings record;
        record.Restore(bytes);
        return record.DecodeCompressionSettings();
    }
    if (kind == QLatin1String("png"))
    {
        VNPNGCompressionSettings record;
        record.Restore(bytes);
        return record.DecodeCompressionSettings();
    }
    VNTIFFCompressionSettings record;
    record.Restore(bytes);
    return record.DecodeCompressionSettings();
}

// Uses a restored record as the save dialogs and the raw processor do: the
// summary and the settings widget for the compression records, the white
// balance and the grey card area for the raw record.
void MutationUse(const QString& kind, const QByteArray& bytes)
{
    // Results are thrown away throughout: the point is that values from a damaged stream can be
    // used without a crash or a failed assertion.
    if (kind == QLatin1String("raw"))
    {
        VNRAWSettingsRecord record;
        record.Restore(bytes);
        double r = 0, g = 0, b = 0;
        VNWhiteBalanceTriple(record.m_customRed, record.m_customGreen, record.m_customBlue, r, g, b);
        VNNormalizeWhiteBalance(record.m_customRed, record.m_customGreen, record.m_customBlue, r, g, b);
        (record.m_greyCardRect.normalized() & QRect(0, 0, 4000, 3000)).size();
        // Leaves before Summary, which would read the raw bytes as a TIFF record.
        return;
    }
    Summary(kind, bytes);
    if (kind == QLatin1String("jpeg"))
    {
        VNJPEGCompressionSettings record;
        record.Restore(bytes);
        VNJPEGCompressionWidget widget;
        // Puts whatever was restored, out-of-range numbers included, into the controls and then
        // reads them back.
        widget.SetSettings(record);
        widget.GetSettings().Serialize();
    }
    else if (kind == QLatin1String("png"))
    {
        VNPNGCompressionSettings record;
        record.Restore(bytes);
        VNPNGCompressionWidget widget;
        widget.SetSettings(record);
        widget.GetSettings().Serialize();
    }
    else
    {
        VNTIFFCompressionSettings record;
        record.Restore(bytes);
        VNTIFFCompressionWidget widget;
        widget.SetSettings(record);
        widget.GetSettings().Serialize();
    }
}
} // namespace

class tst_FormatRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaultsHaveTheirExactBytes_data();
    void defaultsHaveTheirExactBytes();
    void rawRecordHasItsMarkedBytes();
    void versionOneStreamsRestoreAndWriteBackAsVersionTwo();
    void restoreHandlesEveryKindOfStream_data();
    void restoreHandlesEveryKindOfStream();
    void everyFieldSurvivesSerializeAndRestore();
    void summariesNameTheFields_data();
    void summariesNameTheFields();
    void whiteBalanceTriples_data();
    void whiteBalanceTriples();
    void mutatedRecords_data();
    void mutatedRecords();
};

// The sizes are written as plain numbers, so a mistake in the byte helpers cannot cancel itself
// out on both sides of the comparison.
void tst_FormatRecords::defaultsHaveTheirExactBytes_data()
{
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("size");

    // The tag has 31 characters, 4 + 62 = 66 bytes; quality, the reserved number, two flag bytes
    // and the DCT method add 14, which makes 80.
    QTest::newRow("jpeg") << VNJPEGCompressionSettings().Serialize()
                          << RecordTag(QStringLiteral("JpegCompressWidgetData 1.000000")) + Int32(75) + Int32(0)
                                 + Byte(0) + Byte(0) + Int32(3)
                          << 80;
    // The stream order is level, ICC flag, colour space, interlace, which differs from the
    // argument order of Png(). 66 + 4 + 1 + 4 + 4 = 79.
    QTest::newRow("png") << VNPNGCompressionSettings().Serialize()
                         << RecordTag(QStringLiteral("PNGCompressionSettings 2.000000")) + Int32(0) + Byte(1) + Int32(3)
                                + Int32(0)
                         << 79;
    // This tag has 32 characters, so 68 + 4 + 4 + 1 = 77. The default compression 1 is pack bits,
    // as the summary test names it.
    QTest::newRow("tiff") << VNTIFFCompressionSettings().Serialize()
                          << RecordTag(QStringLiteral("TIFFCompressionSettings 2.000000")) + Int32(1) + Int32(1)
                                 + Byte(0)
                          << 77;
    QTest::newRow("raw") << VNRAWSettingsRecord().Serialize() << DefaultRawBytes() << 168;
}

void tst_FormatRecords::defaultsHaveTheirExactBytes()
{
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QFETCH(int, size);
    QCOMPARE(actual.size(), size);
    QCOMPARE(actual.toHex(' '), expected.toHex(' '));
}

// Checks fixed offsets against literal bytes, so most of these lines do not depend on the helpers
// above.
void tst_FormatRecords::rawRecordHasItsMarkedBytes()
{
    const QByteArray bytes = VNRAWSettingsRecord().Serialize();
    // Length 0x40 is the 64 bytes of the 32-character tag, followed by its first letter, V, as 00
    // 56.
    QCOMPARE(bytes.left(6).toHex(' '), QByteArray("00 00 00 40 00 56"));
    // The first double starts right behind the tag, at 4 + 64 = 68.
    QCOMPARE(bytes.mid(68, 8).toHex(' '), QByteArray("3f f0 00 00 00 00 00 00"));
    // The fifth double: 68 + 4 * 8 = 100.
    QCOMPARE(bytes.mid(100, 8), Double(2.222));
    // Right and bottom of a null rectangle. QRect stores edges, so an empty one at 0, 0 ends at
    // -1, -1.
    QCOMPARE(bytes.mid(128, 8).toHex(' '), QByteArray("ff ff ff ff ff ff ff ff"));

    // The defaults restored on a record of defaults stay the defaults.
    VNRAWSettingsRecord record;
    QVERIFY(record.Restore(bytes));
    QCOMPARE(record.Serialize(), bytes);
    QVERIFY(record.m_greyCardRect.isNull());
}

void tst_FormatRecords::versionOneStreamsRestoreAndWriteBackAsVersionTwo()
{
    // Version 1 PNG: level 6, no ICC, colour space 2, interlaced; 77 bytes.
    const QByteArray png1 = RecordTag(QStringLiteral("PngCompressWidgetData 1.000000")) + Int32(6) + Byte(0) + Int32(2)
        + Int32(1);
    // Guards the hand-built stream itself: 30 characters give a 64-byte tag, and the fields add
    // 13.
    QCOMPARE(png1.size(), 77);
    // Installed before the first Restore, so that the last check of this test covers all three
    // version 1 streams.
    VarnexTestLog log;
    VNPNGCompressionSettings png;
    png.Restore(png1);
    QCOMPARE(png.m_compressionLevel, 6);
    QCOMPARE(png.m_embedICCProfile, false);
    // The stored 2 is not kept; it restores as 3. A version 1 stream cut after its tag also ends
    // with 3.
    QCOMPARE(png.m_colorSpace, 3);
    QCOMPARE(png.m_interlace, 1);
    // Writing uses the version 2 tag whichever version was read.
    QCOMPARE(png.Serialize().toHex(' '),
             (RecordTag(QStringLiteral("PNGCompressionSettings 2.000000")) + Int32(6) + Byte(0) + Int32(3) + Int32(1))
                 .toHex(' '));

    // Version 1 TIFF: LZW, a dropped flag byte of 1, ICC embedded; 72 bytes.
    const QByteArray tiff1 = RecordTag(QStringLiteral("TiffCompressWidgetData 1.000000")) + Int32(2) + Byte(1) + Byte(1);
    // 66 bytes of tag, then 4 + 1 + 1. There is no colour space in this stream.
    QCOMPARE(tiff1.size(), 72);
    // Colour space starts as 2, so the 1 found after the restore must have been set by Restore and
    // not left over.
    VNTIFFCompressionSettings tiff = Tiff(0, 2, false);
    tiff.Restore(tiff1);
    QCOMPARE(tiff.m_compression, 2);
    QCOMPARE(tiff.m_colorSpace, 1);
    QCOMPARE(tiff.m_embedICCProfile, true);
    QCOMPARE(tiff.Serialize().toHex(' '),
             (RecordTag(QStringLiteral("TIFFCompressionSettings 2.000000")) + Int32(2) + Int32(1) + Byte(1)).toHex(' '));

    // A dropped byte of 0 and no ICC.
    tiff.Restore(RecordTag(QStringLiteral("TiffCompressWidgetData 1.000000")) + Int32(0) + Byte(0) + Byte(0));
    // The record still held LZW and an embedded profile from the stream before, so these values
    // show that a second restore overwrites both.
    QCOMPARE(tiff.m_compression, 0);
    QCOMPARE(tiff.m_colorSpace, 1);
    QCOMPARE(tiff.m_embedICCProfile, false);
    // Reading an older version is no error and logs nothing.
    QCOMPARE(VarnexTestLog::Messages(), QStringList());
}

// Expected bytes are those of a changed record after the restore. The compression records always
// take new values, from the stream or from their fallback, while the raw record takes a whole
// stream or nothing.
void tst_FormatRecords::restoreHandlesEveryKindOfStream_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("log");

    const QStringList none;
    const QStringList wrong{QStringLiteral("Wrong data to restore file options.")};
    const QStringList unpack{QStringLiteral("Unpack data error.")};
    const QString jpegTag = QStringLiteral("JpegCompressWidgetData 1.000000");
    const QString pngTag = QStringLiteral("PNGCompressionSettings 2.000000");
    const QString tiffTag = QStringLiteral("TIFFCompressionSettings 2.000000");
    const QByteArray jpegFallback = VNJPEGCompressionSettings().Serialize();
    // Differs from a default PNG record, which has level 0: a stream that is empty or has a wrong
    // tag gives level 1.
    const QByteArray pngFallback = Png(1, 0, 3, true).Serialize();
    const QByteArray tiffFallback = VNTIFFCompressionSettings().Serialize();
    // What a raw record writes when a restore has left it alone, since RestoredBytes starts from
    // ChangedRaw.
    const QByteArray rawChanged = ChangedRaw().Serialize();

    // An empty stream falls back without a message, unlike one with a wrong tag.
    QTest::newRow("jpeg empty") << "jpeg" << QByteArray() << jpegFallback << none;
    QTest::newRow("png empty: level 1") << "png" << QByteArray() << pngFallback << none;
    QTest::newRow("tiff empty") << "tiff" << QByteArray() << tiffFallback << none;
    QTest::newRow("raw empty: unchanged") << "raw" << QByteArray() << rawChanged << none;

    QTest::newRow("jpeg given png bytes") << "jpeg" << ChangedPng().Serialize() << jpegFallback << wrong;
    QTest::newRow("png given tiff bytes") << "png" << ChangedTiff().Serialize() << pngFallback << wrong;
    QTest::newRow("tiff given jpeg bytes") << "tiff" << ChangedJpeg().Serialize() << tiffFallback << wrong;
    QTest::newRow("raw given jpeg bytes: unchanged") << "raw" << ChangedJpeg().Serialize() << rawChanged << unpack;
    // Tags are compared with case. The fields behind the tag are complete and valid, so only its
    // spelling can cause the fallback.
    QTest::newRow("jpeg other-case tag")
        << "jpeg" << RecordTag(QStringLiteral("JPEGCompressWidgetData 1.000000")) + Int32(90) + Int32(0) + Byte(1)
                         + Byte(1) + Int32(0)
        << jpegFallback << wrong;
    QTest::newRow("png other-case tag")
        << "png" << RecordTag(QStringLiteral("PngCompressionSettings 2.000000")) + Int32(9) + Byte(0) + Int32(2) + Int32(0)
        << pngFallback << wrong;
    QTest::newRow("tiff other-case version 1 tag")
        << "tiff" << RecordTag(QStringLiteral("TIFFCompressWidgetData 1.000000")) + Int32(2) + Byte(0) + Byte(1)
        << tiffFallback << wrong;
    // The length announces 62 bytes but only 16 follow, so no complete tag can be read.
    QTest::newRow("jpeg tag cut in the middle") << "jpeg" << RecordTag(jpegTag).left(20) << jpegFallback << wrong;
    // A length of 3 cannot be a whole number of 16-bit characters.
    QTest::newRow("jpeg odd tag length") << "jpeg" << QByteArray::fromHex("0000000300") << jpegFallback << wrong;
    // The length claims 2147483646 bytes where two follow; this must end as a wrong tag like the
    // others.
    QTest::newRow("png tag length far past the end")
        << "png" << QByteArray::fromHex("7ffffffe004a") << pngFallback << wrong;
    // QDataStream marks a null string with the length ffffffff. It reads without error but matches
    // no tag.
    QTest::newRow("tiff null string tag") << "tiff" << QByteArray::fromHex("ffffffff00000002") << tiffFallback << wrong;

    // Once the tag is accepted there is no fallback: QDataStream gives 0 for what it reads past
    // the end, so quality and DCT method become 0 instead of 75 and 3, and nothing is logged.
    QTest::newRow("jpeg cut after the tag") << "jpeg" << RecordTag(jpegTag) << Jpeg(0, 0, false, false).Serialize()
                                            << none;
    QTest::newRow("png cut after the tag") << "png" << RecordTag(pngTag) << Png(0, 0, 0, false).Serialize() << none;
    // Colour space is 3 here, where the version 2 stream cut at the same place gives 0.
    QTest::newRow("png version 1 cut after the tag")
        << "png" << RecordTag(QStringLiteral("PngCompressWidgetData 1.000000")) << Png(0, 0, 3, false).Serialize()
        << none;
    QTest::newRow("tiff cut after the tag") << "tiff" << RecordTag(tiffTag) << Tiff(0, 0, false).Serialize() << none;
    // Colour space is 1 because version 1 has none to read, while the version 2 row above gets 0
    // from the missing bytes.
    QTest::newRow("tiff version 1 cut after the tag")
        << "tiff" << RecordTag(QStringLiteral("TiffCompressWidgetData 1.000000")) << Tiff(0, 1, false).Serialize()
        << none;
    // Two of the four quality bytes are there; the incomplete number reads as 0.
    QTest::newRow("jpeg cut inside the quality")
        << "jpeg" << RecordTag(jpegTag) + Int32(90).left(2) << Jpeg(0, 0, false, false).Serialize() << none;

    // Restore does not check ranges. The value is kept and written back as it came, and the
    // summary names it "fastest".
    QTest::newRow("jpeg DCT 7 passes through")
        << "jpeg" << RecordTag(jpegTag) + Int32(60) + Int32(0) + Byte(1) + Byte(0) + Int32(7)
        << Jpeg(60, 7, true, false).Serialize() << none;
    // 0x80 and 7 are read as true and written back as the byte a true flag has, so the stream is
    // normalised by one round trip.
    QTest::newRow("jpeg any non-zero byte is true")
        << "jpeg" << RecordTag(jpegTag) + Int32(60) + Int32(0) + Byte(0x80) + Byte(7) + Int32(2)
        << Jpeg(60, 2, true, true).Serialize() << none;
    // In stream order these are level 42, ICC on, colour space 1 and interlace -3; Png() takes the
    // interlace second.
    QTest::newRow("png out-of-range values pass through")
        << "png" << RecordTag(pngTag) + Int32(42) + Byte(1) + Int32(1) + Int32(-3)
        << Png(42, -3, 1, true).Serialize() << none;
    QTest::newRow("tiff bytes behind the last field are ignored")
        << "tiff" << Tiff(2, 0, true).Serialize() + QByteArray("trailing") << Tiff(2, 0, true).Serialize() << none;

    VNRAWSettingsRecord switchesOn;
    switchesOn.m_noiseReduction = true;
    switchesOn.m_aberrations = true;
    QByteArray switches7 = DefaultRawBytes();
    // Offset 136 is the noise switch: 68 for the tag, 48 for six doubles, 4 for the mode and 16
    // for the rectangle.
    switches7.replace(136, 4, Int32(7));
    // Offset 148 is the aberration switch, behind the noise switch (4) and its threshold (8).
    switches7.replace(148, 4, Int32(7));
    QTest::newRow("raw switches 7 are on") << "raw" << switches7 << switchesOn.Serialize() << none;
    QTest::newRow("raw defaults over a changed record") << "raw" << DefaultRawBytes() << DefaultRawBytes() << none;
    QByteArray tag20 = DefaultRawBytes();
    // mid(4) drops the length prefix, so the 64 tag bytes are replaced in place and the stream
    // differs from a good one in the version digit alone.
    tag20.replace(4, 64, RecordTag(QStringLiteral("VNImageFilesRAWReadProcessor 2.0")).mid(4));
    QTest::newRow("raw tag 2.0: unchanged") << "raw" << tag20 << rawChanged << unpack;
    // Only the last double is incomplete, yet no field changes: the raw record does not keep a
    // partly read stream, where the compression records fill up with zeros.
    QTest::newRow("raw cut before its last byte: unchanged") << "raw" << DefaultRawBytes().left(167) << rawChanged
                                                             << unpack;
    QTest::newRow("raw cut after the tag: unchanged") << "raw" << DefaultRawBytes().left(68) << rawChanged << unpack;
}

void tst_FormatRecords::restoreHandlesEveryKindOfStream()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, log);

    // Must exist before the restore, or its messages would be missed.
    VarnexTestLog capture;
    const QByteArray restored = RestoredBytes(kind, input);
    QCOMPARE(restored.toHex(' '), expected.toHex(' '));
    // The whole list is compared, so an extra or repeated message fails too.
    QCOMPARE(VarnexTestLog::Messages(), log);
}

// Restores into default records and checks field by field. Comparing bytes alone would not notice
// two fields swapped in the same way by Serialize and Restore.
void tst_FormatRecords::everyFieldSurvivesSerializeAndRestore()
{
    VNJPEGCompressionSettings jpeg;
    jpeg.Restore(ChangedJpeg().Serialize());
    QCOMPARE(jpeg.m_quality, 33);
    QCOMPARE(jpeg.m_reserved, 5);
    QCOMPARE(jpeg.m_dctMethod, 1);
    QVERIFY(jpeg.m_progressive);
    QVERIFY(jpeg.m_optimizeHuffman);

    VNPNGCompressionSettings png;
    png.Restore(ChangedPng().Serialize());
    QCOMPARE(png.m_compressionLevel, 8);
    QCOMPARE(png.m_interlace, 1);
    QCOMPARE(png.m_colorSpace, 2);
    QVERIFY(!png.m_embedICCProfile);

    VNTIFFCompressionSettings tiff;
    tiff.Restore(ChangedTiff().Serialize());
    QCOMPARE(tiff.m_compression, 2);
    QCOMPARE(tiff.m_colorSpace, 2);
    QVERIFY(tiff.m_embedICCProfile);

    VNRAWSettingsRecord raw;
    // Only the raw record's result is checked: it can refuse a stream, and then keeps what it had.
    QVERIFY(raw.Restore(ChangedRaw().Serialize()));
    QCOMPARE(raw.m_customRed, 2.5);
    QCOMPARE(raw.m_customGreen, 1.25);
    QCOMPARE(raw.m_customBlue, 3.0);
    QCOMPARE(raw.m_brightness, 1.75);
    QCOMPARE(raw.m_gammaPower, 2.4);
    QCOMPARE(raw.m_gammaSlope, 12.92);
    QCOMPARE(raw.m_whiteBalanceMode, 2);
    QCOMPARE(raw.m_greyCardRect, QRect(10, 20, 30, 40));
    QVERIFY(raw.m_noiseReduction);
    QCOMPARE(raw.m_noiseThreshold, 350.0);
    QVERIFY(raw.m_aberrations);
    QCOMPARE(raw.m_aberrationRed, 0.999);
    QCOMPARE(raw.m_aberrationBlue, 1.001);
}

// Each summary is read from a restored stream, so the rows also cover values that no control would
// offer.
void tst_FormatRecords::summariesNameTheFields_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("summary");

    QTest::newRow("jpeg default") << "jpeg" << VNJPEGCompressionSettings().Serialize() << "75%, fastest";
    QTest::newRow("jpeg progressive islow") << "jpeg" << Jpeg(90, 0, true, false).Serialize()
                                            << "90%, Progressive, islow";
    // The Huffman flag is on but leaves no trace in the text.
    QTest::newRow("jpeg ifast, Huffman not shown") << "jpeg" << Jpeg(50, 1, false, true).Serialize() << "50%, ifast";
    QTest::newRow("jpeg float") << "jpeg" << Jpeg(100, 2, false, false).Serialize() << "100%, float";
    // Methods 0, 1 and 2 have names of their own; the other values tried, 3, 7 and -1, are called
    // "fastest".
    QTest::newRow("jpeg DCT 7 is fastest") << "jpeg" << Jpeg(75, 7, false, false).Serialize() << "75%, fastest";
    QTest::newRow("jpeg DCT -1 is fastest") << "jpeg" << Jpeg(1, -1, true, false).Serialize()
                                            << "1%, Progressive, fastest";
    // Empty bytes restore to the PNG fallback, hence level 1 and not the default 0.
    QTest::newRow("png fallback") << "png" << QByteArray() << "1, Not interlaced, RGB 8 bit + alpha";
    QTest::newRow("png interlaced RGB") << "png" << Png(9, 1, 2, false).Serialize() << "9, Interlaced, RGB 8 bit";
    QTest::newRow("png greyscale") << "png" << Png(0, 0, 0, true).Serialize() << "0, Not interlaced, Greyscale";
    // Colour space 1 has no name although 0, 2 and 3 have one.
    QTest::newRow("png unknowns") << "png" << Png(4, 2, 1, true).Serialize() << "4, unknown, unknown";
    QTest::newRow("tiff default") << "tiff" << VNTIFFCompressionSettings().Serialize() << "pack bits, RGB 8 bit";
    QTest::newRow("tiff uncompressed greyscale") << "tiff" << Tiff(0, 0, false).Serialize() << "uncompressed, Greyscale";
    QTest::newRow("tiff LZW CMYK") << "tiff" << Tiff(2, 2, true).Serialize() << "LZW, CMYK";
    QTest::newRow("tiff unknowns") << "tiff" << Tiff(3, -1, false).Serialize() << "unknown, unknown";
}

void tst_FormatRecords::summariesNameTheFields()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, summary);
    QCOMPARE(Summary(kind, bytes), summary);
}

// Each value is divided by the smallest of the three: 4, 2, 3 over 2 gives 2, 1, 1.5. The result
// is false when a quotient is above 5 or there is nothing to divide by.
void tst_FormatRecords::whiteBalanceTriples_data()
{
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");
    QTest::addColumn<bool>("result");
    QTest::addColumn<double>("outRed");
    QTest::addColumn<double>("outGreen");
    QTest::addColumn<double>("outBlue");

    // -7 marks outputs left untouched.
    QTest::newRow("4 2 3") << 4.0 << 2.0 << 3.0 << true << 2.0 << 1.0 << 1.5;
    // The quotient 5.5 is above the limit, so the answer is false, but the outputs are written all
    // the same.
    QTest::newRow("1 1 5.5: out of range") << 1.0 << 1.0 << 5.5 << false << 1.0 << 1.0 << 5.5;
    // Divided by 0.5 the values are 1, 5 and 2; exactly 5 is accepted.
    QTest::newRow("upper bound 5 is in") << 0.5 << 2.5 << 1.0 << true << 1.0 << 5.0 << 2.0;
    QTest::newRow("equal values") << 2.0 << 2.0 << 2.0 << true << 1.0 << 1.0 << 1.0;
    // A smallest value of 0 cannot be divided by, so the call fails before writing.
    QTest::newRow("smallest zero: untouched") << 2.0 << 0.0 << 1.0 << false << -7.0 << -7.0 << -7.0;
    QTest::newRow("all zero: untouched") << 0.0 << 0.0 << 0.0 << false << -7.0 << -7.0 << -7.0;
    QTest::newRow("NaN: untouched") << qQNaN() << 1.0 << 1.0 << false << -7.0 << -7.0 << -7.0;
}

void tst_FormatRecords::whiteBalanceTriples()
{
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);
    QFETCH(bool, result);
    QFETCH(double, outRed);
    QFETCH(double, outGreen);
    QFETCH(double, outBlue);

    // Values divided by their smallest positive one are at least 1, so -7 cannot be mistaken for a
    // result.
    double r = -7.0, g = -7.0, b = -7.0;
    QCOMPARE(VNWhiteBalanceTriple(red, green, blue, r, g, b), result);
    QCOMPARE(r, outRed);
    QCOMPARE(g, outGreen);
    QCOMPARE(b, outBlue);
    // Normalising alone writes whenever there is a smallest value to divide by.
    double nr = -7.0, ng = -7.0, nb = -7.0;
    // The expected answer comes from the output column, not from result: for 1, 1, 5.5 normalising
    // succeeds although the triple is refused as out of range.
    QCOMPARE(VNNormalizeWhiteBalance(red, green, blue, nr, ng, nb), outRed != -7.0);
    QCOMPARE(nr, outRed);
}

// The mutation driver over the four records as they write themselves with
// every field changed: cut, with a bit flipped and with extreme values
// written over their bytes. What a record restores writes bytes that restore
// to themselves, and the record is used. VARNEX_MUTATION_COUNT sets how many
// cases run.
void tst_FormatRecords::mutatedRecords_data()
{
    VarnexMutation::AddRows(VarnexMutation::Count(1200), false);
}

void tst_FormatRecords::mutatedRecords()
{
    QFETCH(VarnexMutation::Row, row);
    VarnexMutation::Mutator mutator;
    // A case refers to its original by index, and the name given here is later used as the kind,
    // so it must be one that RestoredBytes and MutationUse know.
    mutator.AddOriginal({QStringLiteral("jpeg"), ChangedJpeg().Serialize(), {}});
    mutator.AddOriginal({QStringLiteral("png"), ChangedPng().Serialize(), {}});
    mutator.AddOriginal({QStringLiteral("tiff"), ChangedTiff().Serialize(), {}});
    mutator.AddOriginal({QStringLiteral("raw"), ChangedRaw().Serialize(), {}});
    VarnexTestLog capture;
    mutator.Run(row, [&](const VarnexMutation::Case& c, const QByteArray& damaged) {
        // Damaged streams may log; clearing for each case keeps the lines from piling up over the
        // run.
        VarnexTestLog::Clear();
        const QString kind = mutator.Originals()[c.original].name;
        const QByteArray restored = RestoredBytes(kind, damaged);
        // The damaged input need not come back unchanged, but what the record writes must be
        // stable. A flag byte of 0x81 is written as a plain true, and restoring that writes the
        // same bytes again.
        QVERIFY2(RestoredBytes(kind, restored) == restored, qPrintable(VarnexMutation::Describe(c)));
        // Takes the damaged bytes and not the restored ones, so the record is used just as it
        // comes out of reading the damage.
        MutationUse(kind, damaged);
    });
}

VARNEX_TEST_MAIN(tst_FormatRecords)
#include "tst_formatrecords.moc"
