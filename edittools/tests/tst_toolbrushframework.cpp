// The brush tool framework on factory documents in real views with the brush
// presets plug-in: a click paints one dab and becomes one exact undo step,
// which presses start a stroke, the popup, the brush list, a painting error,
// and strokes that end on the document they began on.

#include "BrushToolTestSupport.h"
#include "KLBrushSettings.h"
#include "KLMessageBox.h"
#include "KeloUndoStack.h"
#include "SelectBrushWidget.h"

#include <QtTest/QtTest>
#include <QtWidgets/QTextBrowser>

#include <atomic>
#include <thread>

namespace
{
using FrameworkImage = KLDocumentInterface::Image;

bool FrameworkSame(const FrameworkImage& a, const FrameworkImage& b)
{
    return a.GetRect() == b.GetRect() && PaintTest::FirstDifference(a, b, a.GetRect()) == QLatin1String("same");
}

// Closes every modal box that shows up and keeps its text.
struct FrameworkBoxCloser
{
    FrameworkBoxCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<KLMessageBox*>(QApplication::activeModalWidget()))
            {
                QStringList shown{box->windowTitle()};
                for (QTextBrowser* text : box->findChildren<QTextBrowser*>())
                    shown << text->toPlainText();
                texts << shown.join(QLatin1Char('|'));
                box->Reject();
            }
        });
        timer.start(20);
    }
    QTimer timer;
    QStringList texts;
};
} // namespace

class tst_toolbrushframework : public QObject
{
    Q_OBJECT

private slots:
    // A click without movement paints one dab; its undo step gives back
    // the layer exactly, and redo the painted one.
    void clickIsOneUndoStep()
    {
        BrushToolFixture f;
        QVERIFY(f.activated);
        KLDocumentInterface* document = f.area.documents.at(0);
        KeloUndoStack* history = f.area.View(0)->GetHistory();
        QVERIFY(history);
        const FrameworkImage before = f.Layer(0, 1);
        f.Click(QPointF(20, 20));
        QVERIFY(document->GetLockState());
        QVERIFY(!f.tool->CanActivate());
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(f.tool->CanActivate());
        QCOMPARE(f.tool->function->dabs.loadAcquire(), 1);
        QCOMPARE(history->text(0), QStringLiteral("Painting"));
        QVERIFY(!document->GetLockState());
        QVERIFY(!document->GetAdditionalLayer(1));
        QCOMPARE(f.tool->finished, 1);
        const FrameworkImage painted = f.Layer(0, 1);
        QCOMPARE(quint32(painted.GetColor(20, 20)), 0xFFFF0000u);
        QVERIFY(!FrameworkSame(before, painted));
        history->undo();
        QVERIFY(FrameworkSame(f.Layer(0, 1), before));
        history->redo();
        QVERIFY(FrameworkSame(f.Layer(0, 1), painted));
    }

    void press_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<uint>("locks");
        QTest::addColumn<bool>("stroke");
        QTest::addColumn<bool>("forbidden");
        const int left = Qt::LeftButton;
        QTest::newRow("left") << left << left << QList<int>{0} << 0u << true << false;
        QTest::newRow("right button") << int(Qt::RightButton) << int(Qt::RightButton) << QList<int>{0} << 0u << false
                                      << false;
        QTest::newRow("left with right held") << left << int(Qt::LeftButton | Qt::RightButton) << QList<int>{0} << 0u
                                              << false << false;
        QTest::newRow("no layer") << left << left << QList<int>{} << 0u << false << true;
        QTest::newRow("two layers") << left << left << QList<int>{0, 1} << 0u << false << true;
        QTest::newRow("locked transparent pixels") << left << left << QList<int>{0} << 1u << true << false;
        QTest::newRow("locked image pixels") << left << left << QList<int>{0} << 2u << false << true;
        QTest::newRow("locked position") << left << left << QList<int>{0} << 4u << true << false;
        QTest::newRow("locked all") << left << left << QList<int>{0} << 8u << false << true;
    }

    // A stroke starts, or the cursor forbids it.
    void press()
    {
        QFETCH(int, button);
        QFETCH(int, buttons);
        QFETCH(QList<int>, rows);
        QFETCH(uint, locks);
        QFETCH(bool, stroke);
        QFETCH(bool, forbidden);
        BrushToolFixture f;
        KLDocumentInterface* document = f.area.documents.at(0);
        document->SetLockFlags(1, locks);
        f.Select(0, rows);
        f.tool->UpdateCursor(QPointF());
        QCOMPARE(f.area.View(0)->cursor().shape() == Qt::ForbiddenCursor, forbidden);
        f.tool->MousePress(QPointF(10, 10), Qt::MouseButton(button), Qt::MouseButtons(buttons));
        QCOMPARE(!f.tool->CanActivate(), stroke);
        QCOMPARE(document->GetLockState(), stroke);
        f.tool->MouseRelease(QPointF(10, 10), Qt::LeftButton, Qt::NoButton);
        QTRY_VERIFY(f.tool->CanActivate());
        QCOMPARE(f.area.View(0)->GetHistory()->count(), stroke ? 1 : 0);
        QVERIFY(!document->GetLockState());
    }

    // The mask of a layer takes the stroke when it is selected; black paint
    // hides (the mask's value is its alpha).
    void maskSelected()
    {
        BrushToolFixture f;
        KLDocumentInterface* document = f.area.documents.at(0);
        QVERIFY(document->CreateMask(1, DocumentFixture::Filled(QSize(64, 48), 0xFF000000u), true));
        f.area.View(0)->GetModel()->SetMaskSelected(0, true);
        QVERIFY(f.tool->IsMaskSelected());
        f.tool->colour = QColor(0, 0, 0);
        const FrameworkImage layer = f.Layer(0, 1);
        f.Click(QPointF(30, 30));
        KeloUndoStack* history = f.area.View(0)->GetHistory();
        QTRY_COMPARE(history->count(), 1);
        QCOMPARE(history->text(0), QStringLiteral("Painting mask"));
        QVERIFY(FrameworkSame(f.Layer(0, 1), layer));
        FrameworkImage mask;
        {
            KLDocumentLayerLockerForRead locker(document, 1);
            mask = document->GetMaskImage(1)->Clone();
        }
        QCOMPARE(quint32(mask.GetColor(30, 30)) >> 24, 0u);
        QCOMPARE(quint32(mask.GetColor(2, 2)), 0xFF000000u);
    }

    // An airbrush of intensity below 1 repeats a dab at the resting point
    // while the button is held.
    void airbrushRepeats()
    {
        BrushToolFixture f;
        IBrush* brush = f.tool->GetToolbar()->GetBrushes()->GetCurrentBrush();
        brush->SetUseAirbrush(true);
        brush->SetAirbrushIntensity(0.5);
        f.tool->MousePress(QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
        QTRY_VERIFY(f.tool->function->dabs.loadAcquire() >= 3);
        f.tool->MouseRelease(QPointF(20, 20), Qt::LeftButton, Qt::NoButton);
        QTRY_VERIFY(f.tool->CanActivate());
        const int dabs = f.tool->function->dabs.loadAcquire();
        QCoreApplication::processEvents();
        QCOMPARE(f.tool->function->dabs.loadAcquire(), dabs);
        QCOMPARE(f.area.View(0)->GetHistory()->count(), 1);
    }

    // A press while the last stroke finishes is ignored.
    void pressWhileFinishing()
    {
        BrushToolFixture f;
        f.tool->function->holdDabs.storeRelease(1);
        f.Click(QPointF(10, 10));
        f.tool->MousePress(QPointF(30, 30), Qt::LeftButton, Qt::LeftButton);
        f.tool->MouseRelease(QPointF(30, 30), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!f.tool->CanActivate());
        f.tool->function->holdDabs.storeRelease(0);
        f.tool->function->latch.release(100);
        QTRY_VERIFY(f.tool->CanActivate());
        QCOMPARE(f.area.View(0)->GetHistory()->count(), 1);
        QCOMPARE(f.tool->function->dabs.loadAcquire(), 1);
    }

    void rightReleaseOpensThePopup()
    {
        BrushToolFixture f;
        f.tool->MouseRelease(QPointF(10, 10), Qt::RightButton, Qt::NoButton);
        SelectBrushWidget* popup = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<SelectBrushWidget*>(widget))
                popup = candidate->isVisible() ? candidate : popup;
        QVERIFY(popup);
        popup->hide();
    }

    // An empty store gives one brush of every kind, the first current;
    // index 0 and indexes out of range change nothing.
    void brushList()
    {
        BrushToolFixture f(false);
        QCOMPARE(f.tool->GetCurrentBrushIndex(), 0);
        f.tool->SelectBrushByIndex(2);
        QCOMPARE(f.tool->GetCurrentBrushIndex(), 2);
        f.tool->SelectBrushByIndex(0);
        QCOMPARE(f.tool->GetCurrentBrushIndex(), 2);
        f.tool->SelectBrushByIndex(3);
        QCOMPARE(f.tool->GetCurrentBrushIndex(), 2);
        f.tool->SelectBrushByIndex(1);
        QCOMPARE(f.tool->GetCurrentBrushIndex(), 1);
    }

    // The box shows the reason; the stroke is committed and finished twice;
    // the next stroke paints with a new painter.
    void paintingError()
    {
        BrushToolFixture f;
        FrameworkBoxCloser boxes;
        f.tool->function->failOnce.storeRelease(1);
        f.Click(QPointF(10, 10));
        QTRY_COMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("Operation error.")), qPrintable(boxes.texts.first()));
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("Cannot complete the operation. Reason: 'injected'")),
                 qPrintable(boxes.texts.first()));
        QTRY_VERIFY(f.tool->CanActivate());
        KeloUndoStack* history = f.area.View(0)->GetHistory();
        QCOMPARE(history->count(), 1);
        QCOMPARE(f.tool->finished, 2);
        QVERIFY(!f.area.documents.at(0)->GetLockState());
        f.Click(QPointF(40, 30));
        QTRY_COMPARE(history->count(), 2);
        QTRY_VERIFY(f.tool->CanActivate());
        QCOMPARE(quint32(f.Layer(0, 1).GetColor(40, 30)), 0xFFFF0000u);
    }

    // Switching to another view while the stroke finishes commits into the
    // first document, with its undo stack, and unlocks it.
    void switchWhileFinishing()
    {
        BrushToolFixture f;
        const FrameworkImage otherBefore = f.Layer(1, 1);
        f.tool->function->holdDabs.storeRelease(1);
        f.Click(QPointF(10, 10));
        QVERIFY(!f.tool->CanActivate());
        f.tool->function->holdDabs.storeRelease(0);
        f.tool->function->latch.release(100);
        f.area.Report(f.area.b);
        QVERIFY(f.tool->CanActivate());
        QCOMPARE(f.area.View(0)->GetHistory()->count(), 1);
        QCOMPARE(f.area.View(1)->GetHistory()->count(), 0);
        QCOMPARE(quint32(f.Layer(0, 1).GetColor(10, 10)), 0xFFFF0000u);
        QVERIFY(FrameworkSame(f.Layer(1, 1), otherBefore));
        QVERIFY(!f.area.documents.at(0)->GetLockState());
        QVERIFY(!f.area.documents.at(1)->GetLockState());
    }

    // A document that closes under a stroke gets nothing committed.
    void closeWhileFinishing()
    {
        BrushToolFixture f;
        KLDocumentInterface* document = f.area.documents.at(0);
        const FrameworkImage before = f.Layer(0, 1);
        f.tool->function->holdDabs.storeRelease(1);
        f.Click(QPointF(10, 10));
        f.tool->function->holdDabs.storeRelease(0);
        f.tool->function->latch.release(100);
        emit document->AboutToClose(document);
        QVERIFY(f.tool->CanActivate());
        QCOMPARE(f.area.View(0)->GetHistory()->count(), 0);
        QVERIFY(FrameworkSame(f.Layer(0, 1), before));
        QVERIFY(!document->GetAdditionalLayer(1));
        QVERIFY(!document->GetLockState());
    }

    // A path stroke goes into the layer it began on although the selection
    // changes while it runs.
    void pathStrokeKeepsItsLayer()
    {
        BrushToolFixture f;
        const FrameworkImage second = f.Layer(0, 2);
        f.tool->function->holdDabs.storeRelease(1);
        QPainterPath path(QPointF(5, 5));
        path.lineTo(30, 5);
        f.tool->StrokePath(path);
        QVERIFY(!f.tool->CanActivate());
        QVERIFY(!f.area.documents.at(0)->GetLockState());
        f.Select(0, {1});
        f.tool->function->holdDabs.storeRelease(0);
        f.tool->function->latch.release(1000);
        QTRY_VERIFY(f.tool->CanActivate());
        QCOMPARE(f.area.View(0)->GetHistory()->count(), 1);
        QCOMPARE(quint32(f.Layer(0, 1).GetColor(5, 5)), 0xFFFF0000u);
        QVERIFY(FrameworkSame(f.Layer(0, 2), second));
    }

    // The commit takes the layer's locks while another thread keeps writing
    // the layer, and ends in time.
    void commitWhileAThreadWrites()
    {
        BrushToolFixture f;
        KLDocumentInterface* document = f.area.documents.at(0);
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            while (!stop.load())
            {
                KLDocumentLayerLockerForWrite locker(document, 1);
                std::this_thread::yield();
            }
        });
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 3; ++i)
        {
            f.Click(QPointF(10 + 10 * i, 10));
            QTRY_VERIFY(f.tool->CanActivate());
        }
        stop.store(true);
        writer.join();
        QCOMPARE(f.area.View(0)->GetHistory()->count(), 3);
        QVERIFY(clock.elapsed() < 20000);
    }
};

VARNEX_TEST_MAIN(tst_toolbrushframework)
#include "tst_toolbrushframework.moc"
