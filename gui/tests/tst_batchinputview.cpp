// The batch input view's drag and drop: synthetic drag and drop events over
// the view with no model, a model of another kind, no manager, no handler, a
// handler that refuses and one that accepts; accepted drops reach the
// handler once with the view's model.
#include "KLBatchInputModel.h"
#include "KLBatchInputView.h"
#include "KLBatchManager.h"

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDragLeaveEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>

namespace
{
// Accepts data with URLs and records every drop.
class InputViewDropHandler : public KLBatchManager::KLInputDnDHandler
{
    Q_OBJECT
public:
    InputViewDropHandler()
        : KLBatchManager::KLInputDnDHandler(nullptr)
    {
    }
    // Holds the model pointer of each drop in arrival order, so both the number of drops and their
    // target can be checked.
    QList<KLBatchInputModel*> drops;

protected:
    // The answer depends on the data alone: the row that carries plain text is refused although a
    // manager, a handler and the right model are all in place.
    bool IsAcceptImpl(const QMimeData& data) const override { return data.hasUrls(); }
    void DropDataImpl(KLBatchInputModel* pModel, const QMimeData&) override { drops.append(pModel); }
};

enum InputViewSetup
{
    NoModel,
    ForeignModel,
    NoManager,
    NoHandler,
    Refused,
    Accepted
};

// Sends a drag enter, a drag move, and a drop or a leave; whether each drag
// event was accepted.
struct InputViewDrag
{
    bool enterAccepted = false;
    bool moveAccepted = false;
    bool leaveAccepted = false;
};

InputViewDrag InputViewDragOver(KLBatchInputView& view, const QMimeData& data, bool drop)
{
    InputViewDrag result;
    const QPoint centre = view.viewport()->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Events go to the viewport because a scroll area receives its drag events there. sendEvent
    // delivers synchronously, so the accepted flag can be read on the next line. The enter has to
    // come first, since Qt opens a drag with it.
    QApplication::sendEvent(view.viewport(), &enter);
    result.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    result.moveAccepted = move.isAccepted();
    if (drop)
    {
        QDropEvent dropEvent(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &dropEvent);
    }
    else
    {
        QDragLeaveEvent leave;
        QApplication::sendEvent(view.viewport(), &leave);
        // A QDragLeaveEvent is created accepted, so this reads true unless a receiver ignores the
        // event. After a drop the field keeps its initial false.
        result.leaveAccepted = leave.isAccepted();
    }
    return result;
}
} // namespace

class tst_BatchInputView : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every data row, so no row inherits the manager or handler of the one
    // before. It also runs after "no manager", where InitInstance was not called.
    void cleanup() { KLBatchManager::ReleaseInstance(); }

    void drags_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("withUrls");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no model") << int(NoModel) << true << false;
        QTest::newRow("foreign model") << int(ForeignModel) << true << false;
        QTest::newRow("no manager") << int(NoManager) << true << false;
        QTest::newRow("no handler") << int(NoHandler) << true << false;
        QTest::newRow("refused") << int(Refused) << false << false;
        QTest::newRow("accepted") << int(Accepted) << true << true;
    }

    void drags()
    {
        QFETCH(int, setup);
        QFETCH(bool, withUrls);
        QFETCH(bool, accepted);
        QTemporaryDir data;
        InputViewDropHandler handler;
        if (setup != NoManager)
        {
            KLBatchManager::InitInstance(data.path());
            if (setup != NoHandler)
                KLBatchManager::Instance()->RegisterDragAndDropHandler(&handler);
        }
        KLBatchInputModel inputs(nullptr);
        QStandardItemModel foreign;
        KLBatchInputView view;
        view.resize(300, 200);
        if (setup == ForeignModel)
            view.setModel(&foreign);
        else if (setup != NoModel)
            view.setModel(&inputs);
        QMimeData mime;
        if (withUrls)
            mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/in/a.jpg"))});
        else
            mime.setText(QStringLiteral("text only"));

        // The direct query has to agree with what the drag events report below, and null data is
        // refused in every setup.
        QCOMPARE(view.CanDropData(&mime), accepted);
        QVERIFY(!view.CanDropData(nullptr));
        // A drag that leaves again must not reach the handler, even where enter and move were
        // accepted.
        const InputViewDrag left = InputViewDragOver(view, mime, false);
        QCOMPARE(left.enterAccepted, accepted);
        QCOMPARE(left.moveAccepted, accepted);
        QVERIFY(left.leaveAccepted);
        QVERIFY(handler.drops.isEmpty());

        InputViewDragOver(view, mime, true);
        QCOMPARE(handler.drops.size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(handler.drops.first(), &inputs);
        // Calling DropData directly bypasses the enter and move events, so it has to apply the
        // same conditions itself: the accepted row goes from 1 drop to 2, the others stay at 0.
        // The null call after it adds nothing.
        view.DropData(&mime);
        QCOMPARE(handler.drops.size(), accepted ? 2 : 0);
        view.DropData(nullptr);
        QCOMPARE(handler.drops.size(), accepted ? 2 : 0);
        // The handler just records, so a row appearing in the model would mean that the view had
        // inserted data on its own.
        QCOMPARE(inputs.rowCount(), 0);
    }
};

VARNEX_TEST_MAIN(tst_BatchInputView)
#include "tst_batchinputview.moc"
