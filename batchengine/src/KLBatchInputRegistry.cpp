// The registry of batch input actions and input handlers, and the handlers'
// forwarding operations.
#include "KLBatchManager.h"

#include "KLBatchManagerPrivate.h"

#include <QtWidgets/QAction>

KLBatchManager::KLInputUpdateHandler::KLInputUpdateHandler(QObject* parent)
    : QObject(parent)
{
}

void KLBatchManager::KLInputUpdateHandler::Update(KLBatchInputModel* pModel, const QModelIndex& id,
                                                  bool ignoreModificationTime)
{
    UpdateImpl(pModel, id, ignoreModificationTime);
}

KLBatchManager::KLInputDnDHandler::KLInputDnDHandler(QObject* parent)
    : QObject(parent)
{
}

bool KLBatchManager::KLInputDnDHandler::IsAccept(const QMimeData& data) const
{
    return IsAcceptImpl(data);
}

void KLBatchManager::KLInputDnDHandler::DropData(KLBatchInputModel* pModel, const QMimeData& data)
{
    DropDataImpl(pModel, data);
}

// Keeps the actions sorted by ascending index. An action that is already registered is ignored,
// even when it comes with a different index.
void KLBatchManager::RegisterInputAction(QAction* action, int index)
{
    auto& actions = d->inputActions;
    for (const auto& entry : qAsConst(actions))
    {
        if (entry.second == action)
            return;
    }
    int position = 0;
    // Passing equal indexes keeps the order of registration: a new 20 among 10, 20, 20, 30 lands
    // at position 3.
    while (position < actions.size() && actions.at(position).first <= index)
        ++position;
    actions.insert(position, qMakePair(index, static_cast<QObject*>(action)));
    connect(action, &QObject::destroyed, this, &KLBatchManager::OnInputActionDestroyed);
    emit InputActionRegistered(action, index);
}

// An unknown action is ignored and no signal is sent. Disconnecting keeps a later registration of
// the same action from being connected twice.
void KLBatchManager::UnregisterInputAction(QAction* action)
{
    auto& actions = d->inputActions;
    for (int i = 0; i < actions.size(); ++i)
    {
        if (actions.at(i).second != action)
            continue;
        disconnect(action, &QObject::destroyed, this, &KLBatchManager::OnInputActionDestroyed);
        actions.removeAt(i);
        emit InputActionUnregistered(action);
        return;
    }
}

QList<QAction*> KLBatchManager::GetInputActions() const
{
    QList<QAction*> result;
    for (const auto& entry : qAsConst(d->inputActions))
        result.append(static_cast<QAction*>(entry.second));
    return result;
}

// When destroyed() arrives, the QAction part of the object is already gone, so the pointer is only
// compared and not used. No InputActionUnregistered is emitted on this path.
void KLBatchManager::OnInputActionDestroyed(QObject* object)
{
    auto& actions = d->inputActions;
    for (int i = 0; i < actions.size(); ++i)
    {
        if (actions.at(i).second == object)
        {
            actions.removeAt(i);
            return;
        }
    }
}

// There is one slot for the handler, and null empties it. The previous handler is not deleted, but
// it must be disconnected: otherwise its later destruction would clear the slot of its successor.
void KLBatchManager::RegisterInputUpdateHandler(KLInputUpdateHandler* handler)
{
    if (d->updateHandler)
        disconnect(d->updateHandler, &QObject::destroyed, this, &KLBatchManager::OnInputUpdateHandlerDestroyed);
    d->updateHandler = handler;
    if (handler)
        connect(handler, &QObject::destroyed, this, &KLBatchManager::OnInputUpdateHandlerDestroyed);
}

void KLBatchManager::UnregisterInputHandler()
{
    RegisterInputUpdateHandler(nullptr);
}

// Gives null when no handler is registered, so callers have to check.
KLBatchManager::KLInputUpdateHandler* KLBatchManager::InputUpdateHandler() const
{
    return qobject_cast<KLInputUpdateHandler*>(d->updateHandler);
}

void KLBatchManager::OnInputUpdateHandlerDestroyed(QObject*)
{
    d->updateHandler = nullptr;
}

// Follows the same replacement rule as the update handler, with a slot of its own; the two can be
// registered independently.
void KLBatchManager::RegisterDragAndDropHandler(KLInputDnDHandler* handler)
{
    if (d->dndHandler)
        disconnect(d->dndHandler, &QObject::destroyed, this, &KLBatchManager::OnDnDHandlerDestroyed);
    d->dndHandler = handler;
    if (handler)
        connect(handler, &QObject::destroyed, this, &KLBatchManager::OnDnDHandlerDestroyed);
}

void KLBatchManager::UnregisterDragAndDropHandler()
{
    RegisterDragAndDropHandler(nullptr);
}

KLBatchManager::KLInputDnDHandler* KLBatchManager::InputDragAndDropHandler() const
{
    return qobject_cast<KLInputDnDHandler*>(d->dndHandler);
}

// The sender need not be checked, since replaced handlers are disconnected and only the current
// one can arrive here.
void KLBatchManager::OnDnDHandlerDestroyed(QObject*)
{
    d->dndHandler = nullptr;
}
