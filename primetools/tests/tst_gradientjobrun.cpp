// The gradient job while it runs: a second line released meanwhile first
// commits the earlier result, once, whether that job still waits in the pool
// or has ended with its signals undelivered; a view switched meanwhile keeps
// the step on the document and undo stack the job started for; a view that
// closes with its document meanwhile waits for the job; a job of an
// attached view without an undo stack changes the layer or mask at once; the
// busy dialog "Gradient:" after a second and its end. A blocked thread pool
// keeps a job waiting: a held layer lock would also hold the GUI thread's
// reads of the layer.
#include "GradientTestSupport.h"
#include "KeloAppKeyHook.h"
#include "PoolBlockerSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <memory>

namespace GradientJobRunTest
{
using namespace GradientTest;

const QSize RunCanvas(60, 40);
const QPointF RunAcrossFrom(2.5, 20.5);
const QPointF RunAcrossTo(57.5, 20.5);
const QPointF RunDownFrom(30.5, 2.5);
const QPointF RunDownTo(30.5, 37.5);

// The layer or mask as the job's result says it becomes.
TargetState RunPainted(const GradientPrivate::GradientJobResult& result)
{
    return {result.redoGeometry, PixelsOf(result.redoImage)};
}

// The bench with layer 1 picked and the tool active.
void RunReady(GradientBench& b)
{
    b.Pick(1);
    QVERIFY(b.Activate());
}
} // namespace GradientJobRunTest

namespace GradientJobRunTest
{
class tst_GradientJobRun : public QObject
{
    Q_OBJECT
private slots:
    void secondLineCommitsTheEarlierResultOnce_data()
    {
        QTest::addColumn<bool>("ended");
        QTest::newRow("earlier job waiting in the pool") << false;
        QTest::newRow("earlier job ended, its signals undelivered") << true;
    }
    void secondLineCommitsTheEarlierResultOnce()
    {
        QFETCH(bool, ended);
        GradientBench b(RunCanvas);
        RunReady(b);
        const TargetState before = ReadTarget(b.Document(), 1, false);
        std::unique_ptr<PoolBlocker> held(ended ? nullptr : new PoolBlocker);

        b.StartLine(RunAcrossFrom, RunAcrossTo);
        const TargetState first = RunPainted(b.d->PaintLayerJob(b.Request()));
        QVERIFY(b.made);
        b.EndLine(RunAcrossTo);
        if (ended)
            b.d->m_jobWatcher->waitForFinished();
        QCOMPARE(b.Stack()->count(), 0);

        b.StartLine(RunDownFrom, RunDownTo);
        b.EndLine(RunDownTo);
        // The earlier step is on the stack before the second job has run.
        QCOMPARE(b.Stack()->count(), 1);
        QCOMPARE(ReadTarget(b.Document(), 1, false), first);
        // Its late signals record nothing more.
        QCoreApplication::processEvents();
        if (!ended)
        {
            QCOMPARE(b.Stack()->count(), 1);
            QVERIFY(b.Document()->GetLockState());
            held->Release();
        }
        QVERIFY(b.WaitIdle());
        QCoreApplication::processEvents();
        QCOMPARE(b.Stack()->count(), 2);
        QCOMPARE(b.Stack()->text(0), QStringLiteral("Apply gradient"));
        QCOMPARE(b.Stack()->text(1), QStringLiteral("Apply gradient"));
        const TargetState second = ReadTarget(b.Document(), 1, false);
        QVERIFY(second.pixels != first.pixels);
        b.Stack()->undo();
        QCOMPARE(ReadTarget(b.Document(), 1, false), first);
        b.Stack()->undo();
        QCOMPARE(ReadTarget(b.Document(), 1, false), before);
        b.Stack()->redo();
        b.Stack()->redo();
        QCOMPARE(ReadTarget(b.Document(), 1, false), second);
    }

    // The view handle moves to another document while the job waits: the
    // step lands on the document and undo stack the job started for.
    void viewSwitchedWhileTheJobWaits()
    {
        GradientBench b(RunCanvas);
        RunReady(b);
        ViewToolMouse::ShownView other(b.fixture, RunCanvas, {0xFF00FF00u});
        KLDocumentInterface* document = b.Document();
        KeloUndoStack* stack = b.Stack();
        const TargetState before = ReadTarget(document, 1, false);
        const TargetState otherBefore = ReadTarget(other.document, 1, false);
        TargetState expected;
        {
            PoolBlocker held;
            b.StartLine(RunAcrossFrom, RunAcrossTo);
            expected = RunPainted(b.d->PaintLayerJob(b.Request()));
            b.EndLine(RunAcrossTo);
            QVERIFY(document->GetLockState());
            b.tool->SetDocumentView(nullptr);
            b.handle.SetWidget(other.widget.get());
            b.tool->SetDocumentView(&b.handle);
        }
        QVERIFY(b.WaitIdle());
        QCoreApplication::processEvents();
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->text(0), QStringLiteral("Apply gradient"));
        QCOMPARE(ReadTarget(document, 1, false), expected);
        QCOMPARE(other.View()->GetHistory()->count(), 0);
        QCOMPARE(ReadTarget(other.document, 1, false), otherBefore);
        QVERIFY(!other.document->GetLockState());
        stack->undo();
        QCOMPARE(ReadTarget(document, 1, false), before);
    }

    // The view closes, and gives its document away, while the job waits: the
    // job ends before the document goes, nothing is recorded anywhere and
    // nothing stays locked or switched off.
    void viewClosedWhileTheJobWaits()
    {
        GradientBench b(RunCanvas);
        RunReady(b);
        ViewToolMouse::ShownView other(b.fixture, RunCanvas, {0xFF00FF00u});
        const TargetState otherBefore = ReadTarget(other.document, 1, false);
        {
            PoolBlocker held;
            b.StartLine(RunAcrossFrom, RunAcrossTo);
            b.EndLine(RunAcrossTo);
            QVERIFY(!KeloAppKeyHook::instance()->IsAllShortcutsEnabled());
            b.tool->SetDocumentView(nullptr);
            b.handle.SetWidget(other.widget.get());
            b.tool->SetDocumentView(&b.handle);
            b.shown->widget.reset();
        }
        QTRY_VERIFY(b.d->m_idle && !QGuiApplication::overrideCursor());
        QCoreApplication::processEvents();
        QVERIFY(KeloAppKeyHook::instance()->IsAllShortcutsEnabled());
        QCOMPARE(other.View()->GetHistory()->count(), 0);
        QCOMPARE(ReadTarget(other.document, 1, false), otherBefore);
        QVERIFY(!other.document->GetLockState());
        // The handle's view lock is free: a new line on the other view paints.
        b.StartLine(RunDownFrom, RunDownTo);
        b.EndLine(RunDownTo);
        QVERIFY(QTest::qWaitFor([&] { return b.d->m_idle && !other.document->GetLockState(); }, VARNEX_TRY_TIMEOUT_MS));
        QCoreApplication::processEvents();
        QCOMPARE(other.View()->GetHistory()->count(), 1);
    }

    // A handle that shows no view has no undo stack: the job's change is
    // made at once and cannot be undone. (Without a view the job cannot tell
    // that a mask is picked, so only a layer can be painted this way.)
    void noUndoStack()
    {
        GradientBench b(RunCanvas);
        KLDocumentInterface* document = b.Document();
        b.Pick(1);
        GradientPrivate::GradientJobData data;
        data.layer = 1;
        data.rectangle = QRect(QPoint(0, 0), RunCanvas);
        data.brush = QBrush(QColor(0, 0, 0));
        data.document = document;
        b.handle.SetWidget(nullptr);
        b.d->StartJob(data);
        QVERIFY(b.WaitIdle());
        QCoreApplication::processEvents();
        QCOMPARE(ReadTarget(document, 1, false), (TargetState{QRect(QPoint(0, 0), RunCanvas),
                                                               PixelsOf(Plain(RunCanvas, 0xFF000000u))}));
        QCOMPARE(b.View()->GetHistory()->count(), 0);
    }

    // A job that outlasts a second swaps the wait cursor for the modal busy
    // dialog, which closes when the step is pushed.
    void busyDialogWhileAJobRuns()
    {
        GradientBench b(RunCanvas);
        RunReady(b);
        KLDocumentInterface* document = b.Document();
        PoolBlocker held;
        QElapsedTimer clock;
        clock.start();
        b.StartLine(RunAcrossFrom, RunAcrossTo);
        b.EndLine(RunAcrossTo);
        QVERIFY(document->GetLockState());
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(!b.d->m_progressDialog);

        struct Seen
        {
            qint64 after = -1;
            QString label;
            QList<int> range;
            bool cursorBack = false;
            bool held = false;
            QWidget* parent = nullptr;
        } seen;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<KLOperationProgressDlg*>(QApplication::activeModalWidget());
            if (!dialog || seen.after >= 0)
                return;
            seen.after = clock.elapsed();
            seen.label = dialog->GetProgressLabel();
            seen.range = {dialog->GetProgressMin(), dialog->GetProgressMax()};
            seen.cursorBack = !QGuiApplication::overrideCursor();
            seen.held = dialog == b.d->m_progressDialog;
            seen.parent = dialog->parentWidget();
            held.Release();
        });
        watch.start();
        QTRY_VERIFY(!document->GetLockState());
        watch.stop();
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(seen.after >= 950, qPrintable(QString::number(seen.after)));
        QCOMPARE(seen.label, QStringLiteral("Gradient:"));
        QCOMPARE(seen.range, QList<int>({0, 600}));
        QVERIFY(seen.cursorBack);
        QVERIFY(seen.held);
        QCOMPARE(seen.parent, static_cast<QWidget*>(b.View()));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!b.d->m_progressDialog);
        QVERIFY(b.d->m_idle);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(b.Stack()->count(), 1);
    }

    // The bar runs from 0 to 600 and starts over.
    void busyDialogSweeps()
    {
        GradientPrivate::GradientProgress dialog(nullptr, Qt::WindowFlags());
        QCOMPARE(dialog.GetProgressLabel(), QStringLiteral("Gradient:"));
        QCOMPARE(dialog.GetProgressMin(), 0);
        QCOMPARE(dialog.GetProgressMax(), 600);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QTRY_VERIFY(dialog.GetProgressPos() > 0);
        dialog.SetProgressPos(600);
        QTRY_VERIFY(dialog.GetProgressPos() < 600);
        // Wrapped to the start, not stepped back.
        QVERIFY2(dialog.GetProgressPos() < 10, qPrintable(QString::number(dialog.GetProgressPos())));
    }
};
} // namespace GradientJobRunTest

using GradientJobRunTest::tst_GradientJobRun;

VARNEX_TEST_MAIN(tst_GradientJobRun)
#include "tst_gradientjobrun.moc"
