// The document's own state: lock, properties, selection and copies.

#include "DocumentFixture.h"
#include "KLColorSampleModel.h"
#include "KLDocumentLockers.h"
#include "KLPathsListModel.h"

#include <QtCore/QThread>

#include <atomic>
#include <memory>

namespace
{
using Image = KLDocumentInterface::Image;

// A mask of the size whose pixel at `at` has the given alpha, all others 0.
Image MaskWithPixel(const QSize& size, const QPoint& at, quint8 alpha)
{
    // Alpha sits in the top byte, so 200 becomes 0xC8000000. The cast to quint32 comes before the
    // shift because 255 << 24 would not fit in a signed int.
    Image mask(unsigned(size.width()), unsigned(size.height()));
    mask.SetColor(at.x(), at.y(), KLRGBA32i(quint32(alpha) << 24));
    return mask;
}
} // namespace

// Checks the state a document keeps about itself, apart from drawing its layers. The selection
// slots share one pattern: a mask goes in through SetSelectionMask or the reference from
// BeginEditSelection, and EndEditSelection then works out the selected flag and the bounding
// rectangle. Two slots run a reader thread against changes on the test thread, with atomic
// counters collecting what the reader saw. The last slot fills a source with distinct values to
// show which of them a copy takes over. Each slot builds its own DocumentFixture, so no state
// carries over between them.
class TestDocumentInterface : public QObject
{
    Q_OBJECT

private slots:
    void newDocumentDefaults()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        QCOMPARE(document->GetDPI(), 72);
        QVERIFY(document->GetDocumentName().isEmpty());
        QCOMPARE(document->GetDocumentState(), 0);
        QVERIFY(!document->GetLockState());
        QVERIFY(!document->HasSelection());
        // QRect(0, 0, 0, 0) has the same corners as a default QRect(), so this also says that the
        // geometry of a missing mask is null.
        QCOMPARE(document->GetSelectionGeometry(), QRect(0, 0, 0, 0));
        QVERIFY(document->GetModel() == nullptr);
        QVERIFY(document->GetPathListModel() != nullptr);
        QVERIFY(document->GetColorSamples() != nullptr);
        QVERIFY(document->CheckResourceRequest({}, {}));
        // The second rectangle lies inside the first, and the request is still granted, just like
        // the empty one above.
        QVERIFY(document->CheckResourceRequest({QRect(0, 0, 5, 5)}, {QRect(1, 1, 2, 2)}));
    }

    void lockAndUnlockOnce()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        QSignalSpy locked(document, &KLDocumentInterface::Locked);
        QSignalSpy unlocked(document, &KLDocumentInterface::Unlocked);
        // Unlock on an unlocked document fails without a signal. Of the two Lock and three Unlock
        // calls in this slot one each succeeds, which is why both spies end at 1.
        QVERIFY(!document->Unlock());
        QVERIFY(document->Lock());
        QVERIFY(!document->Lock());
        QVERIFY(document->GetLockState());
        QCOMPARE(locked.count(), 1);
        QVERIFY(document->Unlock());
        QVERIFY(!document->Unlock());
        QCOMPARE(unlocked.count(), 1);
    }

    void settersEmitOnlyOnChange()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        QSignalSpy dpi(document, &KLDocumentInterface::DPIChanged);
        QSignalSpy name(document, &KLDocumentInterface::DocumentNameChanged);
        QSignalSpy state(document, &KLDocumentInterface::DocumentStateChanged);
        // These three values are the defaults of a new document, so the setters find nothing to
        // change and stay silent.
        document->SetDPI(72);
        document->SetDocumentName(QString());
        document->SetDocumentState(0);
        // Counts cannot be negative, so a sum of 0 proves that each of the three is 0.
        QCOMPARE(dpi.count() + name.count() + state.count(), 0);
        document->SetDPI(300);
        document->SetDocumentName(QStringLiteral("photo"));
        document->SetDocumentState(-1);
        QCOMPARE(dpi.takeFirst().at(0).toInt(), 300);
        QCOMPARE(name.takeFirst().at(0).toString(), QStringLiteral("photo"));
        QCOMPARE(state.takeFirst().at(0).toInt(), -1);
    }

    void selectionMovesAnnounceBeforeAndAfter()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        QStringList order;
        QPoint offsetWhenMoved;
        connect(document, &KLDocumentInterface::AboutSelectionMove, this, [&] { order << "about"; });
        connect(document, &KLDocumentInterface::SelectionMovedTo, this,
                [&](QPoint oldPos, QPoint newPos)
                {
                    order << QStringLiteral("moved %1,%2 -> %3,%4")
                                 .arg(oldPos.x())
                                 .arg(oldPos.y())
                                 .arg(newPos.x())
                                 .arg(newPos.y());
                    // Read inside the handler to show that the offset is already the new one when
                    // SelectionMovedTo arrives. The second move overwrites the value of the first,
                    // so (4, 7) remains.
                    offsetWhenMoved = document->GetSelectionMaskOffset();
                });
        // Moving to the current offset and translating by nothing must send neither of the two
        // signals.
        document->MoveToSelection(QPoint(0, 0));
        document->TranslateSelection(QPoint(0, 0));
        QVERIFY(order.isEmpty());
        document->MoveToSelection(QPoint(5, 6));
        // MoveToSelection takes an absolute position, TranslateSelection a relative one: (5, 6)
        // plus (-1, 1) gives (4, 7).
        document->TranslateSelection(QPoint(-1, 1));
        QCOMPARE(order, QStringList({"about", "moved 0,0 -> 5,6", "about", "moved 5,6 -> 4,7"}));
        QCOMPARE(offsetWhenMoved, QPoint(4, 7));
    }

    void setSelectionMaskBoundsTheWholeMask()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        QSignalSpy changed(document, &KLDocumentInterface::SelectionChanged);
        // Setting a mask does not look for selected pixels. Until EndEditSelection the flag stays
        // false and the bounding rectangle is the whole mask at its offset, although one pixel is
        // opaque.
        document->SetSelectionMask(MaskWithPixel(QSize(300, 200), QPoint(10, 10), 255), QPoint(7, 8));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!document->HasSelection());
        QCOMPARE(document->GetSelectionGeometry(), QRect(7, 8, 300, 200));
        QCOMPARE(document->GetSelectionBoundingRect(), document->GetSelectionGeometry());
        document->EndEditSelection();
        QVERIFY(document->HasSelection());
        // The bound now shrinks to the one set pixel in document coordinates: mask pixel (10, 10)
        // plus offset (7, 8) is (17, 18).
        QCOMPARE(document->GetSelectionBoundingRect(), QRect(17, 18, 1, 1));
    }

    void endEditFindsTheSelectedPixels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("selected");
        // Alpha 0 leaves the mask blank but not empty in size, so the search has to visit all of
        // it and still report nothing.
        QTest::newRow("nothing") << QSize(200, 150) << QPoint(3, 3) << 0 << false;
        QTest::newRow("alpha 1 in the first tile") << QSize(200, 150) << QPoint(3, 3) << 1 << true;
        // Pixel (199, 149) is the far corner of a 200 x 150 mask. A search that stops short of the
        // last column or row would miss it.
        QTest::newRow("alpha 1 in the last edge tile") << QSize(200, 150) << QPoint(199, 149) << 1 << true;
    }

    void endEditFindsTheSelectedPixels()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, pixel);
        QFETCH(int, alpha);
        QFETCH(bool, selected);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        QSignalSpy changed(document, &KLDocumentInterface::SelectionChanged);
        // BeginEditSelection returns a reference to the document's own mask, so the assignment
        // replaces it in place. The flag and the rectangle follow only with EndEditSelection.
        document->BeginEditSelection() = MaskWithPixel(size, pixel, quint8(alpha));
        document->EndEditSelection();
        // The end of an edit is announced once in every row, also when the mask turns out to
        // select nothing.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(document->HasSelection(), selected);
        QCOMPARE(document->GetSelectionBoundingRect(), selected ? QRect(pixel, QSize(1, 1)) : QRect());
    }

    void pixelsBeyondTheMaskAreNeverRead()
    {
        // Every pixel of the edge tiles is set, also beyond the mask's width
        // and height; inside the mask everything is 0.
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        Image& edited = document->BeginEditSelection();
        // 130 x 130 is chosen so that the tiles reach past the mask. FillTiles writes whole tiles,
        // while the SetColor loop below clears only coordinates 0 to 129.
        edited = Image(130, 130);
        edited.FillTiles(KLRGBA32i(0xFF000000u));
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 130; ++x)
                edited.SetColor(x, y, KLRGBA32i(0u));
        document->EndEditSelection();
        QVERIFY(!document->HasSelection());
        // With threshold 0 a single stray pixel of alpha 255 read from beyond the edge would turn
        // the answer to true.
        QVERIFY(!document->HasAboveSelected(0));
    }

    void hasAboveSelectedIsStrict()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        // The pixel lies in the last column. Its alpha of 127 is not above 127 but is above 126,
        // which separates a strict comparison from one that includes the limit.
        document->BeginEditSelection() = MaskWithPixel(QSize(260, 260), QPoint(259, 0), 127);
        QVERIFY(!document->HasAboveSelected(127));
        QVERIFY(document->HasAboveSelected(126));
        // 0x80 is alpha 128, just above 127, placed in the last row this time. No EndEditSelection
        // follows, so HasAboveSelected has to look at the mask itself and not at a stored result.
        document->BeginEditSelection().SetColor(0, 259, KLRGBA32i(0x80000000u));
        QVERIFY(document->HasAboveSelected(127));
    }

    void clearSelectionKeepsTheOffset()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSelectionMask(MaskWithPixel(QSize(20, 20), QPoint(1, 1), 255), QPoint(3, 4));
        document->EndEditSelection();
        // The spy is created after the mask was set and its edit ended, so it counts the signal of
        // ClearSelection alone.
        QSignalSpy changed(document, &KLDocumentInterface::SelectionChanged);
        document->ClearSelection();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!document->HasSelection());
        QCOMPARE(document->GetSelectionMaskOffset(), QPoint(3, 4));
        // Translating a null rectangle moves its corners but keeps it null: the result starts at
        // (3, 4) with width and height 0, and so differs from a plain QRect().
        QCOMPARE(document->GetSelectionBoundingRect(), QRect().translated(3, 4));
        QVERIFY(document->GetSelectionMask().IsEmpty());
    }

    // A reader under the selection's read lock always finds the mask, the
    // selected flag and the bounding rectangle of one and the same state,
    // and the mask's pixels alive, while this thread sets, ends the edit of
    // and clears the selection over and over.
    void selectionReadersSeeWholeStates()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        const QSize size(300, 200);
        const QPoint pixel(140, 150);
        const Image mask = MaskWithPixel(size, pixel, 255);
        // These three are the only values both threads write or poll, hence atomic. The mask, size
        // and pixel are const and are finished before the reader starts.
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::atomic<int> torn{0};
        std::unique_ptr<QThread> reader(QThread::create([&] {
            while (!stop.load())
            {
                // The lock is taken anew in each pass and given back at the end of the loop body,
                // which lets the writing thread in between two reads. The reference to the mask
                // below must not be used beyond it.
                KLDocumentSelectionLockerForRead locker(document);
                const Image& current = document->GetSelectionMask();
                const bool selected = document->HasSelection();
                const QRect bound = document->GetSelectionBoundingRect();
                // Three states are whole: no mask, no flag and a null bound after ClearSelection;
                // mask, no flag and the full 300 x 200 bound after SetSelectionMask; mask, flag
                // and the 1 x 1 bound at (140, 150) after EndEditSelection. Any mixture counts as
                // torn.
                bool whole;
                if (current.IsEmpty())
                    whole = !selected && bound.isNull();
                else
                    whole = current.GetSize() == size && current.GetColor(pixel).a == 255 &&
                            bound == (selected ? QRect(pixel, QSize(1, 1)) : QRect(QPoint(0, 0), size));
                if (!whole)
                    ++torn;
                ++reads;
            }
        }));
        reader->start();
        // 200 rounds are the minimum, and the loop goes on until the reader has managed 200 reads.
        // Without the second condition the changes could be over before the thread has really
        // started.
        for (int round = 0; round < 200 || reads.load() < 200; ++round)
        {
            document->SetSelectionMask(mask, QPoint(0, 0));
            document->EndEditSelection();
            document->ClearSelection();
        }
        // The flag must be raised before wait(), since the reader leaves its loop only when it
        // sees it.
        stop = true;
        QVERIFY(reader->wait());
        QCOMPARE(torn.load(), 0);
        QVERIFY(!document->HasSelection());
    }

    // Layer types read on another thread while this one adds and deletes
    // layers above the watched one, which moves the entries and grows the list.
    void layerTypeReadersDuringListChanges()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        QVERIFY(document->CreateLayer(QStringLiteral("Watched"), 1));
        // The UID identifies the layer while its index changes, so the reader can look it up this
        // way throughout.
        const QString watched = document->GetLayerUID(1);
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::atomic<int> wrong{0};
        std::unique_ptr<QThread> reader(QThread::create([&] {
            while (!stop.load())
            {
                // Index 1 holds either the watched layer or one of the added ones, and all of them
                // are raster layers. So both lookups have one right answer at any moment.
                if (document->GetLayerType(watched) != KLDocumentInterface::RasterLayer ||
                    document->GetLayerType(1u) != KLDocumentInterface::RasterLayer)
                    ++wrong;
                ++reads;
            }
        }));
        reader->start();
        for (int round = 0; round < 50 || reads.load() < 200; ++round)
        {
            // Each layer goes in at index 1, so the watched one is pushed from 1 to 21. Deleting
            // index 1 until two layers are left brings it back to 1, behind the cache layer at 0.
            for (int i = 0; i < 20; ++i)
                QVERIFY(document->CreateLayer(QStringLiteral("Below"), 1));
            while (document->GetLayersCount() > 2)
                QVERIFY(document->DeleteLayer(1));
        }
        stop = true;
        QVERIFY(reader->wait());
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(document->GetLayerUID(1), watched);
    }

    void transformedSelectionDrawsTheMask()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        // The offset (50, 50) must play no part in the picture. Only the transform moves the mask,
        // so pixel (2, 3) lands on (3, 4) with its alpha of 200.
        document->SetSelectionMask(MaskWithPixel(QSize(10, 10), QPoint(2, 3), 200), QPoint(50, 50));
        const QImage picture = document->GetTransformedSelection(QTransform::fromTranslate(1, 1), QSize(12, 12));
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
        QCOMPARE(picture.size(), QSize(12, 12));
        QCOMPARE(qAlpha(picture.pixel(3, 4)), 200);
        QCOMPARE(qAlpha(picture.pixel(2, 3)), 0);
    }

    void copyTakesResolutionPathsAndMetadataOnly()
    {
        DocumentFixture fixture;
        KLDocumentInterface* source = fixture.CreateWithLayers(QSize(40, 30), {0xFF102030u});
        source->SetDPI(150);
        // Name, state, lock, selection and colour samples get values other than their defaults,
        // because only then do the defaults found in the copy prove that these were not taken
        // over.
        source->SetDocumentName(QStringLiteral("source"));
        source->SetDocumentState(3);
        source->Lock();
        source->SetSelectionMask(MaskWithPixel(QSize(5, 5), QPoint(1, 1), 255), QPoint(2, 2));
        source->EndEditSelection();
        KLPath path;
        path.append(qMakePair(KLPathNodes({KLPathElement(QPointF(1, 2), KLPathElement::StartPoint)}), 1));
        source->GetPathListModel()->PushBackPath(path, QStringLiteral("outline"));
        source->GetColorSamples()->appendRow(new QStandardItem);
        source->SetExif({VNEXIFElement(271, QStringLiteral("Maker"))});

        KLDocumentInterface* copy = KLDocumentFactory::Instance()->Copy(source);
        QVERIFY(copy);
        QCOMPARE(copy->GetDPI(), 150);
        QCOMPARE(copy->GetExif().size(), 1);
        QCOMPARE(copy->GetExif().at(0).GetValue().toString(), QStringLiteral("Maker"));
        QVERIFY(copy->GetDocumentName().isEmpty());
        QCOMPARE(copy->GetDocumentState(), 0);
        QVERIFY(!copy->GetLockState());
        QVERIFY(!copy->HasSelection());
        QVERIFY(copy->GetSelectionMask().IsEmpty());
        QCOMPARE(copy->GetSelectionMaskOffset(), QPoint(0, 0));
        QCOMPARE(copy->GetColorSamples()->rowCount(), 0);
        // The path model of the copy works in the source's 40 x 30 space, so the node at (1, 2)
        // keeps its meaning there.
        QCOMPARE(copy->GetPathListModel()->GetSpaceSize(), QSize(40, 30));
        QCOMPARE(copy->GetPathListModel()->GetPaths().size(), 1);
        QCOMPARE(copy->GetPathListModel()->GetPathName(0), QStringLiteral("outline"));
        QCOMPARE(copy->GetPathListModel()->GetPaths().at(0).at(0).first.at(0).GetCenterPoint(), QPointF(1, 2));
    }
};

VARNEX_TEST_MAIN(TestDocumentInterface)
#include "tst_documentinterface.moc"
