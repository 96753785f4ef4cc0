// The scoped layer, channel and selection lock holders.

#include "DocumentFixture.h"
#include "KLDocumentLockers.h"

#include <QtCore/QSemaphore>

#include <atomic>

namespace
{
// Runs body on a pool thread; the future tells when it has finished.
template <class Body>
QFuture<void> OnOtherThread(Body body)
{
    // The callable itself is stored with the task, but what it captures by reference is not.
    // Callers therefore keep locals such as semaphores and documents alive until the future has
    // finished.
    return QtConcurrent::run(body);
}

// Waits for the future's end (a deadlock shows as false after 20 seconds).
bool Finishes(const QFuture<void>& future)
{
    if (future.isFinished())
        return true;
    QFutureWatcher<void> watcher;
    // The spy is attached before setFuture, so a task that ends right away cannot send its signal
    // unseen.
    QSignalSpy finished(&watcher, &QFutureWatcher<void>::finished);
    watcher.setFuture(future);
    // wait() runs an event loop, which the watcher needs to deliver its signal. The future is
    // asked again before and after, so a task that ended counts as finished even if no signal was
    // caught.
    return future.isFinished() || finished.wait(20000) || future.isFinished();
}
} // namespace

// Tests the scoped holders by letting pool threads compete with the test thread for one lock.
// Since a holder blocks its thread, each contested lock is taken through OnOtherThread, and
// Finishes turns a hang into a failed check. The slots go from plain sharing and exclusion over
// Unlock and Relock to layers and channels that move or vanish while held. Semaphores fix the
// order of the threads where it matters.
class TestDocumentLockers : public QObject
{
    Q_OBJECT

private slots:
    void readersShareAndAWriterWaitsForThem()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(4, 4), {1});
        std::atomic<int> readersHolding{0};
        std::atomic<int> readersAtWrite{-1};
        QSemaphore readersIn;
        QSemaphore releaseReaders;
        // The counter goes down while the lock is still held, as the locker is destroyed only at
        // the end of the lambda. A writer that gets the lock after both readers must therefore
        // read 0.
        auto reader = [&] {
            KLDocumentLayerLockerForRead locker(document, 1);
            ++readersHolding;
            readersIn.release();
            releaseReaders.acquire();
            --readersHolding;
        };
        QFuture<void> first = OnOtherThread(reader);
        QFuture<void> second = OnOtherThread(reader);
        // Both readers hold the lock at the same time.
        readersIn.acquire(2);
        QCOMPARE(readersHolding.load(), 2);
        // Released just before the writer asks for the lock, so the readers are let go only once
        // the writer's task is running.
        QSemaphore writerStarting;
        QFuture<void> writer = OnOtherThread([&] {
            writerStarting.release();
            KLDocumentLayerLockerForWrite locker(document, 1);
            readersAtWrite = readersHolding.load();
        });
        writerStarting.acquire();
        releaseReaders.release(2);
        QVERIFY(Finishes(first));
        QVERIFY(Finishes(second));
        QVERIFY(Finishes(writer));
        // The starting value -1 would show that the writer never stored anything; 2 or 1 would
        // show that it got in beside a reader.
        QCOMPARE(readersAtWrite.load(), 0);
    }

    void unlockAndRelockChangeTheStateOnce()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(4, 4), {1});
        {
            // The holder starts out locked, so the first Relock and the second Unlock find nothing
            // to do. If either reached the real lock, it would block this thread or release the
            // lock twice.
            KLDocumentLayerLockerForWrite locker(document, 1);
            locker.Relock();
            locker.Unlock();
            locker.Unlock();
            locker.Relock();
            locker.Unlock();
        }
        {
            KLDocumentLayerLockerForRead first(document, 1);
            first.Unlock();
        }
        // Nothing is left taken: a writer on another thread gets through.
        QFuture<void> writer = OnOtherThread([&] { KLDocumentLayerLockerForWrite locker(document, 1); });
        QVERIFY(Finishes(writer));
    }

    void compositeAndAdjustmentLocks()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(4, 4), {1});
        // Index 0 is the composite, whose lock is separate from that of layer 1. That is why the
        // reader of layer 1 gets through while the reader of index 0 has to wait.
        KLDocumentLayerLockerForWrite composite(document, 0);
        // The layer records stay readable while the composite is held.
        QFuture<void> reader = OnOtherThread([&] { KLDocumentLayerLockerForRead locker(document, 1); });
        QVERIFY(Finishes(reader));
        QFuture<void> compositeReader = OnOtherThread([&] { KLDocumentLayerLockerForRead locker(document, 0); });
        QVERIFY(!compositeReader.isFinished());
        composite.Unlock();
        QVERIFY(Finishes(compositeReader));
    }

    void holdersSurviveAReorder()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(4, 4), {1, 2});
        const QString held = document->GetLayerUID(1);
        KLDocumentLayerLockerForRead locker(document, 1);
        // The list names old indexes in their new order, so {0, 2, 1} puts the held layer at 2.
        // The reorder succeeds on the very thread that holds its read lock.
        QVERIFY(document->SetLayersSequence({0, 2, 1}));
        QCOMPARE(document->GetLayerIndex(held), 2);
        // The layer now at index 1 is free; the held one is still taken.
        QFuture<void> other = OnOtherThread([&] { KLDocumentLayerLockerForWrite writer(document, 1); });
        QVERIFY(Finishes(other));
        std::atomic<bool> heldWritten{false};
        QFuture<void> heldWriter = OnOtherThread([&] {
            KLDocumentLayerLockerForWrite writer(document, 2);
            heldWritten = true;
        });
        QVERIFY(!heldWritten.load());
        // The holder was built with index 1 but frees the layer that is now at 2, which lets
        // heldWriter go on. It follows the layer, not the index.
        locker.Unlock();
        QVERIFY(Finishes(heldWriter));
        QVERIFY(heldWritten.load());
        // Relock takes the same layer again, wherever it is now.
        locker.Relock();
        QFuture<void> again = OnOtherThread([&] { KLDocumentLayerLockerForWrite writer(document, 1); });
        QVERIFY(Finishes(again));
    }

    void aLayerDeletedWhileHeldIsReleasedByItsHolder()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(4, 4), {1, 2});
        // Kept in a unique_ptr so that the lock can be given back in the middle of the slot, once
        // the deletion is under way.
        auto locker = std::make_unique<KLDocumentLayerLockerForRead>(document, 1);
        QSemaphore deleting;
        // The deletion runs on a pool thread because this one still holds the layer. Waiting for
        // that lock here would never end.
        QFuture<void> remover = OnOtherThread([&] {
            deleting.release();
            document->DeleteLayer(1);
        });
        deleting.acquire();
        locker.reset();
        QVERIFY(Finishes(remover));
        // Composite, layer 1 and layer 2 made three; with the held one gone, the former layer 2
        // sits at index 1 and must be free to lock.
        QCOMPARE(document->GetLayersCount(), 2u);
        QFuture<void> writer = OnOtherThread([&] { KLDocumentLayerLockerForWrite w(document, 1); });
        QVERIFY(Finishes(writer));
    }

    void channelHoldersGiveTheirLockBack()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->AddChannel(QStringLiteral("A"), DocumentFixture::Filled(QSize(4, 4), 0xFF000000u));
        document->AddChannel(QStringLiteral("B"), DocumentFixture::Filled(QSize(4, 4), 0xFF000000u));
        {
            KLDocumentChannelLockerForWrite locker(document, 0);
            // Channel 1 stays readable meanwhile.
            QRect otherRect;
            QFuture<void> reader = OnOtherThread([&] { otherRect = document->GetChannelRect(1); });
            QVERIFY(Finishes(reader));
            QCOMPARE(otherRect, QRect(0, 0, 4, 4));
            // GetChannelRect takes the lock of its channel by itself, so it waits for the write
            // holder of channel 0 until the Unlock below.
            QFuture<void> blocked = OnOtherThread([&] { document->GetChannelRect(0); });
            QVERIFY(!blocked.isFinished());
            locker.Unlock();
            QVERIFY(Finishes(blocked));
            locker.Relock();
            // A channel inserted before the held one moves it to index 1.
            document->InsertChannel(QStringLiteral("C"), 0);
        }
        // Channel "A" moved from 0 to 1 while it was held. Both locks can be taken here only if
        // the holder released "A" itself and not whatever stood at index 0.
        KLDocumentChannelLockerForWrite again(document, 1);
        KLDocumentChannelLockerForRead other(document, 0);
        QCOMPARE(document->GetChannelName(1), QStringLiteral("A"));
    }

    void selectionHolders()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        {
            KLDocumentSelectionLockerForRead first(document);
            QFuture<void> reader = OnOtherThread([&] { KLDocumentSelectionLockerForRead second(document); });
            QVERIFY(Finishes(reader));
            first.Unlock();
            first.Unlock();
            first.Relock();
        }
        KLDocumentSelectionLockerForWrite writer(document);
        writer.Unlock();
        // The writer has to let go first, as setting the mask needs the selection for itself and
        // this same thread would otherwise block.
        document->SetSelectionMask(DocumentFixture::Filled(QSize(2, 2), 0xFF000000u), QPoint());
        writer.Relock();
    }
};

VARNEX_TEST_MAIN(TestDocumentLockers)
#include "tst_documentlockers.moc"
