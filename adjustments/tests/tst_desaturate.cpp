// The desaturate adjustment on factory documents in real views: its menu
// entry, the layer whole and through a soft selection with one undo step
// undone and redone byte for byte, empty areas, cancelling in the progress
// dialog, a run that ends short because its worker threw, and the
// apply-last command repeating it.
#include "AdjustmentsDialogStage.h"
#include "AdjustmentsTestSupport.h"
#include "KLAdjustmentConstants.h"
#include "KLApplyLast.h"
#include "KLDesaturate.h"
#include "KLOperationProgressDlg.h"
#include "KLPosterize.h"
#include "KeloUndoStack.h"
#include "private/KLInvertSeam.h"

#include <QtCore/QSemaphore>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>

#include <memory>
#include <stdexcept>

using namespace AdjustmentsTest;

namespace
{
// The stage, a document of a 200 by 200 pattern layer in its view, and the
// desaturate with its menu entry and the apply-last command.
struct DesaturateStage
{
    DesaturateStage()
    {
        desaturate = std::make_unique<KLDesaturate>();
        desaturate->CreateActions();
        applyLast = std::make_unique<Adjustment::KLApplyLast>();
        applyLast->CreateActions();
        document = stage.Open(documents, QSize(200, 200));
        history = stage.ViewOf(document)->GetHistory();
    }
    ~DesaturateStage()
    {
        desaturate.reset();
        applyLast.reset();
    }

    void SetLayer(const Image& image)
    {
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = image;
        }
        document->LayerDataChangedExternal(1);
    }

    QVector<quint32> Layer() const { return Pixels(DialogStage::LayerPixels(document, 1)); }

    DocumentFixture documents;
    DialogStage stage;
    std::unique_ptr<KLDesaturate> desaturate;
    std::unique_ptr<Adjustment::KLApplyLast> applyLast;
    KLDocumentInterface* document = nullptr;
    KeloUndoStack* history = nullptr;
};

quint32 DesaturateGrey(quint32 word)
{
    const int r = int(word >> 16 & 0xFF);
    const int g = int(word >> 8 & 0xFF);
    const int b = int(word & 0xFF);
    const quint32 grey = quint32((qMax(r, qMax(g, b)) + qMin(r, qMin(g, b))) / 2);
    return (word & 0xFF000000u) | grey << 16 | grey << 8 | grey;
}

class DesaturateMessageCloser : public ImageOperationTest::ModalCloser
{
public:
    DesaturateMessageCloser()
        : ModalCloser(LeaveProgress)
    {
    }
};

// Holds the pixel run before its first tile until released.
class DesaturateHold
{
public:
    DesaturateHold()
    {
        KLInvertSeam::SetBeforeRun([this] {
            started.release();
            gate.acquire();
        });
    }
    ~DesaturateHold()
    {
        gate.release(100);
        KLInvertSeam::SetBeforeRun(nullptr);
    }
    QSemaphore started;
    QSemaphore gate;
};
} // namespace

class tst_Desaturate : public QObject
{
    Q_OBJECT
private slots:
    void menuEntry()
    {
        DesaturateStage s;
        QAction* action = s.desaturate->GetAction();
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Desaturate"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
        QCOMPARE(s.desaturate->GetAdjustmentUID(), QStringLiteral("{00000000-0000-0000-0000-000000000031}"));
        QCOMPARE(s.desaturate->GetFlags(), 7);
        QCOMPARE(s.desaturate->GetSessionData(s.desaturate->CreateSession()), Block({{0, QVariant(1)}}));
        QVERIFY(!s.desaturate->CreateSessionWidget(Adjustment::BaseSessionID));
        QTRY_VERIFY(action->isEnabled());
    }

    void layerPixels_data()
    {
        QTest::addColumn<quint32>("before");
        QTest::addColumn<quint32>("after");
        QTest::newRow("(200, 100, 50)") << 0x80C86432u << 0x807D7D7Du;
        QTest::newRow("(255, 0, 0) truncates") << 0xFFFF0000u << 0xFF7F7F7Fu;
        QTest::newRow("transparent keeps alpha 0") << 0x00102030u << 0x00202020u;
    }

    void layerPixels()
    {
        QFETCH(quint32, before);
        QFETCH(quint32, after);
        DesaturateStage s;
        s.SetLayer(Filled(200, 200, before));
        s.desaturate->GetAction()->trigger();
        QCOMPARE(PixelAt(DialogStage::LayerPixels(s.document, 1), 199, 199), after);
        QCOMPARE(s.history->count(), 1);
        QCOMPARE(s.history->undoText(), QStringLiteral("Desaturate"));
    }

    // One undo step; undo and redo byte for byte; "Last adjustment" then
    // desaturates again (a no-op on greys, but one more step).
    void wholeUndoRedoAndApplyLast()
    {
        DesaturateStage s;
        const QVector<quint32> original = s.Layer();
        QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment"));
        QVERIFY(!s.applyLast->GetAction()->isEnabled());
        s.desaturate->GetAction()->trigger();
        QVector<quint32> grey = original;
        for (quint32& word : grey)
            word = DesaturateGrey(word);
        QCOMPARE(s.Layer(), grey);
        QCOMPARE(s.history->count(), 1);
        s.history->undo();
        QCOMPARE(s.Layer(), original);
        s.history->redo();
        QCOMPARE(s.Layer(), grey);
        QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment (Desaturate)"));
        QVERIFY(s.applyLast->GetAction()->isEnabled());
        s.history->undo();
        s.applyLast->GetAction()->trigger();
        QCOMPARE(s.Layer(), grey);
        QCOMPARE(s.history->count(), 1);
        QCOMPARE(s.history->undoText(), QStringLiteral("Desaturate"));
    }

    // Mask alpha 128: (old 255 + (grey - old) 128) / 255 per channel; 0
    // leaves the pixel, 255 makes it grey.
    void softSelection()
    {
        DesaturateStage s;
        s.SetLayer(Filled(200, 200, 0xFFC86432u));
        Image selection = Filled(100, 50, 0);
        QVector<quint32> row(100, 0);
        for (int x = 0; x < 100; ++x)
            row[x] = x < 40 ? 0x80000000u : (x < 70 ? 0xFF000000u : 0u);
        for (int y = 0; y < 50; ++y)
            selection.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), 400);
        s.document->SetSelectionMask(selection, QPoint(20, 30));
        s.document->EndEditSelection();
        const QVector<quint32> before = s.Layer();
        s.desaturate->GetAction()->trigger();
        const Image after = DialogStage::LayerPixels(s.document, 1);
        const auto soft = [](int old) { return (old * 255 + (125 - old) * 128) / 255; };
        const quint32 half = 0xFF000000u | quint32(soft(200)) << 16 | quint32(soft(100)) << 8 | quint32(soft(50));
        QCOMPARE(PixelAt(after, 20, 30), half);
        QCOMPARE(PixelAt(after, 59, 79), half);
        QCOMPARE(PixelAt(after, 60, 30), 0xFF7D7D7Du);
        QCOMPARE(PixelAt(after, 89, 79), 0xFF7D7D7Du);
        QCOMPARE(PixelAt(after, 90, 30), 0xFFC86432u);
        QCOMPARE(PixelAt(after, 19, 30), 0xFFC86432u);
        QCOMPARE(PixelAt(after, 20, 80), 0xFFC86432u);
        QCOMPARE(s.history->count(), 1);
        s.history->undo();
        QCOMPARE(s.Layer(), before);
    }

    void emptyArea()
    {
        DesaturateStage s;
        s.document->SetSelectionMask(Filled(20, 20, 0xFF000000u), QPoint(250, 250));
        s.document->EndEditSelection();
        const QVector<quint32> before = s.Layer();
        DesaturateMessageCloser closer;
        s.desaturate->GetAction()->trigger();
        QTRY_COMPARE(closer.shown.size(), 1);
        QVERIFY2(closer.shown.first().contains(QStringLiteral("Cannot apply Desaturate to an empty area.")),
                 qPrintable(closer.shown.first()));
        QCOMPARE(s.history->count(), 0);
        QCOMPARE(s.Layer(), before);
        QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment"));
    }

    // Cancel in the progress dialog while the run is held: nothing changes,
    // is pushed or remembered.
    void cancel()
    {
        DesaturateStage s;
        KLPosterize previous;
        s.applyLast->SetLastAdjustment(&previous);
        const QVector<quint32> before = s.Layer();
        DesaturateHold hold;
        QString label;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<KLOperationProgressDlg*>(QApplication::activeModalWidget());
            if (!dialog || !hold.started.tryAcquire())
                return;
            label = dialog->GetProgressLabel();
            dialog->Reject();
            hold.gate.release();
        });
        watch.start(10);
        s.desaturate->GetAction()->trigger();
        watch.stop();
        QCOMPARE(label, QStringLiteral("Desaturate:"));
        QCOMPARE(s.Layer(), before);
        QCOMPARE(s.history->count(), 0);
        QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment (Posterize)"));
    }

    // A worker that throws (as when the tile store refuses) ends the run with
    // a log line: the dialog closes, nothing changes, is pushed or
    // remembered, and nothing reaches the event loop.
    void workerThrows()
    {
        DesaturateStage s;
        const QVector<quint32> before = s.Layer();
        KLInvertSeam::SetBeforeRun([] { throw std::runtime_error("The tile store refused."); });
        s.desaturate->GetAction()->trigger();
        KLInvertSeam::SetBeforeRun(nullptr);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(s.Layer(), before);
        QCOMPARE(s.history->count(), 0);
        QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment"));
        // The next run works.
        s.desaturate->GetAction()->trigger();
        QCOMPARE(s.history->count(), 1);
    }
};

VARNEX_TEST_MAIN(tst_Desaturate)
#include "tst_desaturate.moc"
