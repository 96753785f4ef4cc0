#pragma once
// The editor's frameless top-level window: the menu bar and, below it, the
// main window; the start dialog reaches the main window through it.

#include "KLWidget.h"

#include <QtCore/QStringList>

class QMenuBar;
class MainWindow;

class KLMainWindow : public KLWidget
{
    Q_OBJECT
public:
    explicit KLMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLMainWindow() override;

    MainWindow* GetMainWindow() const;
    void CompleteConstruction();
    void RestoreWindowState();
    void StartStartupTimer();
    void OpenFiles(const QStringList& fileNames);

private:
    MainWindow* m_pMainWindow = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
};
