// Documents from the general reader: EXIF times, reading into a document
// that had content, and the style text that the native files keep.
#include "ImageFilesTestSupport.h"
#include "KLColorSampleModel.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLPathsListModel.h"
#include "KLStyle.h"
#include "KLStyleProxy.h"
#include "VNImageFilesReadProcessor.h"
#include "VNImageFilesReader.h"

#include <Magick++.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtGui/QStandardItem>

namespace DocumentsTest
{
// Most tests write a small picture into a shared temporary directory, read it through
// VNImageFilesReader and compare the resulting document with what was written. The helper here
// turns a document's EXIF list into a map by type, so that a test can look up values and notice
// repeated types. The remaining tests need no file: they call ExifAttributeKey,
// ResetDocumentContent and the KLStyle text functions directly. The tests share only the directory
// and use different file names in it, so none relies on another having run. A document that a test
// creates or reads is handed back to KLDocumentFactory at its end.
QMap<int, QString> ExifMap(const QList<VNEXIFElement>& exif)
{
    QMap<int, QString> map;
    for (const VNEXIFElement& element : exif)
    {
        // A repeated type leaves a marker under the negated number: a second element of type 22
        // adds the key -22, while key 22 takes the later value.
        if (map.contains(element.GetType()))
            map.insert(-element.GetType(), QStringLiteral("twice"));
        map.insert(element.GetType(), element.GetValue().toString());
    }
    return map;
}
} // namespace DocumentsTest

class tst_ImageFilesDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        // A failure here keeps Qt Test from running the test functions, so they can rely on the
        // directory.
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void jpegWithoutExifGainsFileTimes()
    {
        const QString path = m_dir.filePath(QStringLiteral("plain.jpg"));
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(32, 16, 30), path, "JPEG");
        VNImageFilesReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QVERIFY(document);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(document->GetLayersCount(), 2u);
        QCOMPARE(document->GetSize(), QSize(32, 16));
        const QMap<int, QString> exif = DocumentsTest::ExifMap(document->GetExif());
        // QMap returns its keys in ascending order, so this checks the exact set. A repeated type
        // would put a negative key in front and fail too.
        QCOMPARE(exif.keys(), (QList<int>{22, 47, 80}));
        // The times differ from run to run, so only their form is checked, anchored at both ends.
        const QRegularExpression date(QStringLiteral("^\\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        QVERIFY(date.match(exif.value(22)).hasMatch());
        QVERIFY(date.match(exif.value(47)).hasMatch());
        QCOMPARE(exif.value(80), QStringLiteral("jpg"));
        KLDocumentFactory::Instance()->Release(document);
    }

    void jpegWithDatesKeepsThem()
    {
        const QString path = m_dir.filePath(QStringLiteral("dated.jpeg"));
        Magick::Image image = ImageFilesTest::ToMagick(ImageFilesTest::Pattern(20, 10, 30));
        image.matte(false);
        // The two dates differ, so that a mix-up would show: the first is expected under type 22,
        // the second under 47.
        const QByteArray exifBlock = ImageFilesTest::ExifWithDates("2020:01:02 03:04:05", "2019:06:07 08:09:10");
        image.profile("EXIF", Magick::Blob(exifBlock.constData(), size_t(exifBlock.size())));
        ImageFilesTest::Write(image, path, "JPEG");

        VNImageFilesReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QVERIFY(document);
        const QMap<int, QString> exif = DocumentsTest::ExifMap(document->GetExif());
        QCOMPARE(exif.value(22), QStringLiteral("2020:01:02 03:04:05"));
        QCOMPARE(exif.value(47), QStringLiteral("2019:06:07 08:09:10"));
        QCOMPARE(exif.value(80), QStringLiteral("jpeg"));
        // The file times must not be added as second elements beside the dates that the picture
        // brings.
        QVERIFY(!exif.contains(-22) && !exif.contains(-47));
        KLDocumentFactory::Instance()->Release(document);
    }

    void exifKeys()
    {
        QCOMPARE(ExifAttributeKey(0), std::string("EXIF:"));
        QCOMPARE(ExifAttributeKey(1), std::string("EXIF:ImageWidth"));
        QCOMPARE(ExifAttributeKey(40), std::string("EXIF:IPTC/NAA"));
        QCOMPARE(ExifAttributeKey(79), std::string("EXIF:SceneType"));
        // 79 is the last type with an EXIF name. Type 80, under which the documents list the file
        // suffix, gives an empty key, as a negative type does.
        QCOMPARE(ExifAttributeKey(80), std::string());
        QCOMPARE(ExifAttributeKey(-1), std::string());
    }

    void readIntoDocumentReplacesContent()
    {
        const QString path = m_dir.filePath(QStringLiteral("into.png"));
        const QImage source = ImageFilesTest::Pattern(40, 24, 30);
        ImageFilesTest::WritePicture(source, path, "PNG");

        KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        // Size, layer count, path, sample, selection and style are all set to something the read
        // must change, so a leftover of any of them shows below.
        document->SetSize(QSize(64, 64));
        for (int i = 0; i < 3; ++i)
            QVERIFY(document->AddLayer(QStringLiteral("Layer %1").arg(i), ImageFilesTest::Image(64, 64)));
        document->GetPathListModel()->PushBackPath(KLPath(), QStringLiteral("Path 1"));
        document->GetColorSamples()->appendRow(new QStandardItem(QStringLiteral("Sample")));
        ImageFilesTest::Image mask(8, 8);
        mask.Fill(KLRGBA32i(0xff000000u));
        document->SetSelectionMask(mask, QPoint(2, 2));
        // This pointer is used again after the read, so the read has to reset the style proxy in
        // place and not replace it.
        KLStyleProxy* proxy = document->GetStyleProxy();
        QVERIFY(proxy);
        proxy->SetStyleName(QStringLiteral("Warm"));
        proxy->SetStyleUID(QStringLiteral("{0f0f0f0f-0000-0000-0000-000000000001}"));

        VNImageFilesReader reader;
        reader.ReadIntoDocument(path, QByteArray("kept"), document, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(reader.GetSettings(), QByteArray("kept"));
        // Layers added to the old ones would give 3 + 2 = 5.
        QCOMPARE(document->GetLayersCount(), 2u);
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Background layer"));
        QCOMPARE(document->GetSize(), QSize(40, 24));
        QCOMPARE(document->GetPathListModel()->rowCount(QModelIndex()), 0);
        QCOMPARE(document->GetColorSamples()->rowCount(QModelIndex()), 0);
        QVERIFY(!document->HasSelection());
        QCOMPARE(proxy->rowCount(), 0);
        QCOMPARE(proxy->GetStyleName(), QStringLiteral("Normal"));
        QCOMPARE(proxy->GetStyleUID(), QStringLiteral("Normal"));
        // PNG is lossless, so the pixels must match exactly.
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(*document->GetLayerImage(1)), source), 0);
        // Reading into a document does not add the file times.
        QVERIFY(!DocumentsTest::ExifMap(document->GetExif()).contains(80));

        // A failed read leaves the document as it was.
        reader.ReadIntoDocument(m_dir.filePath(QStringLiteral("missing.png")), QByteArray(), document, false, nullptr);
        QCOMPARE(reader.GetLastError(), 256);
        QCOMPARE(document->GetLayersCount(), 2u);
        QCOMPARE(document->GetSize(), QSize(40, 24));

        // A null document changes nothing, not even the last error.
        reader.ReadIntoDocument(path, QByteArray(), nullptr, false, nullptr);
        // The path is readable, and a successful read would have set the error to 0 as above. The
        // 256 left from the missing file shows that nothing was read.
        QCOMPARE(reader.GetLastError(), 256);
        KLDocumentFactory::Instance()->Release(document);
    }

    // There is no result to compare: the test passes when the call returns.
    void resetOfNullDocument() { ResetDocumentContent(nullptr); }

    void styleTextRoundTrip()
    {
        // The style block of a native file: a style filled with effects, its
        // text, and a new style of the same name and uid read from that text.
        const QString adjustment = QStringLiteral("{7e57ad70-0000-0000-0000-000000000001}");
        KLStyle written(QStringLiteral("Warm"), QStringLiteral("{0f0f0f0f-0000-0000-0000-000000000001}"), nullptr,
                        nullptr);
        // The explicit length keeps the zero byte inside the data; without it the array would end
        // after two bytes.
        written.AppendEffect(adjustment, QByteArray("\x01\x02\x00\x03", 4), true);
        written.AppendEffect(QStringLiteral("{7e57ad70-0000-0000-0000-000000000002}"), QByteArray(), false);
        // The first effect again with other data: entries of the same uid must stay separate and
        // in order.
        written.AppendEffect(adjustment, QByteArray("second"), true);
        const QString text = written.Serialize();

        KLStyle read(written.GetName(), written.GetUID(), nullptr, nullptr);
        read.Deserialize(text);
        // QCOMPARE leaves the function on failure, so the loop only asks for indexes that exist.
        QCOMPARE(read.GetEffectCount(), 3);
        for (int i = 0; i < 3; ++i)
        {
            QCOMPARE(read.EffectAt(i), written.EffectAt(i));
            QCOMPARE(read.DataAt(i), written.DataAt(i));
            QCOMPARE(read.IsEnabled(i), written.IsEnabled(i));
        }
        QCOMPARE(read.GetName(), QStringLiteral("Warm"));
    }

private:
    // Removes the directory and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_ImageFilesDocuments)
#include "tst_imagefilesdocuments.moc"
