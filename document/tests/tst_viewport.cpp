// The viewport and its renderer: the merged picture of base and selection,
// merges coalesced while one runs, attaching to and detaching from a mask, and
// the cases that leave nothing to show.

#include "ViewportFixture.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QSemaphore>

using namespace ViewportFixture;

namespace
{
// The renderer behind a viewport: its only direct child.
QObject* ViewportRenderer(KLViewport& viewport)
{
    // A count other than one yields null rather than a guess, so a further direct QObject child of
    // the viewport shows up as a failed check and no slot is invoked on the wrong object.
    const QList<QObject*> children = viewport.findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly);
    return children.size() == 1 ? children.first() : nullptr;
}

// Holds the one thread of the global pool until released.
class ViewportPoolHold
{
public:
    // Saves the pool's limit, lowers it to one and fills that one thread with a job that blocks on
    // m_gate. Work queued on the global pool afterwards cannot start until Release().
    ViewportPoolHold() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        m_job = QtConcurrent::run(
            [this]
            {
                m_entered.release();
                m_gate.acquire();
            });
        // Returns only once the job is running, so the thread is known to be taken before the test
        // queues anything behind it.
        m_entered.acquire();
    }
    // The job uses this object's semaphores through the captured pointer, so it has to end before
    // the members go. Release() waits for that, and the saved thread limit is put back afterwards.
    ~ViewportPoolHold()
    {
        Release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    void Release()
    {
        // A test may release early, and the destructor calls this again; the flag makes the second
        // call do nothing.
        if (m_released)
            return;
        m_released = true;
        m_gate.release();
        m_job.waitForFinished();
    }

private:
    int m_threads;
    QSemaphore m_entered;
    QSemaphore m_gate;
    QFuture<void> m_job;
    bool m_released = false;
};
} // namespace

// Most tests build a composed document, let Show() bring the viewport to a known state and then
// count ScreenChanged signals or compare pictures. Settle() comes before a check that depends on
// queued work, and a spy is created after it so that earlier merges are not counted.
class TestViewport : public QObject
{
    Q_OBJECT

private slots:
    void emptyUntilTheFirstPicture()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(QSize(30, 20)));
        QVERIFY(document);
        KLViewport viewport;
        QVERIFY(viewport.Screen().isNull());
        viewport.SetDocument(document);
        viewport.EnableSelectionAnts(true);
        viewport.SetSelectionShieldColor(Qt::red);
        // None of the viewport's own operations merges.
        QVERIFY(viewport.Screen().isNull());
        Show(viewport, document, QSize(30, 20), 1.0, QPoint(0, 0));
        QCOMPARE(viewport.Screen().size(), QSize(30, 20));
        // Taking the document away has to drop the picture already shown, and a scroll without a
        // document must not bring one back.
        viewport.SetDocument(nullptr);
        viewport.ScrollContents(QPoint(1, 1));
        Settle();
        QVERIFY(viewport.Screen().isNull());
    }

    void selectionOnlyWithAnts()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DocumentFixture::Filled(QSize(30, 20), 0xFFFF0000u));
        QVERIFY(document);
        Select(document, SelectionOf(QSize(10, 10), 255), QPoint(5, 5));
        KLViewport viewport;
        Show(viewport, document, QSize(30, 20), 1.0, QPoint(0, 0));
        const QImage base = ScreenImage(viewport);
        // The selection's corner lies at (5, 5), where an outline would run. With the ants off
        // that pixel still has the document's colour.
        QCOMPARE(Differing(base, 0xFFFF0000u).pixel(5, 5), 0u);
        QSignalSpy changed(&viewport, &KLViewport::ScreenChanged);
        viewport.EnableSelectionAnts(true);
        // Checked before any Settle(), so this covers only a signal sent from within the call
        // itself.
        QCOMPARE(changed.count(), 0);
        // The next selection picture is merged with the outline.
        emit document->SelectionChanged();
        Settle();
        QVERIFY(ScreenImage(viewport) != base);
        viewport.EnableSelectionAnts(false);
        emit document->SelectionChanged();
        Settle();
        QCOMPARE(ScreenImage(viewport), base);
    }

    void completionsDuringAMergeGiveOneMore_data()
    {
        QTest::addColumn<int>("completions");
        QTest::addColumn<int>("merges");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one") << 1 << 2;
        // The first merge is held back while three completions arrive: screen, selection, screen.
        // They collapse into a single further merge, which makes two in all and not four.
        QTest::newRow("three") << 3 << 2;
    }
    void completionsDuringAMergeGiveOneMore()
    {
        QFETCH(int, completions);
        QFETCH(int, merges);
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(QSize(30, 20)));
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, QSize(30, 20), 1.0, QPoint(0, 0));
        QObject* renderer = ViewportRenderer(viewport);
        QVERIFY(renderer);
        QSignalSpy changed(&viewport, &KLViewport::ScreenChanged);
        {
            // The merge waits in the pool behind the held thread while the
            // screens complete.
            ViewportPoolHold hold;
            // The slot is called by name through the meta-object. The renderer lives in this
            // thread, so the call is direct and the slot has returned before the next line runs.
            QVERIFY(QMetaObject::invokeMethod(renderer, "OnScreenComplete"));
            for (int i = 0; i < completions; ++i)
                QVERIFY(QMetaObject::invokeMethod(renderer, i % 2 ? "OnSelectionComplete" : "OnScreenComplete"));
            // Released by hand because the merges must finish inside Settle(), before the count
            // below is taken.
            hold.Release();
            Settle();
        }
        QCOMPARE(changed.count(), merges);
        QCOMPARE(viewport.Screen().size(), QSize(30, 20));
    }

    void attachedToAMask()
    {
        DocumentFixture fixture;
        const QSize documentSize(40, 30);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        QVERIFY(Recomposed(document, [&]
                           { document->CreateMask(1, DocumentFixture::Filled(documentSize, 0xFF000000u), false); }));
        KLViewport viewport;
        Show(viewport, document, QSize(40, 30), 1.0, QPoint(0, 0));
        viewport.AttachToMask(1);
        Settle();
        // The mask is filled with opaque black, yet the attached viewport shows white: full alpha
        // in the mask appears as 255 in each channel.
        QCOMPARE(ScreenImage(viewport).pixel(10, 10), qRgb(255, 255, 255));
        // Geometry reaches the mask screen only; the document screen gets it
        // when the viewport detaches.
        viewport.Resize(50, 35);
        viewport.Scale(2.0, QPoint(7, 3));
        // This position replaces the one passed to Scale(): the mapping checked after detaching
        // uses (9, 5), not (7, 3).
        viewport.ScrollContents(QPoint(9, 5));
        Settle();
        QCOMPARE(ScreenImage(viewport).size(), QSize(50, 35));
        QCOMPARE(ScreenImage(viewport).pixel(10, 10), qRgb(255, 255, 255));
        // A document completion merges nothing while attached.
        QSignalSpy changed(&viewport, &KLViewport::ScreenChanged);
        QObject* renderer = ViewportRenderer(viewport);
        QVERIFY(QMetaObject::invokeMethod(renderer, "OnScreenComplete"));
        Settle();
        QCOMPARE(changed.count(), 0);
        viewport.DetachFromMask();
        Settle();
        QString message;
        // The document screen was last drawn at scale 1.0 before attaching, so a match at scale
        // 2.0 shows that the geometry set in the meantime was handed over on detaching.
        QVERIFY2(FollowsMapping(ScreenImage(viewport), QPoint(9, 5), documentSize, 2.0, &message), qPrintable(message));
    }

    void anotherDocumentWhileAttached()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(QSize(30, 20)));
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, QSize(30, 20), 1.0, QPoint(0, 0));
        viewport.AttachToMask(1);
        Settle();
        QVERIFY(!viewport.Screen().isNull());
        // Still attached, to no document: nothing to show until detached.
        viewport.SetDocument(document);
        Settle();
        QVERIFY(viewport.Screen().isNull());
        QVERIFY(viewport.GetAttachedMaskLayer().isEmpty());
        viewport.DetachFromMask();
        Settle();
        QString message;
        QVERIFY2(FollowsMapping(ScreenImage(viewport), QPoint(0, 0), QSize(30, 20), 1.0, &message),
                 qPrintable(message));
    }

    void sameSelectionModeQueuesNothing()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(QSize(30, 20)));
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, QSize(30, 20), 1.0, QPoint(0, 0));
        QSignalSpy changed(&viewport, &KLViewport::ScreenChanged);
        // Relies on a new viewport starting in the ants mode, so this call changes nothing.
        viewport.SetSelectionMode(KLViewport::SelectionAntsMode);
        Settle();
        QCOMPARE(changed.count(), 0);
        viewport.SetSelectionMode(KLViewport::SelectionShieldMode);
        Settle();
        // The spy is not cleared in between, so the count of one covers both calls and belongs to
        // the switch to the shield mode alone.
        QCOMPARE(changed.count(), 1);
    }

    // There is no picture to compare here; the test passes if deleting a busy viewport neither
    // crashes nor hangs. The large document gives the jobs more work, making an overlap with the
    // deletion likelier.
    void destroyedWhileMerging()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(QSize(1200, 900)));
        QVERIFY(document);
        Select(document, SelectionOf(QSize(300, 200), 255), QPoint(100, 100));
        for (int round = 0; round < 3; ++round)
        {
            auto* viewport = new KLViewport;
            viewport->EnableSelectionAnts(true);
            viewport->SetDocument(document);
            viewport->Resize(700, 500);
            // The rounds use scales 0.5, 1.5 and 2.5 with horizontal positions 0, 13 and 26, so
            // the deletion is tried with the picture both reduced and enlarged.
            viewport->Scale(0.5 + round, QPoint(round * 13, 0));
            Settle();
            // Jobs of every screen and a merge are under way.
            emit document->CompositionChanged(QRect());
            emit document->SelectionChanged();
            viewport->ScrollContents(QPoint(40, 40));
            QVERIFY(QMetaObject::invokeMethod(ViewportRenderer(*viewport), "OnScreenComplete"));
            // No Settle() may come before this, or the jobs would be finished by the time the
            // viewport goes. The document outlives it and serves the next round.
            delete viewport;
        }
    }
};

VARNEX_TEST_MAIN(TestViewport)
#include "tst_viewport.moc"
