#pragma once
// The sub-window of one open document or batch; dropped files and images are
// reported with the mouse buttons held at the drop.

#include "gui_export.h"

#include "KLMdiSubWindow.h"

#include <QtCore/QStringList>
#include <QtGui/QImage>

class GUI_EXPORT KLDocumentSubwindow : public KLMdiSubWindow
{
    Q_OBJECT
public:
    explicit KLDocumentSubwindow(QWidget* parent = nullptr);

signals:
    void DropFiles(QStringList fileNames, int mouseButtons);
    void DropImage(QImage image, int mouseButtons);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
