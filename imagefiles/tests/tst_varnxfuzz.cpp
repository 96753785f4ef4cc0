// A seeded loop of damaged records and files: changed bytes, cuts and byte
// counts or sizes forced to 0x7FFFFFFF and 0xFFFFFFFF. Every read ends with
// a result and at most one error line, never a crash, a hang or an
// allocation sized by a length field (the test runs under an allocation cap).

#include "VarnxTestFile.h"
#include "VarnexTestLog.h"

#include <QtCore/QBuffer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>

#include <cstdio>

namespace
{
// Rounds for each sample record; wholeFile() runs four times as many on its one file.
constexpr int VarnxFuzzRounds = 3000;

// Takes the bytes by value, so the caller's intact copy serves every round. They must not be
// empty, and need at least four bytes when countOffsets is empty.
QByteArray VarnxFuzzDamage(QByteArray bytes, const QList<int>& countOffsets, QRandomGenerator& random)
{
    switch (random.bounded(4))
    {
    case 0:
    {
        // One to four changes, which may hit the same byte or write the value it already had, so a
        // damaged record can still read well.
        const int changes = 1 + random.bounded(4);
        for (int i = 0; i < changes; ++i)
            bytes[random.bounded(bytes.size())] = char(random.bounded(256));
        return bytes;
    }
    case 1:
        // The bound excludes the full size, so this cut drops at least one byte and may leave
        // none.
        return bytes.left(random.bounded(bytes.size()));
    default:
    {
        // A count of the record, or any four bytes of a file.
        const int at = countOffsets.isEmpty() ? random.bounded(bytes.size() - 3)
                                              : countOffsets[random.bounded(countOffsets.size())];
        // All four bytes fit: in a file of 10 bytes the offset is at most 6, which overwrites
        // bytes 6 to 9.
        qToLittleEndian<quint32>(random.bounded(2) ? 0x7FFFFFFFu : 0xFFFFFFFFu, bytes.data() + at);
        return bytes;
    }
    }
}

// Leaves out "Warning.", which a successful read may log too, as for a text record with an empty
// family.
int VarnxFuzzErrors()
{
    int errors = 0;
    for (const QString& message : VarnexTestLog::Messages())
    {
        if (message != QLatin1String("Warning."))
            ++errors;
    }
    return errors;
}
} // namespace

class TestVarnxFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void records();
    void wholeFile();

private:
    // Set once in initTestCase(), which Qt Test runs before the tests. Each test starts its own
    // generator from it, so one test run alone repeats the same damage.
    quint32 m_seed = 0;
};

void TestVarnxFuzz::initTestCase()
{
    const QByteArray fixed = qgetenv("VARNX_FUZZ_SEED");
    m_seed = fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
    std::printf("varnx fuzz seed %u (set VARNX_FUZZ_SEED to repeat)\n", m_seed);
    // Flushed at once, so that the seed is still printed if a later round crashes.
    std::fflush(stdout);
}

void TestVarnxFuzz::records()
{
    // One generator serves all samples in turn, so a round's damage depends on every draw before
    // it; a changed sample list or round count changes what a seed produces.
    QRandomGenerator random(m_seed);
    const QList<VarnxTestSample> samples = VarnxTestDistinctSamples();
    for (const VarnxTestSample& sample : samples)
    {
        for (int round = 0; round < VarnxFuzzRounds; ++round)
        {
            QByteArray bytes = VarnxFuzzDamage(sample.golden, sample.countOffsets, random);
            QBuffer device(&bytes);
            device.open(QIODevice::ReadOnly);
            std::unique_ptr<VarnxTestCodec> record = sample.empty();
            // Made anew in each round, before the read, so that the count of errors covers this
            // read alone.
            VarnexTestLog log;
            const bool read = record->Read(&device);
            QVERIFY(device.pos() <= bytes.size());
            if (read)
                QCOMPARE(VarnxFuzzErrors(), 0);
            else
                QVERIFY2(VarnxFuzzErrors() <= 1, qPrintable(sample.label));
        }
    }
}

void TestVarnxFuzz::wholeFile()
{
    // The changed seed gives this test a different random sequence from that of records().
    QRandomGenerator random(m_seed ^ 0x9E3779B9u);
    VarnxTestFileBuilder file;
    file.SetCanvas(64, 48, 72);
    file.SetMetadata("THUMB", "ICC", "EXIF", QByteArray(), "STYLE");
    VarnxTestLayerValues layer;
    layer.name = "Layer";
    VarnxTestMaskValues mask;
    file.AddRasterLayer(layer, VarnxTestRasterValues(), "PIXELS", &mask, "MASK");
    VarnxTestTextValues text;
    text.family = "Arial";
    text.text = "Hi";
    file.AddTextLayer(layer, text, &mask, "MASK");
    VarnxTestAdjustmentValues adjustment;
    adjustment.id = "{id}";
    adjustment.parameters = "PARAMETERS";
    file.AddAdjustmentLayer(layer, adjustment);
    file.AddSelection(VarnxTestSelectionValues(), "SELECTION");
    VarnxTestChannelValues channel;
    channel.name = "Channel";
    file.AddChannel(channel, "CHANNEL");
    VarnxTestPathValues path;
    path.name = "Path";
    file.AddPath(path, "0123456789");
    VarnxTestSamplesValues samples;
    samples.data = QByteArray(13, '\x03');
    file.AddSamples(samples);
    const QByteArray golden = file.Build();

    for (int round = 0; round < 4 * VarnxFuzzRounds; ++round)
    {
        // With no count offsets, the forced sizes land on any four bytes of the file, payloads
        // included.
        QByteArray bytes = VarnxFuzzDamage(golden, QList<int>(), random);
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        VarnexTestLog log;
        const VarnxTestWalkResult walk = VarnxTestWalk(&device);
        QVERIFY(device.pos() <= bytes.size());
        // Damage inside a payload can go unnoticed, so a complete walk is allowed, but it must not
        // end past the data.
        QVERIFY(!walk.complete || walk.end <= bytes.size());
        QVERIFY(VarnxFuzzErrors() <= 1);
    }
}

VARNEX_TEST_MAIN(TestVarnxFuzz)
#include "tst_varnxfuzz.moc"
