#pragma once
// The tree of a batch's input files and folders that takes dropped files;
// what may be dropped and what a drop adds is the batch manager's drop
// handler's decision.

#include "gui_export.h"

#include <QtWidgets/QTreeView>

class QMimeData;

class GUI_EXPORT KLBatchInputView : public QTreeView
{
    Q_OBJECT
public:
    explicit KLBatchInputView(QWidget* parent = nullptr);

    // True when the view shows a batch input model and the manager's drop
    // handler accepts the data.
    bool CanDropData(const QMimeData* data) const;
    // Hands the data to the drop handler when CanDropData holds.
    void DropData(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
