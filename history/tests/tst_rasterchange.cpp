// The raster change commands: the whole content and position of a layer (or
// its mask) replaced and put back, the announcing first redo, refused data,
// and steps whose large undo data file is read back on a worker.

#include "HistoryFixture.h"
#include "KLChangeLayerRasterCommand.h"
#include "KLChangeMaskRasterCommand.h"
#include "KLChangeRasterData.h"
#include "KLDocumentLockers.h"
#include "KeloReaderWriter.h"
#include "KeloUndoStack.h"
#include "StoredImageDamage.h"

#include <QtCore/QTemporaryDir>

namespace
{
using RasterImage = HistoryFixture::Image;

// The read lock is held until the return value has been built, so the image is not copied outside
// the lock.
RasterImage RasterLayerCopy(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    return *document->GetLayerImage(index);
}

// A document with one 100 x 80 patterned layer at (10, 10).
KLDocumentInterface* RasterDocument(HistoryFixture& fixture, RasterImage& layer)
{
    // The layer is addressed by index 1 throughout these tests. The pattern is also handed back
    // through the reference, so that callers can compare the layer with it after an undo.
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(200, 150), 0xFF000000);
    layer = HistoryFixture::Pattern(QSize(100, 80), 4);
    document->SetLayerImage(1, layer);
    document->SetLayerOffset(1, QPoint(10, 10));
    return document;
}

// Must be called before the layer is changed, because the undo position and image are read from
// the document as it is now. The redo side always goes to (0, 0). The caller receives a new object
// and has to hand it on or delete it.
KLChangeRasterData* RasterLoadData(KLDocumentInterface* document, const RasterImage& loaded)
{
    auto* data = new KLChangeRasterData;
    data->SetLayerID(1);
    data->SetUndoImage(document->GetLayerOffset(1).topLeft(), RasterLayerCopy(document, 1));
    data->SetRedoImage(QPoint(0, 0), loaded);
    return data;
}
} // namespace

// Some tests drive the commands through an undo stack, others call redoExec and undoExec directly.
// With direct calls the test keeps ownership of the data.
class TestRasterChange : public QObject
{
    Q_OBJECT

private:
    // Used by the first test alone, which counts the undo files in it. The tests that write or
    // look up files of their own create a separate folder.
    QTemporaryDir m_dir;

private slots:
    void layerContentIsReplacedAndPutBack()
    {
        HistoryFixture fixture;
        RasterImage original;
        KLDocumentInterface* document = RasterDocument(fixture, original);
        QCOMPARE(document->GetLayerOffset(1), QRect(10, 10, 100, 80));
        const RasterImage loaded = HistoryFixture::Pattern(QSize(40, 30), 8);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // The flag decides what the first redo does: with true it replaces the layer, with false
        // it only announces a change.
        auto* command = new KLChangeLayerRasterCommand(document, true);
        command->setText(QStringLiteral("Load image to layer"));
        command->SetCommandData(RasterLoadData(document, loaded));
        const int state = document->GetDocumentState();
        // Created after the setup, so that the signals from filling and moving the layer are not
        // counted.
        QSignalSpy dataChanged(document, &KLDocumentInterface::LayerDataChanged);
        stack.push(command);
        // The first round checks the push, the second the redo that ended the first. Both sides
        // differ in size and position, so a step that restored only the pixels or only the offset
        // would be noticed.
        for (int round = 0; round < 2; ++round)
        {
            QCOMPARE(document->GetLayerOffset(1), QRect(0, 0, 40, 30));
            QVERIFY(HistoryFixture::SamePixels(RasterLayerCopy(document, 1), loaded));
            QCOMPARE(document->GetDocumentState(), state + 1);
            HistoryFixture::WaitForJobs();
            // The step keeps exactly one file, after the push as well as after a redo.
            QCOMPARE(HistoryFixture::UndoFiles(m_dir.path()).size(), 1);
            stack.undo();
            QCOMPARE(document->GetLayerOffset(1), QRect(10, 10, 100, 80));
            QVERIFY(HistoryFixture::SamePixels(RasterLayerCopy(document, 1), original));
            QCOMPARE(document->GetDocumentState(), state);
            HistoryFixture::WaitForJobs();
            stack.redo();
        }
        // One signal from the push, plus an undo and a redo in each of two rounds: 1 + 2 * 2 = 5.
        QCOMPARE(dataChanged.count(), 5);
    }

    void firstRedoOnlyAnnouncesWithoutApply()
    {
        HistoryFixture fixture;
        RasterImage original;
        KLDocumentInterface* document = RasterDocument(fixture, original);
        const RasterImage loaded = HistoryFixture::Pattern(QSize(40, 30), 8);
        KLChangeLayerRasterCommand command(document, false);
        // The data is passed to the command directly and never set on it, so the test owns it.
        std::unique_ptr<KLChangeRasterData> data(RasterLoadData(document, loaded));
        QSignalSpy dataChanged(document, &KLDocumentInterface::LayerDataChanged);
        const int state = document->GetDocumentState();
        command.redoExec(data.get());
        QCOMPARE(dataChanged.count(), 1);
        QCOMPARE(document->GetDocumentState(), state + 1);
        // The signal was sent and the state rose, yet the pixels are still the old ones: without
        // the flag, the first redo leaves the layer as it finds it.
        QVERIFY(HistoryFixture::SamePixels(RasterLayerCopy(document, 1), original));
        // Only the first redo is special. After an undo the next one writes the image, and the
        // state is again one above the start.
        command.undoExec(data.get());
        command.redoExec(data.get());
        QVERIFY(HistoryFixture::SamePixels(RasterLayerCopy(document, 1), loaded));
        QCOMPARE(document->GetDocumentState(), state + 1);
    }

    void refusedDataChangesNothing_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("no values record") << 0;
        QTest::newRow("released values") << 1;
        QTest::newRow("no document") << 2;
        QTest::newRow("no data") << 3;
    }

    void refusedDataChangesNothing()
    {
        QFETCH(int, fault);
        HistoryFixture fixture;
        RasterImage original;
        KLDocumentInterface* document = RasterDocument(fixture, original);
        // Fault 0 uses a record on which nothing was set. The other faults start from complete
        // data and spoil one thing each, so a refusal can be traced to that one cause.
        std::unique_ptr<KLChangeRasterData> data(fault == 0 ? new KLChangeRasterData
                                                            : RasterLoadData(document, RasterImage(5, 5)));
        if (fault == 1)
            data->ReleaseSerializeData();
        KLChangeLayerRasterCommand command(fault == 2 ? nullptr : document, true);
        const int state = document->GetDocumentState();
        // The real data stays owned by the unique_ptr even when the command is given null.
        KeloCommandData* given = fault == 3 ? nullptr : data.get();
        command.redoExec(given);
        command.undoExec(given);
        QCOMPARE(document->GetDocumentState(), state);
        QCOMPARE(document->GetLayerOffset(1), QRect(10, 10, 100, 80));
        QVERIFY(HistoryFixture::SamePixels(RasterLayerCopy(document, 1), original));
    }

    void dataReadsBackWhatItWrote_data()
    {
        // Read back whole, or for one step only: the other step's image is
        // then left out, and the data is not written again.
        QTest::addColumn<int>("readFor");
        // -1 is no step and stands for reading the whole record. The other rows carry the step's
        // own value.
        QTest::newRow("whole") << -1;
        QTest::newRow("for the undo") << int(KeloCommandData::Step::Undo);
        QTest::newRow("for the redo") << int(KeloCommandData::Step::Redo);
    }

    void dataReadsBackWhatItWrote()
    {
        QFETCH(int, readFor);
        QTemporaryDir dir;
        HistoryFixture fixture;
        KLChangeRasterData data;
        unsigned int layer = 0;
        // A new record has no layer ID, and the getter reports this by its result.
        QVERIFY(!data.GetLayerID(layer));
        QCOMPARE(data.GetDataType(), 48u);
        QVERIFY(!data.Serialize(nullptr));
        data.SetLayerID(3);
        // The two images differ in shape, one wide and flat, the other narrow and tall, so mixing
        // them up cannot pass. The position below has a negative part to check that signs survive
        // the file.
        const RasterImage undo = HistoryFixture::Pattern(QSize(130, 3), 1);
        const RasterImage redo = HistoryFixture::Pattern(QSize(5, 140), 2);
        data.SetUndoImage(QPoint(-4, 7), undo);
        data.SetRedoImage(QPoint(2, 2), redo);
        // Now the record is filled, so the refusal can only come from the null file.
        QVERIFY(!data.Serialize(nullptr));
        QVERIFY(!data.Deserialize(nullptr));

        KeloReaderWriter file;
        QVERIFY(file.Open(dir.filePath(QStringLiteral("raster"))));
        QVERIFY(data.Serialize(&file));
        file.Close();
        // Drops the values in memory, so that whatever the getters return afterwards was read from
        // the file.
        data.ReleaseSerializeData();
        QVERIFY(!data.GetLayerID(layer));
        QVERIFY(file.Open(QString()));
        QVERIFY(readFor < 0 ? data.Deserialize(&file) : data.DeserializeFor(&file, KeloCommandData::Step(readFor)));
        QPoint position;
        RasterImage image;
        QVERIFY(data.GetLayerID(layer));
        QCOMPARE(layer, 3u);
        // Each image is held unless the read was for the other step: -1 gives true for both, the
        // undo step gives true here and false for the redo image.
        const bool undoHeld = readFor != int(KeloCommandData::Step::Redo);
        const bool redoHeld = readFor != int(KeloCommandData::Step::Undo);
        QCOMPARE(data.GetUndoImage(position, image), undoHeld);
        if (undoHeld)
        {
            QCOMPARE(position, QPoint(-4, 7));
            QVERIFY(HistoryFixture::SamePixels(image, undo));
        }
        QCOMPARE(data.GetRedoImage(position, image), redoHeld);
        if (redoHeld)
        {
            QCOMPARE(position, QPoint(2, 2));
            QVERIFY(HistoryFixture::SamePixels(image, redo));
        }
        file.Close();
        KeloReaderWriter again;
        QVERIFY(again.Open(dir.filePath(QStringLiteral("raster again"))));
        QCOMPARE(data.Serialize(&again), readFor < 0);
    }

    void largeFileStepsReadOnlyTheirImage_data()
    {
        // -1 damages nothing, 0 is the image that undo needs and 1 the image that redo needs.
        QTest::addColumn<int>("damagedImage");
        // The damage: a length word of a tile past what a tile can pack to,
        // or else the compressed bytes of a tile.
        QTest::addColumn<bool>("damagedLength");
        QTest::addColumn<bool>("undone");
        QTest::addColumn<bool>("redone");
        QTest::newRow("undo, then redo") << -1 << false << true << true;
        QTest::newRow("undo with its image damaged") << 0 << false << false << false;
        // Undo passes over the packed bytes of image 1 and succeeds. Redo has to unpack them and
        // is refused.
        QTest::newRow("undo with the other image's tiles damaged, then redo") << 1 << false << true << false;
        // Differs from the row above only in the kind of damage. The lengths are checked even in
        // the image that is passed over, so the undo is already refused.
        QTest::newRow("undo with a length in the other image damaged") << 1 << true << false << false;
        QTest::newRow("undo with a length in its image damaged") << 0 << true << false << false;
    }

    // A layer replaced with data in a large undo data file: undo and redo
    // read it back on a worker, each only its own image. Damaged bytes of
    // the image a step passes over leave that step whole; a damaged form of
    // either image refuses it, the layer and the document's state as they
    // were.
    void largeFileStepsReadOnlyTheirImage()
    {
        QFETCH(int, damagedImage);
        QFETCH(bool, damagedLength);
        QFETCH(bool, undone);
        QFETCH(bool, redone);
        QTemporaryDir dir;
        HistoryFixture fixture;
        // Noise barely compresses: the two images fill a file past the size
        // that is read on a worker.
        const RasterImage original = HistoryFixture::Noise(QSize(1024, 640), 1);
        // Smaller than the original, so the layer's rectangle alone tells which of the two images
        // it holds.
        const RasterImage loaded = HistoryFixture::Noise(QSize(1000, 600), 2);
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(1024, 640), 0);
        document->SetLayerImage(1, original);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(dir.path()));
        auto* command = new KLChangeLayerRasterCommand(document, true);
        command->SetCommandData(RasterLoadData(document, loaded));
        stack.push(command);
        // The undo file has to be written in full before it can be found and damaged, and the
        // damage must be in place before the undo reads it.
        HistoryFixture::WaitForJobs();
        const QString file = LargeUndoFile(dir.path());
        QVERIFY(!file.isEmpty());
        if (damagedImage >= 0)
            QVERIFY(DamageStoredImage(file, StoredImageRecord(original), damagedImage, damagedLength));
        // Taken after the push, so a completed undo gives state - 1 and a completed redo returns
        // to state.
        const int state = document->GetDocumentState();
        const auto shows = [document](const RasterImage& image, const QRect& offset) {
            return document->GetLayerOffset(1) == offset
                   && HistoryFixture::SamePixels(RasterLayerCopy(document, 1), image);
        };
        // Waits with the event loop running, so that the pending step can finish. It gives false
        // when the time runs out.
        const auto settled = [&stack] {
            return QTest::qWaitFor([&stack] { return !stack.isStepPending(); }, VARNEX_TRY_TIMEOUT_MS);
        };

        stack.undo();
        // undo() returns while the file is still being read. Until the step settles, the layer
        // must go on showing the loaded image.
        QVERIFY(stack.isStepPending());
        QVERIFY(shows(loaded, QRect(0, 0, 1000, 600)));
        QVERIFY(settled());
        // A refused undo leaves everything as it was after the push, so there is nothing to redo
        // and the test ends here.
        if (!undone)
        {
            QVERIFY(shows(loaded, QRect(0, 0, 1000, 600)));
            QCOMPARE(document->GetDocumentState(), state);
            return;
        }
        QVERIFY(shows(original, QRect(0, 0, 1024, 640)));
        QCOMPARE(document->GetDocumentState(), state - 1);
        HistoryFixture::WaitForJobs();
        stack.redo();
        QVERIFY(settled());
        // A refused redo stays at the undone side: the original image at full size and the lower
        // state.
        QVERIFY(shows(redone ? loaded : original, redone ? QRect(0, 0, 1000, 600) : QRect(0, 0, 1024, 640)));
        QCOMPARE(document->GetDocumentState(), redone ? state : state - 1);
    }

    void maskContentIsReplaced()
    {
        HistoryFixture fixture;
        RasterImage original;
        KLDocumentInterface* document = RasterDocument(fixture, original);
        QVERIFY(document->CreateMask(1, HistoryFixture::Filled(QSize(100, 80), 0xFF000000), true));
        // The mask is switched off first, so the test covers replacing the content of a disabled
        // mask.
        document->SetMaskEnabled(1, false);
        const RasterImage loaded = HistoryFixture::Filled(QSize(20, 20), 0x40000000);
        auto* data = new KLChangeRasterData;
        data->SetLayerID(1);
        // Repeats the fill the mask was created with, while the position is read from the document
        // before the change.
        data->SetUndoImage(document->GetMaskOffset(1).topLeft(), HistoryFixture::Filled(QSize(100, 80), 0xFF000000));
        data->SetRedoImage(QPoint(0, 0), loaded);
        KLChangeMaskRasterCommand command(document, true);
        QSignalSpy maskChanged(document, &KLDocumentInterface::LayerMaskChanged);
        command.redoExec(data);
        QCOMPARE(maskChanged.count(), 1);
        QCOMPARE(document->GetMaskOffset(1), QRect(0, 0, 20, 20));
        command.undoExec(data);
        QCOMPARE(document->GetMaskOffset(1).size(), QSize(100, 80));
        // The command only borrowed the data through the direct calls, so it is deleted here.
        delete data;
    }
};

VARNEX_TEST_MAIN(TestRasterChange)
#include "tst_rasterchange.moc"
