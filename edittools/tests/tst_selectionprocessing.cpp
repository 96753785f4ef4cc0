// The selection processing: the worker's mask and bounds for shapes inside,
// across and outside the document, with and without feather, its progress
// signals and its stop between two steps; the progress dialog cancelled
// while the worker runs; and a row whose worker outlasts two click timer
// intervals, recorded once.
#include "KLOperationProgressDlg.h"
#include "OpenTestSupport.h"
#include "SelectionToolTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <atomic>

namespace
{
using SelectionToolTest::SelectedAlpha;
using SelectionToolTest::ToolFixture;

// Rejects the first progress dialog it sees.
class ProcessingCanceller
{
public:
    ProcessingCanceller()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            auto* dialog = qobject_cast<KLOperationProgressDlg*>(QApplication::activeModalWidget());
            if (!dialog || cancelled)
                return;
            cancelled = true;
            dialog->Reject();
        });
        m_timer.start();
    }
    bool cancelled = false;

private:
    QTimer m_timer;
};

QPainterPath ProcessingRect(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}
} // namespace

class tst_SelectionProcessing : public QObject
{
    Q_OBJECT
private slots:
    void worker_data()
    {
        QTest::addColumn<QRectF>("shape");
        QTest::addColumn<int>("feather");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<int>("steps");
        QTest::newRow("inside") << QRectF(10, 10, 20, 10) << 0 << QRect(10, 10, 20, 10) << 1;
        QTest::newRow("feather margin") << QRectF(20, 20, 10, 10) << 2 << QRect(13, 13, 24, 24) << 1 + 3 * 48;
        QTest::newRow("margin clipped") << QRectF(1, 1, 10, 10) << 2 << QRect(0, 0, 18, 18) << 1 + 3 * 36;
        QTest::newRow("across the edge") << QRectF(50, 40, 40, 40) << 0 << QRect(50, 40, 14, 8) << 1;
        QTest::newRow("outside") << QRectF(100, 100, 5, 5) << 0 << QRect() << 1;
        QTest::newRow("empty path") << QRectF() << 0 << QRect() << 1;
    }
    void worker()
    {
        QFETCH(QRectF, shape);
        QFETCH(int, feather);
        QFETCH(QRect, bounds);
        QFETCH(int, steps);
        ToolFixture f;
        std::atomic<int> cancel(0);
        QRect written(1, 2, 3, 4);
        VNSelectionTool::ProcessingData data(&cancel);
        data.path = shape.isNull() ? QPainterPath() : ProcessingRect(shape);
        data.feather = feather;
        data.width = 64;
        data.height = 48;
        data.bounds = &written;
        QSignalSpy range(&f.tool, &VNSelectionTool::ProcessingRange);
        QSignalSpy value(&f.tool, &VNSelectionTool::ProcessingValue);
        const VNSelectionTool::Mask mask = f.tool.ProcessSelection(data);
        QCOMPARE(range.count(), 1);
        QCOMPARE(range.at(0).at(1).toInt(), steps);
        QCOMPARE(value.count(), steps);
        QCOMPARE(value.last().at(0).toInt(), steps);
        if (bounds.isNull())
        {
            QVERIFY(mask.IsEmpty());
            QVERIFY(written.isEmpty());
            return;
        }
        QCOMPARE(written, bounds);
        QCOMPARE(mask.GetSize(), bounds.size());
        const QPoint inside = shape.center().toPoint() - bounds.topLeft();
        if (QRect(QPoint(), bounds.size()).contains(inside))
            QVERIFY(mask.GetColor(inside).a > (feather ? 127 : 254));
    }

    // A flag already set stops the worker before its first step.
    void workerStops()
    {
        ToolFixture f;
        std::atomic<int> cancel(1);
        VNSelectionTool::ProcessingData data(&cancel);
        data.path = ProcessingRect(QRectF(10, 10, 20, 20));
        data.width = 64;
        data.height = 48;
        QSignalSpy value(&f.tool, &VNSelectionTool::ProcessingValue);
        const VNSelectionTool::Mask mask = f.tool.ProcessSelection(data);
        QCOMPARE(value.count(), 0);
        QCOMPARE(int(mask.GetColor(5, 5).a), 0);
    }

    // Cancelling the progress dialog while the worker runs records nothing
    // and leaves the selection and the lock as they were.
    void cancelledDialog()
    {
        ToolFixture f;
        f.Document()->SetSize(QSize(3000, 2000));
        SelectionToolTest::SetSelection(f.Document(), QRect(0, 0, 5, 5), 255);
        f.tool.GetOptions()->SetFeather(120);
        ProcessingCanceller canceller;
        f.Press(QPointF(100, 100));
        f.Drag(QPointF(2900, 1900));
        f.Release(QPointF(2900, 1900));
        QVERIFY(canceller.cancelled);
        QCOMPARE(f.tool.GetState(), 0);
        QCOMPARE(f.History()->count(), 0);
        QCOMPARE(SelectedAlpha(f.Document(), 2, 2), 255);
        QCOMPARE(SelectedAlpha(f.Document(), 1000, 1000), 0);
        QVERIFY(!f.Document()->GetLockState());
    }

    // The click timer keeps running while the row is applied; its ticks
    // during the work end nothing a second time. A row of one pixel
    // feathered that much keeps nothing: its warning comes once.
    void slowRowRecordedOnce()
    {
        OpenTest::BoxAnswerer boxes;
        ToolFixture f;
        f.Document()->SetSize(QSize(2500, 1800));
        f.tool.GetOptions()->SetFeather(150);
        f.tool.GetWidget()->SelectHorizontal();
        f.Click(QPointF(30, 900));
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QCOMPARE(f.tool.GetState(), 0);
        QTest::qWait(3 * QApplication::doubleClickInterval());
        QCOMPARE(f.History()->count(), 1);
        QCOMPARE(f.History()->undoText(), QStringLiteral("Apply horizontal selection"));
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().startsWith(QStringLiteral("Varnex|Warning. No pixels")));
        QVERIFY(!f.Document()->GetLockState());
        QVERIFY(!f.Document()->HasSelection());
    }
};

VARNEX_TEST_MAIN(tst_SelectionProcessing)
#include "tst_selectionprocessing.moc"
