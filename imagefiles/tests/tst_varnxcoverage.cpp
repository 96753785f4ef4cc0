// What each record's CRC covers: every byte is changed in turn. A covered
// byte makes Read fail without a log line; a byte outside the coverage that
// is no byte count reads back with only its own field changed.

#include "VarnxTestBytes.h"
#include "VarnexTestLog.h"
#include "VarnxTestRecords.h"

#include <QtCore/QBuffer>

namespace
{
bool VarnxCoverageIsCount(const VarnxTestSample& sample, int offset)
{
    for (int count : sample.countOffsets)
    {
        if (offset >= count && offset < count + 4)
            return true;
    }
    return false;
}

// The fields whose values differ.
QStringList VarnxCoverageChanged(const QStringList& before, const QStringList& after)
{
    QStringList changed;
    for (int i = 0; i < before.size() && i < after.size(); ++i)
    {
        if (before[i] != after[i])
            changed.append(after[i]);
    }
    return changed;
}
} // namespace

class TestVarnxCoverage : public QObject
{
    Q_OBJECT

private slots:
    void eachByte_data();
    void eachByte();
    void versionTwoWithGoodCrc();
};

void TestVarnxCoverage::eachByte_data()
{
    QTest::addColumn<VarnxTestSample>("sample");
    for (const VarnxTestSample& sample : VarnxTestDistinctSamples())
        QTest::newRow(qPrintable(sample.label)) << sample;
}

void TestVarnxCoverage::eachByte()
{
    QFETCH(VarnxTestSample, sample);
    std::unique_ptr<VarnxTestCodec> original = sample.empty();
    {
        QBuffer source(&sample.golden);
        source.open(QIODevice::ReadOnly);
        QVERIFY(original->Read(&source));
    }
    const int crcAt = sample.golden.size() - 4;
    for (int offset = 0; offset < sample.golden.size(); ++offset)
    {
        const QByteArray where = QStringLiteral("byte %1").arg(offset).toLatin1();
        QByteArray changed = sample.golden;
        changed[offset] = char(changed[offset] ^ 0x5A);
        QBuffer source(&changed);
        source.open(QIODevice::ReadOnly);
        std::unique_ptr<VarnxTestCodec> record = sample.empty();
        VarnexTestLog log;
        const bool read = record->Read(&source);
        const bool covered = (offset >= sample.coveredFrom && offset < sample.coveredTo) || offset >= crcAt;
        if (VarnxCoverageIsCount(sample, offset))
        {
            QVERIFY2(!covered || !read, where.constData());
            QVERIFY2(log.Messages().size() <= 1, where.constData());
        }
        else if (covered)
        {
            QVERIFY2(!read, where.constData());
            QVERIFY2(log.Messages().isEmpty(), where.constData());
        }
        else
        {
            QVERIFY2(read, where.constData());
            QVERIFY2(log.Messages().isEmpty(), where.constData());
            QCOMPARE(VarnxCoverageChanged(original->Fields(), record->Fields()).size(), 1);
        }
    }
}

// Only version 1 is read, even under a matching CRC; nothing is logged and
// nothing after the version is consumed.
void TestVarnxCoverage::versionTwoWithGoodCrc()
{
    VarnxTestFileHeaderValues values;
    values.version = 2;
    values.width = 640;
    const VarnxTestSample sample = VarnxTestFileHeaderSample(QStringLiteral("version 2"), values);
    QCOMPARE(sample.golden.left(2), QByteArray::fromHex("0200"));
    VarnexTestLog log;
    VNInternalFileHeader header;
    QBuffer source;
    source.setData(sample.golden);
    source.open(QIODevice::ReadOnly);
    QVERIFY(!header.Read(&source, 106));
    QCOMPARE(source.pos(), qint64(2));
    QCOMPARE(log.Messages(), QStringList());
}

VARNEX_TEST_MAIN(TestVarnxCoverage)
#include "tst_varnxcoverage.moc"
