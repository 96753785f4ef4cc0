#pragma once
// The item delegate of effect lists: a left press or double click on an
// effect's check indicator switches the effect on or off, announced first by
// AboutToChange while the model still holds the old state.

#include "gui_export.h"

#include <QtWidgets/QStyledItemDelegate>

class GUI_EXPORT KLStyleProxyDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KLStyleProxyDelegate(QObject* parent = nullptr);
    ~KLStyleProxyDelegate() override;

signals:
    void AboutToChange();

protected:
    // Never the base's handling: every event but a left press or double click
    // inside the check indicator is left to the view (false).
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
