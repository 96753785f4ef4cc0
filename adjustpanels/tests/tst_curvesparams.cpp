/*
 * These tests pin the stream form of the curves record: a 16-byte tag, the channel, then four
 * curves, each as a point count followed by x and y as 32-bit numbers. Expected bytes are built by
 * hand, apart from the stream operators, so a matching mistake in reading and writing cannot hide.
 * The reading operator and Read differ on bad input: the operator falls back to the defaults and
 * logs, while Read reports false and, for a refused tag, leaves the record as it was.
 */
#include "KLCurvesWidget.h"

#include <QtCore/QDataStream>
#include <QtCore/QElapsedTimer>
#include <QtCore/QIODevice>
#include <QtTest/QtTest>

namespace
{
using CurvesParams = KLCurvesWidget::Params;
using CurvesList = QVector<QPoint>;

// The tag goes out as 16 raw bytes. Streaming the QByteArray itself would put a length before it
// and shift what follows.
const QByteArray CurvesTagBytes = QByteArrayLiteral("VNCurves 1.00000");

// A stream form written by hand: the tag, the channel and for each curve a
// count and the points given (the count need not match them).
QByteArray CurvesBytes(const QByteArray& tag, qint32 channel, const QVector<quint32>& counts,
                       const QVector<CurvesList>& curves)
{
    QByteArray bytes = tag;
    // Append starts writing behind the tag; from position 0 the channel would overwrite it.
    QDataStream stream(&bytes, QIODevice::Append);
    stream << channel;
    for (int c = 0; c < counts.size(); ++c)
    {
        stream << counts[c];
        // value() gives an empty list past the end of curves, so a count can be written with no
        // points after it.
        for (const QPoint& point : curves.value(c))
            stream << qint32(point.x()) << qint32(point.y());
    }
    return bytes;
}

const CurvesList CurvesDiagonalPoints{QPoint(0, 0), QPoint(255, 255)};

QByteArray CurvesDefaultBytes()
{
    return CurvesBytes(CurvesTagBytes, 0, {2, 2, 2, 2},
                       {CurvesDiagonalPoints, CurvesDiagonalPoints, CurvesDiagonalPoints, CurvesDiagonalPoints});
}

QByteArray CurvesWrite(const CurvesParams& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

// The four curves differ in length (6, 2, 3 and 2 points) and content and the channel is not 0, so
// a swapped curve or a value left at its default shows up in a comparison.
CurvesParams CurvesOdd()
{
    CurvesParams params;
    params.channel = 3;
    params.curves[0] = {QPoint(0, 10), QPoint(30, 40), QPoint(60, 50), QPoint(120, 200), QPoint(180, 190),
                        QPoint(250, 255)};
    params.curves[1] = {QPoint(5, 250), QPoint(250, 5)};
    params.curves[2] = {QPoint(0, 0), QPoint(100, 150), QPoint(255, 255)};
    params.curves[3] = {QPoint(20, 0), QPoint(235, 255)};
    return params;
}

// A failing QCOMPARE returns from this helper only: the failure is recorded, but the calling test
// runs on.
void CurvesCompare(const CurvesParams& actual, const CurvesParams& expected)
{
    QCOMPARE(actual.channel, expected.channel);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(actual.curves[c], expected.curves[c]);
}

// Call this before the code that logs, since QTest matches only later messages and fails the test
// if none arrives. The build date, time and line number may vary; the text must match to its end.
void CurvesExpectLog(const char* text)
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Build date=.*, time=.*\\. Line=\\d+, "
                                                                       "file=\"src/KLCurvesWidget\"\\. ") +
                                                        QRegularExpression::escape(QString::fromLatin1(text)) + "$"));
}

// A device that accepts a fixed number of bytes, so that a write fails partway through a record.
class CurvesShortDevice : public QIODevice
{
public:
    explicit CurvesShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // The write that crosses the limit is taken in part and later ones return -1. With 2 bytes
        // left, a 4-byte number gets 2 written, which QDataStream records as a failed write.
        const qint64 taken = qMin(length, m_room);
        m_room -= taken;
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 m_room;
};
} // namespace

class TestCurvesParams : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        const CurvesParams params;
        QCOMPARE(params.channel, 0);
        for (const CurvesList& curve : params.curves)
            QCOMPARE(curve, CurvesDiagonalPoints);
        // Starting from the odd record shows that the assignment below replaces curves of other
        // lengths too.
        CurvesParams copy(CurvesOdd());
        CurvesCompare(copy, CurvesOdd());
        copy = CurvesParams();
        CurvesCompare(copy, CurvesParams());
    }

    void defaultBytes()
    {
        const QByteArray bytes = CurvesWrite(CurvesParams());
        // 16 for the tag, 4 for the channel, 4 * 4 for the counts and 8 points of 8 bytes make
        // 100.
        QCOMPARE(bytes.size(), 100);
        QCOMPARE(bytes, CurvesDefaultBytes());
        // Spelled out to fix the big-endian order: channel 0, count 2, then (0, 0) and (255, 255).
        QCOMPARE(bytes.mid(16, 24).toHex(), QByteArray("00000000000000020000000000000000000000ff000000ff"));
    }

    void roundTrip()
    {
        const CurvesParams odd = CurvesOdd();
        const QByteArray bytes = CurvesWrite(odd);
        QCOMPARE(bytes.size(), 16 + 4 + 4 * 4 + (6 + 2 + 3 + 2) * 8);
        QCOMPARE(bytes, CurvesBytes(CurvesTagBytes, 3, {6, 2, 3, 2},
                                    {odd.curves[0], odd.curves[1], odd.curves[2], odd.curves[3]}));
        CurvesParams params;
        QDataStream stream(bytes);
        stream >> params;
        CurvesCompare(params, odd);
        // Bytes left over would be misread by whatever follows the record in a longer stream.
        QVERIFY(stream.atEnd());
    }

    // The reader takes what the widget would not make: short curves, points
    // out of order or far off, any channel.
    void unusualCurvesReadAsTheyAre_data()
    {
        QTest::addColumn<QVector<quint32>>("counts");
        QTest::addColumn<QVector<CurvesList>>("curves");
        QTest::newRow("counts 0 and 1")
            << QVector<quint32>{0, 1, 2, 2}
            << QVector<CurvesList>{{}, {QPoint(7, 9)}, CurvesDiagonalPoints, CurvesDiagonalPoints};
        QTest::newRow("unsorted and far off")
            << QVector<quint32>{3, 2, 2, 2}
            << QVector<CurvesList>{{QPoint(200, 0), QPoint(10, 10), QPoint(-5000, 90000)},
                                   {QPoint(INT_MIN, INT_MAX), QPoint(0, 0)},
                                   CurvesDiagonalPoints,
                                   CurvesDiagonalPoints};
    }

    void unusualCurvesReadAsTheyAre()
    {
        QFETCH(QVector<quint32>, counts);
        QFETCH(QVector<CurvesList>, curves);
        CurvesParams params;
        QDataStream stream(CurvesBytes(CurvesTagBytes, 7, counts, curves));
        QVERIFY(params.Read(stream));
        QCOMPARE(params.channel, 7);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(params.curves[c], curves[c]);
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = CurvesDefaultBytes();
        // Cuts at 0 to 99 bytes, so the record ends once inside or before every field; the full
        // 100 bytes are valid and left out.
        for (int length = 0; length < good.size(); ++length)
            QTest::addRow("cut at %d", length) << good.left(length);
        // The replacement tags are also 16 bytes long, so only the tag differs from a good record.
        QTest::newRow("version 1.00001") << QByteArray(good).replace(0, 16, QByteArrayLiteral("VNCurves 1.00001"));
        QTest::newRow("the levels tag") << QByteArray(good).replace(0, 16, QByteArrayLiteral("VNLevels 1.00000"));
        // At 8 bytes a point this count would ask for about 32 GiB, though the data ends right
        // after it. The next row's count turns negative if held in a signed 32-bit number.
        QTest::newRow("count 0xFFFFFFFF") << CurvesBytes(CurvesTagBytes, 0, {0xFFFFFFFFu}, {});
        QTest::newRow("count 0x80000000") << CurvesBytes(CurvesTagBytes, 0, {0x80000000u}, {});
        // The last count promises 5 points, 40 bytes, and only 4 points, 32 bytes, follow.
        QTest::newRow("count beyond the bytes")
            << CurvesBytes(CurvesTagBytes, 0, {2, 2, 2, 5},
                           {CurvesDiagonalPoints, CurvesDiagonalPoints, CurvesDiagonalPoints,
                            {QPoint(0, 0), QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)}});
        QTest::newRow("last curve count missing")
            << CurvesBytes(CurvesTagBytes, 0, {2, 2, 2},
                           {CurvesDiagonalPoints, CurvesDiagonalPoints, CurvesDiagonalPoints});
    }

    // Refused, cut or overlong records give the defaults and the read error,
    // without a curve sized beyond the data.
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        // A record unlike the defaults proves that the operator resets it rather than leaving it
        // alone.
        CurvesParams params = CurvesOdd();
        QDataStream stream(bytes);
        CurvesExpectLog("Read curves data error.");
        QElapsedTimer timer;
        timer.start();
        stream >> params;
        // Allocating or looping by a huge count would exceed this limit.
        QVERIFY(timer.elapsed() < 1000);
        CurvesCompare(params, CurvesParams());
    }

    void refusedTagLeavesTheRecord()
    {
        CurvesParams params = CurvesOdd();
        QDataStream stream(QByteArray(CurvesDefaultBytes()).replace(0, 16, QByteArrayLiteral("VNCurves 1.00001")));
        QVERIFY(!params.Read(stream));
        CurvesCompare(params, CurvesOdd());
    }

    void writeError()
    {
        // The record needs 140 bytes, so room for 30 runs out within the first curve's points.
        CurvesShortDevice device(30);
        QDataStream stream(&device);
        CurvesExpectLog("Write curves data error.");
        stream << CurvesOdd();
    }
};

VARNEX_TEST_MAIN(TestCurvesParams)
#include "tst_curvesparams.moc"
