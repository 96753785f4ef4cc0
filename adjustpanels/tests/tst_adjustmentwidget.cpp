// The settings widget base: when previews start (at once on a new image, 50
// ms after the last change, never bare or without an image), stale results
// never delivered and followed by one new run, the waits with and without
// cancelling, the progress dialog with its label and its cancel, an accept
// inside the pause, and the clearing, also while a preview runs.
#include "AdjustmentWidgetFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

namespace
{
// Differs as a whole word from 1, 2, 5 and 7, the results the tests expect, so a pixel copied from
// the source cannot pass for a computed one.
const quint32 WidgetTestSource = 0xFF102030u;

// For a widget in dialog mode this call already starts the first run, which then stays at the gate
// until a test releases it or the run is given up. The null selection and empty rectangle leave
// the image unrestricted.
void WidgetTestAttach(GateWidget& widget)
{
    widget.SetImage(AdjustmentWidgetFixture::Filled(300, 200, WidgetTestSource), KLAdjustmentWidget::Image(),
                    QPoint(), QRect());
}
} // namespace

class tst_AdjustmentWidget : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        // Declared ahead of the widgets, so it is destroyed after them.
        AdjustmentWidgetFixture fixture;
        GateWidget dialog(true);
        QVERIFY(dialog.findChild<QProgressBar*>(QStringLiteral("FILTERPROGRESS")));
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("m_pContent")));
        QVERIFY(dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons")));
        QCOMPARE(dialog.objectName(), QStringLiteral("AdjustmentDialogBase"));
        QCOMPARE(dialog.GetWidgetName(), QStringLiteral("Gate"));

        GateWidget bare(false);
        QVERIFY(!bare.findChild<QProgressBar*>());
        QCOMPARE(bare.GetWidgetName(), QStringLiteral("Gate"));
        QVERIFY(bare.property("objectName").toString().isEmpty());
    }

    void buttons()
    {
        AdjustmentWidgetFixture fixture;
        GateWidget widget(true);
        QSignalSpy ok(&widget, &KLAdjustmentWidget::Ok);
        QSignalSpy cancel(&widget, &KLAdjustmentWidget::Cancel);
        auto* box = widget.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"));
        // Three different buttons are clicked before anything is compared. Counts of exactly 1
        // therefore also show that no button sets off the action of another.
        box->button(QDialogButtonBox::Ok)->click();
        box->button(QDialogButtonBox::Cancel)->click();
        box->button(QDialogButtonBox::Reset)->click();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(widget.Resets(), 1);
    }

    void setImageStartsAtOnce()
    {
        AdjustmentWidgetFixture fixture;
        GateWidget widget(true);
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        QSignalSpy source(&widget, &KLAdjustmentWidget::SourceChanged);
        WidgetTestAttach(widget);
        // Compared before the event loop has turned, so the run must have been started inside
        // SetImage and not by a timer.
        QCOMPARE(widget.Starts(), 1);
        QCOMPARE(source.count(), 1);
        widget.gate.release();
        QVERIFY(ready.wait());
        // The pixels of a result carry the marker, which is 1 as long as a test sets no other. The
        // last pixel of the 300 x 200 image is read, so the result has to reach the far corner.
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(widget.AdjustedImage(), 299, 199), 1u);
        // The attached source keeps its pixels.
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(widget.SourceImage(), 0, 0), WidgetTestSource);
    }

    void changesStartNothing_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("attached");
        // Each row takes away one of the two conditions for a preview: the dialog form, then the
        // image.
        QTest::newRow("bare") << false << true;
        QTest::newRow("no image") << true << false;
    }

    void changesStartNothing()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, attached);
        AdjustmentWidgetFixture fixture;
        GateWidget widget(dialog);
        if (attached)
        {
            // Whatever attaching may have started is let through and its watcher is gone before
            // the starts are counted. Only the change sent below can then alter the number.
            WidgetTestAttach(widget);
            widget.gate.release();
            QTRY_VERIFY(widget.findChildren<QFutureWatcher<KLAdjustmentWidget::Image>*>().isEmpty());
        }
        const int before = widget.Starts();
        emit widget.DataChanged();
        // Three times the 50 ms pause, so a delayed start would have happened by now.
        QTest::qWait(150);
        QCOMPARE(widget.Starts(), before);
    }

    void threeChangesOneRun()
    {
        AdjustmentWidgetFixture fixture;
        GateWidget widget(true);
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        WidgetTestAttach(widget);
        widget.gate.release();
        QVERIFY(ready.wait());
        // ImageReady may arrive while the watcher of the run still exists. The changes must meet
        // an idle widget, or they would test the stale run case instead.
        QTRY_VERIFY(widget.findChildren<QFutureWatcher<KLAdjustmentWidget::Image>*>().isEmpty());

        QElapsedTimer clock;
        clock.start();
        widget.marker = 2;
        emit widget.DataChanged();
        emit widget.DataChanged();
        emit widget.DataChanged();
        // Still 1 directly after the three signals: a change by itself starts nothing
        // synchronously, it only sets the pause going.
        QCOMPARE(widget.Starts(), 1);
        QTRY_COMPARE(widget.Starts(), 2);
        // Five milliseconds below the pause, because a Qt timer may fire slightly early.
        QVERIFY(clock.elapsed() >= 45);
        widget.gate.release();
        QVERIFY(ready.wait());
        // More than two pauses long, so a second run caused by one of the three changes would show
        // up in the count.
        QTest::qWait(120);
        QCOMPARE(widget.Starts(), 2);
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(widget.AdjustedImage(), 0, 0), 2u);
    }

    void staleNeverDelivered()
    {
        AdjustmentWidgetFixture fixture;
        GateWidget widget(true);
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        WidgetTestAttach(widget);
        // The first run is still held at the gate with the old marker. Changing the marker and
        // announcing it makes that run stale.
        widget.marker = 2;
        emit widget.DataChanged();
        // The stale run stops by itself; exactly one new run follows.
        QTRY_COMPARE(widget.Starts(), 2);
        // The first permit of this test. It was not needed to get to the second start, so the
        // stale run ended without it and the permit serves the new run.
        widget.gate.release();
        QVERIFY(ready.wait());
        QCOMPARE(ready.count(), 1);
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(widget.AdjustedImage(), 0, 0), 2u);
        QTest::qWait(120);
        QCOMPARE(widget.Starts(), 2);
        QCOMPARE(ready.count(), 1);
    }

    // With nothing running, the wait answers true directly, with and without cancelling, and no
    // Finished follows. The short wait gives a queued signal the chance to appear.
    void waitWhileIdle()
    {
        AdjustmentWidgetFixture fixture;
        GateWidget widget(true);
        QSignalSpy finished(&widget, &KLAdjustmentWidget::Finished);
        QVERIFY(widget.WaitForProcessingFinished(false));
        QVERIFY(widget.WaitForProcessingFinished(true));
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
    }

    void waitCancelled()
    {
        AdjustmentWidgetFixture fixture(200);
        GateWidget widget(true);
        ProgressDialogCloser closer(ProgressDialogCloser::RejectIt, &widget);
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        QSignalSpy finished(&widget, &KLAdjustmentWidget::Finished);
        WidgetTestAttach(widget);
        QElapsedTimer clock;
        clock.start();
        // False means that the answer is still to come and will arrive through Finished. The
        // cancel flag is up as soon as the call returns.
        QVERIFY(!widget.WaitForProcessingFinished(true));
        QVERIFY(widget.IsCancelProcessing());
        // A second ask while the wait is pending is answered at once.
        QVERIFY(widget.WaitForProcessingFinished(true));
        QVERIFY(finished.wait(5000));
        // Ten milliseconds of slack below the 200 given to the fixture.
        QVERIFY(clock.elapsed() >= 190);
        QCOMPARE(finished.count(), 1);
        // A wait that asked for the cancelling itself reports 1 when the run has stopped, although
        // no image was delivered. Compare waitShowsProgress, where the user's cancel in the dialog
        // reports 0.
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QCOMPARE(closer.seen, 0);
        QCOMPARE(ready.count(), 0);
    }

    void waitShowsProgress_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("result");
        // The enum travels as an int, since a column type must be known to the Qt meta-type
        // system. The result is the argument expected from Finished.
        QTest::newRow("cancelled") << int(ProgressDialogCloser::RejectIt) << 0;
        QTest::newRow("ended") << int(ProgressDialogCloser::OpenGate) << 1;
    }

    void waitShowsProgress()
    {
        QFETCH(int, action);
        QFETCH(int, result);
        AdjustmentWidgetFixture fixture(100);
        GateWidget widget(true);
        ProgressDialogCloser closer(ProgressDialogCloser::Action(action), &widget);
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        QSignalSpy finished(&widget, &KLAdjustmentWidget::Finished);
        WidgetTestAttach(widget);
        QVERIFY(!widget.WaitForProcessingFinished(false));
        QVERIFY(finished.wait(10000));
        QCOMPARE(closer.seen, 1);
        QCOMPARE(closer.label, QStringLiteral("Gate:"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
        QCOMPARE(widget.IsCancelProcessing(), result == 0);
        // The result serves as the image count too: a cancelled run (0) delivers nothing, a run
        // let through the gate (1) delivers one image.
        QCOMPARE(ready.count(), result);
        QVERIFY(!QApplication::overrideCursor());
    }

    void acceptInsidePause()
    {
        AdjustmentWidgetFixture fixture(100);
        GateWidget widget(true);
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        QSignalSpy finished(&widget, &KLAdjustmentWidget::Finished);
        WidgetTestAttach(widget);
        widget.gate.release();
        QVERIFY(ready.wait());
        QTRY_VERIFY(widget.findChildren<QFutureWatcher<KLAdjustmentWidget::Image>*>().isEmpty());

        widget.marker = 7;
        emit widget.DataChanged();
        QVERIFY(!widget.WaitForProcessingFinished(false));
        // The wait does not sit out the pause after the change: the second run has started by the
        // time the call returns. Without that, an accept directly after a change would hand over
        // the image of marker 1 instead of 7.
        QCOMPARE(widget.Starts(), 2);
        widget.gate.release();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QCOMPARE(ready.count(), 2);
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(widget.AdjustedImage(), 0, 0), 7u);
    }

    void clearData()
    {
        AdjustmentWidgetFixture fixture;
        GateWidget widget(true);
        QSignalSpy source(&widget, &KLAdjustmentWidget::SourceChanged);
        WidgetTestAttach(widget);
        // The flag is raised while the run is at the gate, so that ClearData has something to take
        // back. The run is then let go and awaited, which keeps this test apart from
        // clearedWhileComputing.
        widget.SetCancelProcessing(true);
        widget.gate.release();
        QTRY_VERIFY(widget.findChildren<QFutureWatcher<KLAdjustmentWidget::Image>*>().isEmpty());
        widget.ClearData();
        QVERIFY(!widget.IsCancelProcessing());
        QCOMPARE(widget.SourceImage().GetWidth(), 0);
        QCOMPARE(widget.AdjustedImage().GetWidth(), 0);
        QCOMPARE(widget.Resets(), 1);
        // One signal for attaching the image and one for clearing it.
        QCOMPARE(source.count(), 2);
    }

    // Cleared while it computes: the run stops, its result is never taken,
    // its end starts nothing without a source, and a new source computes.
    void clearedWhileComputing()
    {
        AdjustmentWidgetFixture fixture;
        GateWidget widget(true);
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        WidgetTestAttach(widget);
        QCOMPARE(widget.Starts(), 1);
        widget.ClearData();
        // The gate has not been released here, so the watcher can disappear only if the run gave
        // up by itself. The start count below shows that its end did not bring on another one.
        QTRY_VERIFY(widget.findChildren<QFutureWatcher<KLAdjustmentWidget::Image>*>().isEmpty());
        QCOMPARE(widget.Starts(), 1);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(widget.AdjustedImage().GetWidth(), 0);

        widget.marker = 5;
        WidgetTestAttach(widget);
        QCOMPARE(widget.Starts(), 2);
        widget.gate.release();
        QVERIFY(ready.wait());
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(widget.AdjustedImage(), 299, 199), 5u);
    }

    // A raised cancel flag blocks even the immediate start on a new image. It has to be lowered
    // before previews run again, as ClearData does in the test above.
    void cancelledStartsNothing()
    {
        AdjustmentWidgetFixture fixture;
        GateWidget widget(true);
        widget.SetCancelProcessing(true);
        WidgetTestAttach(widget);
        QCOMPARE(widget.Starts(), 0);
    }
};

VARNEX_TEST_MAIN(tst_AdjustmentWidget)
#include "tst_adjustmentwidget.moc"
