/*
 * Tree view that passes dropped data to the drag and drop handler of the batch manager. Enter,
 * move and drop events share one test, CanDropData, which needs mime data, a KLBatchInputModel, a
 * handler and that handler's consent. The view itself changes no rows; the handler receives the
 * model and the data.
 */
#include "KLBatchInputView.h"

#include "KLBatchInputModel.h"
#include "KLBatchManager.h"

#include <QtGui/QDragEnterEvent>
#include <QtGui/QDragLeaveEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>

namespace
{
KLBatchManager::KLInputDnDHandler* InputViewHandler()
{
    KLBatchManager* manager = KLBatchManager::Instance();
    return manager ? manager->InputDragAndDropHandler() : nullptr;
}
} // namespace

KLBatchInputView::KLBatchInputView(QWidget* parent)
    : QTreeView(parent)
{
    setAcceptDrops(true);
}

bool KLBatchInputView::CanDropData(const QMimeData* data) const
{
    // The cast also fails for a proxy model wrapped around a KLBatchInputModel, and drops are then
    // refused.
    if (!data || !qobject_cast<KLBatchInputModel*>(model()))
        return false;
    const KLBatchManager::KLInputDnDHandler* handler = InputViewHandler();
    return handler && handler->IsAccept(*data);
}

void KLBatchInputView::DropData(const QMimeData* data)
{
    // Testing again at the drop ensures that neither the handler nor the cast model is null here.
    if (CanDropData(data))
        InputViewHandler()->DropData(qobject_cast<KLBatchInputModel*>(model()), *data);
}

void KLBatchInputView::dragEnterEvent(QDragEnterEvent* event)
{
    if (CanDropData(event->mimeData()))
        event->acceptProposedAction();
}

void KLBatchInputView::dragMoveEvent(QDragMoveEvent* event)
{
    if (CanDropData(event->mimeData()))
        event->acceptProposedAction();
}

void KLBatchInputView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void KLBatchInputView::dropEvent(QDropEvent* event)
{
    DropData(event->mimeData());
}
