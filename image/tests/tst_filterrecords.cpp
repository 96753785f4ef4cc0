#include "KLFilterProcessing.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

namespace
{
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

template <class Record>
QByteArray RecordBytes(const Record& record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << record;
    return bytes;
}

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
    QVERIFY(RecordBytes(changed) != bytes);
    {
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
        stream.setStatus(QDataStream::ReadCorruptData);
        Record read = changed;
        QVERIFY(!read.Read(stream));
        ExpectRecordLog(readMessage);
        stream >> read;
        QCOMPARE(RecordBytes(read), bytes);
    }
}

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
        CheckRecord(p, 30, "Read add noise data error.");
        CheckWriteFailure<KLAddNoiseProcessing::Params>("Write add noise data error.");
        break;
    }
    case RecordBoxBlur:
    {
        KLBoxBlurProcessing::Params p;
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
        CheckRecord(p, 41, "Read vignette data error.");
        CheckWriteFailure<KLVignetteProcessing::Params>("Write vignette data error.");
        break;
    }
    }
}

void TestFilterRecords::boxBlurGoldenBytes()
{
    QCOMPARE(RecordBytes(KLBoxBlurProcessing::Params()).toHex(),
             QByteArray("564e426f78426c757220312e303030303000000005"));
    KLGaussianBlurProcessing::Params gaussian;
    QCOMPARE(RecordBytes(gaussian).toHex(), QByteArray("564e476175737369616e426c757220312e30303030304014000000000000"));
}

void TestFilterRecords::whiteColourBytes()
{
    const QByteArray bytes = RecordBytes(KLDiffuseGlowProcessing::Params());
    // Tag, opacity 100, radius 5, level 128, white, order 0.
    QCOMPARE(bytes.mid(21).toHex(), QByteArray("00000064000000050000008001ffffffffffffffff000000000000"));
}

void TestFilterRecords::oldVignetteTag()
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.writeRawData("VNVignette 1.00000", 18);
        stream << qint32(12) << qint32(34) << qint32(0) << qint32(777);
    }
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    KLVignetteProcessing::Params p;
    p.color = QColor(Qt::green);
    stream >> p;
    QCOMPARE(p.radius, 12);
    QCOMPARE(p.amount, 34);
    QCOMPARE(p.curve, KLVignetteProcessing::Params::Linear);
    QCOMPARE(p.color, QColor(Qt::black));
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
    bytes[17] = '2';
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    KLVignetteProcessing::Params p;
    p.radius = 9;
    ExpectRecordLog("Read vignette data error.");
    stream >> p;
    QCOMPARE(p.radius, 1);
    QCOMPARE(stream.device()->pos(), qint64(18));
}

void TestFilterRecords::addNoiseFromBoxBlurBytes()
{
    KLBoxBlurProcessing::Params box;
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
    QCOMPARE(stream.device()->pos(), qint64(18));
    QCOMPARE(bytes.mid(18), QByteArray("\x02\x03\x04", 3));
}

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
    QCOMPARE(RecordBytes(p).right(4), QByteArray("\0\0\0\x01", 4));
}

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
    QTest::addColumn<unsigned>("mode");
    QTest::newRow("normal") << 0 << 0u;
    QTest::newRow("overlay") << 1 << 15u;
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
    b.glowColor.setAlpha(254);
    QVERIFY(a != b);
    QVERIFY(!(a == b));
    b = a;
    b.order = KLDiffuseGlowProcessing::Params::Below;
    QVERIFY(a != b);
}

VARNEX_TEST_MAIN(TestFilterRecords)
#include "tst_filterrecords.moc"
