/*
 * Wraps the inner main window and its menu bar in one top-level window and carries title, icon and
 * close requests between the two. The constructor builds the children, installs the event filter
 * and then places the window from the stored user values; the destructor writes those values back
 * before it deletes the children. Closing passes through eventFilter and closeEvent, where the
 * inner window can refuse. The shutdown flag, set by a session's end or a termination request,
 * makes closeEvent turn the window fully transparent first.
 */
#include "KLMainWindow.h"

#include "KLDialog.h"
#include "KLLog.h"
#include "KLTitleBar.h"
#include "KLVersion.h"
#include "VNApplication.h"
#include "mainwindow.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QSessionManager>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace
{
constexpr const char* TopWindowLogPath = "src\\KLMainWindow";

// Moves [low, high] so that high does not pass the area's high edge.
void TopWindowPullBack(qint64& low, qint64& high, qint64 areaHigh)
{
    if (high <= areaHigh)
        return;
    low -= high - areaHigh;
    high = areaHigh;
}

// Moves [low, high] so that low does not lie before the area's low edge.
void TopWindowPushOn(qint64& low, qint64& high, qint64 areaLow)
{
    if (low >= areaLow)
        return;
    high += areaLow - low;
    low = areaLow;
}
} // namespace
KLMainWindow::KLMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : KLWidget(parent, flags)
{
    KLDialog::SetTopLevelWidget(this);
    m_shutdown = false;

    // The menu bar is an argument of the main window's constructor, so it has to exist first.
    m_pMenuBar = new QMenuBar(this);
    m_pMenuBar->setCursor(Qt::ArrowCursor);
    m_pMainWindow = new MainWindow(m_pMenuBar);
    connect(this, &KLMainWindow::DropImage, m_pMainWindow, qOverload<QImage>(&MainWindow::OnDropImage));
    connect(this, &KLMainWindow::DropFiles, m_pMainWindow, qOverload<QStringList>(&MainWindow::OnDropFiles));
    m_pMainWindow->setAttribute(Qt::WA_TranslucentBackground);

    Content()->setObjectName(QStringLiteral("KLMAINWINDOWCONTENT"));
    QGridLayout* layout = new QGridLayout(Content());
    layout->setSpacing(0);
    layout->setMargin(0);
    // Comes after setMargin, which sets all four sides, and leaves one pixel free above the menu
    // bar.
    layout->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(m_pMenuBar, 0, 0);
    layout->addWidget(m_pMainWindow, 1, 0);

    m_pMainWindow->setCursor(Qt::ArrowCursor);
    setWindowTitle(m_pMainWindow->windowTitle());
    // Title and icon are copied once in this constructor; from here on the filter passes on their
    // later changes.
    m_pMainWindow->installEventFilter(this);

    if (KLTitleBar* titleBar = TitleBar())
    {
        titleBar->SetIcon(m_pMainWindow->windowIcon());
        connect(titleBar, &KLTitleBar::DoubleClicked, this, &KLMainWindow::OnTitleDoubleClicked);
    }

    SetFadeTime(0);
    AddMaximizeButton();
    AddRestoreButton();
    AddMinimizeButton();
    if (RestoreButton())
        RestoreButton()->hide();

    PlaceWindow();
    setAcceptDrops(true);
    // The cast gives null for a plain QCoreApplication or none at all, and then there is no
    // session signal to connect.
    if (QGuiApplication* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, &KLMainWindow::OnCommitDataRequest);
}

KLMainWindow::~KLMainWindow()
{
    KLDialog::SetTopLevelWidget(nullptr);
    KL_LOG_ERROR(TopWindowLogPath, QStringLiteral("Destroy"));
    // Written while the window and its children still exist, since the values are read from the
    // live geometry.
    SaveGeometry();
    // Deleting a child takes it out of its parent's list, so the base destructor does not delete
    // it a second time.
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    delete m_pMainWindow;
    m_pMainWindow = nullptr;
    KL_LOG_ERROR(TopWindowLogPath, QStringLiteral("Destroyed"));
}

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
void KLMainWindow::PlaceWindow()
{
    QDesktopWidget* desktop = QApplication::desktop();
    if (!desktop)
        return;
    const QRect available = desktop->availableGeometry(this);
    bool maximized = false;
    Edges edges = RestoreGeometry(available, &maximized);
    TopWindowPullBack(edges.left, edges.right, available.right());
    TopWindowPullBack(edges.top, edges.bottom, available.bottom());
    // The low edges are corrected last and therefore win. In an area of 0 to 1919, edges of -100
    // and 2200 become -381 and 1919, then 0 and 2300: an oversized window starts at the left edge,
    // and the title bar stays within reach.
    TopWindowPushOn(edges.left, edges.right, available.left());
    TopWindowPushOn(edges.top, edges.bottom, available.top());
    // The edges are inclusive, hence the 1. The size is capped against the start-up screen, and a
    // negative result from odd stored values becomes 0.
    const qint64 width = std::min<qint64>(edges.right - edges.left + 1, qint64(g_StartupScreenWidth) - 80);
    const qint64 height = std::min<qint64>(edges.bottom - edges.top + 1, qint64(g_StartupScreenHeight) - 100);
    resize(int(std::max<qint64>(width, 0)), int(std::max<qint64>(height, 0)));
    move(int(edges.left), int(edges.top));
    // Marked only: the window is maximized as it is shown. Shown maximized
    // here, before the start-up hides it until the plug-ins are loaded, it
    // was mapped and withdrawn at once, and a window manager's answer to
    // that, reaching Qt while the window was hidden, now and then set its
    // state back to normal.
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}
QT_WARNING_POP

KLMainWindow::Edges KLMainWindow::RestoreGeometry(const QRect& available, bool* maximized) const
{
    // For an available area of 1920 pixels starting at 0 the margin is 96, so the default edges
    // are 96 and 1823, a width of 1728.
    const qint64 dx = available.width() / 20;
    const qint64 dy = available.height() / 20;
    Edges edges{available.left() + dx, available.top() + dy, available.right() - dx, available.bottom() - dy};
    // Overwrites the field only when the key exists and holds a whole number; otherwise the
    // default stays, and the result tells the caller so.
    auto stored = [](const char* key, qint64& field) {
        const QVariant value = VNApplication::GetUserValue(QLatin1String(key));
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!value.isNull() && ok)
            field = number;
        return !value.isNull() && ok;
    };
    stored("MainWindow/XPos", edges.left);
    stored("MainWindow/YPos", edges.top);
    // The size is applied after the position because the far edge is counted from the near one:
    // XPos 100 and Width 800 give a right edge of 899. Without a stored width the default right
    // edge remains.
    qint64 width = 0;
    if (stored("MainWindow/Width", width))
        edges.right = edges.left + width - 1;
    qint64 height = 0;
    if (stored("MainWindow/Height", height))
        edges.bottom = edges.top + height - 1;
    *maximized = VNApplication::GetUserValue(QStringLiteral("MainWindow/Maximized"), false).toBool();
    return edges;
}

void KLMainWindow::SaveGeometry()
{
    const bool maximized = isMaximized();
    const bool minimized = isMinimized();
    // Some platforms keep no normal rectangle of a maximized window; the
    // rectangle shown is written rather than an empty one.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    // The size is that of the client area, but the position is that of the frame, because resize
    // and move in PlaceWindow expect them so. With the frame 8 pixels left of the client area, a
    // normal x of 208 is stored as 200.
    VNApplication::SetUserValues({
        {QStringLiteral("MainWindow/Width"), normal.width()},
        {QStringLiteral("MainWindow/Height"), normal.height()},
        {QStringLiteral("MainWindow/XPos"), frameGeometry().x() - geometry().x() + normal.x()},
        {QStringLiteral("MainWindow/YPos"), frameGeometry().y() - geometry().y() + normal.y()},
        {QStringLiteral("MainWindow/Maximized"), maximized},
        {QStringLiteral("MainWindow/Minimized"), minimized},
    });
}

MainWindow* KLMainWindow::GetMainWindow() const
{
    return m_pMainWindow;
}

void KLMainWindow::CompleteConstruction()
{
    m_pMainWindow->CompleteConstruction();
}

void KLMainWindow::RestoreWindowState()
{
    m_pMainWindow->RestoreWindowState();
}

void KLMainWindow::StartStartupTimer()
{
    m_pMainWindow->StartStartupTimer();
}

void KLMainWindow::OpenFiles(const QStringList& fileNames)
{
    m_pMainWindow->OpenFiles(fileNames);
}

// Closing the inner window closes this one. In the other direction, a refusal by the inner window
// ignores the close event and swallows it, so that closeEvent is not reached.
bool KLMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pMainWindow)
    {
        switch (event->type())
        {
        case QEvent::Close:
            close();
            break;
        case QEvent::WindowTitleChange:
            setWindowTitle(m_pMainWindow->windowTitle());
            break;
        case QEvent::WindowIconChange:
            if (TitleBar())
                TitleBar()->SetIcon(m_pMainWindow->windowIcon());
            break;
        default:
            break;
        }
    }
    else if (watched == this && event->type() == QEvent::Close)
    {
        if (!m_pMainWindow->close())
        {
            event->ignore();
            return true;
        }
    }
    return KLWidget::eventFilter(watched, event);
}

void KLMainWindow::closeEvent(QCloseEvent* event)
{
    // On a refusal the base class does not see the event, and its accepted state is left as
    // PrepareQuit set it.
    if (!m_pMainWindow->PrepareQuit(event))
        return;
    if (m_shutdown)
        setWindowOpacity(0);
    KLWidget::closeEvent(event);
}

bool KLMainWindow::DecideCommitData(bool interactionAllowed)
{
    if (interactionAllowed && !m_pMainWindow->CloseDocumentsForQuit())
        return true;
    m_shutdown = true;
    return false;
}

bool KLMainWindow::IsShuttingDown() const
{
    return m_shutdown;
}

// Each pass closes at most one window and then returns to the event loop. With a menu open over a
// dialog, the first pass closes the menu, the second the dialog, and the third this window. The
// timer is bound to this object, so a pending pass lapses if the window is destroyed.
void KLMainWindow::EndOnRequest()
{
    // Long enough not to spin while an operation finishes, short against
    // the time a session's end allows.
    constexpr int RetryMilliseconds = 50;
    m_shutdown = true;
    m_pMainWindow->SkipCloseQuestions();
    // A pop-up or modal window ends its own event loop; the close follows
    // once that loop has returned to its caller.
    QWidget* open = QApplication::activePopupWidget();
    if (!open)
        open = QApplication::activeModalWidget();
    if (open)
    {
        open->close();
        QTimer::singleShot(RetryMilliseconds, this, &KLMainWindow::EndOnRequest);
        return;
    }
    // A hidden window has nothing to close and goes straight to quit.
    if (isVisible() && !close())
    {
        QTimer::singleShot(RetryMilliseconds, this, &KLMainWindow::EndOnRequest);
        return;
    }
    QCoreApplication::quit();
}

void KLMainWindow::OnCommitDataRequest(QSessionManager& manager)
{
    if (DecideCommitData(manager.allowsInteraction()))
        manager.cancel();
}

void KLMainWindow::OnTitleDoubleClicked(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    if (isMaximized() || isMinimized())
        showNormal();
    else
        ShowMaximized();
}

void KLMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Remote URLs are accepted here as well; dropEvent sorts them out.
    if (event->mimeData()->hasImage() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void KLMainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasImage() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void KLMainWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void KLMainWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    // URLs come before the picture when the data holds both. Only local files are passed on, and
    // without one no signal is sent.
    if (data->hasUrls())
    {
        QStringList files;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
        if (!files.isEmpty())
            emit DropFiles(files);
    }
    else if (data->hasImage())
    {
        emit DropImage(qvariant_cast<QImage>(data->imageData()));
    }
}
