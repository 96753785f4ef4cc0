// A deterministic mutation driver over layered PSD files: ImageMagick's
// layered PSD and files of the test's own writer (packed and deflated layers,
// PSD and PSB). Each is cut at many points, has bits flipped and has its
// header, section lengths and layer records overwritten with extreme values.
// Every damaged file goes through the general reader and what opened is used.
// A cut file never opens as another picture without the warning.
// VARNEX_MUTATION_COUNT sets how many cases run.

#include "ImageFilesTestSupport.h"
#include "PsdTestWriter.h"
#include "VNImageFilesReader.h"
#include "VarnexMutation.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
constexpr int PsdMutationDefaultCount = 600;
} // namespace

class tst_PsdMutation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }
    void damagedFiles_data();
    void damagedFiles();

private:
    QTemporaryDir m_dir;
    VarnexMutation::Mutator m_mutator;
    // What each whole original opens as.
    QList<QImage> m_intact;
};

void tst_PsdMutation::initTestCase()
{
    ImageFilesTest::InitEnvironment();
    QVERIFY(m_dir.isValid());
    const QImage merged = ImageFilesTest::Pattern(48, 32, 7);
    const QList<PsdTest::Layer> layers{{QPoint(3, 2), ImageFilesTest::Pattern(20, 14, 5, true)},
                                       {QPoint(-4, 9), ImageFilesTest::Pattern(30, 25, 13, true)}};
    QList<QImage> pictures;
    for (const PsdTest::Layer& layer : layers)
        pictures << layer.pixels;
    m_mutator.AddOriginal({QStringLiteral("ImageMagick"), PsdTest::MagickLayered(merged, pictures), {}});
    for (const PsdTest::Packing packing : {PsdTest::Packing::Rle, PsdTest::Packing::ZipPredicted})
    {
        for (bool psb : {false, true})
        {
            const PsdTest::File file = PsdTest::Layered(merged, layers, packing, psb);
            // Overwrites hit the header, the section lengths and the layer
            // records.
            m_mutator.AddOriginal({QStringLiteral("own"), file.bytes, {{0, file.channelData, 0}}});
        }
    }
    const QString path = m_dir.filePath(QStringLiteral("intact.psd"));
    VNImageFilesReader reader;
    for (const VarnexMutation::Original& original : m_mutator.Originals())
    {
        QVERIFY(ImageFilesTest::ReplaceFile(path, original.bytes));
        m_intact << ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(m_intact.last(), merged), 0);
    }
}

void tst_PsdMutation::damagedFiles_data()
{
    VarnexMutation::AddRows(VarnexMutation::Count(PsdMutationDefaultCount), false);
}

void tst_PsdMutation::damagedFiles()
{
    QFETCH(VarnexMutation::Row, row);
    const QString path = m_dir.filePath(QStringLiteral("damaged.psd"));
    VNImageFilesReader reader;
    QMap<int, int> statuses;
    m_mutator.Run(row, [&](const VarnexMutation::Case& c, const QByteArray& bytes) {
        const QByteArray where = VarnexMutation::Describe(c).toUtf8();
        QVERIFY2(ImageFilesTest::ReplaceFile(path, bytes), where);
        const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        const int status = reader.GetLastError();
        ++statuses[status];
        QVERIFY2(status == 0 || status == 8 || status == 256, where);
        if (status == 0)
        {
            const QSize size = reader.GetImageSize(path);
            QVERIFY2(read.size() == size && !size.isEmpty(), where);
            if (c.damage == VarnexMutation::Damage::Cut)
                QVERIFY2(!reader.GetReadWarning().isEmpty() ||
                             ImageFilesTest::MaxDifference(read, m_intact[c.original]) == 0,
                         where);
        }
        const QImage thumbnail = reader.ReadThumbnail(path);
        const int thumbnailStatus = reader.GetLastError();
        QVERIFY2(thumbnailStatus == 0 || thumbnailStatus == 8 || thumbnailStatus == 16 || thumbnailStatus == 256, where);
        QVERIFY2(thumbnail.isNull() == (thumbnailStatus != 0), where);
    });
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        qInfo("status %d: %d files", it.key(), it.value());
}

VARNEX_TEST_MAIN(tst_PsdMutation)
#include "tst_psdmutation.moc"
