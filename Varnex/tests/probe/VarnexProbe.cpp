// The editor's main run in a child process for the tests. It answers every
// modal box by printing it ("BOX title|text", "DIAG label|problem;...") and
// closing it, prints the start-up sequence as it happens, on request
// crashes in a given way once the crash handlers are installed, stores the
// theme for the next start, or grabs the shown window from the screen.

#include "KLApplication.h"
#include "KLDialog.h"
#include "KLDistributor.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLDocumentsComboBox.h"
#include "KLMainWindow.h"
#include "KLMessageBox.h"
#include "KLStartDlg.h"
#include "KLMdiAreaWidget.h"
#include "KLTitleBar.h"
#include "KLSystemDiagnosticDlg.h"
#include "VNExceptionHandling.h"
#include "VNDocumentView.h"
#include "VNUpdate.h"
#include "main.h"
#include "mainwindow.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

#include <sys/mman.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace
{
QByteArray ProbeMode()
{
    return qgetenv("VARNEX_PROBE_MODE");
}

void ProbePrint(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// The box's own texts, without its title bar.
QString ProbeLabels(KLWidget* widget)
{
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>())
    {
        if (!label->text().isEmpty() && !(widget->TitleBar() && widget->TitleBar()->isAncestorOf(label)))
            texts << label->text();
    }
    for (QTextBrowser* text : widget->findChildren<QTextBrowser*>())
        texts << text->toPlainText();
    return texts.join(QLatin1Char('|'));
}

void ProbeAnswerBoxes()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<KLMessageBox*>(modal))
    {
        ProbePrint(QStringLiteral("BOX %1|%2").arg(box->windowTitle(), ProbeLabels(box)));
        box->Done(KLMessageBox::Close);
    }
    else if (auto* diagnostic = qobject_cast<KLSystemDiagnosticDlg*>(modal))
    {
        QStringList rows;
        QTreeWidget* list = diagnostic->GetProblemList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1);
        ProbePrint(QStringLiteral("DIAG %1").arg(rows.join(QLatin1Char(';'))));
        diagnostic->Reject();
    }
    else if (auto* dialog = qobject_cast<KLDialog*>(modal); dialog && ProbeMode() == "grab")
    {
        // A grab wants the window alone: other questions take their default.
        ProbePrint(QStringLiteral("DIALOG %1").arg(QLatin1String(dialog->metaObject()->className())));
        dialog->Done(1);
    }
}

KLMainWindow* ProbeMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (auto* window = qobject_cast<KLMainWindow*>(widget))
            return window;
    }
    return nullptr;
}

KLStartDlg* ProbeStartDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (auto* dialog = qobject_cast<KLStartDlg*>(widget))
            return dialog;
    }
    return nullptr;
}

QString ProbeSplashLine()
{
    KLStartDlg* dialog = ProbeStartDialog();
    QLabel* label = dialog ? dialog->findChild<QLabel*>(QStringLiteral("m_pPluginName")) : nullptr;
    return label ? label->text() : QString();
}

[[noreturn]] void ProbeThrow()
{
    throw std::runtime_error("probe");
}

// An exception that leaves a noexcept function ends in std::terminate.
void ProbeThrowThroughNoexcept() noexcept
{
    ProbeThrow();
}

[[noreturn]] void ProbeCrash(const QByteArray& kind)
{
    if (kind == "segv" || kind == "segv-pool")
    {
        auto writeProtected = [] {
            void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        };
        if (kind == "segv")
            writeProtected();
        else
            QtConcurrent::run(writeProtected).waitForFinished();
    }
    else if (kind == "fpe")
        std::raise(SIGFPE);
    else if (kind == "ill")
        std::raise(SIGILL);
    else if (kind == "bus")
        std::raise(SIGBUS);
    else if (kind == "abort")
        std::abort();
    else if (kind == "throw")
        ProbeThrowThroughNoexcept();
    std::_Exit(3);
}

// Traces the start-up: the splash line before loading and after each plug-in
// is announced, the main window's visibility, the update request.
void ProbeTraceStartup()
{
    VNApplication* application = VNApplication::GetInstance();
    if (!application || !ProbeStartDialog())
        return;
    ProbePrint(QStringLiteral("SPLASH %1").arg(ProbeSplashLine()));
    QObject::connect(application, &VNApplication::PluginLoading, [] {
        KLMainWindow* window = ProbeMainWindow();
        ProbePrint(QStringLiteral("SPLASH %1 hidden=%2").arg(ProbeSplashLine()).arg(window && !window->isVisible()));
    });
    QObject::connect(application, &VNApplication::PluginsLoadingFinished, [] { ProbePrint(QStringLiteral("FINISHED")); });
}

void ProbePrintRect(const char* name, QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return;
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    ProbePrint(QStringLiteral("RECT %1 %2 %3 %4 %5")
                   .arg(QLatin1String(name))
                   .arg(origin.x())
                   .arg(origin.y())
                   .arg(widget->width())
                   .arg(widget->height()));
}

QWidget* ProbeVisibleDock(KLMainWindow* window)
{
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
        if (dock->isVisible() && !dock->isFloating())
            return dock;
    return nullptr;
}

// The current document's view once its picture is composed, else null.
VNDocumentView* ProbeSettledView(KLMainWindow* window)
{
    KLDocumentInterface* document = window->GetMainWindow()->GetCurrentDocument();
    if (!document || document->IsInBlending() || document->IsStylizing())
        return nullptr;
    for (VNDocumentView* view : window->findChildren<VNDocumentView*>())
        if (view->isVisible() && view->GetModel() && view->GetModel()->GetDocument() == document)
            return view;
    return nullptr;
}

// Grabs the screen once the window is shown and, when a file was named, its
// document is composed; prints where the bars, a dock, the area and the
// document's pixels lie, saves the grab to VARNEX_PROBE_GRAB and closes.
void ProbeGrab(KLMainWindow* window)
{
    const bool withDocument = QCoreApplication::arguments().size() > 1;
    VNDocumentView* view = withDocument ? ProbeSettledView(window) : nullptr;
    if ((withDocument && !view) || QApplication::activeModalWidget())
    {
        QTimer::singleShot(50, window, [window] { ProbeGrab(window); });
        return;
    }
    // Where the panels stand; the floating ones are closed before the grab, as
    // a user would close them to look at the document underneath.
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
    {
        if (!dock->isVisible())
            continue;
        const QByteArray name = (dock->isFloating() ? "floating:" : "docked:") + dock->objectName().toLatin1();
        ProbePrintRect(name.constData(), dock);
        if (dock->isFloating())
            dock->hide();
    }
    QCoreApplication::processEvents();
    const QImage grab = window->screen()->grabWindow(0).toImage();
    // The viewport draws in jobs of its own: until the document's centre
    // differs from the view's empty corner, its picture is not on screen yet.
    static int attempts = 0;
    if (view && ++attempts < 200)
    {
        const QSize size = view->GetModel()->GetDocument()->GetSize();
        const QPoint centre = view->viewport()->mapToGlobal(view->mapFromScene(QPointF(size.width() / 2.0, size.height() / 2.0)));
        const QPoint corner = view->viewport()->mapToGlobal(QPoint(1, 1));
        if (grab.pixel(centre) == grab.pixel(corner))
        {
            QTimer::singleShot(50, window, [window] { ProbeGrab(window); });
            return;
        }
    }
    grab.save(QString::fromLocal8Bit(qgetenv("VARNEX_PROBE_GRAB")));
    ProbePrint(QStringLiteral("TITLE %1").arg(window->windowTitle()));
    ProbePrintRect("menubar", window->findChild<QMenuBar*>());
    ProbePrintRect("toolbar", window->findChild<QToolBar*>());
    ProbePrintRect("dock", ProbeVisibleDock(window));
    ProbePrintRect("area", window->findChild<KLMdiAreaWidget*>());
    if (KLDocumentsComboBox* list = window->findChild<KLDocumentsComboBox*>())
        ProbePrint(QStringLiteral("ENTRIES %1").arg(list->GetItemCount()));
    if (view)
    {
        ProbePrint(QStringLiteral("SCALE %1").arg(view->GetScale()));
        const QSize size = view->GetModel()->GetDocument()->GetSize();
        for (const QPoint& point : {QPoint(size.width() / 4, size.height() / 4), QPoint(size.width() * 3 / 4, size.height() / 4),
                                    QPoint(size.width() / 4, size.height() * 3 / 4),
                                    QPoint(size.width() * 3 / 4, size.height() * 3 / 4)})
        {
            const QPoint onScreen = view->viewport()->mapToGlobal(view->mapFromScene(QPointF(point) + QPointF(0.5, 0.5)));
            ProbePrint(QStringLiteral("PIXEL %1 %2 %3 %4").arg(point.x()).arg(point.y()).arg(onScreen.x()).arg(onScreen.y()));
        }
    }
    window->close();
}

void ProbeWatchMainWindow()
{
    static bool shown = false;
    KLMainWindow* window = ProbeMainWindow();
    if (shown || !window || !window->isVisible())
        return;
    shown = true;
    auto* application = qobject_cast<KLApplication*>(VNApplication::GetInstance());
    ProbePrint(QStringLiteral("SHOWN start-dialog-visible=%1 update-requests=%2")
                   .arg(ProbeStartDialog() && ProbeStartDialog()->isVisible())
                   .arg(application && application->GetUpdate() ? application->GetUpdate()->GetRequestCount() : -1));
    const QByteArray mode = ProbeMode();
    if (mode.startsWith("crash:"))
        ProbeCrash(mode.mid(6));
    if (mode == "notify-std" || mode == "notify-int")
    {
        QTimer::singleShot(0, window, [mode] {
            if (mode == "notify-std")
                throw std::runtime_error("probe");
            throw 7;
        });
        return;
    }
    if (mode == "close")
        QTimer::singleShot(0, window, [window] { window->close(); });
    if (mode == "grab")
        QTimer::singleShot(0, window, [window] { ProbeGrab(window); });
}

void ProbeStartup()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        ProbeAnswerBoxes();
        ProbeWatchMainWindow();
    });
    timer->start(20);
    QTimer::singleShot(0, QCoreApplication::instance(), ProbeTraceStartup);
}
Q_COREAPP_STARTUP_FUNCTION(ProbeStartup)

// The log alone, without the editor: messages from the arguments.
int ProbeLog(int& argc, char** argv)
{
    if (ProbeMode() == "log-join")
    {
        // As a second instance logs: held from before the application object.
        HoldMessagesForLog();
        KLApplication application(argc, argv);
        qDebug("held");
        ProbePrint(QStringLiteral("JOIN %1").arg(JoinRunningLog()));
        qDebug("after");
        return 0;
    }
    KLApplication application(argc, argv);
    ProbePrint(QStringLiteral("OPEN %1").arg(OpenLog()));
    const QByteArray mode = ProbeMode();
    if (mode == "log-console")
    {
        InstallConsoleMessageHandler();
        qDebug("d1");
        qWarning("w1");
        qCritical("c1");
        qFatal("f1");
    }
    qDebug("after");
    return 0;
}

int ProbeDistributor(int& argc, char** argv)
{
    KLApplication application(argc, argv);
    for (int i = 0; i <= 5; ++i)
    {
        const QVariant value = GetDistributorValue(i);
        ProbePrint(QStringLiteral("VALUE %1 %2 %3").arg(i).arg(value.isValid()).arg(value.toString()));
    }
    return 0;
}

// Stores the theme the next start loads.
int ProbeTheme(int& argc, char** argv, const QByteArray& theme)
{
    KLApplication application(argc, argv);
    VNApplication::SetApplicationTheme(theme == "Light" ? VNApplication::LightTheme : VNApplication::DarkTheme);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = ProbeMode();
    if (mode.startsWith("theme:"))
        return ProbeTheme(argc, argv, mode.mid(6));
    if (mode.startsWith("log"))
        return ProbeLog(argc, argv);
    if (mode == "distributor")
        return ProbeDistributor(argc, argv);
    return VarnexMain(argc, argv);
}
