// Each record kind writes the bytes laid out by hand, reports their count and
// reads every field back, ending at the record's end.

#include "VarnxTestBytes.h"
#include "VarnexTestLog.h"
#include "VarnxTestRecords.h"

#include <QtCore/QBuffer>

namespace
{
// Builds one node list paired with 0. All twelve coordinates differ, as do the element types and
// flags, so an exchanged point or element changes the bytes.
KLPath VarnxRecordsTwoElementPath()
{
    KLPathNodes nodes{KLPathElement(QPointF(1.5, -2.0), QPointF(0.5, -3.0), QPointF(2.5, -1.0),
                                    KLPathElement::StartPoint, false),
                      KLPathElement(QPointF(10.0, 20.0), QPointF(9.0, 19.0), QPointF(11.0, 21.0),
                                    KLPathElement::CurvePoint, true)};
    return KLPath{qMakePair(nodes, 0)};
}

QByteArray VarnxRecordsHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}
} // namespace

class TestVarnxRecords : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void newRecords_data();
    void newRecords();
    void keptBytesOutliveRecord();
    void transformationMatrix();
};

// Each row holds a sample's golden bytes against literal numbers, so that an error in the sample
// builder is not simply repeated by the test. Where a size is given, the CRC offset is that size
// less 4 (206 and 202), as the CRC takes the last four bytes.
void TestVarnxRecords::roundTrip_data()
{
    QTest::addColumn<VarnxTestSample>("sample");
    // Expected serialised size, or -1.
    QTest::addColumn<int>("size");
    // Where the CRC field starts, or -1.
    QTest::addColumn<int>("crcAt");
    // The expected CRC value, or -1.
    QTest::addColumn<qint64>("crc");
    // Bytes expected at an offset.
    QTest::addColumn<int>("bytesAt");
    QTest::addColumn<QByteArray>("bytes");

    // These rows check only the round trip: -1 switches off the number checks, and the empty array
    // matches an empty slice.
    for (const VarnxTestSample& sample : VarnxTestDistinctSamples())
        QTest::newRow(qPrintable(sample.label)) << sample << -1 << -1 << qint64(-1) << 0 << QByteArray();

    VarnxTestTextValues arial;
    arial.family = "Arial";
    arial.text = "Hi";
    // A text record without strings takes 199 bytes (see newRecords_data), so 5 bytes of family
    // and 2 of text give 206. At 8 stands the family's length, low byte first, and then its
    // letters.
    QTest::newRow("text Arial Hi") << VarnxTestTextSample(QStringLiteral("arial"), arial) << 206 << 202 << qint64(-1)
                                   << 8 << VarnxRecordsHex("05000000417269616c");

    VarnxTestAdjustmentValues adjustment;
    adjustment.id = QByteArrayLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    adjustment.parameters = QByteArray(100, '\x5A');
    // 12 fixed bytes, 38 of id and 100 of parameters make 150. The id ends at 4 + 38 = 42, where
    // the parameters' length 100 stands as 64000000.
    QTest::newRow("adjustment id 38, parameters 100")
        << VarnxTestAdjustmentSample(QStringLiteral("adjustment"), adjustment) << 150 << 146 << qint64(-1) << 42
        << VarnxRecordsHex("64000000");

    VarnxTestPathValues path;
    path.data = VarnxTestPathData(VarnxRecordsTwoElementPath());
    path.name = "Path";
    // 20 fixed bytes, 4 of name and 124 (7c) of path data make 148. The same CRC is expected for
    // the samples and the selection below, though their bytes differ.
    QTest::newRow("path of two elements") << VarnxTestPathSample(QStringLiteral("path"), path) << 148 << 144
                                          << qint64(0x6522DF69) << 0 << VarnxRecordsHex("7c00000000000001");

    VarnxTestSamplesValues samples;
    {
        QDataStream stream(&samples.data, QIODevice::WriteOnly);
        // A sample takes 4 + 4 + 4 + 1 = 13 bytes, so three give 39, the 27000000 at the record's
        // start. QDataStream writes big-endian by default, so the first number, -5, becomes
        // fffffffb, while the record's own length has its low byte first.
        for (int i = 0; i < 3; ++i)
            stream << qint32(10 * i - 5) << qint32(7 + i) << qint32(i + 1) << qint8(i);
    }
    QTest::newRow("three samples") << VarnxTestSamplesSample(QStringLiteral("samples"), samples) << 55 << 51
                                   << qint64(0x6522DF69) << 0 << VarnxRecordsHex("27000000fffffffb");

    VarnxTestChannelValues channel;
    channel.name = "Channel";
    channel.dataSize = 300;
    channel.payloadSize = 300;
    // 40 fixed bytes and 7 of name make 47; the 300 bytes of payload are counted but not part of
    // the record. From 19 to the CRC at 43 stand 300 (2c01) in eight bytes, eight zero bytes and
    // 300 again. The expected CRC covers eight such bytes, not the whole record.
    QTest::newRow("channel name 7, data 300")
        << VarnxTestChannelSample(QStringLiteral("channel"), channel) << 47 << 43
        << qint64(VarnxTestCRC(VarnxRecordsHex("2c01000000000000"), 0, 8)) << 19
        << VarnxRecordsHex("2c010000000000000000000000000000" "2c01000000000000");

    VarnxTestSelectionValues selection;
    selection.x = -3;
    selection.y = 7;
    QTest::newRow("selection at -3, 7") << VarnxTestSelectionSample(QStringLiteral("selection"), selection) << 36
                                        << 32 << qint64(0x6522DF69) << 0 << VarnxRecordsHex("fdffffff07000000");

    VarnxTestMaskValues mask;
    mask.x = -10;
    mask.y = 25;
    // -10 is f6ffffff in two's complement, low byte first, and 25 is 19000000. They start at 4,
    // behind the type that the next row looks for at 0.
    QTest::newRow("mask at -10, 25") << VarnxTestMaskSample(QStringLiteral("mask"), mask) << 32 << 28 << qint64(-1)
                                     << 4 << VarnxRecordsHex("f6ffffff19000000");

    VarnxTestMaskValues disabled;
    disabled.type = 1;
    disabled.enabled = 0;
    disabled.linked = 0;
    QTest::newRow("disabled unlinked mask of type 1")
        << VarnxTestMaskSample(QStringLiteral("mask"), disabled) << 32 << 28 << qint64(-1) << 0
        << VarnxRecordsHex("01000000");

    VarnxTestRasterValues raster;
    raster.x = -15;
    raster.y = 40;
    QTest::newRow("raster at -15, 40") << VarnxTestRasterSample(QStringLiteral("raster"), raster) << 28 << 24
                                       << qint64(-1) << 0 << VarnxRecordsHex("f1ffffff28000000");

    VarnxTestLayerValues unnamed;
    unnamed.opacity = 0.5;
    unnamed.visible = 0;
    unnamed.lockFlags = 3;
    unnamed.blendMode = 32;
    // An empty name adds nothing to the 63 fixed bytes. The slice holds four zero bytes, the
    // opacity 0.5 as a double (000000000000e03f) from 46, and the blend mode 32 as 2000.
    QTest::newRow("layer with an empty name") << VarnxTestLayerSample(QStringLiteral("layer"), unnamed) << 63 << 59
                                              << qint64(-1) << 42 << VarnxRecordsHex("00000000000000000000e03f2000");

    VarnxTestTextValues shifted;
    shifted.family = "A";
    shifted.transformation.setToIdentity();
    // Only this element off the diagonal is set, so a transposed matrix would move 25 from the
    // fourth double to the thirteenth and fail the row.
    shifted.transformation(0, 3) = 25.0f;
    // Matrix at 59 + 1 + 0; m14 is its fourth double.
    QTest::newRow("text with m14 = 25") << VarnxTestTextSample(QStringLiteral("text"), shifted) << 200 << 196
                                        << qint64(-1) << 60
                                        << VarnxRecordsHex("000000000000f03f" "0000000000000000" "0000000000000000"
                                                           "0000000000003940");

    VarnxTestFileHeaderValues fresh;
    QTest::newRow("file header of a new file") << VarnxTestFileHeaderSample(QStringLiteral("file"), fresh) << 106
                                               << 102 << qint64(-1) << 0 << VarnxRecordsHex("010000");
}

// Works in three stages: the golden bytes against the row's numbers, a filled record's output
// against the golden bytes, and an empty record read from them against the filled one's fields. As
// the reader is fed the golden bytes and not the writer's output, an error shared by both cannot
// cancel itself out.
void TestVarnxRecords::roundTrip()
{
    QFETCH(VarnxTestSample, sample);
    QFETCH(int, size);
    QFETCH(int, crcAt);
    QFETCH(qint64, crc);
    QFETCH(int, bytesAt);
    QFETCH(QByteArray, bytes);
    VarnexTestLog log;

    if (size >= 0)
        QCOMPARE(sample.golden.size(), size);
    if (crcAt >= 0)
        QCOMPARE(sample.golden.size() - 4, crcAt);
    QCOMPARE(sample.golden.mid(bytesAt, bytes.size()), bytes);

    std::unique_ptr<VarnxTestCodec> filled = sample.filled();
    // Needed before Write, which stores the CRC field as it stands: without this call a new record
    // writes 0 there.
    filled->Record().UpdateCRC();
    if (crc >= 0)
        QCOMPARE(qint64(filled->Record().GetCRC()), crc);
    QVERIFY(filled->Record().CheckCRC());
    QCOMPARE(filled->Record().GetSize(), quint64(sample.golden.size()));
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    QVERIFY(filled->Record().Write(&written));
    QCOMPARE(written.data().toHex(), sample.golden.toHex());

    std::unique_ptr<VarnxTestCodec> read = sample.empty();
    QBuffer source(&sample.golden);
    source.open(QIODevice::ReadOnly);
    QVERIFY(read->Read(&source));
    // A record that read too little or too much would put whatever follows it in the file out of
    // step.
    QCOMPARE(source.pos(), qint64(sample.golden.size()));
    QCOMPARE(read->Fields(), filled->Fields());
    QCOMPARE(read->Record().GetSize(), quint64(sample.golden.size()));
    QCOMPARE(log.Messages(), QStringList());
}

void TestVarnxRecords::newRecords_data()
{
    QTest::addColumn<VarnxTestSample>("sample");
    QTest::addColumn<int>("size");
    // Matched to the samples by position only, so a new or moved sample needs its size at the same
    // place. These are the sizes with empty strings and arrays, from which the sums in
    // roundTrip_data start.
    const QList<int> sizes{106, 63, 32, 40, 28, 199, 12, 20, 16, 36};
    const QList<VarnxTestSample> samples = VarnxTestDistinctSamples();
    for (int i = 0; i < samples.size(); ++i)
        QTest::newRow(qPrintable(samples[i].label)) << samples[i] << sizes[i];
}

// A new record holds zeros and empty strings (the file header version 1),
// and writes them as they are, its CRC field 0 until UpdateCRC.
void TestVarnxRecords::newRecords()
{
    QFETCH(VarnxTestSample, sample);
    QFETCH(int, size);
    std::unique_ptr<VarnxTestCodec> record = sample.empty();
    QCOMPARE(record->Record().GetSize(), quint64(size));
    for (const QString& field : record->Fields())
    {
        // The value is everything after the first '='. The version is compared as a whole field,
        // so that no other field may hold 1.
        const QString value = field.section(QLatin1Char('='), 1);
        QVERIFY2(value.isEmpty() || value == QLatin1String("0") || field == QLatin1String("version=1"),
                 qPrintable(field));
    }
    if (sample.kind == QLatin1String("adjustment"))
        return; // an empty id is refused when writing (see the cut tests)
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    QVERIFY(record->Record().Write(&written));
    QCOMPARE(written.size(), qint64(size));
    QCOMPARE(written.data().right(4), QByteArray(4, '\0'));
}

// The data arrays handed out are the record's own, shared: they stay valid
// after the record and the device are gone.
void TestVarnxRecords::keptBytesOutliveRecord()
{
    const QByteArray parameters = QByteArrayLiteral("parameters of a session");
    const QByteArray pathData = VarnxTestPathData(VarnxRecordsTwoElementPath());
    const QByteArray samplesData(39, '\x11');
    VarnxTestAdjustmentValues adjustment;
    adjustment.id = "{id}";
    adjustment.parameters = parameters;
    VarnxTestPathValues path;
    path.data = pathData;
    VarnxTestSamplesValues samples;
    samples.data = samplesData;

    QByteArray keptParameters, keptPath, keptSamples;
    {
        // The records stand end to end and must be read in this order, as each read starts where
        // the last one stopped. QBuffer works on the array without owning it, so the array is
        // declared first and destroyed last.
        QByteArray bytes = VarnxTestAdjustmentSample(QString(), adjustment).golden
                           + VarnxTestPathSample(QString(), path).golden
                           + VarnxTestSamplesSample(QString(), samples).golden;
        auto buffer = std::make_unique<QBuffer>(&bytes);
        buffer->open(QIODevice::ReadOnly);
        auto adjustmentRecord = std::make_unique<VNInternalAdjustmentHeader>();
        auto pathRecord = std::make_unique<VNInternalPathHeader>();
        auto samplesRecord = std::make_unique<VNInternalSamplesHeader>();
        QVERIFY(adjustmentRecord->Read(buffer.get()));
        QVERIFY(pathRecord->Read(buffer.get()));
        QVERIFY(samplesRecord->Read(buffer.get()));
        keptParameters = adjustmentRecord->GetParameters();
        keptPath = pathRecord->GetPathData();
        keptSamples = samplesRecord->GetSamplesData();
        // No byte copied: the arrays share the record's storage.
        QCOMPARE(keptParameters.constData(), adjustmentRecord->GetParameters().constData());
        QCOMPARE(keptPath.constData(), pathRecord->GetPathData().constData());
        QCOMPARE(keptSamples.constData(), samplesRecord->GetSamplesData().constData());
        // Overwrites the device's storage: an array that merely pointed into it would now read as
        // EE. The closing brace then destroys the records and the buffer, before the contents are
        // compared.
        bytes.fill('\xEE');
    }
    QCOMPARE(keptParameters, parameters);
    QCOMPARE(keptPath, pathData);
    QCOMPARE(keptSamples, samplesData);
}

void TestVarnxRecords::transformationMatrix()
{
    VNInternalTextHeader text;
    // A new text record holds sixteen zeros, whereas a default QMatrix4x4 is the identity, hence
    // the explicit array.
    const float zeros[16] = {};
    QCOMPARE(text.GetTransformation(), QMatrix4x4(zeros));
    // The values go in row by row, so the fourth, 25, is row 0, column 3. A setter and getter that
    // both transposed would still pass here; the row "text with m14 = 25" fixes the stored order.
    QMatrix4x4 matrix(1.f, 2.f, 3.f, 25.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f, 11.f, 12.f, 13.f, 14.f, 15.f, 16.f);
    text.SetTransformation(matrix);
    QCOMPARE(text.GetTransformation(), matrix);
    QCOMPARE(text.GetTransformation()(0, 3), 25.f);
}

VARNEX_TEST_MAIN(TestVarnxRecords)
#include "tst_varnxrecords.moc"
