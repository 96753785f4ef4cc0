#pragma once
// The editor's frameless top-level window: its own title bar, the menu bar
// and, below it, the main window. It remembers its place between runs,
// takes dropped files and pictures, asks before the session ends, and gives
// the start dialog its entry points into the main window.

#include "KLWidget.h"

#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QImage>

class QMenuBar;
class QSessionManager;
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

    // The answer to the session's request to end: true cancels it (the user
    // kept a document open); otherwise the shutdown flag is set. The
    // documents are asked only when the session allows interaction.
    bool DecideCommitData(bool interactionAllowed);
    bool IsShuttingDown() const;
    // The end that a termination request asks for: a close that asks
    // nothing (MainWindow::SkipCloseQuestions), then the end of the event
    // loop. An open pop-up or modal window is closed first, and the close is
    // tried again while something keeps the window open (a dialog that
    // stays, a document an operation holds).
    void EndOnRequest();

signals:
    void DropFiles(QStringList fileNames);
    void DropImage(QImage image);

public slots:
    void OnTitleDoubleClicked(Qt::MouseButton button);
    void OnCommitDataRequest(QSessionManager& manager);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Edges of a window rectangle, wide enough for any stored value.
    struct Edges
    {
        qint64 left;
        qint64 top;
        qint64 right;
        qint64 bottom;
    };
    // The stored normal rectangle over the available area less a twentieth
    // on each side, where keys are missing.
    Edges RestoreGeometry(const QRect& available, bool* maximized) const;
    void SaveGeometry();
    void PlaceWindow();

    MainWindow* m_pMainWindow = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
    bool m_shutdown = false;
};
