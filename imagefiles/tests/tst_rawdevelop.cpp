// The LibRaw processor on DNG files of the test writer: its developments
// against LibRaw's own, the camera values, the modes, white balance, cancel
// and the status of files it cannot read.

#include "DngTestWriter.h"
#include "ImageFilesTestSupport.h"
#include "VNImageFilesRAWReadProcessor.h"
#include "VNImageFilesRAWReader.h"
#include "VarnexTestLog.h"

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <libraw/libraw.h>

#include <algorithm>
#include <memory>

namespace
{
using DevelopImage = KLImage<KLRGBA32i, 128, 128>;

// LibRaw's own development of a file with the camera's multipliers, as
// an ARGB32 picture (null when LibRaw fails).
QImage DevelopLibRawAlone(const QString& path, bool halfSize)
{
    // LibRaw objects are large, so this one lives on the heap, and every early return below frees
    // it.
    std::unique_ptr<LibRaw> decoder(new LibRaw(0));
    // Opening reads the header and unpacking loads the raw values, so the order is fixed and a
    // failed opening skips the unpacking.
    if (decoder->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS ||
        decoder->unpack() != LIBRAW_SUCCESS)
        return QImage();
    // The file's as-shot neutral 1/2, 1, 1/2 as multipliers.
    const float asShot[4] = {2.0f, 1.0f, 2.0f, 1.0f};
    // LibRaw reads its parameters when dcraw_process runs, so they are set before it. The fourth
    // multiplier belongs to the second green of the colour pattern and equals the first.
    std::copy(asShot, asShot + 4, decoder->imgdata.params.user_mul);
    // The default gamma power 2.222 (LibRaw's own default is 1 / 0.45).
    decoder->imgdata.params.gamm[0] = 1.0 / 2.222;
    // Half size makes one pixel of each 2x2 block, so 64x48 becomes 32x24 with no interpolation.
    decoder->imgdata.params.half_size = halfSize ? 1 : 0;
    if (decoder->dcraw_process() != LIBRAW_SUCCESS)
        return QImage();
    int result = 0;
    // LibRaw allocates this block and the caller owns it. Any return added between here and
    // dcraw_clear_mem would leak it.
    libraw_processed_image_t* memory = decoder->dcraw_make_mem_image(&result);
    if (!memory)
        return QImage();
    QImage image(memory->width, memory->height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            // Rows follow each other without padding. In a picture 64 wide with three colours,
            // pixel (1, 1) starts at byte (1 * 64 + 1) * 3 = 195.
            const unsigned char* p = memory->data + (size_t(y) * memory->width + size_t(x)) * memory->colors;
            // Three bytes are read per pixel, so the picture must have at least three colours.
            // qRgb sets alpha to 255.
            image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    LibRaw::dcraw_clear_mem(memory);
    return image;
}

// Drops every message. A message handler applies to the whole process, so whoever installs this
// one must put the previous one back.
void DevelopSilent(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// Develops and reads the preview of damaged bytes: a known status, no
// crash.
bool DevelopSurvives(const QString& path, const QByteArray& bytes, QObject* owner)
{
    // A file that cannot be written counts as a failure, otherwise the bytes of an earlier round
    // would be tested again.
    if (!ImageFilesTest::ReplaceFile(path, bytes))
        return false;
    const QList<int> known{0, 1, 8, 16, 32, 64, 128, 256};
    // Preview and development each get their own processor, so neither status can hide the other.
    // Both run before either is judged.
    VNImageFilesRAWReadProcessor preview(path, owner);
    preview.ReadThumbnail();
    VNImageFilesRAWReadProcessor processor(path, owner);
    processor.Process();
    return known.contains(preview.GetStatus()) && known.contains(processor.GetStatus());
}

// Collects the stage texts that a reader receives from a processor.
struct DevelopStages : QObject
{
    // Texts in order of arrival. A test clears the list between two runs to count the stages of
    // one run alone.
    QStringList stages;
    explicit DevelopStages(VNImageFilesRAWReader& reader)
    {
        // Passing this object as the context ends the connection when it is destroyed, so the
        // lambda never uses a dangling pointer.
        connect(&reader, &VNImageFileReader::ProgressStageChanged, this,
                [this](const QString& stage) { stages.append(stage); });
    }
};
} // namespace

// Each test writes its DNG into one common folder and develops it with processors of its own.
// Expected values come from the mosaic's settings, from LibRaw run directly, or from a second
// processor call.
class TestRawDevelop : public QObject
{
    Q_OBJECT

    DngTest::Folder m_files;
    // Processors need an owner to run at all. This one outlives them, since they are locals of the
    // tests; tests that watch stages or feed in damage use an owner of their own.
    VNImageFilesRAWReader m_owner;

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.IsValid());
        ImageFilesTest::InitEnvironment();
    }

    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    // Mode 3 develops as LibRaw alone does with the camera's multipliers,
    // at full size; mode 7 at half size. Readings one after another share
    // their decoder, so each row also develops after the row before it.
    void developmentEqualsLibRaw_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("scale");
        // The order of the rows matters: a half size setting left behind in the shared decoder
        // would show in the third row, as would a full size one in the second.
        QTest::newRow("full size") << 3 << 1;
        QTest::newRow("half size") << 7 << 2;
        QTest::newRow("full size after half size") << 3 << 1;
    }

    void developmentEqualsLibRaw()
    {
        QFETCH(int, mode);
        QFETCH(int, scale);
        const QString path = m_files.Write(QStringLiteral("plain.dng"), DngTest::Mosaic());
        VNImageFilesRAWReadProcessor processor(path, &m_owner);
        processor.SetMode(mode);
        processor.Process();
        QCOMPARE(processor.GetStatus(), 0);
        QCOMPARE(processor.GetScale(), scale);
        // The reference comes from a fresh decoder, so nothing left in the shared one can affect
        // both sides of the comparison.
        const QImage expected = DevelopLibRawAlone(path, scale == 2);
        QVERIFY(!expected.isNull());
        QCOMPARE(processor.GetImage().GetSize(), expected.size());
        // The literal size catches the case that both developments are wrong in the same way:
        // 64x48 at scale 1, 32x24 at scale 2.
        QCOMPARE(processor.GetImage().GetSize(), QSize(64 / scale, 48 / scale));
        // No tolerance is needed: both sides run the same library on the same file with equal
        // parameters.
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(processor.GetImage()), expected), 0);
    }

    // Camera values come with the unpacking; sizes are upright.
    void cameraValuesAndSizes_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("upright");
        // These are the TIFF orientation values: 3 is a half turn and keeps the sides, 6 and 8 are
        // quarter turns and swap them.
        QTest::newRow("1") << 1 << QSize(64, 48);
        QTest::newRow("3") << 3 << QSize(64, 48);
        QTest::newRow("6") << 6 << QSize(48, 64);
        QTest::newRow("8") << 8 << QSize(48, 64);
    }

    void cameraValuesAndSizes()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, upright);
        DngTest::Mosaic mosaic;
        mosaic.orientation = orientation;
        mosaic.exif = true;
        const QString path = m_files.Write(QStringLiteral("camera%1.dng").arg(orientation), mosaic);
        VNImageFilesRAWReadProcessor processor(path, &m_owner);
        // Nothing is read before the first Process, so the names still have their placeholder.
        QCOMPARE(processor.GetVendor(), QStringLiteral("Unknown"));
        QCOMPARE(processor.GetModel(), QStringLiteral("Unknown"));
        processor.SetMode(1);
        processor.Process();
        QCOMPARE(processor.GetStatus(), 0);
        QCOMPARE(processor.GetVendor(), QStringLiteral("Varnex"));
        QCOMPARE(processor.GetModel(), QStringLiteral("Probe 1"));
        QCOMPARE(processor.GetISO(), 400.0);
        // LibRaw holds aperture and shutter as float, so both sides are compared at that accuracy;
        // 5.6 and 1/250 have no exact binary form.
        QCOMPARE(float(processor.GetAperture()), 5.6f);
        QCOMPARE(float(processor.GetShutter()), float(1.0 / 250));
        QCOMPARE(QSize(processor.GetWidth(), processor.GetHeight()), upright);
        QCOMPARE(QSize(processor.GetRawWidth(), processor.GetRawHeight()), upright);
        QVERIFY(processor.GetImage().IsEmpty());
        // Mode 2 carries on from what mode 1 unpacked in this same processor. On a fresh one it
        // would do nothing.
        processor.SetMode(2);
        processor.Process();
        QCOMPARE(processor.GetStatus(), 0);
        QCOMPARE(processor.GetImage().GetSize(), upright);
    }

    // Without an owner, or with mode 2 on a fresh processor, nothing runs.
    void runsThatDoNothing()
    {
        const QString path = m_files.Write(QStringLiteral("idle.dng"), DngTest::Mosaic());
        VNImageFilesRAWReadProcessor orphan(path, nullptr);
        orphan.Process();
        orphan.ReadThumbnail();
        // Status 0 alone does not prove a development, because a run that did nothing also leaves
        // it at 0. That is why the empty picture is checked too.
        QCOMPARE(orphan.GetStatus(), 0);
        QVERIFY(orphan.GetImage().IsEmpty());
        QCOMPARE(orphan.GetVendor(), QStringLiteral("Unknown"));

        VNImageFilesRAWReadProcessor fresh(path, &m_owner);
        fresh.SetMode(2);
        fresh.Process();
        QCOMPARE(fresh.GetStatus(), 0);
        QVERIFY(fresh.GetImage().IsEmpty());
    }

    // Two developments with different brightness read the file once.
    void brightnessRedevelops()
    {
        const QString path = m_files.Write(QStringLiteral("bright.dng"), DngTest::Mosaic());
        // A separate owner keeps the stages of other tests' processors out of the counts.
        VNImageFilesRAWReader owner;
        DevelopStages stages(owner);
        VNImageFilesRAWReadProcessor processor(path, &owner);
        processor.Process();
        // The wait runs the event loop, so stages that are delivered later still arrive. Reading
        // comes before processing, so its count is final once the processing stage is there.
        QTRY_VERIFY(stages.stages.contains(QStringLiteral("Processing...")));
        QCOMPARE(stages.stages.count(QStringLiteral("Reading...")), 1);
        const QImage first = ImageFilesTest::ToQImage(processor.GetImage());
        // Without this the next wait would end at once on the text of the first run.
        stages.stages.clear();
        processor.SetBrightness(2.0);
        processor.Process();
        QTRY_VERIFY(stages.stages.contains(QStringLiteral("Processing...")));
        QCOMPARE(stages.stages.count(QStringLiteral("Reading...")), 0);
        QCOMPARE(processor.GetStatus(), 0);
        const QImage second = ImageFilesTest::ToQImage(processor.GetImage());
        QCOMPARE(second.size(), first.size());
        // The middle pixel must get strictly lighter, which needs a first value that is not
        // already white.
        QVERIFY(qGray(second.pixel(32, 24)) > qGray(first.pixel(32, 24)));
    }

    // The as-shot multipliers: the file's neutral, or without one the
    // camera's daylight multipliers normalised.
    void asShotWhiteBalance()
    {
        const QString path = m_files.Write(QStringLiteral("neutral.dng"), DngTest::Mosaic());
        VNImageFilesRAWReadProcessor processor(path, &m_owner);
        processor.SetMode(1);
        processor.Process();
        double r = 0, g = 0, b = 0;
        QVERIFY(processor.GetAsShotWhiteBalance(r, g, b));
        // A multiplier is the reciprocal of the neutral: 1 / 0.5 = 2 for red and blue, 1 / 1 = 1
        // for green.
        QCOMPARE(r, 2.0);
        QCOMPARE(g, 1.0);
        QCOMPARE(b, 2.0);

        DngTest::Mosaic mosaic;
        mosaic.asShotNeutral = false;
        const QString bare = m_files.Write(QStringLiteral("bare.dng"), mosaic);
        VNImageFilesRAWReadProcessor other(bare, &m_owner);
        other.SetMode(1);
        other.Process();
        // The start value -1 shows whether the call wrote its results, whatever it returns. The
        // test asks only that both calls agree on the return value.
        double dr = -1, dg = -1, db = -1;
        const bool daylight = other.GetDaylightWhiteBalance(dr, dg, db);
        QVERIFY(dr > 0.0);
        double ar = -1, ag = -1, ab = -1;
        QCOMPARE(other.GetAsShotWhiteBalance(ar, ag, ab), daylight);
        QCOMPARE(ar, dr);
        QCOMPARE(ag, dg);
        QCOMPARE(ab, db);
        // Normalised means divided by the smallest of the three, so that one becomes exactly 1.
        QCOMPARE(qMin(ar, qMin(ag, ab)), 1.0);
        other.SetMode(2);
        other.Process();
        QCOMPARE(other.GetStatus(), 0);
        QVERIFY(!other.GetImage().IsEmpty());
    }

    // A cancel ends the development with 1 and holds until Reset; LibRaw
    // forgets the file, so the next run opens it again.
    void cancelHoldsUntilReset()
    {
        const QString path = m_files.Write(QStringLiteral("cancel.dng"), DngTest::Mosaic());
        VNImageFilesRAWReadProcessor processor(path, &m_owner);
        processor.SetMode(1);
        processor.Process();
        QCOMPARE(processor.GetStatus(), 0);
        // The cancel arrives while nothing is running, and it must still stop the Process that
        // follows.
        processor.Cancel();
        processor.SetMode(2);
        processor.Process();
        QCOMPARE(processor.GetStatus(), 1);
        QVERIFY(processor.IsCancelled());
        // A second run shows that the first did not use up the cancel.
        processor.Process();
        QVERIFY(processor.IsCancelled());
        processor.Reset();
        QVERIFY(!processor.IsCancelled());
        QCOMPARE(processor.GetStatus(), 0);
        // Mode 3 does the work of modes 1 and 2 in one run. Mode 2 alone would not do here, as the
        // unpacked data went with the cancel.
        processor.SetMode(3);
        processor.Process();
        QCOMPARE(processor.GetStatus(), 0);
        QCOMPARE(processor.GetImage().GetSize(), QSize(64, 48));
    }

    // Files LibRaw cannot read; a failed opening is tried again next time.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        // A missing file and one too short to read both give an I/O error and status 16. The 4096
        // bytes can be read but match no known format, which gives 32.
        QTest::newRow("missing") << QByteArray() << false << 16 << int(LIBRAW_IO_ERROR);
        QTest::newRow("six bytes of text") << QByteArray("abcdef") << true << 16 << int(LIBRAW_IO_ERROR);
        QTest::newRow("4 KB of text") << QByteArray(4096, 'x') << true << 32 << int(LIBRAW_FILE_UNSUPPORTED);
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QFETCH(int, status);
        QFETCH(int, code);
        const QString path = m_files.Path(QStringLiteral("%1.nef").arg(QTest::currentDataTag()));
        if (create)
        {
            // The file object ends with this block, which closes it and writes out its buffer
            // before the processor opens the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        VNImageFilesRAWReadProcessor processor(path, &m_owner);
        const QString line = QStringLiteral("LIBRAW ERROR CODE = %1").arg(code);
        {
            // The inner block limits this log to the first run, so each of the two counts covers
            // one run.
            VarnexTestLog log;
            processor.Process();
            QCOMPARE(log.Messages().count(line), 1);
        }
        QCOMPARE(processor.GetStatus(), status);
        QVERIFY(processor.GetImage().IsEmpty());
        // Reset clears the status, so the value checked at the end must come from the second run;
        // its own log line shows that the file was tried again.
        processor.Reset();
        VarnexTestLog log;
        processor.Process();
        QCOMPARE(log.Messages().count(line), 1);
        QCOMPARE(processor.GetStatus(), status);
    }

    // A file cut after its header: LibRaw's stream ends early.
    void cutFile()
    {
        // Eight bytes are just the TIFF header: byte order, magic number and the offset of the
        // first directory, which now points past the end.
        const QByteArray cut = DngTest::Write(DngTest::Mosaic()).left(8);
        const QString path = m_files.Path(QStringLiteral("cut.dng"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cut);
        file.close();
        VNImageFilesRAWReadProcessor processor(path, &m_owner);
        VarnexTestLog log;
        processor.Process();
        QCOMPARE(processor.GetStatus(), 16);
        QVERIFY(processor.GetImage().IsEmpty());
    }

    // Cuts of a DNG with a preview at every length that LibRaw tells apart,
    // and bit flips from a printed random start, give a status, never a crash.
    void damagedFiles()
    {
        // Just above LibRaw's smallest picture (22 pixels each way): any
        // smaller and it refuses every variant before developing.
        DngTest::Mosaic mosaic;
        mosaic.width = 24;
        mosaic.height = 22;
        mosaic.preview.kind = DngTest::Preview::RGB;
        mosaic.preview.width = 8;
        mosaic.preview.height = 6;
        const QByteArray good = DngTest::Write(mosaic);
        const QString path = m_files.Path(QStringLiteral("damaged.dng"));
        // Each run draws a new start and prints it. A failing round can be repeated by putting the
        // printed number in its place.
        const quint32 start = QRandomGenerator::global()->generate();
        qInfo("bit flip random start %u", start);
        VNImageFilesRAWReader owner;
        QVERIFY(ImageFilesTest::ReplaceFile(path, good));
        {
            // The whole file must develop first. If it did not, the damaged ones could all be
            // refused early and the test would prove little.
            VNImageFilesRAWReadProcessor processor(path, &owner);
            processor.Process();
            QCOMPARE(processor.GetStatus(), 0);
            QCOMPARE(processor.GetImage().GetSize(), QSize(24, 22));
        }
        // No QVERIFY may stand between here and the restoring call: it returns from the function
        // on failure and would leave the process silent. Failures are kept in a string instead.
        const QtMessageHandler previous = qInstallMessageHandler(&DevelopSilent);
        QString failure;
        for (int length : DngTest::CutLengths(mosaic))
            if (failure.isEmpty() && !DevelopSurvives(path, good.left(length), &owner))
                failure = QStringLiteral("cut at %1").arg(length);
        QRandomGenerator random(start);
        for (int round = 0; round < 300 && failure.isEmpty(); ++round)
        {
            // Every round starts from the whole file, so damage does not pile up and a round's
            // number and the start describe it fully.
            QByteArray bytes = good;
            // The upper bound is excluded, so this gives 1 to 4 flips.
            const int flips = 1 + random.bounded(4);
            for (int i = 0; i < flips; ++i)
            {
                const int at = random.bounded(bytes.size());
                // Flips one bit of one byte: 0x41 with bit 1 becomes 0x43. Two flips may hit the
                // same bit and cancel out.
                bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            }
            if (!DevelopSurvives(path, bytes, &owner))
                failure = QStringLiteral("round %1 of random start %2").arg(round).arg(start);
        }
        // Waiting events are handled before the old handler returns, so whatever they log is
        // dropped as well.
        QCoreApplication::processEvents();
        qInstallMessageHandler(previous);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A monochrome camera's picture comes out grey.
    void monochromeIsGrey()
    {
        DngTest::Mosaic mosaic;
        mosaic.linearGrey = true;
        const QString path = m_files.Write(QStringLiteral("grey.dng"), mosaic);
        VNImageFilesRAWReadProcessor processor(path, &m_owner);
        processor.Process();
        QCOMPARE(processor.GetStatus(), 0);
        const QImage image = ImageFilesTest::ToQImage(processor.GetImage());
        QCOMPARE(image.size(), QSize(64, 48));
        // A black picture would also pass as grey, so at least one pixel has to be lighter than
        // black.
        bool allGrey = true, someLight = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QRgb p = image.pixel(x, y);
                allGrey = allGrey && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qAlpha(p) == 255;
                someLight = someLight || qRed(p) > 0;
            }
        QVERIFY(allGrey);
        QVERIFY(someLight);
    }
};

VARNEX_TEST_MAIN(TestRawDevelop)
#include "tst_rawdevelop.moc"
