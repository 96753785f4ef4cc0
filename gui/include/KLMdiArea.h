#pragma once
// The application-wide access point of the document area: the one object the
// main window creates, through which dialogs and tools of other libraries
// reach the main window. MainWindow answers null until that object exists.

#include "gui_export.h"

#include <QtCore/QObject>

class QMainWindow;

class GUI_EXPORT KLMdiArea : public QObject
{
    Q_OBJECT
public:
    // The main window becomes the parent. A second object is refused: the
    // constructor logs and throws an int of value 0.
    explicit KLMdiArea(QMainWindow* window);
    ~KLMdiArea() override;

    static KLMdiArea* instance();
    // The main window of the instance, null when there is none.
    static QMainWindow* MainWindow();

private:
    QMainWindow* m_mainWindow;

    static KLMdiArea* m_pInstance;
};
