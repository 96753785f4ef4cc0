// A document with every kind of content saved as a native file and opened
// again by each read call: equal field by field and pixel by pixel; flat
// images; empty layers and pictures; the file laid out block by block;
// documents with text layers, moved and transformed in turn (a masked one by
// the move command, undone and done again), composing to the picture of
// before.
#include "../../document/tests/TextLayerShown.h"
#include "ImageFilesTestSupport.h"
#include "InternalTestSupport.h"
#include "KLDocumentInterface.h"
#include "ImageSizeCommand.h"
#include "ImageSizeCommandData.h"
#include "KLDocumentLockers.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "TransformCommand.h"
#include "TransformCommandData.h"
#include "VNAdjustmentManager.h"
#include "VNApplication.h"
#include "VNCMSManager.h"
#include "VNEXIFElement.h"
#include "VNImageFilesReadProcessor.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"
#include "VarnxTestFile.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtEndian>
#include <QtCore/QThread>
#include <QtGui/QFontDatabase>
#include <QtGui/QMatrix4x4>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

namespace
{
enum class RoundTripRead
{
    Document,
    IntoDocument,
    Flat
};

QByteArray RoundTripFileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The metadata block of a written file by its header fields: size at
// sizeAt, offset at sizeAt + 8 within the 106-byte header record.
QByteArray RoundTripMetadata(const QByteArray& file, int sizeAt)
{
    const int headerStart = 6 + 16;
    const quint64 size = qFromLittleEndian<quint64>(file.constData() + headerStart + sizeAt);
    const quint64 offset = qFromLittleEndian<quint64>(file.constData() + headerStart + sizeAt + 8);
    return file.mid(int(headerStart + 106 + offset), int(size));
}

// Temporary files of the format anywhere below the test's temporary folder.
QStringList RoundTripLeftovers()
{
    QStringList found;
    QDirIterator it(QDir::tempPath(), {QStringLiteral("~varnx*")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// How a text layer of the composition test is warped and where it stands.
enum class RoundTripText
{
    Plain,
    Aliased,
    Warped,
    Rotated
};

// A canvas with a patterned background, a masked raster layer, the text
// layer of the given kind drawn as the text tool draws it, and an adjustment
// layer on top.
KLDocumentInterface* RoundTripTextDocument(RoundTripText kind)
{
    KLDocumentInterface* document = InternalTest::NewDocument();
    document->SetSize(QSize(260, 120));
    document->AddLayer(QStringLiteral("Background layer"), InternalTest::Pattern(260, 120, 11, false));
    document->AddLayer(QStringLiteral("Brush"), InternalTest::Pattern(90, 70, 12, true), QPoint(150, 40), 0, 1.0, 1);
    document->CreateMask(1, InternalTest::MaskPattern(60, 50, 13), false);
    document->CreateTextLayer(QStringLiteral("Text"), 1);
    document->SetLayerFont(1, QFont(QStringLiteral("DejaVu Sans"), 26, QFont::Normal, false));
    document->SetLayerBrush(1, QBrush(QColor(30, 190, 240), Qt::SolidPattern));
    document->SetLayerText(1, QStringLiteral("Varnex Qyg"));
    document->SetTextLayerOffset(1, QPoint(14, 21));
    document->SetTextLayerRenderMode(1, kind == RoundTripText::Aliased ? 1 : 2);
    if (kind == RoundTripText::Warped)
    {
        document->SetTextLayerStyle(1, 1);
        document->SetTextLayerBend(1, 35.0);
        document->SetTextLayerHDistortion(1, 12.0);
        document->SetTextLayerVDistortion(1, -18.0);
    }
    if (kind == RoundTripText::Rotated)
    {
        QMatrix4x4 rotation;
        rotation.rotate(-8.0f, 0.0f, 0.0f, 1.0f);
        document->SetTextLayerTransformation(1, rotation);
    }
    InternalTest::RenderTexts(document);
    VNAdjustment* adjustment = VNAdjustmentManager::GetInstance()->GetAdjustment(InternalTest::AdjustmentID());
    document->CreateAdjustmentLayer(QStringLiteral("Adjusted"), 1, adjustment);
    return document;
}

// The transformation of the text layer (index 2) once the move tool has
// moved the layer from position to moved: shifted as far as the layer.
QTransform RoundTripMovedTransformation(KLDocumentInterface* document, const QPointF& position, const QPointF& moved)
{
    const QTransform transformation = document->GetTextLayerTransformation(2).toTransform();
    return transformation.isIdentity()
               ? QTransform::fromTranslate(moved.x(), moved.y())
               : transformation * QTransform::fromTranslate(moved.x() - position.x(), moved.y() - position.y());
}

// Moves the text layer (index 2) by delta as the move tool does: the layer
// and its transformation by whole pixels.
void RoundTripMoveText(KLDocumentInterface* document, const QPointF& delta)
{
    const QPointF position = document->GetLayerOffset(2).topLeft();
    const QPointF moved = (position + delta).toPoint();
    const QTransform transformation = RoundTripMovedTransformation(document, position, moved);
    document->SetLayerOffset(2, moved.toPoint());
    document->SetTextLayerTransformation(2, QMatrix4x4(transformation));
}

// Transforms the text layer (index 2) as the transformation tool applies a
// transformation of its pixels about their centre: one transform step.
void RoundTripTransformText(KLDocumentInterface* document, const QTransform& about)
{
    const QRect place = document->GetLayerOffset(2);
    KLDocumentInterface::Image pixels;
    {
        KLDocumentLayerLockerForRead locker(document, 2);
        const KLDocumentInterface* reading = document;
        if (const KLDocumentInterface::Image* image = reading->GetLayerImage(2))
            pixels = *image;
    }
    const QPointF centre = QRectF(place).center();
    const QTransform transform = QTransform::fromTranslate(-place.width() / 2.0, -place.height() / 2.0) * about *
                                 QTransform::fromTranslate(centre.x(), centre.y());
    TransformCommandData data;
    data.SetUndoLayerImage(2, pixels, place.topLeft());
    data.SetTransform(transform);
    data.SetOldTransform(document->GetTextLayerTransformation(2).toTransform());
    TransformCommand command(document, false);
    command.redoExec(&data);
}

// Resizes the image by the factors x and y as the image size dialog does: one
// bicubic image size step. The failure message when the text layer (index 2)
// does not stand where the scaling puts it.
QByteArray RoundTripResizeImage(KLDocumentInterface* document, double x, double y)
{
    const TextLayerShown::Shown before = TextLayerShown::Of(document, 2);
    const QSize size = document->GetSize();
    const QSize scaled(qRound(size.width() * x), qRound(size.height() * y));
    ImageSizeCommandData data;
    data.Init(document, size, 72.0, scaled, 72.0, true, ImageSizeCommandData::Bicubic);
    ImageSizeCommand command(document);
    command.redoExec(&data);
    const QTransform scale = QTransform::fromScale(double(scaled.width()) / size.width(),
                                                   double(scaled.height()) / size.height());
    return TextLayerShown::Misplaced(before, scale, TextLayerShown::Of(document, 2));
}

// The zoom field of a view at 300 %, drawn as the screen draws it: in the
// text's font, pixelSize high, at a fraction of a pixel.
void RoundTripScreenLabel(qreal fraction, int pixelSize)
{
    QImage screen(120, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&screen);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.drawText(QPointF(4.0 + fraction, 20.0), QStringLiteral("300 %"));
}

// Saves original at path and reads it back, flat and as a document: both
// compose to the picture original composes to, pixel for pixel, with the
// text layer (index 2) in its place.
void RoundTripComposesAsBefore(KLDocumentInterface* original, const QString& path)
{
    const QImage before = InternalTest::ToQImage(original->ComposeImage());
    VNInternalIOWriter writer;
    writer.WriteDocument(original, path, QByteArray(), false, nullptr);
    QCOMPARE(writer.GetLastError(), 0);

    VNInternalIOReader reader;
    reader.SetColorProfile(VNCMSManager::GetInstance()->GetRGBProfile(0));
    const QImage flat = InternalTest::ToQImage(reader.Read(path, false, nullptr));
    QCOMPARE(reader.GetLastError(), 0);
    QVERIFY(flat == before);
    KLDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
    QCOMPARE(reader.GetLastError(), 0);
    QVERIFY(read);
    QCOMPARE(read->GetLayerOffset(2), original->GetLayerOffset(2));
    QVERIFY(InternalTest::ToQImage(read->ComposeImage()) == before);
    InternalTest::ReleaseDocument(read);
}
} // namespace

Q_DECLARE_METATYPE(RoundTripRead)
Q_DECLARE_METATYPE(RoundTripText)

class tst_InternalRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InternalTest::Init(m_dir.filePath(QStringLiteral("profiles")));
        VNApplication::SetColorManagementEqualPolicy(VNApplication::ColorManagementEqualPolicy(1));
        m_haveFont =
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0;
    }
    void cleanupTestCase() { InternalTest::Release(); }

    void roundTrip_data()
    {
        QTest::addColumn<RoundTripRead>("how");
        QTest::addColumn<bool>("prompt");
        QTest::newRow("ReadDocument, prompted") << RoundTripRead::Document << true;
        QTest::newRow("ReadDocument") << RoundTripRead::Document << false;
        QTest::newRow("ReadIntoDocument over a filled document, prompted") << RoundTripRead::IntoDocument << true;
        QTest::newRow("Read, prompted") << RoundTripRead::Flat << true;
    }
    void roundTrip()
    {
        QFETCH(RoundTripRead, how);
        QFETCH(bool, prompt);
        const QString path = m_dir.filePath(QStringLiteral("full.varnx"));
        KLDocumentInterface* original = InternalTest::NewDocument();
        InternalTest::FillDocument(original, InternalTest::WorkingProfile());
        if (QTest::currentTestFailed())
            return;
        VNInternalIOWriter writer;
        writer.WriteDocument(original, path, QByteArray(), prompt, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        QVERIFY(RoundTripLeftovers().isEmpty());

        // The EXIF block is stored as packed, the style block is there.
        const QByteArray bytes = RoundTripFileBytes(path);
        QCOMPARE(RoundTripMetadata(bytes, 18), InternalTest::FilledExifBlock());
        QCOMPARE(RoundTripMetadata(bytes, 2), InternalTest::WorkingProfile());
        QVERIFY(!RoundTripMetadata(bytes, 66).isEmpty());

        VNInternalIOReader reader;
        reader.SetColorProfile(VNCMSManager::GetInstance()->GetRGBProfile(0));
        KLDocumentInterface* read = nullptr;
        switch (how)
        {
        case RoundTripRead::Document:
            read = reader.ReadDocument(path, prompt, nullptr);
            break;
        case RoundTripRead::IntoDocument:
            read = InternalTest::NewDocument();
            InternalTest::FillDocument(read, InternalTest::OtherProfile());
            read->AddLayer(QStringLiteral("Extra"), InternalTest::Pattern(10, 10, 5, false));
            reader.ReadIntoDocument(path, QByteArray(), read, prompt, nullptr);
            break;
        case RoundTripRead::Flat: {
            const VNInternalIOReader::Image flat = reader.Read(path, prompt, nullptr);
            QCOMPARE(reader.GetLastError(), 0);
            QVERIFY(InternalTest::ToQImage(flat) == InternalTest::ToQImage(original->ComposeImage()));
            InternalTest::ReleaseDocument(original);
            QVERIFY(RoundTripLeftovers().isEmpty());
            return;
        }
        }
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(read);
        // A prompted read runs on the pool; the document is still the
        // caller's thread's, where its signals are taken.
        QCOMPARE(read->thread(), QThread::currentThread());
        InternalTest::CompareDocuments(original, read);
        // The stored EXIF list is replaced by the file's own times.
        QList<VNEXIFElement> times;
        AddFileTimesToExif(times, path);
        const QList<VNEXIFElement> exif = read->GetExif();
        QCOMPARE(exif.size(), times.size());
        for (int i = 0; i < times.size(); ++i)
        {
            QCOMPARE(exif[i].GetType(), times[i].GetType());
            QCOMPARE(exif[i].ToRawDataValue(), times[i].ToRawDataValue());
        }
        InternalTest::ReleaseDocument(read);
        InternalTest::ReleaseDocument(original);
        QVERIFY(RoundTripLeftovers().isEmpty());
    }

    // A document whose text layer was drawn, perhaps moved on the canvas by
    // a fraction of a pixel as the move tool moves, saved and opened again:
    // it composes to the picture of before, pixel for pixel, in the opened
    // document and in the flat read.
    void textComposition_data()
    {
        QTest::addColumn<RoundTripText>("kind");
        QTest::addColumn<QPointF>("move");
        const QPointF none(0.0, 0.0);
        const QPointF fraction(7.4, -3.6);
        QTest::newRow("plain") << RoundTripText::Plain << none;
        QTest::newRow("plain, without anti-aliasing") << RoundTripText::Aliased << none;
        QTest::newRow("warped") << RoundTripText::Warped << none;
        QTest::newRow("rotated") << RoundTripText::Rotated << none;
        QTest::newRow("plain, moved") << RoundTripText::Plain << fraction;
        QTest::newRow("plain without anti-aliasing, moved") << RoundTripText::Aliased << fraction;
        QTest::newRow("warped, moved") << RoundTripText::Warped << fraction;
        QTest::newRow("rotated, moved") << RoundTripText::Rotated << fraction;
        QTest::newRow("warped, moved twice") << RoundTripText::Warped << QPointF(-2.5, 9.49);
    }
    void textComposition()
    {
        QFETCH(RoundTripText, kind);
        QFETCH(QPointF, move);
        if (!m_haveFont)
            QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
        const QString path = m_dir.filePath(QStringLiteral("text.varnx"));
        KLDocumentInterface* original = RoundTripTextDocument(kind);
        if (!move.isNull())
            RoundTripMoveText(original, move);
        RoundTripComposesAsBefore(original, path);
        InternalTest::ReleaseDocument(original);
    }

    // A text layer moved and transformed in turn, by whole pixels and by
    // fractions, inside the canvas or partly beyond its edges, composes
    // after a save and an opening to the picture it showed, pixel for pixel.
    // Each step: "move X Y", "rotate A" or "scale X Y" about the layer's
    // centre; "screen F S" draws the zoom field of a view at 300 % at the
    // fraction F of a pixel in S pixels high letters (each row a size of its
    // own, which no other row drew before), before the text is drawn, or
    // after and before it is drawn again on opening; "size X Y" resizes the
    // whole image by the factors, and the text must stand where the scaling
    // puts it.
    void textCompositionAfterSteps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("moved, rotated, moved") << QStringList{"move 30 20", "rotate 15", "move 6 4"};
        QTest::newRow("rotated, moved by a fraction") << QStringList{"rotate 15", "move 1.3333 1.6667"};
        QTest::newRow("scaled, moved by a fraction") << QStringList{"scale 1.37 1.21", "move 1.3333 1.6667"};
        QTest::newRow("rotated, moved, rotated") << QStringList{"rotate 15", "move 7.4 -3.6", "rotate -40"};
        QTest::newRow("rotated, moved by a fraction at 300 %")
            << QStringList{"screen 0.25 13", "rotate 15", "move 1.3333 1.6667", "screen 0.5 13"};
        QTest::newRow("scaled, moved by a fraction at 300 %")
            << QStringList{"screen 0.25 14", "scale 1.37 1.21", "move 1.3333 1.6667", "screen 0.5 14"};
        QTest::newRow("moved partly past the top left corner") << QStringList{"move -40 -30"};
        QTest::newRow("rotated, moved partly past the bottom right corner")
            << QStringList{"rotate 15", "move 150 70"};
        QTest::newRow("moved past the left edge, rotated") << QStringList{"move -60.6 10.4", "rotate -25"};
        QTest::newRow("image size halved") << QStringList{"size 0.5 0.5"};
        QTest::newRow("rotated, image size enlarged") << QStringList{"rotate 15", "size 1.5 1.5"};
    }
    void textCompositionAfterSteps()
    {
        QFETCH(QStringList, steps);
        if (!m_haveFont)
            QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
        const QString path = m_dir.filePath(QStringLiteral("steps.varnx"));
        KLDocumentInterface* original = RoundTripTextDocument(RoundTripText::Plain);
        for (const QString& step : steps)
        {
            const QStringList words = step.split(QLatin1Char(' '));
            const double x = words.at(1).toDouble();
            if (words.at(0) == QLatin1String("screen"))
                RoundTripScreenLabel(x, words.at(2).toInt());
            else if (words.at(0) == QLatin1String("move"))
                RoundTripMoveText(original, QPointF(x, words.at(2).toDouble()));
            else if (words.at(0) == QLatin1String("rotate"))
                RoundTripTransformText(original, QTransform().rotate(x));
            else if (words.at(0) == QLatin1String("size"))
            {
                const QByteArray misplaced = RoundTripResizeImage(original, x, words.at(2).toDouble());
                QVERIFY2(misplaced.isEmpty(), misplaced.constData());
            }
            else
                RoundTripTransformText(original, QTransform::fromScale(x, words.at(2).toDouble()));
        }
        RoundTripComposesAsBefore(original, path);
        InternalTest::ReleaseDocument(original);
    }

    // A text layer with a linked mask moved by the move command, the move
    // undone and done again: after each step the document composes, saved
    // and opened again, to the picture it showed, pixel for pixel, and the
    // mask stands moved with its layer.
    void maskedTextMoveCommand_data()
    {
        QTest::addColumn<RoundTripText>("kind");
        QTest::newRow("plain") << RoundTripText::Plain;
        QTest::newRow("rotated") << RoundTripText::Rotated;
    }
    void maskedTextMoveCommand()
    {
        QFETCH(RoundTripText, kind);
        if (!m_haveFont)
            QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
        const QString path = m_dir.filePath(QStringLiteral("masked.varnx"));
        KLDocumentInterface* original = RoundTripTextDocument(kind);
        const QRect place = original->GetLayerOffset(2);
        QVERIFY(original->CreateMask(2, InternalTest::MaskPattern(place.width(), place.height(), 14), false));
        QVERIFY(original->SetMaskLinked(2, true));
        const QPoint maskStart = original->GetMaskOffset(2).topLeft();
        const QPoint delta(17, -6);
        MoveCommandData data;
        data.SetDelta(delta);
        data.SetTextLayerOldTransformation(original->GetTextLayerTransformation(2).toTransform());
        data.SetTextLayerNewTransformation(
            RoundTripMovedTransformation(original, place.topLeft(), place.topLeft() + delta));
        data.SetLayers({2});
        data.SetMasks({2});
        MoveCommand command(original, true);
        for (int round = 0; round < 2; ++round)
        {
            command.redoExec(&data);
            QCOMPARE(original->GetLayerOffset(2).topLeft(), place.topLeft() + delta);
            QCOMPARE(original->GetMaskOffset(2).topLeft(), maskStart + delta);
            RoundTripComposesAsBefore(original, path);
            if (QTest::currentTestFailed())
                break;
            command.undoExec(&data);
            QCOMPARE(original->GetLayerOffset(2).topLeft(), place.topLeft());
            QCOMPARE(original->GetMaskOffset(2).topLeft(), maskStart);
            RoundTripComposesAsBefore(original, path);
            if (QTest::currentTestFailed())
                break;
        }
        InternalTest::ReleaseDocument(original);
    }

    // The saved file as the records support walks it.
    void fileLayout()
    {
        const QString path = m_dir.filePath(QStringLiteral("walk.varnx"));
        KLDocumentInterface* original = InternalTest::NewDocument();
        InternalTest::FillDocument(original, InternalTest::WorkingProfile());
        QVERIFY(original->AddLayer(QStringLiteral("Empty"), InternalTest::Image(), QPoint(3, 4), 0, 1.0, 8));
        VNInternalIOWriter writer;
        writer.WriteDocument(original, path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const VarnxTestWalkResult walk = VarnxTestWalk(&file);
        QVERIFY2(walk.complete, qPrintable(walk.steps.join(QLatin1Char('\n'))));
        QCOMPARE(walk.end, file.size());
        const QStringList expected = {
            QStringLiteral("canvas 300x130"),
            QStringLiteral("raster layer Raster one at -37,-5"),
            QStringLiteral("raster layer Hidden at 3,250"),
            QStringLiteral("text layer Text: Varnex \u00e9t\u00e9"),
            QStringLiteral("adjustment layer Adjusted: ") + InternalTest::AdjustmentID(),
            QStringLiteral("adjustment layer Plain adjustment: ") + InternalTest::AdjustmentID(),
            QStringLiteral("raster layer Empty at 3,4"),
            QStringLiteral("selection at -3,7"),
            QStringLiteral("channel Alpha 1 at 0,0"),
            QStringLiteral("channel Spot \u00fc at -4,9"),
            QStringLiteral("path Path 3"),
            QStringLiteral("samples 39")};
        for (const QString& step : expected)
            QVERIFY2(walk.steps.contains(step), qPrintable(step + QStringLiteral(" in\n") + walk.steps.join('\n')));
        int masks = 0;
        for (const QString& step : walk.steps)
            masks += step.startsWith(QLatin1String("mask data")) ? 1 : 0;
        QCOMPARE(masks, 6);
        InternalTest::ReleaseDocument(original);
    }

    // Pictures of many strips each, all encoded at once on the pool: every
    // layer, mask, channel and the selection read back equal, the thumbnail
    // is the document's, and the blocks stand in their fixed order.
    void largePictures()
    {
        const QString path = m_dir.filePath(QStringLiteral("large.varnx"));
        KLDocumentInterface* original = InternalTest::NewDocument();
        InternalTest::FillDocument(original, InternalTest::WorkingProfile());
        if (QTest::currentTestFailed())
            return;
        for (int i = 0; i < 3; ++i)
        {
            const uint index = original->GetLayersCount();
            QVERIFY(original->AddLayer(QStringLiteral("Large %1").arg(i),
                                       InternalTest::Pattern(1100 + 13 * i, 900, 20 + i, i != 1), QPoint(-i, 2 * i), 0,
                                       1.0, index));
            QVERIFY(original->CreateMask(index, InternalTest::MaskPattern(1000, 700 + i, 30 + i), i == 2));
        }
        QVERIFY(original->AddChannel(QStringLiteral("Large channel"), InternalTest::MaskPattern(1200, 800, 40)));
        VNInternalIOWriter writer;
        writer.WriteDocument(original, path, QByteArray(), false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);

        const QImage expectedThumbnail =
            (original->GetStyleState() ? original->MakeDocumentThumbnail(QSize(256, 256), true)
                                       : original->MakeLayerThumbnail(uint(0), QSize(256, 256), true))
                .convertToFormat(QImage::Format_ARGB32);
        const QImage thumbnail = QImage::fromData(RoundTripMetadata(RoundTripFileBytes(path), 50), "PNG");
        QVERIFY(!thumbnail.isNull());
        QVERIFY(thumbnail.convertToFormat(QImage::Format_ARGB32) == expectedThumbnail);

        VNInternalIOReader reader;
        reader.SetColorProfile(VNCMSManager::GetInstance()->GetRGBProfile(0));
        KLDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(read);
        // A prompted read runs on the pool; the document is still the
        // caller's thread's, where its signals are taken.
        QCOMPARE(read->thread(), QThread::currentThread());
        InternalTest::CompareDocuments(original, read);
        InternalTest::ReleaseDocument(read);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const VarnxTestWalkResult walk = VarnxTestWalk(&file);
        QVERIFY2(walk.complete, qPrintable(walk.steps.join(QLatin1Char('\n'))));
        const QStringList order = {QStringLiteral("raster layer Raster one at -37,-5"),
                                   QStringLiteral("raster layer Raster two at 41,13"),
                                   QStringLiteral("raster layer Raster three at -130,77"),
                                   QStringLiteral("raster layer Hidden at 3,250"),
                                   QStringLiteral("raster layer Large 0 at 0,0"),
                                   QStringLiteral("raster layer Large 1 at -1,2"),
                                   QStringLiteral("raster layer Large 2 at -2,4"),
                                   QStringLiteral("selection at -3,7"),
                                   QStringLiteral("channel Alpha 1 at 0,0"),
                                   QStringLiteral("channel Spot \u00fc at -4,9"),
                                   QStringLiteral("channel Large channel at 0,0"),
                                   QStringLiteral("samples 39")};
        int at = -1;
        for (const QString& step : order)
        {
            const int found = walk.steps.indexOf(step, at + 1);
            QVERIFY2(found > at, qPrintable(step + QStringLiteral(" in order in\n") + walk.steps.join('\n')));
            at = found;
        }
        InternalTest::ReleaseDocument(original);
        QVERIFY(RoundTripLeftovers().isEmpty());
    }

    // A flat image: one "Background layer", resolution 72, no style; an
    // empty picture is stored with data size 0 on a canvas of no pixels,
    // which the reader refuses as damaged.
    void flatImage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("picture") << 141 << 67;
        QTest::newRow("empty") << 0 << 0;
    }
    void flatImage()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QString path = m_dir.filePath(QStringLiteral("flat.varnx"));
        InternalTest::Image image = width > 0 ? InternalTest::Pattern(width, height, 7, true) : InternalTest::Image();
        VNInternalIOWriter writer;
        writer.WriteImage(image, QByteArray(), path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const VarnxTestWalkResult walk = VarnxTestWalk(&file);
        QVERIFY(walk.complete);
        QVERIFY(walk.steps.contains(QStringLiteral("raster layer Background layer at 0,0")));
        const QByteArray bytes = RoundTripFileBytes(path);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 22 + 90), 72u);
        QCOMPARE(qFromLittleEndian<quint64>(bytes.constData() + 22 + 66), quint64(0));

        VNInternalIOReader reader;
        if (width == 0)
        {
            QVERIFY(!reader.ReadDocument(path, false, nullptr));
            QCOMPARE(reader.GetLastError(), 16);
            QCOMPARE(reader.GetImageSize(path), QSize(-1, -1));
            return;
        }
        KLDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(read->GetSize(), QSize(width, height));
        QCOMPARE(read->GetLayersCount(), 2u);
        QCOMPARE(read->GetLayerName(1), QStringLiteral("Background layer"));
        QCOMPARE(read->GetDPI(), 72);
        const InternalTest::Image* layer = static_cast<const KLDocumentInterface*>(read)->GetLayerImage(1);
        QVERIFY(layer);
        QVERIFY(InternalTest::ToQImage(*layer) == InternalTest::ToQImage(image));
        QCOMPARE(reader.GetImageSize(path), QSize(width, height));
        QVERIFY(!reader.ReadThumbnail(path).isNull());
        QCOMPARE(reader.GetLastError(), 0);
        InternalTest::ReleaseDocument(read);
    }

    // The document's resolution comes back with it, at both ends of the
    // range the editor sets.
    void resolution_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("150") << 150;
        QTest::newRow("1") << 1;
        QTest::newRow("3200") << 3200;
    }
    void resolution()
    {
        QFETCH(int, dpi);
        const QString path = m_dir.filePath(QStringLiteral("resolution.varnx"));
        KLDocumentInterface* original = InternalTest::NewDocument();
        original->SetSize(QSize(20, 10));
        QVERIFY(original->AddLayer(QStringLiteral("Background layer"), InternalTest::Pattern(20, 10, 3, false)));
        original->SetDPI(dpi);
        VNInternalIOWriter writer;
        writer.WriteDocument(original, path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        InternalTest::ReleaseDocument(original);
        VNInternalIOReader reader;
        KLDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(read->GetDPI(), dpi);
        InternalTest::ReleaseDocument(read);
    }

private:
    QTemporaryDir m_dir;
    bool m_haveFont = false;
};

VARNEX_TEST_MAIN(tst_InternalRoundTrip)
#include "tst_internalroundtrip.moc"
