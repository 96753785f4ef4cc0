/*
 * Pins down the stream form of the levels record, both against bytes put together by hand and by
 * writing and reading back. A record takes 132 bytes: a 16-byte tag, the channel, twelve integers
 * of input levels, eight output levels and four gammas as doubles. Reading keeps the levels and
 * gammas exactly as they stand but works out every middle anew, so comparisons after a read either
 * leave the middles out or expect derived ones. The stream operators log failures, and the reading
 * one falls back to the defaults; Read and Write themselves report through their return value.
 */
#include "KLLevelsWidget.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtTest/QtTest>

#include <climits>
#include <cmath>
#include <limits>

namespace
{
using LevelsParams = KLLevelsWidget::Params;

// These 16 characters stand in the stream as raw bytes, with neither a length before them nor a
// terminating zero after them.
const QByteArray LevelsTagBytes = QByteArrayLiteral("VNLevels 1.00000");

// A stream form written by hand: the tag, the channel, the twelve integers of
// the input block as they stand in the stream, the eight output levels and
// the four gammas.
QByteArray LevelsBytes(const QByteArray& tag, qint32 channel, const QVector<qint32>& inputBlock,
                       const QVector<qint32>& outputs, const QVector<double>& gammas)
{
    // Append makes the stream continue after the tag; opened with WriteOnly it would start at byte
    // 0 and overwrite it. The lengths of the lists are not checked, so a caller wanting a whole
    // record must pass 12, 8 and 4 entries.
    QByteArray bytes = tag;
    QDataStream stream(&bytes, QIODevice::Append);
    stream << channel;
    for (qint32 value : inputBlock)
        stream << value;
    for (qint32 value : outputs)
        stream << value;
    for (double gamma : gammas)
        stream << gamma;
    return bytes;
}

// The order is low and high of channel 0, then low, low and high for each of channels 1 to 3, and
// last the middle of channel 0. The middles of the other channels have no place in the stream.
const QVector<qint32> LevelsDefaultBlock{0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 128};
const QVector<qint32> LevelsDefaultOutputs{0, 255, 0, 255, 0, 255, 0, 255};
const QVector<double> LevelsDefaultGammas{1.0, 1.0, 1.0, 1.0};

QByteArray LevelsDefaultBytes()
{
    return LevelsBytes(LevelsTagBytes, 0, LevelsDefaultBlock, LevelsDefaultOutputs, LevelsDefaultGammas);
}

QByteArray LevelsWrite(const LevelsParams& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

// Returns the record whatever happened to the stream, so it suits only bytes expected to be good;
// tests of bad input keep their own stream.
LevelsParams LevelsRead(const QByteArray& bytes)
{
    LevelsParams params;
    QDataStream stream(bytes);
    stream >> params;
    return params;
}

// A record unlike the defaults in every field.
LevelsParams LevelsOdd()
{
    // The values also differ from channel to channel, so mixed-up channels show. The output levels
    // run downwards, 250 to 5 for channel 0, which the stream has to carry unchanged.
    LevelsParams params;
    params.channel = 2;
    for (int c = 0; c < 4; ++c)
    {
        params.input[c][0] = 10 + c;
        params.input[c][1] = 200 + c;
        params.middle[c] = 50 + c;
        params.output[c][0] = 250 - c;
        params.output[c][1] = 5 + c;
        params.gamma[c] = 0.5 + c;
    }
    return params;
}

// Pass false for middles when the actual record has been read from a stream, since its middles are
// then derived and not those written. A failing QCOMPARE leaves only this helper; the failure is
// recorded, but the calling test goes on.
void LevelsCompareFields(const LevelsParams& actual, const LevelsParams& expected, bool middles)
{
    QCOMPARE(actual.channel, expected.channel);
    for (int c = 0; c < 4; ++c)
    {
        QCOMPARE(actual.input[c][0], expected.input[c][0]);
        QCOMPARE(actual.input[c][1], expected.input[c][1]);
        QCOMPARE(actual.output[c][0], expected.output[c][0]);
        QCOMPARE(actual.output[c][1], expected.output[c][1]);
        QCOMPARE(actual.gamma[c], expected.gamma[c]);
        if (middles)
            QCOMPARE(actual.middle[c], expected.middle[c]);
    }
}

void LevelsExpectLog(const char* text)
{
    // Build date, time and line number vary, so the pattern leaves them open, while file name and
    // text must match exactly. It has to be registered before the call that logs, and QtTest fails
    // the test if the message never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Build date=.*, time=.*\\. Line=\\d+, "
                                                                       "file=\"src/KLLevelsWidget\"\\. ") +
                                                        QRegularExpression::escape(QString::fromLatin1(text)) + "$"));
}

// A device that takes only so many bytes.
class LevelsShortDevice : public QIODevice
{
public:
    // Opens itself at once, so a QDataStream can write to it directly.
    explicit LevelsShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // A write that fits only partly takes what there is room for and returns the smaller
        // count; the next one finds no room and gets -1, the sign of an error.
        const qint64 taken = qMin(length, m_room);
        m_room -= taken;
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 m_room;
};
} // namespace

// The tests go from the default record and its exact bytes, through the doubled levels and the
// derived middles, to cut, refused and extreme input, and end with devices that run full.
class TestLevelsParams : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        const LevelsParams params;
        QCOMPARE(params.channel, 0);
        for (int c = 0; c < 4; ++c)
        {
            QCOMPARE(params.input[c][0], 0);
            QCOMPARE(params.input[c][1], 255);
            QCOMPARE(params.middle[c], 128);
            QCOMPARE(params.output[c][0], 0);
            QCOMPARE(params.output[c][1], 255);
            QCOMPARE(params.gamma[c], 1.0);
        }
        LevelsParams copy;
        // The odd record shares no field value with the defaults, so a field skipped by the
        // assignment would show.
        copy = LevelsOdd();
        LevelsCompareFields(copy, LevelsOdd(), true);
    }

    void defaultBytes()
    {
        const QByteArray bytes = LevelsWrite(LevelsParams());
        // 16 for the tag, 4 for the channel, 48 and 32 for the levels and 4 * 8 for the gammas
        // make 132.
        QCOMPARE(bytes.size(), 132);
        QCOMPARE(bytes, LevelsDefaultBytes());
    }

    // The default record's middle 128 comes back as the middle of gamma 1.
    void defaultReadBack()
    {
        // Gamma 1 puts the middle halfway between the levels, and (0 + 255) / 2 is 127 in
        // integers, so the default record does not come back with its 128.
        const LevelsParams params = LevelsRead(LevelsDefaultBytes());
        LevelsCompareFields(params, LevelsParams(), false);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(params.middle[c], 127);
    }

    // The overlapping runs of the input block: each low level of channels 1
    // to 3 goes out twice, and of the middles only channel 0's.
    void overlappingRuns()
    {
        const QByteArray bytes = LevelsWrite(LevelsOdd());
        QDataStream stream(bytes.mid(16));
        // One channel, twelve input integers and eight output levels make 21; the gammas after
        // them are not read here.
        QVector<qint32> fields(21);
        for (qint32& field : fields)
            stream >> field;
        const QVector<qint32> expected{2, 10, 200, 11, 11, 201, 12, 12, 202, 13, 13, 203, 50,
                                       250, 5, 249, 6, 248, 7, 247, 8};
        QCOMPARE(fields, expected);
    }

    void repeatedLowKeepsTheSecond_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("red") << 1;
        QTest::newRow("green") << 2;
        QTest::newRow("blue") << 3;
    }

    void repeatedLowKeepsTheSecond()
    {
        QFETCH(int, channel);
        QVector<qint32> block = LevelsDefaultBlock;
        // The two copies of a channel's low level stand at 3c - 1 and 3c, that is at 2 and 3 for
        // red. Unequal copies, 40 and 60, show which one counts: the later overwrites the earlier.
        block[3 * channel - 1] = 40;
        block[3 * channel] = 60;
        const LevelsParams params =
            LevelsRead(LevelsBytes(LevelsTagBytes, 0, block, LevelsDefaultOutputs, LevelsDefaultGammas));
        QCOMPARE(params.input[channel][0], 60);
    }

    // The middle slides between the levels with the gamma: at 0.01 it is the high level, at 1 the
    // midpoint and at 9.99 the low level. Gammas outside that span act like the nearer end, and
    // NaN acts like 0.01.
    void middles_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<int>("middle");
        // Above 1 the way leads from the midpoint down to the low level: 127 - 127 * 1.00 / 8.99
        // is 127 - 14, or 113.
        QTest::newRow("gamma 2") << 0 << 255 << 2.0 << 113;
        // Below 1 it leads from the midpoint up to the high level: 255 + (127 - 255) * 490 / 990
        // is 255 - 63, or 192.
        QTest::newRow("gamma 0.5") << 0 << 255 << 0.5 << 192;
        QTest::newRow("gamma 1") << 0 << 255 << 1.0 << 127;
        QTest::newRow("gamma 9.99") << 0 << 255 << 9.99 << 0;
        QTest::newRow("gamma 0.01") << 0 << 255 << 0.01 << 255;
        QTest::newRow("narrow range") << 50 << 150 << 1.0 << 100;
        // Taken as the transformation takes them.
        QTest::newRow("NaN gamma") << 0 << 255 << std::numeric_limits<double>::quiet_NaN() << 255;
        QTest::newRow("1e300 gamma") << 0 << 255 << 1e300 << 0;
        QTest::newRow("negative gamma") << 0 << 255 << -3.0 << 255;
        QTest::newRow("infinite gamma") << 0 << 255 << std::numeric_limits<double>::infinity() << 0;
        // For the middle alone the levels are limited to 0..255, so these rows give the same
        // middles as the full range does.
        QTest::newRow("INT_MIN and INT_MAX levels") << INT_MIN << INT_MAX << 1.0 << 127;
        QTest::newRow("levels beyond, gamma 2") << -1000 << 1000 << 2.0 << 113;
    }

    // Each middle is derived from the levels and the gamma as they are read;
    // the fields themselves stay as read.
    void middles()
    {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(double, gamma);
        QFETCH(int, middle);
        for (int channel = 0; channel < 4; ++channel)
        {
            // Only one channel is changed per pass, so each of the four is shown to use its own
            // levels and gamma.
            LevelsParams written;
            written.input[channel][0] = low;
            written.input[channel][1] = high;
            written.gamma[channel] = gamma;
            const LevelsParams params = LevelsRead(LevelsWrite(written));
            QCOMPARE(params.input[channel][0], low);
            QCOMPARE(params.input[channel][1], high);
            // NaN is not equal to itself, so it is tested for directly instead of being compared.
            if (std::isnan(gamma))
                QVERIFY(std::isnan(params.gamma[channel]));
            else
                QCOMPARE(params.gamma[channel], gamma);
            QCOMPARE(params.middle[channel], middle);
        }
    }

    void roundTrip()
    {
        const LevelsParams odd = LevelsOdd();
        const QByteArray bytes = LevelsWrite(odd);
        QCOMPARE(bytes.size(), 132);
        const LevelsParams params = LevelsRead(bytes);
        // The middles are left out because channel 0 was written with 50 and comes back as 200 -
        // 47, which is 153.
        LevelsCompareFields(params, odd, false);
        // Middles from the levels and gammas: gamma 0.5 over 10..200.
        QCOMPARE(params.middle[0], 200 + (105 - 200) * 490 / 990);
        // The first 64 bytes are the tag, the channel and eleven input integers. The next integer
        // is the middle of channel 0, which the read has changed, so the comparison stops just
        // before it.
        QCOMPARE(LevelsWrite(params).mid(0, 64), bytes.mid(0, 64));
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = LevelsDefaultBytes();
        // One row for every length from 0 to 131, so the record is cut inside the tag, between
        // fields and inside them.
        for (int length = 0; length < good.size(); ++length)
            QTest::addRow("cut at %d", length) << good.left(length);
        QByteArray version = good;
        version.replace(0, 16, QByteArrayLiteral("VNLevels 1.00001"));
        QTest::newRow("version 1.00001") << version;
        QByteArray other = good;
        other.replace(0, 16, QByteArrayLiteral("VNCurves 1.00000"));
        QTest::newRow("the curves tag") << other;
        QTest::newRow("lower case tag") << QByteArray(good).replace(0, 2, "vn");
    }

    // Refused or cut records give the defaults and the read error.
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        // Starting from a record unlike the defaults proves that the operator resets every field,
        // even if the stream ends before reaching it.
        LevelsParams params = LevelsOdd();
        QDataStream stream(bytes);
        LevelsExpectLog("Read levels data error.");
        stream >> params;
        LevelsCompareFields(params, LevelsParams(), true);
    }

    // A refused tag leaves the record as it was.
    void refusedTagLeavesTheRecord()
    {
        QByteArray bytes = LevelsDefaultBytes();
        bytes.replace(0, 16, QByteArrayLiteral("VNLevels 1.00001"));
        LevelsParams params = LevelsOdd();
        QDataStream stream(bytes);
        // Read only returns false and touches nothing; putting in the defaults and logging are
        // done by the stream operator around it.
        QVERIFY(!params.Read(stream));
        LevelsCompareFields(params, LevelsOdd(), true);
        // A wrong tag is a refusal by the record, not a failure of the stream, so callers cannot
        // rely on the status to notice it.
        QCOMPARE(stream.status(), QDataStream::Ok);
    }

    void outlandishValuesReadAsTheyAre()
    {
        // Nothing is limited on reading: channel -1, a low level above the high one and a NaN
        // gamma all have to arrive as they were written.
        const QByteArray bytes = LevelsBytes(
            LevelsTagBytes, -1, {INT_MIN, INT_MAX, 7, 7, 3, 1, 1, 0, INT_MAX, INT_MAX, INT_MIN, 0},
            {INT_MIN, 300, -5, 0, 0, 0, 255, 255},
            {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 0.0});
        LevelsParams params;
        QDataStream stream(bytes);
        QVERIFY(params.Read(stream));
        QCOMPARE(params.channel, -1);
        QCOMPARE(params.input[0][0], INT_MIN);
        QCOMPARE(params.input[0][1], INT_MAX);
        QCOMPARE(params.input[1][0], 7);
        QCOMPARE(params.output[0][0], INT_MIN);
        QVERIFY(std::isnan(params.gamma[0]));
        QCOMPARE(params.gamma[1], 1e300);
        // The NaN gamma acts like 0.01 and so picks the high level, INT_MAX, limited to 255 for
        // this purpose.
        QCOMPARE(params.middle[0], 255);
        QCOMPARE(params.input[1][1], 3);
        QCOMPARE(params.input[3][0], INT_MAX);
        QCOMPARE(params.input[3][1], INT_MIN);
        // 1e300 taken as 9.99 over the levels 7 and 3 as they are.
        QCOMPARE(params.middle[1], 7);
    }

    void writeError()
    {
        // 20 bytes hold the tag and the channel, so the first input level is the write that fails.
        LevelsShortDevice device(20);
        QDataStream stream(&device);
        LevelsExpectLog("Write levels data error.");
        stream << LevelsOdd();
    }

    void shortTagWritesNothingMore()
    {
        // With 10 bytes of room even the 16-byte tag is cut short, and Write has to return false
        // for that too.
        LevelsShortDevice device(10);
        QDataStream stream(&device);
        QVERIFY(!LevelsOdd().Write(stream));
    }
};

VARNEX_TEST_MAIN(TestLevelsParams)
#include "tst_levelsparams.moc"
