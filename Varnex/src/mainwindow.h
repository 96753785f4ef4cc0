#pragma once
// The editor's main window inside the frameless top-level window. For now it
// holds an empty central area and opens the files it is handed; the document
// area, panels and menus come with their own parts.

#include <QtCore/QStringList>
#include <QtWidgets/QMainWindow>

class QMenuBar;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QMenuBar* menuBar);
    ~MainWindow() override;

    // The deferred construction, run once before the plug-ins are loaded.
    void CompleteConstruction();
    // Hands the paths to the image file manager's open callback in order.
    void OpenFiles(const QStringList& fileNames);

signals:
    void CurrentDocumentChanged();

private slots:
    void OnIncomingFileNames(QStringList fileNames);

private:
    QMenuBar* m_pMenuBar = nullptr;
};
