// The editor's main run in a child process for the tests. It answers every
// modal box by printing it ("BOX title|text", "DIAG label|problem;...") and
// closing it, prints the start-up sequence as it happens, and on request
// crashes in a given way once the crash handlers are installed.

#include "KLApplication.h"
#include "KLDialog.h"
#include "KLDistributor.h"
#include "KLMainWindow.h"
#include "KLMessageBox.h"
#include "KLStartDlg.h"
#include "KLTitleBar.h"
#include "KLSystemDiagnosticDlg.h"
#include "VNExceptionHandling.h"
#include "VNUpdate.h"
#include "main.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>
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
} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = ProbeMode();
    if (mode.startsWith("log"))
        return ProbeLog(argc, argv);
    if (mode == "distributor")
        return ProbeDistributor(argc, argv);
    return VarnexMain(argc, argv);
}
