#pragma once
// The MDI area of the main window: its sub-windows hold the open documents
// and batches; dropped files and images are reported to the main window.

#include "gui_export.h"

#include "KLMdiAreaWidget.h"

#include <QtCore/QStringList>
#include <QtGui/QImage>

class GUI_EXPORT KLDocumentArea : public KLMdiAreaWidget
{
    Q_OBJECT
public:
    explicit KLDocumentArea(QWidget* parent = nullptr);

signals:
    void DropFiles(QStringList fileNames);
    void DropImage(QImage image);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
