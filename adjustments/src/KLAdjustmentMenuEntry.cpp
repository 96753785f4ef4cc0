/*
 * Makes and removes the menu actions of one adjustment from a small constant description of keys,
 * shortcut and text format.
 */
#include "KLAdjustmentMenuEntry.h"

#include "KLImageAdjustment.h"
#include "VNMenuManager.h"

QAction* KLAdjustmentMenuEntry::Create(KLImageAdjustment* adjustment, QPointer<QAction>& separator) const
{
    if (separatorKey != NoSeparator)
    {
        // Made before the entry itself, so a failure below has to take it off again.
        separator = VNMenuManager::CreateAction(VNMenuManager::AdjustMenu, separatorKey);
        if (separator)
            separator->setSeparator(true);
    }
    QAction* action = VNMenuManager::CreateAction(VNMenuManager::AdjustMenu, key);
    if (!action)
    {
        // Without its entry the adjustment has no place in the menu at all.
        DeleteAction(separatorKey, separator);
        return nullptr;
    }
    // The format may add to the name: "%1  " puts two spaces after it.
    action->setText(QString::fromLatin1(textFormat).arg(MenuName(adjustment)));
    if (shortcut != 0)
    {
        action->setShortcut(QKeySequence(shortcut));
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    // Disabled until the adjustment's UpdateActions enables it.
    action->setEnabled(false);
    return action;
}

void KLAdjustmentMenuEntry::Delete(QPointer<QAction>& action, QPointer<QAction>& separator) const
{
    DeleteAction(key, action);
    DeleteAction(separatorKey, separator);
}

void KLAdjustmentMenuEntry::DeleteAction(int key, QPointer<QAction>& action)
{
    if (!action)
        return;
    // The menu keeps the key of an entry until it is taken off.
    VNMenuManager::Take(VNMenuManager::AdjustMenu, key);
    // The QPointer turns null with the delete, so a second call returns at the top.
    delete action;
}

QString KLAdjustmentMenuEntry::MenuName(KLImageAdjustment* adjustment)
{
    return VNMenuManager::EntryText(adjustment->GetAdjustmentName());
}
