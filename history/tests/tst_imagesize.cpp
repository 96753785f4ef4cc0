// The image size command: doubling a document with raster layers, a mask,
// text and adjustment layers, a selection and a path; a drawn text and masks
// of text and adjustment layers scaled; each interpolation
// against the resampler called directly; resolution-only changes; a push
// that fails half way; foreign data.

#include "TestAdjustment.h"
#include "../../document/tests/TextLayerShown.h"
#include "DocumentSnapshot.h"
#include "ImageSizeCommand.h"
#include "ImageSizeCommandData.h"
#include "KLResample.h"
#include "KeloUndoStack.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

#include <memory>

namespace
{
using SizeTestImage = HistoryFixture::Image;

// The old size and DPI are read from the document at the moment of the call, so make the command
// after the document is fully set up and before anything else resizes it. The caller receives a
// raw pointer and hands it to a stack, or deletes it itself if the push throws.
ImageSizeCommand* SizeMake(KLDocumentInterface* document, const QSize& newSize, double newDPI, bool resample,
                           ImageSizeCommandData::ResampleType type)
{
    auto* data = new ImageSizeCommandData;
    data->Init(document, document->GetSize(), document->GetDPI(), newSize, newDPI, resample, type);
    auto* command = new ImageSizeCommand(document);
    command->setText(QStringLiteral("Resize image"));
    command->SetCommandData(data);
    return command;
}

// Undo and redo, twice, each once the serializer's jobs have ended (the
// data may then have gone through its stream form): true when each gives
// back its state exactly.
bool SizeUndoRedo(KeloUndoStack& stack, KLDocumentInterface* document, const DocumentSnapshot& before,
                  const DocumentSnapshot& after)
{
    // The second round starts from the state that the first redo rebuilt, so data that are good
    // for one use only, or a state that drifts a little with each step, fail here.
    for (int round = 0; round < 2; ++round)
    {
        HistoryFixture::WaitForJobs();
        stack.undo();
        if (!(DocumentSnapshot::Take(document) == before))
            return false;
        HistoryFixture::WaitForJobs();
        stack.redo();
        if (!(DocumentSnapshot::Take(document) == after))
            return false;
    }
    return true;
}

// One curve point and one line point. The centre (10, 20) and its control points (8, 18) and (12,
// 22) all differ, and x differs from y, so swapped points or swapped axes show up in a comparison.
KLPath SizePath()
{
    KLPathNodes nodes{KLPathElement(QPointF(10, 20), QPointF(8, 18), QPointF(12, 22), KLPathElement::CurvePoint, false),
                      KLPathElement(QPointF(30, 5), KLPathElement::LinePoint)};
    return KLPath{qMakePair(nodes, 0)};
}
} // namespace

class TestImageSize : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests as the folder for the stacks' temporary files; QTemporaryDir deletes it
    // with its content when the test object goes.
    QTemporaryDir m_dir;

private slots:
    void doubling()
    {
        // Declared before the fixture because C++ destroys locals in reverse order: the adjustment
        // must still exist while the documents that use it are torn down.
        TestAdjustment adjustment;
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(100, 50), 0xFF000000);
        document->SetDPI(72);
        document->SetLayerImage(1, HistoryFixture::Pattern(QSize(100, 50), 1));
        QVERIFY(document->AddLayer(QStringLiteral("Second"), HistoryFixture::Pattern(QSize(40, 20), 2), QPoint(3, 1),
                                   0, 1.0, 2));
        // The mask gets a size and an offset unlike those of its layer, so its rectangle has to be
        // scaled by itself and cannot be taken from the layer's.
        QVERIFY(document->CreateMask(2, HistoryFixture::Pattern(QSize(30, 10), 3), true));
        document->SetMaskOffset(2, QPoint(5, 7));
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 3));
        document->SetLayerOffset(3, QPoint(9, 9));
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Tone"), 4, &adjustment));
        document->SetSelectionMask(HistoryFixture::Filled(QSize(10, 10), 0xFF000000), QPoint(4, 6));
        document->GetPathListModel()->InsertPath(0, SizePath(), QStringLiteral("Path"));
        const DocumentSnapshot before = DocumentSnapshot::Take(document);
        QCOMPARE(document->GetLayerType(3), KLDocumentInterface::TextLayer);
        QCOMPARE(document->GetLayerType(4), KLDocumentInterface::AdjustmentLayer);

        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // 200 / 100 and 100 / 50 both give a factor of 2, so each expected value below is twice
        // the old one.
        stack.push(SizeMake(document, QSize(200, 100), 144, true, ImageSizeCommandData::NearestNeighbour));
        const DocumentSnapshot after = DocumentSnapshot::Take(document);
        QCOMPARE(after.canvas, QSize(200, 100));
        QCOMPARE(after.dpi, 144);
        QCOMPARE(after.state, before.state + 1);
        // The snapshot's lists start at 0 while layer indexes start at 1, so rects[1] is layer 2:
        // offset (3, 1) and size 40 x 20 become (6, 2) and 80 x 40. Its mask goes from (5, 7) and
        // 30 x 10 to (10, 14) and 60 x 20.
        QCOMPARE(after.rects[0], QRect(0, 0, 200, 100));
        QCOMPARE(after.rects[1], QRect(6, 2, 80, 40));
        QCOMPARE(after.maskRects[1], QRect(10, 14, 60, 20));
        QCOMPARE(after.rects[2].topLeft(), QPoint(18, 18));
        // Layer 4 was given no mask, so there is nothing to scale and its entry must stay as it
        // was.
        QCOMPARE(after.maskRects[3], before.maskRects[3]);
        // The selection is not scaled but dropped, and its offset goes back to the origin; only an
        // undo brings it back.
        QVERIFY(after.selection.IsEmpty());
        QCOMPARE(after.selectionOffset, QPoint(0, 0));
        // Indexes run path, subpath, then node within the pair's first member. Control points
        // scale along with the centre: (8, 18) becomes (16, 36).
        QCOMPARE(after.paths[0][0].first[0].GetCenterPoint(), QPointF(20, 40));
        QCOMPARE(after.paths[0][0].first[0].GetInPoint(), QPointF(16, 36));
        QCOMPARE(after.paths[0][0].first[1].GetCenterPoint(), QPointF(60, 10));
        const SizeTestImage& doubled = after.images[0];
        // With nearest neighbour at factor 2, each source pixel fills a 2 x 2 block: x 7 / 2 gives
        // 3 and y 5 / 2 gives 2.
        QCOMPARE(doubled.GetColor(7, 5).argb, before.images[0].GetColor(3, 2).argb);

        QVERIFY(SizeUndoRedo(stack, document, before, after));
    }

    // A text layer is drawn anew at the scaled size and place, as its
    // parameters draw it; a mask scales on every kind of layer. Undo and redo
    // give back each state exactly, also once the data went through its
    // stream form.
    void textAndMasksScale_data()
    {
        QTest::addColumn<QSize>("size");
        // From 200 x 120 this is 0.5 in both directions. The other row gives 1.5 across and 0.75
        // down, so swapped or merged factors are caught.
        QTest::newRow("half") << QSize(100, 60);
        QTest::newRow("wider, lower") << QSize(300, 90);
    }
    void textAndMasksScale()
    {
        QFETCH(QSize, size);
        // The result is negative when the font file cannot be loaded. The test is then skipped,
        // since the drawn text depends on the font.
        if (QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) < 0)
            QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
        TestAdjustment adjustment;
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(200, 120), 0xFFE0D0B0);
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 2));
        const uint text = 2;
        // A rotation and a fractional position make the text's transformation more than a plain
        // shift, so the scaling has to combine with it correctly.
        TextLayerShown::SetText(document, text, QTransform().rotate(-8) * QTransform::fromTranslate(35.3, 60.6));
        QVERIFY(document->CreateMask(text, HistoryFixture::Pattern(QSize(60, 30), 3), true));
        document->SetMaskOffset(text, QPoint(20, 40));
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Tone"), 3, &adjustment));
        QVERIFY(document->CreateMask(3, HistoryFixture::Pattern(QSize(50, 40), 4), false));
        document->SetMaskOffset(3, QPoint(10, 8));
        const DocumentSnapshot before = DocumentSnapshot::Take(document);
        const TextLayerShown::Shown shownBefore = TextLayerShown::Of(document, text);

        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(SizeMake(document, size, 72, true, ImageSizeCommandData::Bicubic));
        const QTransform scale = QTransform::fromScale(size.width() / 200.0, size.height() / 120.0);
        const DocumentSnapshot after = DocumentSnapshot::Take(document);
        const TextLayerShown::Shown shown = TextLayerShown::Of(document, text);
        // Both helpers answer with a message that is empty when all is well, which is why
        // emptiness is verified and the text itself is used as the failure output.
        const QByteArray misplaced = TextLayerShown::Misplaced(shownBefore, scale, shown);
        QVERIFY2(misplaced.isEmpty(), misplaced.constData());
        const QByteArray missized = TextLayerShown::Missized(shownBefore, scale, shown);
        QVERIFY2(missized.isEmpty(), missized.constData());
        // Drawing again from the stored parameters must give the same picture, which proves that
        // the parameters were scaled and not only the pixels. The snapshot and the shown state are
        // taken before this call, so they hold what the command itself produced.
        TextLayerShown::DrawAgain(document, text);
        QVERIFY2(TextLayerShown::Same(TextLayerShown::Of(document, text), shown),
                 TextLayerShown::Difference("drawn again", TextLayerShown::Of(document, text), shown).constData());
        // At one half, (20, 40) and 60 x 30 become (10, 20) and 30 x 15. In the other row the
        // height 30 becomes 22.5, so the rounding has to agree with Qt's as well.
        QCOMPARE(after.maskRects[1], scale.mapRect(QRect(20, 40, 60, 30)));
        QCOMPARE(after.maskRects[2], scale.mapRect(QRect(10, 8, 50, 40)));

        QVERIFY(SizeUndoRedo(stack, document, before, after));
    }

    void interpolation_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("nearest") << 0;
        QTest::newRow("bilinear") << 1;
        QTest::newRow("bicubic") << 2;
        // The value 7 matches neither 0 nor 1, so the expected image comes from the bicubic
        // branch: an unknown type must act like bicubic.
        QTest::newRow("seven, bicubic") << 7;
    }

    void interpolation()
    {
        QFETCH(int, type);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(30, 20), 0xFF000000);
        const SizeTestImage source = HistoryFixture::Pattern(QSize(30, 20), 8);
        document->SetLayerImage(1, source);
        // 45 / 30 enlarges by 1.5 across while 7 / 20 shrinks to 0.35 down, so each resampler is
        // tried in both directions at once.
        const QTransform scale = QTransform::fromScale(45.0 / 30.0, 7.0 / 20.0);
        SizeTestImage expected(45, 7);
        if (type == 0)
            NearestNeighbourTransformImage(source, scale, expected, QRect());
        else if (type == 1)
            BilinearTransformImage(source, scale, expected, QRect());
        else
            BicubicTransformImage(source, scale, expected, QRect());
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(SizeMake(document, QSize(45, 7), 72, true, ImageSizeCommandData::ResampleType(type)));
        const DocumentSnapshot after = DocumentSnapshot::Take(document);
        QVERIFY(HistoryFixture::SamePixels(after.images[0], expected));
        // The wait lets the data pass through the stream form, so the redo has to arrive at the
        // same pixels from what was read back.
        HistoryFixture::WaitForJobs();
        stack.undo();
        HistoryFixture::WaitForJobs();
        stack.redo();
        QVERIFY(HistoryFixture::SamePixels(DocumentSnapshot::Take(document).images[0], expected));
    }

    void resolutionOnly()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(30, 20), 0xFF000000);
        document->SetDPI(72);
        document->SetSelectionMask(HistoryFixture::Filled(QSize(5, 5), 0xFF000000), QPoint(1, 1));
        const DocumentSnapshot before = DocumentSnapshot::Take(document);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // With resampling off the new size of 60 x 40 has no effect, and 299.9 is cut to 299, not
        // rounded to 300.
        stack.push(SizeMake(document, QSize(60, 40), 299.9, false, ImageSizeCommandData::Bicubic));
        DocumentSnapshot after = DocumentSnapshot::Take(document);
        QCOMPARE(after.dpi, 299);
        // With the DPI put back by hand, the rest must equal the old snapshot: unlike a resampling
        // push, this one keeps the selection and does not raise the document state.
        after.dpi = before.dpi;
        QVERIFY(after == before);
        HistoryFixture::WaitForJobs();
        stack.undo();
        QVERIFY(DocumentSnapshot::Take(document) == before);
        HistoryFixture::WaitForJobs();
        stack.redo();
        QCOMPARE(document->GetDPI(), 299);
        QCOMPARE(document->GetDocumentState(), before.state);
    }

    void failedPushLeavesTheDocumentAsItWas()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(1000, 1000), 0xFF000000);
        // Scaled by 150, this layer needs just 150 x 150 pixels, whereas the large one needs
        // 150000 x 150000, or 22.5 billion. One layer can thus be scaled while the other cannot,
        // and the finished part has to be taken back.
        document->SetLayerImage(1, HistoryFixture::Pattern(QSize(1, 1), 3));
        QVERIFY(document->AddLayer(QStringLiteral("Large"), HistoryFixture::Pattern(QSize(1000, 1000), 5),
                                   QPoint(0, 0), 0, 1.0, 2));
        document->SetDPI(72);
        document->SetSelectionMask(HistoryFixture::Filled(QSize(5, 5), 0xFF000000), QPoint(1, 1));
        document->GetPathListModel()->InsertPath(0, SizePath(), QStringLiteral("Path"));
        const DocumentSnapshot before = DocumentSnapshot::Take(document);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        ImageSizeCommand* command =
            SizeMake(document, QSize(150000, 150000), 300, true, ImageSizeCommandData::NearestNeighbour);
        QVERIFY_EXCEPTION_THROWN(stack.push(command), std::bad_alloc);
        // The push threw, so the command still belongs to the test. Had the stack kept the
        // pointer, this would delete it twice.
        delete command;
        QVERIFY(DocumentSnapshot::Take(document) == before);
        // No override cursor may remain set after the exception, or the application would go on
        // showing it.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void foreignData_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::newRow("null") << false;
        QTest::newRow("another class") << true;
    }

    void foreignData()
    {
        QFETCH(bool, foreign);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(30, 20), 0xFF000000);
        const DocumentSnapshot before = DocumentSnapshot::Take(document);
        EmptyCommandData other;
        ImageSizeCommand command(document);
        // Must be announced before each call, since one announcement covers one message. Qt Test
        // also fails the test if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Error input data\\.$")));
        // Called directly, not through a stack, so that null or a foreign object reaches the
        // command's own check.
        command.redoExec(foreign ? &other : nullptr);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Error input data\\.$")));
        command.undoExec(foreign ? &other : nullptr);
        QVERIFY(DocumentSnapshot::Take(document) == before);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void emptyDataAnswers()
    {
        ImageSizeCommandData data;
        // Starts at a value that is not the default, so the comparison below shows that an empty
        // selection leaves the caller's offset untouched.
        QPoint offset(3, 3);
        SizeTestImage layer;
        SizeTestImage mask;
        QPoint layerPosition;
        QPoint maskPosition;
        bool hasMask = false;
        QCOMPARE(data.GetOldDPI(), 1.0);
        // This is what a default QSize holds, so it also marks the size as invalid.
        QCOMPARE(data.GetNewSize(), QSize(-1, -1));
        QVERIFY(!data.GetResample());
        QVERIFY(data.GetRedoTransform().isIdentity());
        QVERIFY(data.GetSelection(offset).IsEmpty());
        QCOMPARE(offset, QPoint(3, 3));
        QVERIFY(!data.GetLayerData(0, layer, mask, layerPosition, maskPosition, hasMask));
        KLPath path;
        QVERIFY(!data.GetPath(0, path));
    }
};

VARNEX_TEST_MAIN(TestImageSize)
#include "tst_imagesize.moc"
