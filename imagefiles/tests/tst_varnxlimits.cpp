// The byte count limits of the records, and counts that announce more bytes
// than the device holds: refused with the record's one message before any
// byte of the string is read or reserved.

#include "VarnexTestLog.h"
#include "VarnxTestRecords.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>

namespace
{
// The one message of a failed read, whichever field it failed on; only the record's kind varies.
QString VarnxLimitsReadError(const VarnxTestSample& sample)
{
    return QStringLiteral("Read %1 header error.").arg(sample.kind);
}

// The sample's bytes up to and including the byte count at countAt.
VarnxTestSample VarnxLimitsStopAfterCount(VarnxTestSample sample, int countAt)
{
    // The string itself is dropped, so a refused row ends at the count: for a count at 42, 46
    // bytes are left.
    sample.golden.truncate(countAt + 4);
    return sample;
}
} // namespace

class TestVarnxLimits : public QObject
{
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void announcedHeaderSize_data();
    void announcedHeaderSize();
};

// Rows come in pairs around each limit, the longest string accepted and one byte more. A refused
// row expects the device right after the count, at its offset plus 4.
void TestVarnxLimits::counts_data()
{
    QTest::addColumn<VarnxTestSample>("sample");
    QTest::addColumn<bool>("result");
    // The expected messages; "error" stands for the record's read message.
    QTest::addColumn<QStringList>("messages");
    // Where the device stands afterwards, or -1 for the record's end.
    QTest::addColumn<int>("end");
    const QStringList none;
    const QStringList error{QStringLiteral("error")};

    VarnxTestLayerValues layer;
    // 524287 is 2^19 - 1, the longest layer name that reads.
    layer.name = QByteArray(524287, 'n');
    QTest::newRow("layer name 524287") << VarnxTestLayerSample(QString(), layer) << true << none << -1;
    layer.name = QByteArray(524288, 'n');
    QTest::newRow("layer name 524288") << VarnxLimitsStopAfterCount(VarnxTestLayerSample(QString(), layer), 42)
                                       << false << error << 46;

    VarnxTestChannelValues channel;
    // Channel names, path names and font families share the limit of 1023 bytes.
    channel.name = QByteArray(1023, 'c');
    QTest::newRow("channel name 1023") << VarnxTestChannelSample(QString(), channel) << true << none << -1;
    channel.name = QByteArray(1024, 'c');
    QTest::newRow("channel name 1024") << VarnxLimitsStopAfterCount(VarnxTestChannelSample(QString(), channel), 8)
                                       << false << error << 12;

    VarnxTestPathValues path;
    path.data = QByteArray(9, 'd');
    path.name = QByteArray(1023, 'p');
    QTest::newRow("path name 1023") << VarnxTestPathSample(QString(), path) << true << none << -1;
    path.name = QByteArray(1024, 'p');
    QTest::newRow("path name 1024") << VarnxLimitsStopAfterCount(VarnxTestPathSample(QString(), path), 13) << false
                                    << error << 17;

    VarnxTestTextValues text;
    text.family = QByteArray(1023, 'f');
    QTest::newRow("family 1023") << VarnxTestTextSample(QString(), text) << true << none << -1;
    text.family = QByteArray(1024, 'f');
    QTest::newRow("family 1024") << VarnxLimitsStopAfterCount(VarnxTestTextSample(QString(), text), 8) << false
                                 << error << 12;
    text.family.clear();
    // An empty family is accepted and the record is read to its end, but the read logs a warning.
    QTest::newRow("family 0") << VarnxTestTextSample(QString(), text) << true << QStringList{QStringLiteral("Warning.")}
                              << -1;
    // The family is stored ahead of the text, so its five bytes are part of the offset 60 below;
    // another family length would move the text's count.
    text.family = "Arial";
    text.text = QByteArray(1048575, 't');
    QTest::newRow("text 1048575") << VarnxTestTextSample(QString(), text) << true << none << -1;
    text.text = QByteArray(1048576, 't');
    QTest::newRow("text 1048576") << VarnxLimitsStopAfterCount(VarnxTestTextSample(QString(), text), 60) << false
                                  << error << 64;

    VarnxTestAdjustmentValues adjustment;
    adjustment.parameters = "p";
    // An empty id is refused straight after its count, at 4, although the parameters follow in the
    // device. Empty parameters, in the next row, are accepted.
    QTest::newRow("adjustment id 0") << VarnxTestAdjustmentSample(QString(), adjustment) << false << error << 4;
    adjustment.id = "{id}";
    adjustment.parameters.clear();
    QTest::newRow("adjustment parameters 0") << VarnxTestAdjustmentSample(QString(), adjustment) << true << none << -1;

    // Every count of every kind set to 0xFFFFFFFF: more than the bytes left.
    for (const VarnxTestSample& sample : VarnxTestDistinctSamples())
    {
        for (int countAt : sample.countOffsets)
        {
            // A copy for each count, so that a row has just one bad count and the fields before it
            // read normally.
            VarnxTestSample huge = sample;
            qToLittleEndian<quint32>(0xFFFFFFFFu, huge.golden.data() + countAt);
            // The offset in the row's name tells apart the several counts of one sample.
            QTest::newRow(qPrintable(QStringLiteral("%1 count at %2 of 0xFFFFFFFF").arg(sample.label).arg(countAt)))
                << huge << false << error << countAt + 4;
        }
    }
}

void TestVarnxLimits::counts()
{
    QFETCH(VarnxTestSample, sample);
    QFETCH(bool, result);
    QFETCH(QStringList, messages);
    QFETCH(int, end);
    // Done here because the message depends on the sample's kind. "Warning." does not contain the
    // placeholder and stays as it is, as does an empty list.
    messages.replaceInStrings(QStringLiteral("error"), VarnxLimitsReadError(sample));
    VarnexTestLog log;
    QBuffer source(&sample.golden);
    source.open(QIODevice::ReadOnly);
    std::unique_ptr<VarnxTestCodec> record = sample.empty();
    QCOMPARE(record->Read(&source), result);
    QCOMPARE(log.Messages(), messages);
    // A successful read must use up the record exactly; a refused one must stop where the row
    // says.
    QCOMPARE(source.pos(), qint64(end < 0 ? sample.golden.size() : end));
}

void TestVarnxLimits::announcedHeaderSize_data()
{
    QTest::addColumn<quint64>("announced");
    QTest::addColumn<bool>("result");
    QTest::newRow("105") << quint64(105) << false;
    QTest::newRow("106") << quint64(106) << true;
    QTest::newRow("107") << quint64(107) << false;
    // The low 32 bits of this size are exactly 106, so a comparison cut down to 32 bits would
    // wrongly accept it.
    QTest::newRow("2^32 + 106") << (quint64(1) << 32) + 106 << false;
}

// Any announced size but 106 fails at once: nothing read, nothing logged.
void TestVarnxLimits::announcedHeaderSize()
{
    QFETCH(quint64, announced);
    QFETCH(bool, result);
    // Relies on the file header being the first of the distinct samples; a new order there would
    // hand this test another record's bytes.
    VarnxTestSample sample = VarnxTestDistinctSamples().first();
    VarnexTestLog log;
    QBuffer source(&sample.golden);
    source.open(QIODevice::ReadOnly);
    VNInternalFileHeader header;
    QCOMPARE(header.Read(&source, announced), result);
    // Position 0 after a refusal shows that the size is checked before the device is touched.
    QCOMPARE(source.pos(), result ? qint64(106) : qint64(0));
    QCOMPARE(log.Messages(), QStringList());
}

VARNEX_TEST_MAIN(TestVarnxLimits)
#include "tst_varnxlimits.moc"
