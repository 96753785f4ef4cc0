// The filter settings widget base: its frame and buttons, previews started at
// once on a new image and 50 ms after the last change, stale results never
// delivered and followed by one new run, the waits of Accept and Reject around
// the progress time-out, the progress strip waking early, the progress dialog
// cancelled, an Ok inside the pause, a computation that throws, and the
// clearing.
#include "FilterWidgetFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

namespace
{
// Results of the gate widget carry its marker, a small number such as 1, 2 or 7, so a result pixel
// cannot be confused with this source colour.
const quint32 FilterBaseTestSource = 0xFF102030u;

// Gives the widget a source without mask or selection. The first computation starts at once and
// then stands at the gate until the test releases it or the widget stops it.
void FilterBaseAttach(GateFilterWidget& widget)
{
    widget.SetImage(FilterWidgetFixture::Filled(300, 200, FilterBaseTestSource), KLFilterWidget::Image(), QPoint(),
                    QRect());
}

// Whether a modal progress dialog is up now.
bool FilterBaseProgressShown()
{
    // With no modal widget, or one of another class, the cast gives null and the answer is false.
    return qobject_cast<KLOperationProgressDlg*>(QApplication::activeModalWidget()) != nullptr;
}
} // namespace

// Each test makes its own fixture, since the progress time-out differs between them. The fixture
// comes before the widget, so a widget on the stack is destroyed while the tile store still
// stands.
class tst_FilterWidgetBase : public QObject
{
    Q_OBJECT
private slots:
    void frame()
    {
        FilterWidgetFixture fixture;
        GateFilterWidget dialog(true);
        auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("FILTERPROGRESS"));
        QVERIFY(progress);
        // A thin strip without text, found by its object name; other tests read its enabled state
        // to tell whether it is awake.
        QCOMPARE(progress->maximumHeight(), 2);
        QVERIFY(!progress->isTextVisible());
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("m_pContent")));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"));
        QVERIFY(buttons);
        QCOMPARE(buttons->standardButtons(),
                 QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset);
        QCOMPARE(dialog.objectName(), QStringLiteral("FilterDialogBase"));
        QCOMPARE(dialog.size(), QSize(595, 168));
        QCOMPARE(dialog.GetWidgetName(), QStringLiteral("Gate"));

        // Without dialog mode no frame is built: no strip, no buttons and no object name, since
        // that name comes with the frame. The widget name does not depend on it.
        GateFilterWidget bare(false);
        QVERIFY(!bare.findChild<QProgressBar*>());
        QVERIFY(!bare.findChild<QDialogButtonBox*>());
        QCOMPARE(bare.GetWidgetName(), QStringLiteral("Gate"));
        QVERIFY(bare.objectName().isEmpty());
    }

    // Ok and Cancel leave the widget as signals, while Reset ends in the widget's own Reset, which
    // the gate widget counts.
    void buttons()
    {
        FilterWidgetFixture fixture;
        GateFilterWidget widget(true);
        QSignalSpy ok(&widget, &KLFilterWidgetBase::Ok);
        QSignalSpy cancel(&widget, &KLFilterWidgetBase::Cancel);
        auto* box = widget.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"));
        box->button(QDialogButtonBox::Ok)->click();
        box->button(QDialogButtonBox::Cancel)->click();
        box->button(QDialogButtonBox::Reset)->click();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(widget.Resets(), 1);
    }

    void images()
    {
        FilterWidgetFixture fixture;
        GateFilterWidget widget(true);
        QSignalSpy source(&widget, &KLFilterWidgetBase::SourceChanged);
        // The three images differ in width (40, 20 and 16) and the two offsets in value, so a mask
        // and a selection exchanged on the way would be noticed.
        const KLFilterWidget::Image layer = FilterWidgetFixture::Filled(40, 30, FilterBaseTestSource);
        const KLFilterWidget::Image mask = FilterWidgetFixture::Filled(20, 10, 0xFF000000u);
        const KLFilterWidget::Image selection = FilterWidgetFixture::Filled(16, 8, 0x80000000u);
        // The last argument is the mask type, read back as false below; the shorter form sets it
        // to true.
        widget.SetImage(layer, mask, selection, QPoint(3, 4), QPoint(5, 6), QRect(1, 1, 4, 4), false);
        QCOMPARE(widget.Starts(), 1);
        QCOMPARE(source.count(), 1);
        QCOMPARE(widget.GetMask().GetWidth(), 20);
        QCOMPARE(widget.GetSelection().GetWidth(), 16);
        QCOMPARE(widget.GetMaskOffset(), QPoint(3, 4));
        QCOMPARE(widget.GetSelectionOffset(), QPoint(5, 6));
        QCOMPARE(widget.GetSelectionBoundingRect(), QRect(1, 1, 4, 4));
        QVERIFY(!widget.GetMaskType());
        // Lets the run end and waits until its watcher is gone, so the second SetImage starts from
        // an idle widget.
        widget.gate.release();
        QTRY_VERIFY(!widget.findChild<QFutureWatcherBase*>());

        // The four-argument form drops the mask and sets the mask type.
        widget.SetImage(layer, selection, QPoint(7, 8), QRect());
        QCOMPARE(widget.GetMask().GetWidth(), 0);
        QVERIFY(widget.GetMaskType());
        QCOMPARE(widget.GetSelectionOffset(), QPoint(7, 8));
        // The offset (3, 4) of the first mask must not outlive that mask.
        QCOMPARE(widget.GetMaskOffset(), QPoint());
    }

    void staleRunsNeverDeliver()
    {
        FilterWidgetFixture fixture;
        GateFilterWidget widget(true);
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        // This first run stands at the gate throughout the burst, so what it would deliver is
        // stale by then.
        FilterBaseAttach(widget);
        QCOMPARE(widget.Starts(), 1);
        // A burst of changes during the run (a slider drag): one restart 50 ms
        // after the last, which stops the running computation.
        widget.marker = 2;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i)
            widget.Edit();
        // None of the five edits starts a run itself; they just put the start off.
        QCOMPARE(widget.Starts(), 1);
        QTRY_COMPARE(widget.Starts(), 2);
        // Allows for a coarse timer, which may fire up to 5 % early: 47.5 ms for a pause of 50.
        QVERIFY(clock.elapsed() >= 45);
        // One release is enough, because the first run was told to stop and leaves the gate
        // without it.
        widget.gate.release();
        QVERIFY(ready.wait());
        // Twice the pause, so a late delivery or a further restart would still show in the counts
        // below.
        QTest::qWait(100);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(widget.Starts(), 2);
        // The marker was set to 2 before the edits, so this pixel proves that the result belongs
        // to the second run.
        QCOMPARE(FilterWidgetFixture::PixelAt(widget.GetProcessingResult(), 0, 0), 2u);
    }

    void changesWithoutSourceStartNothing()
    {
        FilterWidgetFixture fixture;
        GateFilterWidget widget(true);
        widget.Edit();
        // More than twice the pause of 50 ms, so a start that was merely delayed would be seen.
        QTest::qWait(120);
        QCOMPARE(widget.Starts(), 0);
    }

    // Accept and reject around running computations, with the progress
    // time-out shortened to 300 ms.
    void waits_data()
    {
        // The expected return is true when nothing has to be waited for, and the caller may go on
        // at once. False means that Finished will follow; its argument is the expected number, and
        // -1 stands for no signal at all.
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("openGateAtOnce");
        QTest::addColumn<bool>("closer");
        QTest::addColumn<bool>("expectedReturn");
        QTest::addColumn<int>("expectedFinished");
        QTest::addColumn<bool>("expectedDialog");
        QTest::addColumn<int>("expectedReady");
        // The one ImageReady of the idle rows comes from the run completed before the wait.
        QTest::newRow("accept idle") << false << false << false << false << true << -1 << false << 1;
        QTest::newRow("reject idle") << false << true << false << false << true << -1 << false << 1;
        QTest::newRow("accept ends within time-out") << true << false << true << false << false << 1 << false << 1;
        // The gate stays shut here: the run ends because it is told to stop. It delivers no image,
        // yet Finished carries 1, since the wait itself was not broken off.
        QTest::newRow("reject cancels") << true << true << false << false << false << 1 << false << 0;
        // The gate is opened by the closer once the progress dialog is up, so the run is certain
        // to outlast the time-out.
        QTest::newRow("accept outlasts time-out") << true << false << false << true << false << 1 << true << 1;
    }

    void waits()
    {
        QFETCH(bool, running);
        QFETCH(bool, cancel);
        QFETCH(bool, openGateAtOnce);
        QFETCH(bool, closer);
        QFETCH(bool, expectedReturn);
        QFETCH(int, expectedFinished);
        QFETCH(bool, expectedDialog);
        QFETCH(int, expectedReady);

        FilterWidgetFixture fixture(300);
        GateFilterWidget widget(true);
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        QSignalSpy finished(&widget, &KLFilterWidgetBase::Finished);
        FilterBaseAttach(widget);
        if (!running)
        {
            // Brings the widget to rest: result delivered and watcher gone, or the wait would
            // still find a run.
            widget.gate.release();
            QVERIFY(ready.wait());
            QTRY_VERIFY(!widget.findChild<QFutureWatcherBase*>());
        }
        // Set up before the wait, as the dialog appears while the wait is on. In the other rows it
        // stays null, which the checks below allow for.
        std::unique_ptr<FilterProgressCloser> watch;
        if (closer)
            watch = std::make_unique<FilterProgressCloser>(FilterProgressCloser::OpenGate, &widget);
        QElapsedTimer clock;
        clock.start();
        // When the gate is opened at once, that happens after this call has returned, so the call
        // must not block until the run ends.
        QCOMPARE(widget.WaitForProcessingFinished(cancel), expectedReturn);
        if (openGateAtOnce)
            widget.gate.release();
        if (expectedFinished < 0)
        {
            // Longer than the time-out of 300 ms, so a Finished sent when it expires would be
            // counted.
            QTest::qWait(400);
            QCOMPARE(finished.count(), 0);
        }
        else
        {
            QVERIFY(finished.wait(5000));
            QCOMPARE(finished.first().first().toInt(), expectedFinished);
            // Finished never comes before the time-out (a coarse timer, 5 %
            // early at most), also when the run ends sooner.
            QVERIFY(clock.elapsed() >= 280);
        }
        QCOMPARE(watch ? watch->seen > 0 : false, expectedDialog);
        if (watch)
            QCOMPARE(watch->label, QStringLiteral("Gate:"));
        // Rejecting a running computation gives 0: its image is dropped and not delivered late.
        QCOMPARE(ready.count(), expectedReady);
        QVERIFY(!FilterBaseProgressShown());
        // An override cursor acts on the whole application, so one left behind would outlast the
        // wait.
        QVERIFY(!QApplication::overrideCursor());
    }

    void progressDialogCancelled()
    {
        // The gate is not opened in this test. The dialog appears after 200 ms, the closer rejects
        // it, and the run ends by being told to stop.
        FilterWidgetFixture fixture(200);
        GateFilterWidget widget(true);
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        QSignalSpy finished(&widget, &KLFilterWidgetBase::Finished);
        FilterBaseAttach(widget);
        FilterProgressCloser closer(FilterProgressCloser::RejectIt, &widget);
        QVERIFY(!widget.WaitForProcessingFinished(false));
        QVERIFY(finished.wait(5000));
        // 0 tells the caller that the user broke off the wait; a wait that ran its course gives 1.
        QCOMPARE(finished.first().first().toInt(), 0);
        QCOMPARE(closer.seen, 1);
        // The flag outlasts the wait and is cleared by ClearData below.
        QVERIFY(widget.IsCancelProcessing());
        // The stopped run is waited for, and its result never taken.
        QVERIFY(!widget.findChild<QFutureWatcherBase*>() || widget.Starts() == 1);
        QTest::qWait(50);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(widget.Starts(), 1);
        // Cleared, it computes again.
        widget.ClearData();
        QVERIFY(!widget.IsCancelProcessing());
    }

    void okInsideThePause()
    {
        FilterWidgetFixture fixture(100);
        GateFilterWidget widget(true);
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        QSignalSpy finished(&widget, &KLFilterWidgetBase::Finished);
        FilterBaseAttach(widget);
        // A first preview with marker 1 is finished, so the widget is idle when the edit comes.
        widget.gate.release();
        QVERIFY(ready.wait());
        QTRY_VERIFY(!widget.findChild<QFutureWatcherBase*>());
        // Ok 10 ms after an edit: the pending change is computed and waited for.
        widget.marker = 7;
        widget.Edit();
        // Well inside the pause of 50 ms: no run exists yet, but a change is pending.
        QTest::qWait(10);
        // True would mean nothing to wait for, and the caller would accept the older preview.
        QVERIFY(!widget.WaitForProcessingFinished(false));
        // Checked without returning to the event loop, so the run was started by the wait itself
        // and not by the timer.
        QCOMPARE(widget.Starts(), 2);
        // The second run stands at the gate as the first did and needs a release of its own.
        widget.gate.release();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().toInt(), 1);
        // 7 is the marker set with the edit; the older preview would show 1.
        QCOMPARE(FilterWidgetFixture::PixelAt(widget.GetProcessingResult(), 5, 5), 7u);
        // The paused restart does not run again afterwards.
        QTest::qWait(100);
        QCOMPARE(widget.Starts(), 2);
    }

    void throwingComputationDuringAWait()
    {
        FilterWidgetFixture fixture(100);
        GateFilterWidget widget(true);
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        QSignalSpy finished(&widget, &KLFilterWidgetBase::Finished);
        FilterBaseAttach(widget);
        widget.gate.release();
        QVERIFY(ready.wait());
        QTRY_VERIFY(!widget.findChild<QFutureWatcherBase*>());
        // A valid older preview has to exist first, or the empty result at the end would prove
        // nothing.
        QCOMPARE(FilterWidgetFixture::PixelAt(widget.GetProcessingResult(), 0, 0), 1u);

        // Set before the edit, so the second run is the one that throws.
        widget.throwing = true;
        widget.marker = 3;
        widget.Edit();
        // Here the run has already started when the wait begins, unlike in okInsideThePause.
        QTRY_COMPARE(widget.Starts(), 2);
        FilterProgressCloser closer(FilterProgressCloser::OpenGate, &widget);
        QVERIFY(!widget.WaitForProcessingFinished(false));
        QVERIFY(finished.wait(5000));
        // A failed run still ends the wait with 1, so this number says that the wait is over, not
        // that an image exists.
        QCOMPARE(finished.first().first().toInt(), 1);
        // No result for the accepted values: the older preview does not pass for it.
        QCOMPARE(ready.count(), 1);
        // Width 0 is how the caller can tell that there is no image to take.
        QCOMPARE(widget.GetProcessingResult().GetWidth(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A preview's progress strip wakes while the computation still runs,
    // sooner than the application's progress time-out.
    void progressStripWakesForASlowPreview()
    {
        FilterWidgetFixture fixture;
        // -1 takes away the shortened time-out, so the next two checks see the ordinary values:
        // 300 ms for previews, and more than that for the application.
        KLOperationWidgetTiming::SetProgressTimeout(-1);
        QCOMPARE(KLOperationWidgetTiming::PreviewProgressTimeout(), 300);
        QVERIFY(KLOperationWidgetTiming::PreviewProgressTimeout() < KLOperationWidgetTiming::ProgressTimeout());
        GateFilterWidget widget(true);
        auto* progress = widget.findChild<QProgressBar*>(QStringLiteral("FILTERPROGRESS"));
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        FilterBaseAttach(widget);
        widget.gate.release();
        QVERIFY(ready.wait());
        // The strip is asleep while disabled. The first run has to leave it so, or the waking
        // below could not be seen.
        QTRY_VERIFY(!progress->isEnabled());
        // The next computation is held at the gate: only the timer wakes the strip.
        emit widget.DataChanged();
        // The strip has to wake after the pause of 50 ms and the preview time-out of 300 ms, well
        // within the five seconds of the retrying check.
        QTRY_VERIFY(progress->isEnabled());
        // Still the one result from before, so the strip woke during the run and not at its end.
        QCOMPARE(ready.count(), 1);
        widget.gate.release();
        QVERIFY(ready.wait());
        QTRY_VERIFY(!progress->isEnabled());
        KLOperationWidgetTiming::SetProgressTimeout(100);
        // A time-out set below 300 ms holds for previews too.
        QCOMPARE(KLOperationWidgetTiming::PreviewProgressTimeout(), 100);
    }

    void clearData()
    {
        FilterWidgetFixture fixture;
        GateFilterWidget widget(true);
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        QSignalSpy source(&widget, &KLFilterWidgetBase::SourceChanged);
        FilterBaseAttach(widget);
        widget.gate.release();
        QVERIFY(ready.wait());
        // Set by hand, so that ClearData is seen to clear it.
        widget.SetCancelProcessing(true);
        widget.ClearData();
        QCOMPARE(widget.SourceImage().GetWidth(), 0);
        QCOMPARE(widget.GetProcessingResult().GetWidth(), 0);
        QVERIFY(!widget.IsCancelProcessing());
        // The single reset comes from ClearData, as no button is clicked here.
        QCOMPARE(widget.Resets(), 1);
        // One signal for the image attached and one for its removal.
        QCOMPARE(source.count(), 2);
    }

    void destroyedWhileComputing()
    {
        FilterWidgetFixture fixture;
        // A plain pointer, because the moment of deletion is what this test is about.
        auto* widget = new GateFilterWidget(true);
        FilterBaseAttach(*widget);
        QCOMPARE(widget->Starts(), 1);
        // The run is told to stop and waited for; ASan sees no use after free.
        delete widget;
        // Runs the event loop briefly, so anything still queued for the deleted widget would turn
        // up within this test.
        QTest::qWait(20);
    }
};

VARNEX_TEST_MAIN(tst_FilterWidgetBase)
#include "tst_filterwidgetbase.moc"
