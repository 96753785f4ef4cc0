#pragma once
// The clipboard list that the layers panel shows: its model, its selection
// model and the panel's actions.

#include <QtCore/QList>
#include <QtCore/QObject>

class QAction;
class QItemSelectionModel;
class QStandardItemModel;

class IClipboardInterface
{
public:
    virtual ~IClipboardInterface() = default;
    // Replaces both pointers; nothing is freed.
    virtual void SetModel(QStandardItemModel* model, QItemSelectionModel* selectionModel) = 0;
    virtual QList<QAction*> GetActions() = 0;
};

#define IClipboardInterface_iid "IClipboardInterface/1.0"
Q_DECLARE_INTERFACE(IClipboardInterface, IClipboardInterface_iid)
