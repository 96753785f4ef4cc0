// The transform commands: layers' images and masks resampled through a
// transformation from their stored images (identity, rotation with both mask
// types, the size epsilon, text layers, a transformation without inverse), a
// push that fails half way and leaves the document as it was, the selection
// transformation, and the records' stream forms.

#include "CommandStreamFixture.h"
#include "HistoryFixture.h"
#include "KLDocumentLockers.h"
#include "KLSelectionMaskHelper.h"
#include "KeloUndoStack.h"
#include "TransformCommand.h"
#include "TransformCommandData.h"
#include "TransformSelectionCommand.h"
#include "TransformSelectionCommandData.h"

#include <QtCore/QTemporaryDir>

#include <cmath>

namespace
{
using TrImage = HistoryFixture::Image;

// An index without an image gives an empty TrImage instead of a null pointer, so callers can
// compare or clone the result without a check. A caller that keeps the result as a snapshot adds
// Clone(), as TrTake does.
TrImage TrLayer(KLDocumentInterface* document, uint index)
{
    // The lock lives until the function returns. The returned copy is made before the locker is
    // destroyed, so the pointer from the document is only dereferenced while the lock is held.
    KLDocumentLayerLockerForRead locker(document, index);
    const TrImage* image = document->GetLayerImage(index);
    return image ? *image : TrImage();
}

// The counterpart of TrLayer for masks. A layer without a mask gives an empty image, which lets
// TrTake and TrCommand run over layers of both sorts.
TrImage TrMask(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const TrImage* image = document->GetMaskImage(index);
    return image ? *image : TrImage();
}

// A transform command over the layers listed, their current images (or
// masks) stored.
TransformCommand* TrCommand(KLDocumentInterface* document, const QList<uint>& layers, const QTransform& transform,
                            bool masks)
{
    // The record and the command are plain heap objects. The caller gets the command and either
    // pushes it on a stack or holds it in a unique_ptr.
    auto* data = new TransformCommandData;
    // Only the top left corner is stored next to each image, as the size follows from the image
    // itself. Index, image and position together are what undo needs to put a layer back.
    for (uint index : layers)
    {
        if (masks)
            data->SetUndoLayerImage(index, TrMask(document, index), document->GetMaskOffset(index).topLeft());
        else
            data->SetUndoLayerImage(index, TrLayer(document, index), document->GetLayerOffset(index).topLeft());
    }
    data->SetTransform(transform);
    // A record has one old transformation, not one per layer, so the first layer listed supplies
    // it. With an empty list value(0) yields 0 and layer 0 would be asked.
    data->SetOldTransform(document->GetTextLayerTransformation(layers.value(0)).toTransform());
    auto* command = new TransformCommand(document, masks);
    command->SetCommandData(data);
    command->setText(QStringLiteral("Transform"));
    return command;
}

// The part of a document that undo must bring back exactly. The three lists run in parallel: entry
// i belongs to layer i + 1.
struct TrState
{
    QList<QRect> rects;
    QList<TrImage> images;
    QList<QRect> maskRects;
    QSize canvas;
    int state = 0;
};

TrState TrTake(KLDocumentInterface* document)
{
    TrState taken;
    // Layer 0 is left out, so a change there goes unnoticed by TrSame. Of the masks only the
    // rectangles are kept; a test that cares about mask pixels compares them itself.
    for (uint index = 1; index < document->GetLayersCount(); ++index)
    {
        taken.rects << document->GetLayerOffset(index);
        // Without Clone() the snapshot could share pixels with the document and change along with
        // it, and the later comparison would prove nothing.
        taken.images << TrLayer(document, index).Clone();
        taken.maskRects << document->GetMaskOffset(index);
    }
    taken.canvas = document->GetSize();
    taken.state = document->GetDocumentState();
    return taken;
}

// The document state counter takes part in the comparison, so a document with equal pixels but a
// different count is not the same.
bool TrSame(const TrState& a, const TrState& b)
{
    if (a.rects != b.rects || a.maskRects != b.maskRects || a.canvas != b.canvas || a.state != b.state)
        return false;
    // Equal rects lists have equal lengths, and TrTake adds one image per rectangle, so
    // b.images.at(i) is in range here.
    for (int i = 0; i < a.images.size(); ++i)
        if (!HistoryFixture::SamePixels(a.images.at(i), b.images.at(i)))
            return false;
    return true;
}
} // namespace

// Commands are run in two ways. Pushed on a KeloUndoStack they work from the record set on them;
// called directly, redoExec and undoExec get a record the test builds, which leaves the stack out
// of the matter. A slot whose name has a _data twin runs once per row of that twin.
class TestTransformCommands : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests as the folder for the stacks' temporary files and for the streams. As a
    // member it outlives each local stack that uses it.
    QTemporaryDir m_dir;

private slots:
    void identityPlacesACopyAtTheOrigin()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(60, 50), 0xFF000000);
        const TrImage pattern = HistoryFixture::Pattern(QSize(30, 20), 2);
        document->SetLayerImage(1, pattern);
        document->SetLayerOffset(1, QPoint(5, 7));
        const TrState before = TrTake(document);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(TrCommand(document, {1}, QTransform(), false));
        const TrState after = TrTake(document);
        // The layer lay at (5, 7), yet ends at (0, 0): the stored image is mapped as a rectangle
        // from the origin, and its old position plays no part in the result. Only undo uses that
        // position.
        QCOMPARE(document->GetLayerOffset(1), QRect(0, 0, 30, 20));
        QVERIFY(HistoryFixture::SamePixels(TrLayer(document, 1), pattern));
        QCOMPARE(after.state, before.state + 1);
        // The second round starts from a redone document rather than a freshly pushed one, so it
        // shows that undo and redo leave the records fit for use again.
        for (int round = 0; round < 2; ++round)
        {
            HistoryFixture::WaitForJobs();
            stack.undo();
            QVERIFY(TrSame(TrTake(document), before));
            HistoryFixture::WaitForJobs();
            stack.redo();
            QVERIFY(TrSame(TrTake(document), after));
        }
    }

    // The mask type decides what fills the area that the turned mask doesn't cover: all bits set
    // for true, zero for false. Pixel (0, 0) of the result lies in that area.
    void rotatedMasks_data()
    {
        QTest::addColumn<bool>("maskType");
        QTest::addColumn<quint32>("corner");
        QTest::newRow("mask type set") << true << 0xFFFFFFFFu;
        QTest::newRow("mask type clear") << false << 0u;
    }

    void rotatedMasks()
    {
        QFETCH(bool, maskType);
        QFETCH(quint32, corner);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(60, 50), 0xFF102030);
        document->SetLayerImage(1, HistoryFixture::Filled(QSize(20, 20), 0xFF102030));
        QVERIFY(document->CreateMask(1, HistoryFixture::Filled(QSize(20, 20), 0x80000000), maskType));
        const TrImage layerBefore = TrLayer(document, 1).Clone();
        const QRect layerRect = document->GetLayerOffset(1);
        QTransform rotation;
        rotation.rotate(45);
        std::unique_ptr<TransformCommand> command(TrCommand(document, {1}, rotation, true));
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(command.release());
        const TrImage mask = TrMask(document, 1);
        // A 20 x 20 square turned by 45 degrees spans x from -14.14 to 14.14 and y from 0 to
        // 28.28. The size is truncated to 28 x 28, while the corner is rounded to (-14, 0).
        const QRectF bounds = rotation.mapRect(QRectF(0, 0, 20, 20));
        QCOMPARE(mask.GetWidth(), int(bounds.width()));
        QCOMPARE(mask.GetHeight(), int(bounds.height()));
        QCOMPARE(document->GetMaskOffset(1).topLeft(), bounds.topLeft().toPoint());
        QCOMPARE(mask.GetColor(0, 0).argb, corner);
        // The middle of the result is the middle of the turned square, so the half-opaque alpha
        // must come through the resampling unchanged. The shift leaves just the alpha byte.
        QCOMPARE(mask.GetColor(mask.GetWidth() / 2, mask.GetHeight() / 2).argb >> 24, 0x80u);
        // The layer's own image is left alone.
        QCOMPARE(document->GetLayerOffset(1), layerRect);
        QVERIFY(HistoryFixture::SamePixels(TrLayer(document, 1), layerBefore));
        HistoryFixture::WaitForJobs();
        stack.undo();
        QCOMPARE(document->GetMaskOffset(1), QRect(0, 0, 20, 20));
        QVERIFY(HistoryFixture::SamePixels(TrMask(document, 1), HistoryFixture::Filled(QSize(20, 20), 0x80000000)));
    }

    // Sizes are truncated, but a value that misses a whole number by a tiny rounding error still
    // counts as that number. The first row falls short of 2 by about 2.2e-16 and gives 2; the
    // second falls short of 100 by about 1.4e-14 and already gives 99. The rows thus pin the
    // tolerance between these two.
    void sizeEpsilon_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::newRow("one ulp below 2") << std::nextafter(2.0, 0.0) << 2;
        QTest::newRow("99.99999999999999") << 99.99999999999999 << 99;
        QTest::newRow("99.5") << 99.5 << 99;
    }

    void sizeEpsilon()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(1, 1), 0xFF000000);
        std::unique_ptr<TransformCommand> command(TrCommand(document, {1}, QTransform::fromScale(scale, 1), false));
        // redoExec works from the record passed to it, here a 1 x 1 image at the origin, so the
        // width of the result is the scale itself after truncation.
        std::unique_ptr<TransformCommandData> data(new TransformCommandData);
        data->SetUndoLayerImage(1, HistoryFixture::Filled(QSize(1, 1), 0xFF000000), QPoint());
        data->SetTransform(QTransform::fromScale(scale, 1));
        command->redoExec(data.get());
        QCOMPARE(document->GetLayerOffset(1).size(), QSize(width, 1));
    }

    void textLayers()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(60, 50), 0xFF000000);
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 2));
        QCOMPARE(int(document->GetLayerType(2)), int(KLDocumentInterface::TextLayer));
        // Points are turned by 30 degrees first and then moved by (3, 4), since QTransform's
        // rotate puts the new step in front of the existing ones.
        const QTransform t = QTransform::fromTranslate(3, 4).rotate(30);
        for (const QTransform& old : {QTransform(), QTransform::fromScale(2, 2)})
        {
            // Each pass sets its own starting transformation, so the second doesn't depend on what
            // the first left behind.
            document->SetTextLayerTransformation(2, QMatrix4x4(old));
            std::unique_ptr<TransformCommand> command(TrCommand(document, {2}, t, false));
            std::unique_ptr<TransformCommandData> data(new TransformCommandData);
            data->SetUndoLayerImage(2, TrLayer(document, 2), document->GetLayerOffset(2).topLeft());
            data->SetTransform(t);
            data->SetOldTransform(old);
            command->redoExec(data.get());
            // In a product of QTransforms the left factor acts first: the text's old
            // transformation applies, then the new one. With the scale by 2, a point is doubled,
            // turned and then moved; the reverse order would double the move to (6, 8) as well.
            const QTransform expected = old.isIdentity() ? t : old * t;
            // The comparison is fuzzy because QMatrix4x4 holds floats and the products are
            // rounded.
            QVERIFY(qFuzzyCompare(document->GetTextLayerTransformation(2), QMatrix4x4(expected)));
            command->undoExec(data.get());
            QVERIFY(qFuzzyCompare(document->GetTextLayerTransformation(2), QMatrix4x4(old)));
            // A command for masks leaves the text transformation alone.
            TransformCommand masks(document, true);
            // This runs after the undo, so the value that has to survive is the old
            // transformation, although the record also carries the new one.
            masks.redoExec(data.get());
            QVERIFY(qFuzzyCompare(document->GetTextLayerTransformation(2), QMatrix4x4(old)));
        }
    }

    void transformWithoutInverse()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(60, 50), 0xFF000000);
        document->SetLayerImage(1, HistoryFixture::Pattern(QSize(10, 10), 1));
        // The determinant is 1 * 4 - 2 * 2 = 0. Every point lands on the line y = 2x, so no source
        // pixel can be worked out for a target pixel.
        const QTransform singular(1, 2, 2, 4, 0, 0);
        std::unique_ptr<TransformCommand> command(TrCommand(document, {1}, singular, false));
        std::unique_ptr<TransformCommandData> data(new TransformCommandData);
        data->SetUndoLayerImage(1, HistoryFixture::Pattern(QSize(10, 10), 1), QPoint());
        data->SetTransform(singular);
        command->redoExec(data.get());
        // With x' = x + 2y and y' = 2x + 4y, the 10 x 10 square has bounds of 30 x 60. The layer
        // takes that size, and its pixels are all zero instead of the command failing.
        const QRectF bounds = singular.mapRect(QRectF(0, 0, 10, 10));
        QCOMPARE(document->GetLayerOffset(1).size(), QSize(int(bounds.width()), int(bounds.height())));
        QVERIFY(HistoryFixture::SamePixels(TrLayer(document, 1),
                                           HistoryFixture::Filled(QSize(int(bounds.width()), int(bounds.height())), 0)));
    }

    void failedPushLeavesTheDocumentAsItWas()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(1000, 1000), 0xFF000000);
        // The first layer must succeed for the failure to come half way: 1 x 1 becomes 150 x 150.
        // The second would need 150000 x 150000, or 22.5 billion pixels.
        document->SetLayerImage(1, HistoryFixture::Pattern(QSize(1, 1), 3));
        QVERIFY(document->AddLayer(QStringLiteral("Large"), HistoryFixture::Pattern(QSize(1000, 1000), 5)));
        const TrState before = TrTake(document);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // The second layer scaled by 150 is too large for an image.
        TransformCommand* command = TrCommand(document, {1, 2}, QTransform::fromScale(150, 150), false);
        QVERIFY_EXCEPTION_THROWN(stack.push(command), std::bad_alloc);
        // A push that throws hasn't taken the command, so the caller still owns it and has to
        // delete it.
        delete command;
        // The first layer's new image has to be gone again, and the state counter must not have
        // moved either.
        QVERIFY(TrSame(TrTake(document), before));
        QCOMPARE(stack.count(), 0);
    }

    void layerRecordStreams()
    {
        HistoryFixture fixture;
        CommandStreamFixture streams(m_dir.path());
        TransformCommandData data;
        // Layer 5 is set before layer 3 on purpose: the stream and the index list are expected in
        // ascending order, whatever the order of the calls.
        data.SetUndoLayerImage(5, HistoryFixture::Pattern(QSize(3, 2), 1), QPoint(-1, 2));
        data.SetUndoLayerImage(3, HistoryFixture::Pattern(QSize(2, 2), 2), QPoint(4, 4));
        data.SetTransform(QTransform::fromScale(2, 3));
        data.SetOldTransform(QTransform::fromTranslate(1, 1));
        bool ok = false;
        const QByteArray bytes = streams.WriteOut(data, &ok);
        QVERIFY(ok);
        // The count 2 comes with its high byte first, while the layer index 3 that follows has its
        // low byte first. Changing either would break streams already written.
        QVERIFY(bytes.startsWith(QByteArray::fromHex("0000000203000000")));
        TransformCommandData back;
        QVERIFY(streams.ReadBack(bytes, back));
        QCOMPARE(back.GetIndexList(), QList<unsigned int>({3, 5}));
        TrImage image;
        QPoint position;
        QVERIFY(back.GetUndoLayerImage(5, image, position));
        QCOMPARE(position, QPoint(-1, 2));
        QVERIFY(HistoryFixture::SamePixels(image, HistoryFixture::Pattern(QSize(3, 2), 1)));
        QCOMPARE(*back.GetTransform(), QTransform::fromScale(2, 3));
        QCOMPARE(*back.GetOldTransform(), QTransform::fromTranslate(1, 1));
        // Each proper prefix of the stream, the empty one included, must be refused. No trailing
        // field is optional, and a short read can't pass as a smaller record.
        for (int length = 0; length < bytes.size(); ++length)
        {
            TransformCommandData cut;
            QVERIFY2(!streams.ReadBack(bytes.left(length), cut), qPrintable(QString::number(length)));
        }
        // A count far beyond the stream ends with the stream.
        QByteArray huge = bytes;
        // The first four bytes are the count, here raised to 2147483647. Reading has to stop with
        // a failure when the data runs out after the two real entries.
        huge.replace(0, 4, QByteArray::fromHex("7fffffff"));
        TransformCommandData beyond;
        QVERIFY(!streams.ReadBack(huge, beyond));
        // Each position gets a fresh file and writer, and Serialize must report the failure every
        // time rather than only for the last write.
        for (int failAt = 1; failAt <= 9; ++failAt)
        {
            KeloReaderWriter file;
            QVERIFY(file.Open(m_dir.filePath(QStringLiteral("failing%1").arg(failAt))));
            FailingWriter writer(file, failAt);
            QVERIFY2(!data.Serialize(&writer), qPrintable(QString::number(failAt)));
        }
    }

    // The expected rectangles come from mapping the mask from the origin, without its offset (4,
    // 6). The translation therefore gives (7, -3) and not (11, 3). The quarter turn maps x' = -y
    // and y' = x, so 10 x 8 becomes 8 x 10 with its left edge at -8.
    void selectionTransformations_data()
    {
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<QRect>("geometry");
        // A 10 x 8 mask at (4, 6), fully selected.
        QTest::newRow("translation") << QTransform::fromTranslate(7, -3) << QRect(7, -3, 10, 8);
        QTest::newRow("scale by 2") << QTransform::fromScale(2, 2) << QRect(0, 0, 20, 16);
        QTransform quarter;
        quarter.rotate(90);
        QTest::newRow("quarter turn") << quarter << QRect(-8, 0, 8, 10);
    }

    void selectionTransformations()
    {
        QFETCH(QTransform, transform);
        QFETCH(QRect, geometry);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(60, 50), 0xFF000000);
        document->SetSelectionMask(HistoryFixture::Filled(QSize(10, 8), 0xFF000000), QPoint(4, 6));
        document->EndEditSelection();
        const TrImage before = document->GetSelectionMask().Clone();
        // The state is read after EndEditSelection, so the step of one checked below belongs to
        // the push alone.
        const int state = document->GetDocumentState();
        auto* data = new TransformSelectionCommandData;
        // The record says (0, 0) although the mask was set at (4, 6). Undo goes by the record,
        // which is why the geometry expected after it is at the origin.
        data->SetUndoImage(document->GetSelectionMask(), QPoint(0, 0));
        data->SetTransform(transform);
        auto* command = new TransformSelectionCommand(document);
        command->SetCommandData(data);
        command->setText(QStringLiteral("Transform selection"));
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(command);
        QCOMPARE(document->GetSelectionGeometry(), geometry);
        QVERIFY(document->HasSelection());
        QCOMPARE(document->GetDocumentState(), state + 1);
        const TrImage after = document->GetSelectionMask().Clone();
        for (int round = 0; round < 2; ++round)
        {
            HistoryFixture::WaitForJobs();
            stack.undo();
            QCOMPARE(document->GetSelectionGeometry(), QRect(0, 0, 10, 8));
            QVERIFY(HistoryFixture::SamePixels(document->GetSelectionMask(), before));
            QCOMPARE(document->GetDocumentState(), state);
            HistoryFixture::WaitForJobs();
            stack.redo();
            QCOMPARE(document->GetSelectionGeometry(), geometry);
            QVERIFY(HistoryFixture::SamePixels(document->GetSelectionMask(), after));
        }
    }

    void rotatedSelectionIsCutToItsPixels()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(60, 50), 0xFF000000);
        // Only a 4 x 4 block in the middle of a 20 x 20 mask is selected.
        TrImage mask(20, 20);
        for (int y = 8; y < 12; ++y)
            for (int x = 8; x < 12; ++x)
                mask.SetColor(x, y, KLRGBA32i(0xFF000000u));
        // Command and record both live on the stack frame here, so the record is handed to
        // redoExec directly and never set on the command.
        TransformSelectionCommand command(document);
        TransformSelectionCommandData data;
        data.SetUndoImage(mask, QPoint(0, 0));
        QTransform rotation;
        rotation.rotate(45);
        data.SetTransform(rotation);
        command.redoExec(&data);
        const QRect geometry = document->GetSelectionGeometry();
        const QRectF bounds = rotation.mapRect(QRectF(0, 0, 20, 20));
        // The whole mask would turn into about 28 x 28. The selected 4 x 4 block alone spans about
        // 5.7 each way, so a limit of 12 leaves room for resampled edges and still fails if the
        // empty border is kept.
        QVERIFY(geometry.width() < 12 && geometry.height() < 12);
        QVERIFY(QRectF(bounds).contains(QRectF(geometry)));
        // A rectangle equal to its own intersection with another lies inside it: the stored mask
        // must not reach beyond the selection's geometry.
        QCOMPARE(document->GetSelectionMask().GetRect(),
                 document->GetSelectionMask().GetRect() & QRect(0, 0, geometry.width(), geometry.height()));
        // Rows and columns at the edges hold selected pixels.
        const QRect bound = KLSelectionMaskHelper::GetSelectionBoundRect(document->GetSelectionMask());
        // The selected pixels start at (0, 0) and fill the full size, so the cut is tight on all
        // four sides.
        QCOMPARE(bound, QRect(QPoint(0, 0), geometry.size()));
    }

    void selectionRecordStreams()
    {
        HistoryFixture fixture;
        CommandStreamFixture streams(m_dir.path());
        TransformSelectionCommandData data;
        data.SetUndoImage(HistoryFixture::Pattern(QSize(5, 4), 1), QPoint(2, -3));
        // The half pixel and the negative offset show that the transformation keeps its fraction
        // and the position its sign on the way through the stream.
        data.SetTransform(QTransform::fromTranslate(0.5, 2));
        bool ok = false;
        const QByteArray bytes = streams.WriteOut(data, &ok);
        QVERIFY(ok);
        TransformSelectionCommandData back;
        QVERIFY(streams.ReadBack(bytes, back));
        TrImage mask;
        QPoint offset;
        QVERIFY(back.GetUndoImage(mask, offset));
        QCOMPARE(offset, QPoint(2, -3));
        QCOMPARE(*back.GetTransform(), QTransform::fromTranslate(0.5, 2));
        for (int length = 0; length < bytes.size(); ++length)
        {
            TransformSelectionCommandData cut;
            QVERIFY(!streams.ReadBack(bytes.left(length), cut));
        }
        // Foreign data or no document: nothing changes.
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(10, 10), 0xFF000000);
        const int state = document->GetDocumentState();
        // Three cases must be ignored: a record of another command's type, a null record, and a
        // command without a document. The last gets the valid record read above, so the missing
        // document alone has to stop it.
        TransformSelectionCommand command(document);
        TransformCommandData foreign;
        command.redoExec(&foreign);
        command.undoExec(nullptr);
        TransformSelectionCommand orphan(nullptr);
        orphan.redoExec(&back);
        QCOMPARE(document->GetDocumentState(), state);
        // No selection was ever set on this document, so an empty rectangle means that none of the
        // calls created one.
        QCOMPARE(document->GetSelectionGeometry(), QRect());
    }

};

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file; without
// it the class's meta object would be undefined at link time.
VARNEX_TEST_MAIN(TestTransformCommands)
#include "tst_transformcommands.moc"
