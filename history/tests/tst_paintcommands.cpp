// The layer and mask paint commands on a document, through the undo stack:
// data moved to its file and memory released, undo and redo restoring the
// pixels and the geometry, growth and shrinking, refused data, and steps
// whose large file is read back while the GUI thread goes on.

#include "CommandStreamFixture.h"
#include "HistoryFixture.h"
#include "KLCompositing.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "StoredImageDamage.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

namespace
{
using PaintImage = HistoryFixture::Image;

PaintImage PaintLayerCopy(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    return *document->GetLayerImage(index);
}

PaintImage PaintMaskCopy(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    return *document->GetMaskImage(index);
}

qint64 PaintAllocatedTiles()
{
    return KLTileManager::GetMemInfo().allocatedTiles;
}

// Holds the global pool down to one thread, busy at a gate until released:
// work queued meanwhile waits, unless its waiter runs it itself.
class PaintPoolHold
{
public:
    PaintPoolHold()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        m_job = QtConcurrent::run(QThreadPool::globalInstance(), [this] {
            m_entered.release();
            m_gate.acquire();
        });
        m_entered.acquire();
    }
    ~PaintPoolHold()
    {
        m_gate.release();
        m_job.waitForFinished();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    PaintPoolHold(const PaintPoolHold&) = delete;
    PaintPoolHold& operator=(const PaintPoolHold&) = delete;

private:
    const int m_threads;
    QSemaphore m_entered;
    QSemaphore m_gate;
    QFuture<void> m_job;
};

// The data of a change of rect, with the undo pixels and redo pixels given.
template <class Data>
Data* PaintData(uint index, const QRect& before, const QRect& changed, const PaintImage& undo, const PaintImage& redo)
{
    auto* data = new Data;
    data->SetLayerID(index);
    data->SetUndoGeometry(before);
    data->SetRedoGeometry(changed);
    data->SetUndoImage(undo, QRect());
    data->SetRedoImage(redo, QRect());
    return data;
}

// The stack's last step has run: at once, or once its data was read back
// from a large file.
bool PaintStepDone(const KeloUndoStack& stack)
{
    return QTest::qWaitFor([&stack] { return !stack.isStepPending(); }, VARNEX_TRY_TIMEOUT_MS);
}

// Changes layer 1 of document from before to after, both of its whole size,
// with a paint pushed on stack, and waits until the job has stored the
// paint's data in its file.
LayerPaintCommandData* PaintStored(KLDocumentInterface* document, KeloUndoStack& stack, const PaintImage& before,
                                   const PaintImage& after)
{
    {
        KLDocumentLayerLockerForWrite locker(document, 1);
        *document->GetLayerImage(1) = before;
    }
    const QRect whole(QPoint(), QSize(int(before.GetWidth()), int(before.GetHeight())));
    auto* data = PaintData<LayerPaintCommandData>(1, whole, whole, before, after);
    auto* command = new LayerPaintCommand(document, true);
    command->SetCommandData(data);
    stack.push(command);
    HistoryFixture::WaitForJobs();
    return data;
}
} // namespace

class TestPaintCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void largePaintMovesToItsFileAndComesBack()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(1500, 1000), 0xFF336699);
        const QRect layerRect = document->GetLayerOffset(1);
        QCOMPARE(layerRect, QRect(0, 0, 1500, 1000));
        const QRect changed(100, 50, 1200, 800);
        const PaintImage before = PaintLayerCopy(document, 1);
        PaintImage after;
        auto stack = std::make_unique<KeloUndoStack>(nullptr);
        stack->setTemporaryFolder(QDir(m_dir.path()));
        const int state = document->GetDocumentState();
        LayerPaintCommandData* data;
        {
            // The adjustment: saves the area, changes the layer, and pushes.
            const PaintImage saved = before.Copy(changed);
            const PaintImage result = HistoryFixture::Pattern(changed.size(), 11);
            {
                KLDocumentLayerLockerForWrite locker(document, 1);
                BlendOn(result, result.GetRect(), 3, *document->GetLayerImage(1), changed, 1.0, false);
            }
            after = PaintLayerCopy(document, 1);
            data = PaintData<LayerPaintCommandData>(1, layerRect, changed, saved, result);
        }
        auto* command = new LayerPaintCommand(document, false);
        command->setText(QStringLiteral("Levels"));
        command->SetCommandData(data);
        QSignalSpy dataChanged(document, &KLDocumentInterface::LayerDataChanged);
        // The document's composite is whole before the count, as it is after
        // it: its corner, which no change touches, shows the layer.
        const auto composed = [document] {
            KLDocumentLayerLockerForRead locker(document, 0);
            const KLDocumentInterface::Image* composite = document->GetLayerImage(0);
            return composite && !document->IsInBlending() && quint32(composite->GetColor(1499, 999)) == 0xFF336699u;
        };
        QTRY_VERIFY(composed());
        const qint64 tilesBeforeStore = PaintAllocatedTiles();
        stack->push(command);
        QCOMPARE(dataChanged.count(), 1);
        QCOMPARE(document->GetDocumentState(), state + 1);
        QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), after));

        HistoryFixture::WaitForJobs();
        QCOMPARE(HistoryFixture::UndoFiles(m_dir.path()).size(), 1);
        unsigned int layer = 0;
        QVERIFY(!data->GetLayerID(layer));
        // Both saved images (70 tiles each) have left memory. The composition
        // that the change started holds tiles of its own while it runs.
        QTRY_VERIFY(!document->IsInBlending());
        QVERIFY2(PaintAllocatedTiles() <= tilesBeforeStore - 100,
                 qPrintable(QStringLiteral("%1 -> %2").arg(tilesBeforeStore).arg(PaintAllocatedTiles())));

        for (int round = 0; round < 2; ++round)
        {
            stack->undo();
            QCOMPARE(document->GetLayerOffset(1), layerRect);
            QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), before));
            QCOMPARE(document->GetDocumentState(), state);
            stack->redo();
            QCOMPARE(document->GetLayerOffset(1), layerRect);
            QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), after));
            QCOMPARE(document->GetDocumentState(), state + 1);
            HistoryFixture::WaitForJobs();
            QVERIFY(!data->GetLayerID(layer));
        }
        QCOMPARE(HistoryFixture::UndoFiles(m_dir.path()).size(), 1);
        stack.reset();
        QVERIFY(HistoryFixture::UndoFiles(m_dir.path()).isEmpty());
    }

    void unwritableFolderLosesNothing()
    {
        HistoryFixture fixture;
        QTemporaryDir dir;
        // A base folder that is a plain file: no private folder can be made.
        const QString base = dir.filePath(QStringLiteral("not-a-folder"));
        QFile plain(base);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(400, 300), 0xFF204060);
        const PaintImage before = PaintLayerCopy(document, 1);
        const PaintImage after = HistoryFixture::Pattern(QSize(400, 300), 3);
        document->SetLayerImage(1, after);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(base));
        auto* data = PaintData<LayerPaintCommandData>(1, QRect(0, 0, 400, 300), QRect(0, 0, 400, 300), before, after);
        auto* command = new LayerPaintCommand(document, false);
        command->SetCommandData(data);
        stack.push(command);
        HistoryFixture::WaitForJobs();
        unsigned int layer = 0;
        QVERIFY(data->GetLayerID(layer));
        QVERIFY(HistoryFixture::UndoFiles(base).isEmpty());
        for (int round = 0; round < 2; ++round)
        {
            stack.undo();
            QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), before));
            HistoryFixture::WaitForJobs();
            stack.redo();
            QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), after));
            HistoryFixture::WaitForJobs();
        }
    }

    void growingChangeShrinksBackOnUndo()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(100, 100), 0xFF00FF00);
        document->SetSize(QSize(200, 100));
        const QRect changed(120, 0, 30, 50);
        const PaintImage redo = HistoryFixture::Pattern(changed.size(), 5);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        auto* command = new LayerPaintCommand(document, true);
        command->SetCommandData(PaintData<LayerPaintCommandData>(1, QRect(0, 0, 100, 100), changed,
                                                                 PaintImage(30, 50), redo));
        stack.push(command);
        for (int round = 0; round < 2; ++round)
        {
            QCOMPARE(document->GetLayerOffset(1), QRect(0, 0, 150, 100));
            const PaintImage grown = PaintLayerCopy(document, 1);
            QCOMPARE(grown.GetColor(99, 99).argb, 0xFF00FF00u);
            QCOMPARE(grown.GetColor(110, 10).argb, 0u);
            QCOMPARE(grown.GetColor(130, 70).argb, 0u);
            QCOMPARE(grown.GetColor(121, 1), redo.GetColor(1, 1));
            QCOMPARE(grown.GetColor(149, 49), redo.GetColor(29, 49));
            HistoryFixture::WaitForJobs();
            stack.undo();
            QCOMPARE(document->GetLayerOffset(1), QRect(0, 0, 100, 100));
            QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1),
                                               HistoryFixture::Filled(QSize(100, 100), 0xFF00FF00)));
            HistoryFixture::WaitForJobs();
            stack.redo();
        }
    }

    void firstRedoOnlyAnnounces()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(64, 64), 0xFF112233);
        const PaintImage before = PaintLayerCopy(document, 1);
        LayerPaintCommand command(document, false);
        auto* data = PaintData<LayerPaintCommandData>(1, QRect(0, 0, 64, 64), QRect(0, 0, 10, 10), PaintImage(10, 10),
                                                      HistoryFixture::Filled(QSize(10, 10), 0xFFFFFFFF));
        QSignalSpy dataChanged(document, &KLDocumentInterface::LayerDataChanged);
        QSignalSpy state(document, &KLDocumentInterface::DocumentStateChanged);
        command.redoExec(data);
        QCOMPARE(dataChanged.count(), 1);
        QCOMPARE(state.count(), 1);
        QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), before));
        command.undoExec(data);
        QCOMPARE(PaintLayerCopy(document, 1).GetColor(5, 5).argb, 0u);
        command.redoExec(data);
        QCOMPARE(PaintLayerCopy(document, 1).GetColor(5, 5).argb, 0xFFFFFFFFu);
        QCOMPARE(PaintLayerCopy(document, 1).GetColor(10, 10).argb, 0xFF112233u);
        delete data;
    }

    void refusedDataChangesNothing_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("released payload") << 0;
        QTest::newRow("foreign data") << 1;
        QTest::newRow("no data") << 2;
        QTest::newRow("no document") << 3;
    }

    void refusedDataChangesNothing()
    {
        QFETCH(int, fault);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(32, 32), 0xFF445566);
        const PaintImage before = PaintLayerCopy(document, 1);
        std::unique_ptr<KLPaintCommandData> data;
        if (fault == 1)
            data = std::make_unique<LayerMaskPaintCommandData>();
        else
            data = std::make_unique<LayerPaintCommandData>();
        data->SetLayerID(1);
        data->SetUndoGeometry(QRect(0, 0, 32, 32));
        data->SetRedoGeometry(QRect(0, 0, 8, 8));
        data->SetUndoImage(PaintImage(8, 8), QRect());
        data->SetRedoImage(PaintImage(8, 8), QRect());
        if (fault == 0)
            data->ReleaseSerializeData();
        LayerPaintCommand command(fault == 3 ? nullptr : document, true);
        const int state = document->GetDocumentState();
        KeloCommandData* given = fault == 2 ? nullptr : data.get();
        command.redoExec(given);
        command.undoExec(given);
        QCOMPARE(document->GetDocumentState(), state);
        QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), before));
    }

    void maskGrowthFillsByMaskType_data()
    {
        QTest::addColumn<bool>("maskType");
        QTest::addColumn<quint32>("fill");
        QTest::newRow("type true") << true << 0xFF000000u;
        QTest::newRow("type false") << false << 0u;
    }

    void maskGrowthFillsByMaskType()
    {
        QFETCH(bool, maskType);
        QFETCH(quint32, fill);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(200, 100), 0xFF808080);
        QVERIFY(document->CreateMask(1, HistoryFixture::Filled(QSize(100, 100), 0x80000000), maskType));
        QCOMPARE(document->GetMaskOffset(1), QRect(0, 0, 100, 100));
        const QRect changed(150, 20, 40, 40);
        const PaintImage redo = HistoryFixture::Filled(changed.size(), 0x40000000);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        auto* command = new LayerMaskPaintCommand(document, true);
        command->SetCommandData(PaintData<LayerMaskPaintCommandData>(1, QRect(0, 0, 100, 100), changed,
                                                                     PaintImage(40, 40), redo));
        QSignalSpy maskChanged(document, &KLDocumentInterface::LayerMaskChanged);
        const int state = document->GetDocumentState();
        stack.push(command);
        QCOMPARE(maskChanged.count(), 1);
        QCOMPARE(document->GetDocumentState(), state + 1);
        QCOMPARE(document->GetMaskOffset(1), QRect(0, 0, 190, 100));
        PaintImage mask = PaintMaskCopy(document, 1);
        QCOMPARE(mask.GetColor(50, 50).argb, 0x80000000u);
        QCOMPARE(mask.GetColor(120, 50).argb, fill);
        QCOMPARE(mask.GetColor(160, 30).argb, 0x40000000u);
        QCOMPARE(mask.GetColor(160, 80).argb, fill);
        HistoryFixture::WaitForJobs();

        stack.undo();
        QCOMPARE(document->GetMaskOffset(1), QRect(0, 0, 100, 100));
        QVERIFY(HistoryFixture::SamePixels(PaintMaskCopy(document, 1),
                                           HistoryFixture::Filled(QSize(100, 100), 0x80000000)));
        QCOMPARE(document->GetDocumentState(), state);
        HistoryFixture::WaitForJobs();
        stack.redo();
        QCOMPARE(PaintMaskCopy(document, 1).GetColor(160, 30).argb, 0x40000000u);
    }

    void maskPaintInsideTheMask()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(300, 300), 0xFF808080);
        const PaintImage original = HistoryFixture::Pattern(QSize(300, 300), 2);
        QVERIFY(document->CreateMask(1, original, true));
        const QRect changed(10, 20, 150, 140);
        const PaintImage stroke = HistoryFixture::Pattern(changed.size(), 9);
        LayerMaskPaintCommand command(document, true);
        auto* data = PaintData<LayerMaskPaintCommandData>(1, QRect(0, 0, 300, 300), changed, original.Copy(changed),
                                                          stroke);
        QSignalSpy maskChanged(document, &KLDocumentInterface::LayerMaskChanged);
        command.redoExec(data);
        QCOMPARE(maskChanged.count(), 1);
        QVERIFY(HistoryFixture::SamePixels(PaintMaskCopy(document, 1).Copy(changed), stroke));
        QCOMPARE(PaintMaskCopy(document, 1).GetColor(5, 5), original.GetColor(5, 5));
        command.undoExec(data);
        QVERIFY(HistoryFixture::SamePixels(PaintMaskCopy(document, 1), original));
        delete data;
    }

    void quickStepsAfterReadBack_data()
    {
        QTest::addColumn<bool>("jobHeld");
        QTest::newRow("job free to run") << false;
        QTest::newRow("job held") << true;
    }

    // Steps that follow each other faster than the job stores and frees the
    // data between them, once it was read back from its file. Held: every
    // pool thread is held, so the job waits for sure, and the steps
    // uncompress their images without a pool thread's help.
    void quickStepsAfterReadBack()
    {
        QFETCH(bool, jobHeld);
        HistoryFixture fixture;
        const QSize size(1000, 600);
        KLDocumentInterface* document = fixture.CreateWithLayer(size, 0);
        // Noise: its tiles span several pieces of the read.
        const PaintImage before = HistoryFixture::Noise(size, 5);
        const PaintImage after = HistoryFixture::Pattern(size, 6);
        auto stack = std::make_unique<KeloUndoStack>(nullptr);
        stack->setTemporaryFolder(QDir(m_dir.path()));
        LayerPaintCommandData* data = PaintStored(document, *stack, before, after);
        QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), after));
        QCOMPARE(HistoryFixture::UndoFiles(m_dir.path()).size(), 1);
        unsigned int layer = 0;
        QVERIFY(!data->GetLayerID(layer));
        {
            std::unique_ptr<PaintPoolHold> hold(jobHeld ? new PaintPoolHold : nullptr);
            for (int round = 0; round < 3; ++round)
            {
                stack->undo();
                QVERIFY(PaintStepDone(*stack));
                QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), before));
                stack->redo();
                QVERIFY(PaintStepDone(*stack));
                QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), after));
            }
            stack->undo();
            QVERIFY(PaintStepDone(*stack));
            QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), before));
            // Still in memory: the job has not run.
            if (jobHeld)
                QVERIFY(data->GetLayerID(layer));
        }
        if (jobHeld)
        {
            // Once the job has run, the next step reads the data back again.
            HistoryFixture::WaitForJobs();
            QVERIFY(!data->GetLayerID(layer));
            stack->redo();
            QVERIFY(PaintStepDone(*stack));
            QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), after));
        }
        // Gone with the stack while the job may still hold the data.
        stack.reset();
        QVERIFY(HistoryFixture::UndoFiles(m_dir.path()).isEmpty());
    }

    // Many steps of pictures that compress differently (noise, a pattern,
    // one colour), at places that do not line up with the tiles, each stored
    // in its file before the next: every undo and redo reads its step back
    // and gives the exact pixels of the state the test kept.
    void manyStepsRoundTripThroughTheirFiles()
    {
        HistoryFixture fixture;
        const QSize size(700, 500);
        KLDocumentInterface* document = fixture.CreateWithLayer(size, 0xFF204060);
        auto stack = std::make_unique<KeloUndoStack>(nullptr);
        stack->setTemporaryFolder(QDir(m_dir.path()));
        const QRect whole(QPoint(), size);
        std::vector<PaintImage> states{PaintLayerCopy(document, 1).Clone()};
        const int steps = 25;
        for (int i = 1; i <= steps; ++i)
        {
            const QRect changed(i * 37 % 300, i * 23 % 200, 260 + i * 5, 180 + i * 3);
            const PaintImage picture = i % 3 == 0   ? HistoryFixture::Noise(changed.size(), quint32(i))
                                       : i % 3 == 1 ? HistoryFixture::Pattern(changed.size(), quint32(i))
                                                    : HistoryFixture::Filled(changed.size(), 0xFF000000u + quint32(i));
            const PaintImage saved = states.back().Copy(changed);
            {
                KLDocumentLayerLockerForWrite locker(document, 1);
                BlendOn(picture, picture.GetRect(), 3, *document->GetLayerImage(1), changed, 1.0, false);
            }
            states.push_back(PaintLayerCopy(document, 1).Clone());
            auto* command = new LayerPaintCommand(document, false);
            command->SetCommandData(PaintData<LayerPaintCommandData>(1, whole, changed, saved, picture));
            stack->push(command);
            HistoryFixture::WaitForJobs();
        }
        QCOMPARE(HistoryFixture::UndoFiles(m_dir.path()).size(), steps);
        for (int i = steps; i > 0; --i)
        {
            stack->undo();
            QVERIFY2(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), states[size_t(i - 1)]),
                     qPrintable(QStringLiteral("undo of step %1").arg(i)));
            HistoryFixture::WaitForJobs();
        }
        for (int i = 1; i <= steps; ++i)
        {
            stack->redo();
            QVERIFY2(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), states[size_t(i)]),
                     qPrintable(QStringLiteral("redo of step %1").arg(i)));
            HistoryFixture::WaitForJobs();
        }
    }

    void damagedImageRefusesOnlyItsStep_data()
    {
        QTest::addColumn<bool>("undoDamaged");
        QTest::newRow("image before the change") << true;
        QTest::newRow("image after the change") << false;
    }

    // Read back from its file, the data uncompresses only the image its step
    // needs: damaged bytes of one image refuse that step, changing nothing,
    // while the other step still gives its exact pixels.
    void damagedImageRefusesOnlyItsStep()
    {
        QFETCH(bool, undoDamaged);
        HistoryFixture fixture;
        const QSize size(300, 200);
        const PaintImage before = HistoryFixture::Pattern(size, 3);
        const PaintImage after = HistoryFixture::Pattern(size, 4);
        KLDocumentInterface* document = fixture.CreateWithLayer(size, 0);
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = after;
        }
        const QRect whole(QPoint(), size);
        std::unique_ptr<LayerPaintCommandData> written(
            PaintData<LayerPaintCommandData>(1, whole, whole, before, after));
        CommandStreamFixture files(m_dir.path());
        bool ok = false;
        QByteArray bytes = files.WriteOut(*written, &ok);
        QVERIFY(ok);
        const QByteArray first = StoredImageRecord(before);
        QVERIFY(bytes.startsWith(first));
        const int tile = StoredTileAt(first, undoDamaged ? 0 : 1);
        for (int i = tile + 8; i < tile + 200; i += 3)
            bytes[i] = char(bytes[i] ^ 0x5a);

        LayerPaintCommandData data;
        QVERIFY(files.ReadBack(bytes, data));
        LayerPaintCommand command(document, true);
        const int state = document->GetDocumentState();
        command.undoExec(&data);
        if (undoDamaged)
        {
            QCOMPARE(document->GetDocumentState(), state);
            QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), after));
            return;
        }
        QCOMPARE(document->GetDocumentState(), state - 1);
        QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), before));
        command.redoExec(&data);
        QCOMPARE(document->GetDocumentState(), state - 1);
        QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), before));
    }

    void largeFileStepsChangeTheLayerOnceRead_data()
    {
        QTest::addColumn<bool>("redoAtOnce");
        QTest::addColumn<int>("damagedImage");
        // The damage: a length word of a tile past what a tile can pack to,
        // or else the compressed bytes of a tile.
        QTest::addColumn<bool>("damagedLength");
        QTest::addColumn<bool>("endsBefore");
        QTest::newRow("undo") << false << -1 << false << true;
        QTest::newRow("undo, then redo at once") << true << -1 << false << false;
        QTest::newRow("undo with its image damaged") << false << 0 << false << false;
        QTest::newRow("redo with its image damaged, after the undo") << true << 1 << false << true;
        QTest::newRow("undo with the other image's tiles damaged") << false << 1 << false << true;
        QTest::newRow("undo with a length in the other image damaged") << false << 1 << true << false;
        QTest::newRow("undo, then redo, with a length in the image before damaged") << true << 0 << true << false;
    }

    // A paint whose undo data file is large is read back on a worker: undo
    // returns with the layer unchanged and the old pixels arrive from the
    // event loop; a redo asked meanwhile follows the undo. Damaged bytes of
    // one image refuse only the step that needs it, the layer and the
    // document's state left as they were; a record whose form is damaged,
    // also in the image the step passes over, refuses every step.
    void largeFileStepsChangeTheLayerOnceRead()
    {
        QFETCH(bool, redoAtOnce);
        QFETCH(int, damagedImage);
        QFETCH(bool, damagedLength);
        QFETCH(bool, endsBefore);
        QTemporaryDir dir;
        HistoryFixture fixture;
        // Noise barely compresses: the two images fill a file past the size
        // that is read on a worker.
        const QSize size(1024, 640);
        const PaintImage before = HistoryFixture::Noise(size, 1);
        const PaintImage after = HistoryFixture::Noise(size, 2);
        KLDocumentInterface* document = fixture.CreateWithLayer(size, 0);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(dir.path()));
        PaintStored(document, stack, before, after);
        const QString file = LargeUndoFile(dir.path());
        QVERIFY(!file.isEmpty());
        if (damagedImage >= 0)
            QVERIFY(DamageStoredImage(file, StoredImageRecord(before), damagedImage, damagedLength));
        const int state = document->GetDocumentState();

        stack.undo();
        QVERIFY(stack.isStepPending());
        QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), after));
        if (redoAtOnce)
            stack.redo();
        QVERIFY(PaintStepDone(stack));
        QVERIFY(HistoryFixture::SamePixels(PaintLayerCopy(document, 1), endsBefore ? before : after));
        QCOMPARE(document->GetDocumentState(), endsBefore ? state - 1 : state);
    }

    void stackDestroyedWhileWritingLeavesNoFile()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(2000, 1500), 0xFF336699);
        auto stack = std::make_unique<KeloUndoStack>(nullptr);
        stack->setTemporaryFolder(QDir(m_dir.path()));
        for (int i = 0; i < 2; ++i)
        {
            auto* command = new LayerPaintCommand(document, false);
            command->SetCommandData(PaintData<LayerPaintCommandData>(
                1, QRect(0, 0, 2000, 1500), QRect(0, 0, 2000, 1500), HistoryFixture::Pattern(QSize(2000, 1500), i),
                HistoryFixture::Pattern(QSize(2000, 1500), 7 + i)));
            stack->push(command);
        }
        // The job is still compressing the first paint's tiles.
        stack.reset();
        QVERIFY(HistoryFixture::UndoFiles(m_dir.path()).isEmpty());
    }
};

VARNEX_TEST_MAIN(TestPaintCommands)
#include "tst_paintcommands.moc"
