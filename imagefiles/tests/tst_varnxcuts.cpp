// Records cut short when read, devices that take only part of a record when
// written, and strings a reader would refuse, which are never written.

#include "VarnxTestDevices.h"
#include "VarnexTestLog.h"
#include "VarnxTestRecords.h"

#include <QtCore/QBuffer>

class TestVarnxCuts : public QObject
{
    Q_OBJECT

private slots:
    void cutRecords_data();
    void cutRecords();
    void shortDevice_data();
    void shortDevice();
    void refusedStrings_data();
    void refusedStrings();
};

void TestVarnxCuts::cutRecords_data()
{
    QTest::addColumn<VarnxTestSample>("sample");
    for (const VarnxTestSample& sample : VarnxTestDistinctSamples())
        QTest::newRow(qPrintable(sample.label)) << sample;
}

// Every length short of the whole record fails with the record's one
// message; the fields read before the cut keep what was read, the others
// keep their values of a new record.
void TestVarnxCuts::cutRecords()
{
    QFETCH(VarnxTestSample, sample);
    const QStringList expected{QStringLiteral("Read %1 header error.").arg(sample.kind)};
    const QStringList fresh = sample.empty()->Fields();
    std::unique_ptr<VarnxTestCodec> whole = sample.empty();
    {
        QBuffer source(&sample.golden);
        source.open(QIODevice::ReadOnly);
        QVERIFY(whole->Read(&source));
    }
    const QStringList full = whole->Fields();
    for (int length = 0; length < sample.golden.size(); ++length)
    {
        QByteArray cut = sample.golden.left(length);
        QBuffer source(&cut);
        source.open(QIODevice::ReadOnly);
        std::unique_ptr<VarnxTestCodec> record = sample.empty();
        VarnexTestLog log;
        QVERIFY2(!record->Read(&source), qPrintable(QString::number(length)));
        QCOMPARE(log.Messages(), expected);
        QVERIFY(source.pos() <= length);
        const QStringList fields = record->Fields();
        int read = 0;
        while (read < fields.size() && fields[read] == full[read])
            ++read;
        for (int i = read; i < fields.size(); ++i)
            QCOMPARE(fields[i], fresh[i]);
    }
}

void TestVarnxCuts::shortDevice_data()
{
    cutRecords_data();
}

// A device that takes only the first N bytes: Write fails with the record's
// one message and the device holds the first N bytes of the record.
void TestVarnxCuts::shortDevice()
{
    QFETCH(VarnxTestSample, sample);
    const QStringList expected{QStringLiteral("Write %1 header error.").arg(sample.kind)};
    std::unique_ptr<VarnxTestCodec> record = sample.filled();
    record->Record().UpdateCRC();
    for (int limit = 0; limit < sample.golden.size(); ++limit)
    {
        VarnxTestLimitedDevice device(limit);
        VarnexTestLog log;
        QVERIFY2(!record->Record().Write(&device), qPrintable(QString::number(limit)));
        QCOMPARE(log.Messages(), expected);
        QCOMPARE(device.data(), sample.golden.left(limit));
    }
    VarnxTestLimitedDevice device(sample.golden.size());
    QVERIFY(record->Record().Write(&device));
    QCOMPARE(device.data(), sample.golden);
}

void TestVarnxCuts::refusedStrings_data()
{
    QTest::addColumn<VarnxTestSample>("sample");
    QTest::addColumn<bool>("result");

    VarnxTestLayerValues layer;
    layer.name = QByteArray(524287, 'n');
    QTest::newRow("layer name 524287") << VarnxTestLayerSample(QString(), layer) << true;
    layer.name = QByteArray(524288, 'n');
    QTest::newRow("layer name 524288") << VarnxTestLayerSample(QString(), layer) << false;
    VarnxTestChannelValues channel;
    channel.name = QByteArray(1023, 'c');
    QTest::newRow("channel name 1023") << VarnxTestChannelSample(QString(), channel) << true;
    channel.name = QByteArray(1024, 'c');
    QTest::newRow("channel name 1024") << VarnxTestChannelSample(QString(), channel) << false;
    VarnxTestPathValues path;
    path.name = QByteArray(1023, 'p');
    QTest::newRow("path name 1023") << VarnxTestPathSample(QString(), path) << true;
    path.name = QByteArray(1024, 'p');
    QTest::newRow("path name 1024") << VarnxTestPathSample(QString(), path) << false;
    VarnxTestTextValues text;
    text.family = QByteArray(1023, 'f');
    QTest::newRow("family 1023") << VarnxTestTextSample(QString(), text) << true;
    text.family = QByteArray(1024, 'f');
    QTest::newRow("family 1024") << VarnxTestTextSample(QString(), text) << false;
    text.family.clear();
    QTest::newRow("empty family") << VarnxTestTextSample(QString(), text) << true;
    text.text = QByteArray(1048575, 't');
    QTest::newRow("text 1048575") << VarnxTestTextSample(QString(), text) << true;
    text.text = QByteArray(1048576, 't');
    QTest::newRow("text 1048576") << VarnxTestTextSample(QString(), text) << false;
    VarnxTestAdjustmentValues adjustment;
    adjustment.parameters = "p";
    QTest::newRow("empty adjustment id") << VarnxTestAdjustmentSample(QString(), adjustment) << false;
    adjustment.id = "{id}";
    adjustment.parameters.clear();
    QTest::newRow("no parameters") << VarnxTestAdjustmentSample(QString(), adjustment) << true;
}

// A string that a reader would refuse fails Write, logged, before any byte:
// a save fails rather than leave a file that never opens again.
void TestVarnxCuts::refusedStrings()
{
    QFETCH(VarnxTestSample, sample);
    QFETCH(bool, result);
    std::unique_ptr<VarnxTestCodec> record = sample.filled();
    record->Record().UpdateCRC();
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    VarnexTestLog log;
    QCOMPARE(record->Record().Write(&device), result);
    if (result)
    {
        QCOMPARE(log.Messages(), QStringList());
        QCOMPARE(device.data(), sample.golden);
    }
    else
    {
        QCOMPARE(log.Messages(), QStringList{QStringLiteral("Write %1 header error.").arg(sample.kind)});
        QCOMPARE(device.size(), qint64(0));
    }
}

VARNEX_TEST_MAIN(TestVarnxCuts)
#include "tst_varnxcuts.moc"
