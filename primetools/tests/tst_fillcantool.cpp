// The fill can from the press to the undo step on a shown document: the
// target rule with its cursor and boxes, which presses start a fill, the
// running state (document lock, shortcuts, wait cursor, the busy dialog after
// a second), presses piling up, the view switched, the tool deactivated or
// destroyed and the view closed while a fill runs, and the blend-mode
// shortcuts made on activation. A blocked thread pool keeps a fill waiting
// (a held layer lock would also hold the GUI thread's reads of the layer's
// properties).
#include "DocumentFixture.h"
#include "FillCanTestSupport.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "PoolBlockerSupport.h"
#include "SelectionClipboardTestSupport.h"

#include <QtCore/QElapsedTimer>

namespace FillCanToolTest
{
using FillCanTest::FillCanBench;
using FillCanTest::Plain;
using FillCanTest::ReadTarget;
using SelectionClipboardTest::BoxAnswerer;

constexpr quint32 kToolRed = 0xFFFF0000u;
constexpr quint32 kToolBlack = 0xFF000000u;

bool ShortcutsOn()
{
    return KeloAppKeyHook::instance()->IsAllShortcutsEnabled();
}

int ShortcutCount(FillCanBench& bench)
{
    return bench.tool->GetToolBar()->findChildren<KLShortcut*>().size();
}
} // namespace FillCanToolTest

using FillCanToolTest::kToolRed;
using FillCanToolTest::kToolBlack;
using FillCanToolTest::ShortcutsOn;
using FillCanToolTest::ShortcutCount;
using FillCanToolTest::FillCanBench;

class tst_FillCanTool : public QObject
{
    Q_OBJECT
private slots:
    void targets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<bool>("mask");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("box");

        const QString locked = QStringLiteral("Varnex|Cannot fill. Layer is locked.");
        const QString text = QStringLiteral("Varnex|Cannot rasterize. Pixel data are not editable.");
        QTest::newRow("raster") << QStringLiteral("raster") << 0u << false << 1 << 0 << QString();
        QTest::newRow("transparent pixels locked") << QStringLiteral("raster") << 1u << false << 1 << 0 << QString();
        QTest::newRow("image pixels locked") << QStringLiteral("raster") << 2u << false << 1 << 10 << locked;
        QTest::newRow("position locked") << QStringLiteral("raster") << 4u << false << 1 << 0 << QString();
        QTest::newRow("all locked") << QStringLiteral("raster") << 8u << false << 1 << 10 << locked;
        QTest::newRow("mask, image pixels locked") << QStringLiteral("raster") << 2u << true << 1 << 0 << QString();
        QTest::newRow("mask, all locked") << QStringLiteral("raster") << 8u << true << 1 << 10 << locked;
        QTest::newRow("text layer") << QStringLiteral("text") << 0u << false << 1 << 20 << text;
        QTest::newRow("text layer's mask") << QStringLiteral("text") << 0u << true << 1 << 0 << QString();
        QTest::newRow("no layer picked") << QStringLiteral("raster") << 0u << false << 0 << -1 << QString();
        QTest::newRow("two layers picked") << QStringLiteral("raster") << 0u << false << 2 << -1 << QString();
    }

    // The code decides the cursor over the view and what a press does.
    void targets()
    {
        QFETCH(QString, kind);
        QFETCH(uint, flags);
        QFETCH(bool, mask);
        QFETCH(int, rows);
        QFETCH(int, code);
        QFETCH(QString, box);

        FillCanBench bench(QSize(10, 8), {kToolRed, kToolRed});
        KLDocumentInterface* document = bench.Document();
        if (kind == QLatin1String("text"))
        {
            QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
            QCOMPARE(int(document->GetLayerType(1)), 1);
        }
        QVERIFY(document->CreateMask(1, FillCanTest::Plain(QSize(10, 8), 0x00000000u), false));
        if (flags != 0)
            QVERIFY(document->SetLockFlags(1, flags));
        bench.Pick(1, mask);
        QItemSelectionModel* selection = bench.View()->GetLayerSelection();
        if (rows == 0)
            selection->clearSelection();
        if (rows == 2)
            selection->select(selection->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Activation over the view sets the cursor of the target.
        QCursor::setPos(bench.shown->View()->mapToGlobal(bench.shown->View()->rect().center()));
        QVERIFY(bench.Activate());
        QCOMPARE(bench.tool->CheckFillTarget(), code);
        const Qt::CursorShape shape = bench.handle.GetCursor().shape();
        QCOMPARE(shape, code == 0 ? Qt::BitmapCursor : Qt::ForbiddenCursor);

        const FillCanTest::TargetState before = FillCanTest::ReadTarget(document, 1, mask);
        SelectionClipboardTest::BoxAnswerer answerer;
        QVERIFY(bench.PressAndWait(QPointF(1.5, 1.5)));
        QTRY_COMPARE(answerer.boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(bench.Stack()->count(), code == 0 ? 1 : 0);
        if (code != 0)
            QVERIFY(FillCanTest::ReadTarget(document, 1, mask) == before);
    }

    void presses_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("box");

        const QString failed = QStringLiteral("Operation error|Cannot fill. Unexpected error occurred.");
        QTest::newRow("left, inside") << int(Qt::LeftButton) << QPointF(3.5, 2.5) << 1 << QString();
        QTest::newRow("left on the top-left corner") << int(Qt::LeftButton) << QPointF(0, 0) << 1 << QString();
        QTest::newRow("right") << int(Qt::RightButton) << QPointF(3.5, 2.5) << 0 << QString();
        QTest::newRow("left and right") << int(Qt::LeftButton | Qt::RightButton) << QPointF(3.5, 2.5) << 0
                                        << QString();
        QTest::newRow("left, outside on the left") << int(Qt::LeftButton) << QPointF(-0.5, 2) << 0 << QString();
        QTest::newRow("left, outside below") << int(Qt::LeftButton) << QPointF(3, 8.5) << 0 << QString();
        QTest::newRow("left on the right edge") << int(Qt::LeftButton) << QPointF(10, 2) << 0 << failed;
        QTest::newRow("left on the bottom edge") << int(Qt::LeftButton) << QPointF(3, 8) << 0 << failed;
    }

    // Only the left button alone on the document starts a fill; a press on
    // the right or bottom edge starts one that fails and says so.
    void presses()
    {
        QFETCH(int, buttons);
        QFETCH(QPointF, at);
        QFETCH(int, steps);
        QFETCH(QString, box);

        FillCanBench bench;
        QVERIFY(bench.Activate());
        bench.Pick(1);
        const FillCanTest::TargetState before = FillCanTest::ReadTarget(bench.Document(), 1, false);
        SelectionClipboardTest::BoxAnswerer answerer;
        bench.tool->OnMousePressSlot(at, Qt::MouseButtons(buttons));
        QTRY_VERIFY(!bench.Document()->GetLockState() && !QGuiApplication::overrideCursor());
        QTRY_COMPARE(answerer.boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(bench.Stack()->count(), steps);
        QCOMPARE(ShortcutsOn(), true);
        if (steps == 0)
            QVERIFY(FillCanTest::ReadTarget(bench.Document(), 1, false) == before);
        else
            QCOMPARE(FillCanTest::PixelAt(FillCanTest::ReadTarget(bench.Document(), 1, false), QPoint(9, 7)), kToolBlack);
    }

    // Without a view there is no target: the cursor forbids and a press
    // does nothing.
    void withoutView()
    {
        FillCanBench bench;
        bench.Retarget(nullptr);
        QCOMPARE(bench.tool->CheckFillTarget(), -1);
        bench.tool->OnMousePressSlot(QPointF(1.5, 1.5), Qt::LeftButton);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(bench.Stack()->count(), 0);
        QVERIFY(!bench.Document()->GetLockState());
    }

    // Without the theme's bucket picture the cross stands in.
    void missingThemePicture()
    {
        FillCanBench bench;
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QDir::setSearchPaths(QStringLiteral("theme"), {empty.path()});
        QVERIFY(bench.Activate());
        bench.Pick(1);
        QCOMPARE(bench.handle.GetCursor().shape(), Qt::CrossCursor);
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
    }

    // A null pattern starts nothing.
    void patternWithoutImage()
    {
        FillCanBench bench;
        QVERIFY(bench.Activate());
        bench.Pick(1);
        bench.Setting<QComboBox>("m_pFillModeCmb")->setCurrentIndex(1);
        bench.tool->OnMousePressSlot(QPointF(1.5, 1.5), Qt::LeftButton);
        QVERIFY(!bench.Document()->GetLockState());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(bench.Stack()->count(), 0);
    }

    // While a fill runs the tool holds the document lock, the application's
    // shortcuts are off and the wait cursor shows; after a second the busy
    // dialog takes over from the cursor and closes when the step is pushed.
    void runningWithProgress()
    {
        FillCanBench bench;
        QVERIFY(bench.Activate());
        bench.Pick(1);
        KLDocumentInterface* document = bench.Document();
        PoolBlocker held;
        QElapsedTimer clock;
        clock.start();
        bench.tool->OnMousePressSlot(QPointF(1.5, 1.5), Qt::LeftButton);
        QVERIFY(document->GetLockState());
        QVERIFY(!ShortcutsOn());
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

        QString label;
        QList<int> range;
        qint64 shownAfter = -1;
        bool cursorBack = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<KLOperationProgressDlg*>(QApplication::activeModalWidget());
            if (!dialog || shownAfter >= 0)
                return;
            shownAfter = clock.elapsed();
            label = dialog->GetProgressLabel();
            range = {dialog->GetProgressMin(), dialog->GetProgressMax()};
            cursorBack = !QGuiApplication::overrideCursor();
            held.Release();
        });
        watch.start();
        QTRY_VERIFY(!document->GetLockState());
        watch.stop();
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(shownAfter >= 950, qPrintable(QString::number(shownAfter)));
        QCOMPARE(label, QStringLiteral("Fill can:"));
        QCOMPARE(range, QList<int>({0, 600}));
        QVERIFY(cursorBack);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(ShortcutsOn());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(bench.Stack()->count(), 1);
        QCOMPARE(FillCanTest::PixelAt(FillCanTest::ReadTarget(document, 1, false), QPoint(0, 0)), kToolBlack);
    }

    // The dialog's bar sweeps without end.
    void progressSweeps()
    {
        FillCanPrivate::FillCanProgress dialog;
        QCOMPARE(dialog.GetProgressLabel(), QStringLiteral("Fill can:"));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QTRY_VERIFY(dialog.GetProgressPos() > 0);
        dialog.SetProgressPos(600);
        QTRY_VERIFY(dialog.GetProgressPos() < 600);
    }

    // A second press while a fill runs waits for it and records it first;
    // the watcher's late signals of the first fill record nothing more.
    void twoPresses()
    {
        FillCanBench bench(QSize(10, 8), {kToolRed});
        KLDocumentInterface* document = bench.Document();
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            for (int y = 0; y < 8; ++y)
                for (int x = 5; x < 10; ++x)
                    document->GetLayerImage(1)->SetColor(x, y, KLRGBA32i(0xFF00FF00u));
        }
        QVERIFY(bench.Activate());
        bench.Pick(1);
        bench.Setting<QSpinBox>("m_pToleranceSpn")->setValue(0);
        PoolBlocker held;
        bench.tool->OnMousePressSlot(QPointF(1.5, 1.5), Qt::LeftButton);
        held.Release();
        bench.tool->OnMousePressSlot(QPointF(7.5, 1.5), Qt::LeftButton);
        QTRY_VERIFY(!document->GetLockState() && !QGuiApplication::overrideCursor());
        QCoreApplication::processEvents();
        QCOMPARE(bench.Stack()->count(), 2);
        QCOMPARE(bench.Stack()->text(0), QStringLiteral("Fill"));
        QCOMPARE(bench.Stack()->text(1), QStringLiteral("Fill"));
        QCOMPARE(FillCanTest::PixelAt(FillCanTest::ReadTarget(document, 1, false), QPoint(7, 7)), kToolBlack);
        bench.Stack()->undo();
        const FillCanTest::TargetState once = FillCanTest::ReadTarget(document, 1, false);
        QCOMPARE(FillCanTest::PixelAt(once, QPoint(0, 0)), kToolBlack);
        QCOMPARE(FillCanTest::PixelAt(once, QPoint(9, 0)), 0xFF00FF00u);
        QVERIFY(ShortcutsOn());
    }

    void midJob_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("view switched") << QStringLiteral("switch");
        QTest::newRow("tool deactivated") << QStringLiteral("deactivate");
        QTest::newRow("tool destroyed") << QStringLiteral("destroy tool");
        QTest::newRow("view closed") << QStringLiteral("close view");
    }

    // Whatever happens while a fill runs, its step lands on its own document
    // (or nowhere, when that went) and nothing stays locked or switched off.
    void midJob()
    {
        QFETCH(QString, event);

        FillCanBench bench;
        QVERIFY(bench.Activate());
        bench.Pick(1);
        KLDocumentInterface* document = bench.Document();
        QPointer<KLDocumentInterface> guard(document);
        QPointer<KeloUndoStack> stack(bench.Stack());
        ViewToolMouse::ShownView other(bench.fixture, QSize(10, 8), {kToolRed});
        bench.tool->OnMousePressSlot(QPointF(1.5, 1.5), Qt::LeftButton);
        if (event == QLatin1String("switch"))
        {
            bench.Retarget(other.widget.get());
        }
        else if (event == QLatin1String("deactivate"))
        {
            QVERIFY(bench.tool->SetActivated(false));
            QCOMPARE(ShortcutCount(bench), 0);
        }
        else if (event == QLatin1String("destroy tool"))
        {
            bench.adaptor.reset();
            bench.tool = nullptr;
        }
        else
        {
            bench.Retarget(other.widget.get());
            bench.shown.reset();
        }
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        QTRY_VERIFY(ShortcutsOn());
        QCoreApplication::processEvents();
        QCOMPARE(other.View()->GetHistory()->count(), 0);
        QCOMPARE(other.document->GetLockState(), false);
        if (event == QLatin1String("close view"))
            return;
        QVERIFY(guard);
        QCOMPARE(document->GetLockState(), false);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(FillCanTest::PixelAt(FillCanTest::ReadTarget(document, 1, false), QPoint(0, 0)), kToolBlack);
    }

    // Each activation makes the fourteen shortcuts afresh; deactivation
    // removes them.
    void shortcutsFollowActivation()
    {
        FillCanBench bench;
        QCOMPARE(ShortcutCount(bench), 0);
        bench.tool->ActivateSlot(true);
        bench.tool->ActivateSlot(true);
        QCOMPARE(ShortcutCount(bench), 14);
        bench.tool->ActivateSlot(false);
        QCOMPARE(ShortcutCount(bench), 0);
        QVERIFY(bench.Activate());
        QCOMPARE(ShortcutCount(bench), 14);
    }

    // The cursor over the view follows the layer selection at once.
    void cursorFollowsSelection()
    {
        FillCanBench bench(QSize(10, 8), {kToolRed, kToolRed});
        QVERIFY(bench.Document()->SetLockFlags(2, 8));
        QCursor::setPos(bench.shown->View()->mapToGlobal(bench.shown->View()->rect().center()));
        QVERIFY(bench.Activate());
        bench.Pick(1);
        QCOMPARE(bench.handle.GetCursor().shape(), Qt::BitmapCursor);
        bench.Pick(2);
        QCOMPARE(bench.handle.GetCursor().shape(), Qt::ForbiddenCursor);
        bench.Pick(1);
        QCOMPARE(bench.handle.GetCursor().shape(), Qt::BitmapCursor);
        // With the mouse away the cursor stays as it was.
        QCursor::setPos(bench.shown->View()->mapToGlobal(QPoint(-300, -300)));
        bench.Pick(2);
        QCOMPARE(bench.handle.GetCursor().shape(), Qt::BitmapCursor);
    }
};

VARNEX_TEST_MAIN(tst_FillCanTool)
#include "tst_fillcantool.moc"
