// Photos that state an orientation (a JPEG in its EXIF block, a TIFF in its
// own Orientation tag) open upright through every path of the general
// reader: the document, the full read, the preview and the size; the EXIF
// list of a turned picture says 1. A value that means nothing is left as
// the file stores it.
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "OrientedPhotos.h"
#include "VNImageFilesReader.h"
#include "VNImageFilesTiffEntry.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

using ImageFilesTest::Image;

namespace
{
// The value of the TIFF file's Orientation entry replaced by one that
// libtiff would not write.
bool OrientationPatchTiff(const QString& path, quint16 value)
{
    QByteArray bytes = OrientedPhotos::FileBytes(path);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const VNImageFilesTiffEntry::Entry entry = VNImageFilesTiffEntry::Find(data, size_t(bytes.size()), 0x0112);
    if (!entry.found || entry.type != 3 || entry.values + 2 > quint64(bytes.size()) || bytes.startsWith("MM"))
        return false;
    qToLittleEndian<quint16>(value, bytes.data() + entry.values);
    return ImageFilesTest::ReplaceFile(path, bytes);
}

QString OrientationExifValue(const QList<VNEXIFElement>& exif, int type)
{
    for (const VNEXIFElement& element : exif)
        if (element.GetType() == type)
            return element.GetValue().toString();
    return QString();
}

// A least read size rule that answers one size and keeps what it was asked.
class OrientationLeastSize : public QObject
{
    Q_OBJECT
public:
    explicit OrientationLeastSize(const QSize& least)
        : m_least(least)
    {
    }
    Q_INVOKABLE QSize LeastReadSize(const QSize& fileSize)
    {
        asked << fileSize;
        return m_least;
    }
    QList<QSize> asked;

private:
    QSize m_least;
};
} // namespace

class tst_ImageFilesOrientation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    // Every orientation of a plain JPEG (the JPEG library's own path), of a
    // JPEG with a colour profile (ImageMagick's), in both byte orders of the
    // EXIF block, and of a TIFF: the document, the full read, the preview
    // and the size all show the upright picture, and the EXIF list of the
    // document says it stands upright. The stored pixels are those that
    // ImageMagick decodes from the same file (a TIFF's, the picture written).
    void everyPathUpright_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("bigEndian");
        for (int orientation = 1; orientation <= 8; ++orientation)
        {
            QTest::addRow("plain jpeg %d", orientation) << "jpeg" << orientation << (orientation % 2 == 0);
            QTest::addRow("jpeg with a profile %d", orientation) << "profiled" << orientation << (orientation % 2 == 1);
            QTest::addRow("tiff %d", orientation) << "tiff" << orientation << false;
            QTest::addRow("float tiff %d", orientation) << "float tiff" << orientation << false;
        }
    }
    void everyPathUpright()
    {
        QFETCH(QString, kind);
        QFETCH(int, orientation);
        QFETCH(bool, bigEndian);
        const QImage picture = OrientedPhotos::Picture(300, 171);
        const bool tiff = kind.endsWith(QLatin1String("tiff"));
        const bool floatSamples = kind == QLatin1String("float tiff");
        const QString path = m_dir.filePath(QStringLiteral("%1-%2.%3")
                                                .arg(kind)
                                                .arg(orientation)
                                                .arg(tiff ? "tif" : "jpg"));
        const QString asStored = m_dir.filePath(QStringLiteral("as-stored.") + QFileInfo(path).suffix());
        QImage stored = picture;
        if (tiff)
        {
            QVERIFY(OrientedPhotos::WriteTiff(path, picture, orientation, floatSamples));
            QVERIFY(OrientedPhotos::WriteTiff(asStored, picture, 1, floatSamples));
            // Floating-point samples come back as ImageMagick scales them.
            if (floatSamples)
                stored = ImageFilesTest::MagickPixels(asStored);
        }
        else
        {
            const QString bare = m_dir.filePath(QStringLiteral("bare.jpg"));
            ImageFilesTest::WritePicture(picture, bare, "JPEG",
                                         kind == QLatin1String("profiled")
                                             ? ImageFilesTest::RGBProfile("orientation", 2.2)
                                             : QByteArray());
            QVERIFY(ImageFilesTest::ReplaceFile(
                path, OrientedPhotos::WithExif(OrientedPhotos::FileBytes(bare), OrientedPhotos::Exif(quint16(orientation), bigEndian))));
            stored = ImageFilesTest::MagickPixels(path);
            QCOMPARE(stored.size(), picture.size());
        }
        const QImage upright = OrientedPhotos::Shown(stored, orientation);
        const QSize uprightSize = OrientedPhotos::ShownSize(picture.size(), orientation);
        QCOMPARE(upright.size(), uprightSize);

        VNImageFilesReader reader;
        QCOMPARE(reader.GetImageSize(path), uprightSize);

        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(read.GetSize(), uprightSize);
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), upright), 0);

        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QVERIFY(document);
        QCOMPARE(document->GetSize(), uprightSize);
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(*document->GetLayerImage(1)), upright), 0);
        const QString said = OrientationExifValue(document->GetExif(), 12);
        if (tiff)
            QVERIFY2(said.isEmpty() || said == QLatin1String("1"), qPrintable(said));
        else
            QCOMPARE(said, QStringLiteral("1"));
        if (!tiff)
            QCOMPARE(OrientationExifValue(document->GetExif(), 9), QStringLiteral("Phone"));
        KLDocumentFactory::Instance()->Release(document);

        // The preview is the one of the stored picture, turned: the square
        // fits the stored picture as it fits the upright one.
        if (!tiff)
            QVERIFY(ImageFilesTest::ReplaceFile(asStored, OrientedPhotos::FileBytes(path).replace(
                                                              OrientedPhotos::Exif(quint16(orientation), bigEndian),
                                                              OrientedPhotos::Exif(1, bigEndian))));
        const QImage storedPreview = reader.ReadThumbnail(asStored);
        QCOMPARE(reader.GetLastError(), 0);
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(preview.size(), uprightSize.scaled(256, 256, Qt::KeepAspectRatio));
        QCOMPARE(ImageFilesTest::MaxDifference(preview, OrientedPhotos::Shown(storedPreview, orientation)), 0);
    }

    // A JPEG read at a reduced scale (by the JPEG library, or by
    // ImageMagick for one with a profile): the rule is asked with the
    // upright size and answers an upright least size; the picture is decoded
    // at the scale that keeps the stored picture at least that large, and
    // turned.
    void reducedReadUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("profile");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QSize>("storedLeast");
        QTest::newRow("6, to a quarter") << 6 << false << QSize(120, 160) << QSize(160, 120);
        QTest::newRow("6 with a profile, to a quarter") << 6 << true << QSize(120, 160) << QSize(160, 120);
        QTest::newRow("8, to 3/8") << 8 << false << QSize(150, 200) << QSize(200, 150);
        QTest::newRow("7 with a profile, to 3/8") << 7 << true << QSize(150, 200) << QSize(200, 150);
        QTest::newRow("3, to a half") << 3 << false << QSize(320, 240) << QSize(320, 240);
        // Over half of the upright width: the whole picture, though the
        // stored one is wide enough.
        QTest::newRow("5, over half across") << 5 << false << QSize(250, 100) << QSize();
    }
    void reducedReadUpright()
    {
        QFETCH(int, orientation);
        QFETCH(bool, profile);
        QFETCH(QSize, least);
        QFETCH(QSize, storedLeast);
        const QString bare = m_dir.filePath(QStringLiteral("reduced-bare.jpg"));
        const QString path = m_dir.filePath(QStringLiteral("reduced.jpg"));
        ImageFilesTest::WritePicture(OrientedPhotos::Picture(640, 480), bare, "JPEG",
                                     profile ? ImageFilesTest::RGBProfile("reduced", 2.2) : QByteArray());
        QVERIFY(ImageFilesTest::ReplaceFile(
            path, OrientedPhotos::WithExif(OrientedPhotos::FileBytes(bare), OrientedPhotos::Exif(quint16(orientation), false))));
        const QImage expected = OrientedPhotos::Shown(ImageFilesTest::MagickPixels(path, false, storedLeast), orientation);

        VNImageFilesReader reader;
        OrientationLeastSize rule(least);
        reader.setProperty("leastReadSizeRule", QVariant::fromValue<QObject*>(&rule));
        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(rule.asked, QList<QSize>{OrientedPhotos::ShownSize(QSize(640, 480), orientation)});
        QCOMPARE(read.GetSize(), expected.size());
        QVERIFY(read.GetWidth() >= least.width() && read.GetHeight() >= least.height());
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), expected), 0);
    }

    // A value outside 1 to 8 (or an Orientation entry that cannot be read)
    // gives the pixels no meaning: the picture opens as stored, with its
    // size and preview as stored, and the EXIF list keeps what the file says.
    // libtiff calls such a value in a TIFF's directory an error, while its
    // tools and Pillow show the picture as stored: so does every path here,
    // and each tells the user, and the EXIF list names no turn.
    void meaninglessValueLeftAsStored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("value");
        for (const int value : {0, 9, 65535})
        {
            QTest::addRow("jpeg %d", value) << "jpeg" << value;
            QTest::addRow("tiff %d", value) << "tiff" << value;
        }
        // The entry's value lies past the end of the EXIF block.
        QTest::newRow("jpeg, entry cut off") << "cut" << 6;
    }
    void meaninglessValueLeftAsStored()
    {
        QFETCH(QString, kind);
        QFETCH(int, value);
        const QImage picture = OrientedPhotos::Picture(300, 171);
        const bool tiff = kind == QLatin1String("tiff");
        const QString path = m_dir.filePath(QStringLiteral("meaningless.") + (tiff ? "tif" : "jpg"));
        if (tiff)
        {
            QVERIFY(OrientedPhotos::WriteTiff(path, picture, 1));
            QVERIFY(OrientationPatchTiff(path, quint16(value)));
        }
        else
        {
            const QString bare = m_dir.filePath(QStringLiteral("meaningless-bare.jpg"));
            ImageFilesTest::WritePicture(picture, bare, "JPEG");
            QByteArray exif = OrientedPhotos::Exif(quint16(value), false);
            // Cut within the Orientation entry.
            if (kind == QLatin1String("cut"))
                exif.truncate(6 + 8 + 2 + 12 + 6);
            QVERIFY(ImageFilesTest::ReplaceFile(path, OrientedPhotos::WithExif(OrientedPhotos::FileBytes(bare), exif)));
        }
        const QImage stored = tiff ? picture : ImageFilesTest::MagickPixels(path);

        VNImageFilesReader reader;
        const QSize size = reader.GetImageSize(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(size, picture.size());
        const QString sizeWarning = reader.GetReadWarning();
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QVERIFY(document);
        QCOMPARE(reader.GetLastError(), 0);
        const QString readWarning = reader.GetReadWarning();
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(*document->GetLayerImage(1)), stored), 0);
        const QString listed = OrientationExifValue(document->GetExif(), 12);
        KLDocumentFactory::Instance()->Release(document);
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(preview.size(), picture.size().scaled(256, 256, Qt::KeepAspectRatio));
        if (kind == QLatin1String("jpeg"))
            QCOMPARE(listed, QString::number(value));
        if (!tiff)
        {
            QVERIFY(listed != QLatin1String("1"));
            return;
        }
        QVERIFY2(listed.isEmpty() || listed == QLatin1String("1"), qPrintable(listed));
        for (const QString& warning : {sizeWarning, readWarning, reader.GetReadWarning()})
            QVERIFY2(warning.contains(QStringLiteral("Orientation %1").arg(value)), qPrintable(warning));
    }

private:
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_ImageFilesOrientation)
#include "tst_imagefilesorientation.moc"
