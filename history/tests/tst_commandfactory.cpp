// The command factory over a real stack and without one: duplicates within a
// document and across documents (through a recording colour transform), crop
// refusals, a crop with a selection as one undo step, a crop whose redo
// throws, text layers turned into raster layers and back, a removal, and
// what each factory does without a stack.

#include "ChangeCommandHelper.h"
#include "HistoryFixture.h"
#include "../../document/tests/ParameterThreadHold.h"
#include "KLColorTransformBase.h"
#include "KLImageHelper.h"
#include "LayerOpsFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <atomic>

namespace
{
using FactoryImage = HistoryFixture::Image;

// Inverts red, green and blue and counts the pixels it was given.
class FactoryRecordingTransform : public KLColorTransformBase
{
public:
    using KLColorTransformBase::Invert;
    using KLColorTransformBase::operator();

    // The length counts 32-bit pixels, not bytes. The method is const as in the base class, so the
    // counter it adds to has to be mutable.
    void operator()(void* pixels, unsigned length) const override
    {
        auto* values = static_cast<quint32*>(pixels);
        // The mask leaves the top byte alone, so alpha survives: 0xFF336699 becomes 0xFFCC9966,
        // and a second pass gives 0xFF336699 back.
        for (unsigned i = 0; i < length; ++i)
            values[i] ^= 0x00FFFFFFu;
        seen += int(length);
    }
    // Forwarding keeps the two entry points alike, so pixels are counted whichever of them a
    // caller uses.
    void Invert(void* pixels, unsigned length) const override { (*this)(pixels, length); }
    // The whole image, row by row.
    void operator()(FactoryImage& image) const override
    {
        // One buffer serves every row. GetRow and SetRow are given its size in bytes, four per
        // pixel, while the transform is given a number of pixels.
        QVector<quint32> row(image.GetWidth());
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            image.GetRow(unsigned(y), row.data(), unsigned(row.size() * 4));
            (*this)(row.data(), unsigned(row.size()));
            image.SetRow(unsigned(y), row.constData(), unsigned(row.size() * 4));
        }
    }
    // Atomic, so that the sum stays right even if rows are handed over from more than one thread.
    mutable std::atomic<int> seen{0};
};

// Draws the text layer once with an identity transform, so that it has pixels which a snapshot or
// a conversion can compare. Call it again after changing the text, as changeTextDelayed does.
void FactoryRender(KLDocumentInterface* document, unsigned int index)
{
    KLImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(document->GetTextLayerRenderMode(index));
    QTransform used;
    helper.drawImage(document, index, QTransform(), used, false, false);
}

// A raster layer 1 with a mask, opacity 0.6, blend mode 4 and locks 3, and a
// rendered text layer 2 with a mask.
KLDocumentInterface* FactoryDocument(HistoryFixture& fixture)
{
    // The values are chosen to differ from layer to layer, so that a property lost or taken from
    // the wrong layer shows up in a comparison. The fixture makes the document, and the callers
    // never delete it.
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(60, 40), 0xFF336699);
    document->SetLayerImage(1, HistoryFixture::Pattern(QSize(60, 40), 4));
    // The mask is smaller than the layer (30 x 20 against 60 x 40) and is then moved to (5, 6), so
    // a copy must carry over both the size and the place of the mask.
    document->CreateMask(1, HistoryFixture::Pattern(QSize(30, 20), 8), true);
    document->SetMaskOffset(1, QPoint(5, 6));
    document->SetOpacity(1, 0.6);
    document->SetBlendingMode(1, 4);
    document->SetLockFlags(1, 3);
    document->CreateTextLayer(QStringLiteral("Caption"), 2);
    document->SetLayerText(2, QStringLiteral("Hi"));
    document->SetLayerFont(2, QFont(QStringLiteral("Sans"), 20));
    document->SetLayerBrush(2, QBrush(Qt::black));
    // Rendering comes after the text, font and brush are set, since the picture is made from them.
    FactoryRender(document, 2);
    document->CreateMask(2, HistoryFixture::Filled(QSize(20, 10), 0xFF000000), false);
    document->SetMaskEnabled(2, false);
    // Opacities reach the document through its parameter thread, so this value may not be readable
    // at once. Tests that need it settled wait with QTRY_COMPARE until layer 2 reports 0.8.
    document->SetOpacity(2, 0.8);
    document->SetLockFlags(2, 1);
    return document;
}

// Returns a copy of the layer's pixels that stays valid after later edits. The clone is made while
// the read lock is held, because the locker is destroyed only after the return value is built. A
// layer without an image gives an empty image.
FactoryImage FactoryLayerPixels(KLDocumentInterface* document, unsigned int index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const KLDocumentInterface* reader = document;
    const FactoryImage* image = reader->GetLayerImage(index);
    return image ? image->Clone() : FactoryImage();
}
} // namespace

// Each test builds its own fixture, document and view, so no undo stack or document is carried
// from one test to the next. Rows named "stack" and "no stack" run the same factory call with the
// view's stack or with null, and the document must end up the same in both.
class TestCommandFactory : public QObject
{
    Q_OBJECT

private:
    // Shared by the views of all tests and deleted with its contents when the test object goes.
    QTemporaryDir m_dir;

private slots:
    void duplicateInDocument_data()
    {
        QTest::addColumn<bool>("withStack");
        QTest::newRow("stack") << true;
        QTest::newRow("no stack") << false;
    }

    // Checks which properties of the copy come from the arguments and which from the source layer,
    // then undoes and redoes the step and compares whole snapshots.
    void duplicateInDocument()
    {
        QFETCH(bool, withStack);
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        // The snapshot below must not be taken while the opacity is still on its way, or the
        // comparison after the undo would be made against a passing state.
        QTRY_COMPARE(document->GetOpacity(2), 0.8);
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        // The view exists in both rows. Without a stack its own stack must stay empty, which the
        // count below checks.
        KeloUndoStack* stack = withStack ? &view.stack : nullptr;
        // Opacity 0.25 and blend mode 7 are given here and differ from the source's 0.6 and 4.
        // Locks and mask are not arguments, so they have to come from the source.
        QVERIFY(ChangeCommandHelper::MakeDuplicateLayerCommand(1, QStringLiteral("Copy"), 0.25, 7, &view.selection,
                                                               &view.model, stack));
        const LayerOpsSnapshot after = LayerOpsSnapshot::Take(document);
        // The snapshot lists begin with layer 1 at position 0. The copy takes index 1, the source
        // moves to 2 and the text layer from 2 to 3.
        QCOMPARE(after.names, QStringList({"Copy", "Layer 1", "Caption"}));
        QCOMPARE(after.opacities.at(0), 0.25);
        QCOMPARE(after.blendModes.at(0), 7u);
        QCOMPARE(after.locks.at(0), 3u);
        QCOMPARE(after.maskFlags.at(0), before.maskFlags.at(0));
        QCOMPARE(after.pixels.maskRects.at(0), before.pixels.maskRects.at(0));
        QVERIFY(HistoryFixture::SamePixels(after.pixels.images.at(0), before.pixels.images.at(0)));
        QVERIFY(HistoryFixture::SamePixels(after.pixels.masks.at(0), before.pixels.masks.at(0)));
        QCOMPARE(view.stack.count(), withStack ? 1 : 0);
        if (!withStack)
            return;
        QCOMPARE(view.stack.undoText(), QStringLiteral("Duplicate layer"));
        view.Undo();
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
        view.Redo();
        QVERIFY(LayerOpsSnapshot::Take(document) == after);
        // A text layer is copied as a text layer.
        QVERIFY(ChangeCommandHelper::MakeDuplicateLayerCommand(3, QStringLiteral("Text copy"), 1.0, 0,
                                                               &view.selection, &view.model, &view.stack));
        QCOMPARE(document->GetLayerType(3), KLDocumentInterface::TextLayer);
        QCOMPARE(document->GetLayerText(3), QStringLiteral("Hi"));
    }

    void duplicateRefused_data()
    {
        // The document has layers 1 and 2 above the composite at index 0, so 3 is the first index
        // past the end.
        QTest::addColumn<unsigned int>("index");
        QTest::newRow("composite") << 0u;
        QTest::newRow("past the layers") << 3u;
    }

    // Both overloads must refuse the bad source index and push nothing. The second gets a valid
    // target index, 1, and the same model as source and target, so the source index alone is the
    // reason.
    void duplicateRefused()
    {
        QFETCH(unsigned int, index);
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        QVERIFY(!ChangeCommandHelper::MakeDuplicateLayerCommand(index, QStringLiteral("Copy"), 1.0, 0,
                                                                &view.selection, &view.model, &view.stack));
        QVERIFY(!ChangeCommandHelper::MakeDuplicateLayerCommand(index, 1, QStringLiteral("Copy"), 1.0, 0,
                                                                &view.selection, &view.model, &view.model,
                                                                &view.stack, nullptr));
        QCOMPARE(view.stack.count(), 0);
        // A model without a document is refused too, even for index 1, which would be valid in the
        // document above.
        KLDocumentModel empty;
        QVERIFY(!ChangeCommandHelper::MakeDuplicateLayerCommand(1, QStringLiteral("Copy"), 1.0, 0, nullptr, &empty,
                                                                nullptr));
    }

    // An adjustment layer whose adjustment cannot be read is not copied.
    void duplicateUnreadableAdjustment()
    {
        // Declared before the fixture and therefore destroyed after it, so it is there for as long
        // as the document with the adjustment layer is.
        LayerOpsAdjustments adjustments;
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        // The null adjustment is what makes the layer unreadable. Creating the layer still
        // succeeds; only the duplication below must fail, and it must leave the stack empty.
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Adjust"), 3, nullptr));
        LayerOpsView view(document, m_dir.path());
        QVERIFY(!ChangeCommandHelper::MakeDuplicateLayerCommand(3, QStringLiteral("Copy"), 1.0, 0, &view.selection,
                                                                &view.model, &view.stack));
        QCOMPARE(view.stack.count(), 0);
    }

    // The source is only read: its pixels and its undo stack stay as they were. The command goes
    // to the stack of the target document, and the transform changes the copied pixels only.
    void duplicateAcrossDocuments()
    {
        HistoryFixture fixture;
        KLDocumentInterface* source = FactoryDocument(fixture);
        KLDocumentInterface* target = fixture.CreateWithLayer(QSize(30, 30), 0xFF000000);
        LayerOpsView sourceView(source, m_dir.path());
        LayerOpsView targetView(target, m_dir.path());
        // Taken before the duplication, so that it can show afterwards that the transform did not
        // write into the source layer.
        const FactoryImage original = FactoryLayerPixels(source, 1);
        FactoryRecordingTransform transform;
        QVERIFY(ChangeCommandHelper::MakeDuplicateLayerCommand(1, 1, QStringLiteral("Imported"), 1.0, 0,
                                                               &targetView.selection, &sourceView.model,
                                                               &targetView.model, &targetView.stack, &transform));
        // Each of the 2400 layer pixels goes through the transform exactly once. A second pass
        // would bring the count to 4800 and also undo the inversion, and the 600 mask pixels must
        // not be counted either.
        QCOMPARE(transform.seen.load(), 60 * 40);
        QCOMPARE(target->GetLayerName(1), QStringLiteral("Imported"));
        QVERIFY(HistoryFixture::SamePixels(FactoryLayerPixels(source, 1), original));
        FactoryImage expected = original.Clone();
        // A second transform computes the expected pixels, so the counter of the first one keeps
        // only what the factory did.
        const FactoryRecordingTransform inverting;
        inverting(expected);
        QVERIFY(HistoryFixture::SamePixels(FactoryLayerPixels(target, 1), expected));
        QCOMPARE(sourceView.stack.count(), 0);
        targetView.Undo();
        // The count includes the composite, so 2 means that one real layer is left, the target's
        // own.
        QCOMPARE(target->GetLayersCount(), 2u);
        QCOMPARE(target->GetLayerName(1), QStringLiteral("Layer 1"));
        // Without a transform the pixels come over as they are.
        QVERIFY(ChangeCommandHelper::MakeDuplicateLayerCommand(1, 2, QStringLiteral("Plain"), 1.0, 0, nullptr,
                                                               &sourceView.model, &targetView.model, nullptr,
                                                               nullptr));
        // The target is only 30 x 30, yet the whole 60 x 40 image has to arrive: it is not cut to
        // the size of the document.
        QVERIFY(HistoryFixture::SamePixels(FactoryLayerPixels(target, 2), original));
    }

    // The last row is a valid size, but with the identity transform used below it would change
    // nothing, as the document is already 60 x 40.
    void cropRefused_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("no width") << QSize(0, 40);
        QTest::newRow("too high") << QSize(60, 10001);
        QTest::newRow("same size") << QSize(60, 40);
    }

    // A refusal returns false and has no side effects: no override cursor is left, nothing is
    // pushed and the snapshot is unchanged. A null document is refused in the same way.
    void cropRefused()
    {
        QFETCH(QSize, size);
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        QVERIFY(!ChangeCommandHelper::MakeCropCommand(document, QStringLiteral("Crop"), QTransform(), size, false,
                                                      false, &view.stack));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view.stack.count(), 0);
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
        QVERIFY(!ChangeCommandHelper::MakeCropCommand(nullptr, QStringLiteral("Crop"), QTransform(), QSize(5, 5),
                                                      false, false, &view.stack));
    }

    void cropWithSelection_data()
    {
        QTest::addColumn<bool>("withStack");
        QTest::newRow("stack") << true;
        QTest::newRow("no stack") << false;
    }

    void cropWithSelection()
    {
        QFETCH(bool, withStack);
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        document->SetSelectionMask(HistoryFixture::Filled(QSize(10, 10), 0xFF000000), QPoint(3, 4));
        // Ends the editing of the selection before the crop, so that the snapshot holds a finished
        // selection.
        document->EndEditSelection();
        QVERIFY(document->HasSelection());
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        // Moving by (-10, -5) and cutting to 30 x 20 keeps columns 10 to 39 and rows 5 to 24 of
        // the old picture. The selection covers columns 3 to 12 and rows 4 to 13, so it is dropped
        // although part of it lies inside the kept area.
        QVERIFY(ChangeCommandHelper::MakeCropCommand(document, QStringLiteral("Crop"), QTransform::fromTranslate(-10, -5),
                                                     QSize(30, 20), false, false,
                                                     withStack ? &view.stack : nullptr));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(document->GetSize(), QSize(30, 20));
        QVERIFY(!document->HasSelection());
        // Removing the selection and cropping are two steps, but they count as one entry on the
        // stack, so the single undo below has to bring back both the size and the selection.
        QCOMPARE(view.stack.count(), withStack ? 1 : 0);
        if (!withStack)
            return;
        QCOMPARE(view.stack.undoText(), QStringLiteral("Crop"));
        view.Undo();
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
        QVERIFY(document->HasSelection());
    }

    // The crop's redo runs out of memory: the exception reaches the caller,
    // the cursor is back, the macro is closed, and one undo gives back the
    // selection that the macro's first step removed.
    void cropThatThrows()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(1000, 1000), 0xFF000000);
        // Replaces the full-size image of layer 1 by a single pixel. Scaled by 150 it needs only
        // 150 x 150 pixels, so the memory runs out on the large layer and not on this one.
        document->SetLayerImage(1, HistoryFixture::Pattern(QSize(1, 1), 3));
        QVERIFY(document->AddLayer(QStringLiteral("Large"), HistoryFixture::Pattern(QSize(1000, 1000), 5)));
        document->SetSelectionMask(HistoryFixture::Filled(QSize(10, 10), 0xFF000000), QPoint(3, 4));
        document->EndEditSelection();
        QVERIFY(document->HasSelection());
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        // Scaled by 150, the 1000 x 1000 layer would need 150000 x 150000 pixels, about 90 GB at
        // four bytes each, which is meant to make the allocation fail. The small target size of
        // 900 x 800 does not prevent that.
        QVERIFY_EXCEPTION_THROWN(ChangeCommandHelper::MakeCropCommand(document, QStringLiteral("Crop"),
                                                                      QTransform::fromScale(150, 150),
                                                                      QSize(900, 800), true, false, &view.stack),
                                 std::bad_alloc);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(view.stack.canUndo());
        // The unfinished crop still leaves one entry, because the removal of the selection came
        // before it and has already been carried out. That is why the selection is gone here and
        // why an undo is needed to get it back.
        QCOMPARE(view.stack.count(), 1);
        QVERIFY(!document->HasSelection());
        view.Undo();
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
    }

    // The "asked" column stands for an opacity that was set but has not yet reached the layer. It
    // is tried only with a stack.
    void textToRaster_data()
    {
        QTest::addColumn<bool>("withStack");
        QTest::addColumn<bool>("asked");
        QTest::newRow("stack") << true << false;
        QTest::newRow("no stack") << false << false;
        QTest::newRow("stack, an opacity asked for and not yet applied") << true << true;
    }

    // The raster layer must take over everything of the text layer except its type: name, opacity,
    // blend mode, locks, mask, place and rendered pixels.
    void textToRaster()
    {
        QFETCH(bool, withStack);
        QFETCH(bool, asked);
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        // Settles the opacity set by FactoryDocument first, so that in the third row 0.3 is the
        // only value still pending.
        QTRY_COMPARE(document->GetOpacity(2), 0.8);
        LayerOpsView view(document, m_dir.path());
        if (asked)
        {
            // The conversion runs while the parameter thread still holds the
            // new opacity: the raster layer takes that one.
            ParameterThreadHold hold(document);
            QVERIFY(hold.IsHeld());
            // With the thread held, the layer itself still has 0.8 when the conversion starts, so
            // 0.3 has to come from the pending value.
            document->SetOpacity(2, 0.3);
            QVERIFY(ChangeCommandHelper::MakeRasterLayerFromTextLayer(&view.stack, &view.model, &view.selection, 2,
                                                                      QStringLiteral("To image")));
            // The hold must end before the wait below, or the thread could not deliver anything
            // and the comparison would time out.
            hold.Release();
            QTRY_COMPARE(document->GetOpacity(2), 0.3);
            QCOMPARE(document->GetLayerType(2), KLDocumentInterface::RasterLayer);
            return;
        }
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        QVERIFY(ChangeCommandHelper::MakeRasterLayerFromTextLayer(withStack ? &view.stack : nullptr, &view.model,
                                                                  &view.selection, 2, QStringLiteral("To image")));
        const LayerOpsSnapshot after = LayerOpsSnapshot::Take(document);
        // Position 1 in the lists is layer 2, as the composite has no entry.
        QCOMPARE(after.kinds.at(1), int(KLDocumentInterface::RasterLayer));
        QCOMPARE(after.names, before.names);
        QCOMPARE(after.opacities, before.opacities);
        QCOMPARE(after.blendModes, before.blendModes);
        QCOMPARE(after.locks, before.locks);
        QCOMPARE(after.maskFlags, before.maskFlags);
        QCOMPARE(after.pixels.rects, before.pixels.rects);
        QCOMPARE(after.pixels.maskRects, before.pixels.maskRects);
        // The conversion keeps the picture rendered in FactoryDocument, pixel for pixel.
        QVERIFY(HistoryFixture::SamePixels(after.pixels.images.at(1), before.pixels.images.at(1)));
        QVERIFY(HistoryFixture::SamePixels(after.pixels.masks.at(1), before.pixels.masks.at(1)));
        QCOMPARE(view.stack.count(), withStack ? 1 : 0);
        if (!withStack)
            return;
        QCOMPARE(view.stack.undoText(), QStringLiteral("To image"));
        view.Undo();
        QCOMPARE(document->GetLayerType(2), KLDocumentInterface::TextLayer);
        // The text itself must come back, not just the picture of it, so the layer can be edited
        // again after the undo.
        QCOMPARE(document->GetLayerText(2), QStringLiteral("Hi"));
        QCOMPARE(LayerOpsSnapshot::Take(document).names, before.names);
        view.Redo();
        QCOMPARE(document->GetLayerType(2), KLDocumentInterface::RasterLayer);
    }

    void remove_data()
    {
        QTest::addColumn<bool>("withStack");
        QTest::newRow("stack") << true;
        QTest::newRow("no stack") << false;
    }

    void remove()
    {
        QFETCH(bool, withStack);
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        // The state is compared with its value before the call, so the test does not depend on how
        // many changes FactoryDocument made.
        const int state = document->GetDocumentState();
        QVERIFY(ChangeCommandHelper::RemoveLayer(withStack ? &view.stack : nullptr, document, &view.selection, 2,
                                                 QStringLiteral("Remove text layer")));
        QCOMPARE(document->GetLayersCount(), 2u);
        // The removal counts as exactly one change of the document, with a stack or without.
        QCOMPARE(document->GetDocumentState(), state + 1);
        QCOMPARE(view.stack.count(), withStack ? 1 : 0);
        // Without a document there is nothing to remove, and the call reports success, unlike
        // duplication and cropping, which return false in that case.
        QVERIFY(ChangeCommandHelper::RemoveLayer(nullptr, nullptr, nullptr, 1, QString()));
        if (!withStack)
            return;
        QCOMPARE(view.stack.undoText(), QStringLiteral("Remove text layer"));
        view.Undo();
        QCOMPARE(document->GetLayersCount(), 3u);
        QCOMPARE(document->GetLayerName(2), QStringLiteral("Caption"));
    }

    void changeTextWithoutStack()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        // With no stack there is nowhere to keep a command. The call still returns true and must
        // leave the document alone.
        QVERIFY(ChangeCommandHelper::MakeChangeTextLayerCommand(nullptr, document, 2, QStringLiteral("Change")));
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
    }

    // The factory is called before the edit, so that the command can hold the old text. It waits
    // on the stack as a delayed command until commit, and the edit made in between becomes its
    // redo side.
    void changeTextDelayed()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        QVERIFY(ChangeCommandHelper::MakeChangeTextLayerCommand(&view.stack, document, 2,
                                                                QStringLiteral("Change text layer")));
        QVERIFY(view.stack.hasDelayed());
        document->SetLayerText(2, QStringLiteral("Bye"));
        // Renders the new text before the commit, so that text and pixels belong together when the
        // step is recorded.
        FactoryRender(document, 2);
        view.stack.commit();
        QCOMPARE(view.stack.undoText(), QStringLiteral("Change text layer"));
        view.Undo();
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
        view.Redo();
        QCOMPARE(document->GetLayerText(2), QStringLiteral("Bye"));
    }

    // Without a stack the new text layer is made, rendered and counted.
    void newTextWithoutStack()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = FactoryDocument(fixture);
        // A bare model is enough here, as the test needs neither a stack nor a selection.
        KLDocumentModel model;
        model.SetDocument(document);
        const int state = document->GetDocumentState();
        // "New" is the text of the command and "Label" the name of the layer. The layer starts
        // with an empty text, as checked below.
        QVERIFY(ChangeCommandHelper::MakeNewTextCommand(nullptr, &model, nullptr, 1, QStringLiteral("New"),
                                                        QStringLiteral("Label"), QFont(QStringLiteral("Sans"), 12),
                                                        QBrush(Qt::red), QPoint(4, 5), 0, 0, 0.0, 0.0, 0.0, false,
                                                        QMatrix4x4(), 2, 0.5, 1));
        QCOMPARE(document->GetLayerType(1), KLDocumentInterface::TextLayer);
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Label"));
        QCOMPARE(document->GetLayerText(1), QString());
        QCOMPARE(document->GetBlendingMode(1), 2u);
        QCOMPARE(document->GetTextLayerOffset(1), QPoint(4, 5));
        QCOMPARE(document->GetDocumentState(), state + 1);
        // A model without a document makes the call fail, even though no stack is involved.
        KLDocumentModel empty;
        QVERIFY(!ChangeCommandHelper::MakeNewTextCommand(nullptr, &empty, nullptr, 1, QString(), QString(), QFont(),
                                                         QBrush(), QPoint(), 0, 0, 0.0, 0.0, 0.0, false, QMatrix4x4(),
                                                         0, 1.0, 0));
        // Lets running jobs finish while the document still exists; only then does the model let
        // go of it.
        HistoryFixture::WaitForJobs();
        model.SetDocument(nullptr);
    }
};

VARNEX_TEST_MAIN(TestCommandFactory)
#include "tst_commandfactory.moc"
