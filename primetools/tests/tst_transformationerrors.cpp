// The transformation tool over a document that fails on demand: a refused
// capture and a failed preview are told in the tool's box and leave the
// document as it was, unlocked, with the view lock given back also when the
// failure comes in the middle of a drag; a target fix asked while a preview
// runs does not wait for it, and the kind captured stays.
#include "MessageBoxAnswerer.h"
#include "TransformationTestSupport.h"

#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "VNActivateAction.h"
#include "VNToolGroupManager.h"

#include <QtWidgets/QAction>

#include <new>

namespace
{
// The tool on a shown view of a 40 x 30 document that fails on demand.
struct ErrorsBench
{
    ErrorsBench()
    {
        bench.View()->SetDocument(&document);
        bench.tool->SetDocumentView(&bench.handle);
        bench.Pick({1});
    }
    ~ErrorsBench()
    {
        bench.tool->SetDocumentView(nullptr);
        bench.View()->SetDocument(nullptr);
    }
    ErrorsBench(const ErrorsBench&) = delete;
    ErrorsBench& operator=(const ErrorsBench&) = delete;

    // The layer shows the untouched numbered pixels at the canvas origin.
    bool Untouched() const
    {
        return CompositeProbe::Same(bench.Layer(1), TransformationTest::Numbered(QSize(40, 30))) &&
               document.GetLayerOffset(1) == QRect(0, 0, 40, 30);
    }

    // The bench's tile store serves the document's image.
    TransformationTest::ToolBench bench{QSize(40, 30), {0xFF406080u}};
    TransformationTest::FailingLayerDocument document{QSize(40, 30)};
};

const QString kErrorsPreviewBox =
    QStringLiteral("Operation error|Cannot complete the transformation. Unexpected error occurred.");
} // namespace

class tst_TransformationErrors : public QObject
{
    Q_OBJECT

private slots:
    void failuresAreToldAndUndone_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("box");
        QTest::newRow("capture refused")
            << "capture" << "Init operation error|Cannot perform operation. Unexpected error occurred.";
        QTest::newRow("preview") << "preview" << kErrorsPreviewBox;
        QTest::newRow("preview during a drag") << "drag" << kErrorsPreviewBox;
    }

    void failuresAreToldAndUndone()
    {
        QFETCH(QString, failure);
        QFETCH(QString, box);
        ErrorsBench errors;
        TransformationTest::ToolBench& bench = errors.bench;
        TransformationThread* thread = bench.d->GetThread();
        MessageBoxAnswerer answers({}, false);
        if (failure == QLatin1String("capture"))
        {
            // The worker still holds a transformation of its own.
            VNActivateAction previous(nullptr);
            VNToolGroupManager::Add(&previous);
            QVERIFY(VNToolGroupManager::Activate(&previous));
            QVERIFY(thread->BeginTransformation(bench.View(), false));
            bench.d->GetFreeTransformAction()->trigger();
            QCOMPARE(answers.boxes, QStringList{box});
            QVERIFY(!bench.tool->IsActivated());
            QVERIFY(bench.d->GetNodes().empty());
            QVERIFY(!errors.document.GetLockState());
            // The tool that was active stays so.
            QVERIFY(!bench.d->GetActivateAction()->IsChecked());
            QCOMPARE(VNToolGroupManager::GetExplicitAction(), &previous);
            VNToolGroupManager::Remove(&previous);
            thread->EndTransformation();
            // Once it is free the tool opens as ever.
            bench.d->GetFreeTransformAction()->trigger();
            QVERIFY(bench.tool->IsActivated());
            emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
        }
        else
        {
            bench.d->GetFreeTransformAction()->trigger();
            QVERIFY(bench.tool->IsActivated());
            bench.d->FlipVertical();
            bench.Drain();
            QVERIFY(!errors.Untouched());

            std::atomic<int> throws{1};
            errors.document.thrower = [&throws] {
                if (throws-- > 0)
                    throw std::bad_alloc();
            };
            const bool dragging = failure == QLatin1String("drag");
            if (dragging)
            {
                // The failing preview waits at the gate until the drag has
                // begun.
                errors.document.blocking = true;
                bench.d->FlipHorizontal();
                errors.document.entered.acquire();
                bench.shown->Press(QPointF(20, 15));
                QVERIFY(bench.ViewLocked());
                errors.document.blocking = false;
                errors.document.gate.release();
            }
            else
            {
                bench.d->FlipHorizontal();
            }
            QTRY_COMPARE(answers.boxes, QStringList{box});
            QVERIFY(!bench.tool->IsActivated());
            QVERIFY(!bench.ViewLocked());
            if (dragging)
            {
                bench.shown->Release(QPointF(20, 15));
                QVERIFY(!bench.ViewLocked());
            }
        }
        QVERIFY(!bench.tool->IsActivated());
        QVERIFY(errors.Untouched());
        QVERIFY(!errors.document.GetLockState());
        QCOMPARE(bench.View()->GetHistory()->count(), 0);
        QCOMPARE(answers.boxes.size(), 1);
    }

    void targetFixWhilePreviewingKeepsTheCapturedKind()
    {
        ErrorsBench errors;
        TransformationTest::ToolBench& bench = errors.bench;
        bench.d->GetFreeTransformAction()->trigger();
        QVERIFY(bench.tool->IsActivated());
        TransformationThread::WorkObject* work = bench.d->GetThread()->GetWorkObject();
        QCOMPARE(work->GetTarget(), int(TransformationThread::WorkObject::LayerTarget));

        // The panel turns to the mask while a preview runs; a press asks for
        // the target then and must not wait for the preview.
        bench.View()->GetModel()->SetMaskSelected(0, true);
        errors.document.blocking = true;
        bench.d->FlipVertical();
        errors.document.entered.acquire();
        bench.shown->Drag(QPointF(20, 15), QPointF(20, 15));
        errors.document.blocking = false;
        errors.document.gate.release();
        bench.Drain();
        QCOMPARE(work->GetTarget(), int(TransformationThread::WorkObject::LayerTarget));
        bench.d->GetThread()->UpdateTarget();
        QCOMPARE(work->GetTarget(), int(TransformationThread::WorkObject::LayerTarget));

        // The layer shows the flip; the mask was never written.
        QPoint position;
        const TransformationTest::Image expected = TransformationTest::Expected(
            TransformationTest::Numbered(QSize(40, 30)), bench.d->GetTransform(), QSize(40, 30), 0, &position);
        QVERIFY(CompositeProbe::Same(bench.Layer(1), expected));
        QCOMPARE(errors.document.maskWrites.load(), 0);
        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
        QVERIFY(!bench.tool->IsActivated());
        QVERIFY(errors.Untouched());
        QCOMPARE(errors.document.maskWrites.load(), 0);
    }
};

VARNEX_TEST_MAIN(tst_TransformationErrors)
#include "tst_transformationerrors.moc"
