// The editor's main run in a child process for the tests. It answers every
// modal box by printing it ("BOX title|text", "DIAG label|problem;...") and
// closing it, prints the start-up sequence as it happens, on request
// crashes in a given way once the crash handlers are installed, stores the
// theme for the next start, grabs the shown window from the screen, opens a
// document that was never saved, saves the file named at the start as Save
// As does and names the question that opens, reports where the panels
// that its menus show as ticked stand and what the batch page in front shows,
// or reports the files handed over to it.

#include "KLApplication.h"
#include "KLBatchView.h"
#include "KLDialog.h"
#include "KLDistributor.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLDocumentsComboBox.h"
#include "KLInfoDlg.h"
#include "KLMainWindow.h"
#include "KLMessageBox.h"
#include "KLMissingProfileQuestion.h"
#include "KLOperationProgressDlg.h"
#include "KLStartDlg.h"
#include "KLMdiAreaWidget.h"
#include "KLMdiSubWindow.h"
#include "KLTitleBar.h"
#include "KLSystemDiagnosticDlg.h"
#include "LayersWidget.h"
#include "OToolBoxWidget.h"
#include "VNExceptionHandling.h"
#include "VNImageFileManager.h"
#include "VNImageFileWriter.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNUpdate.h"
#include "main.h"
#include "mainwindow.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

#include <xcb/xcb.h>

#include <sys/mman.h>
#include <unistd.h>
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

// Notes the end of the start-up: the closing of the notice the installation
// shows at each start, or where it shows none, a timer event of the main
// window with no modal window up (its start-up timer and the dialogs it
// would open come before the panels' timers).
class ProbeStartupEnd : public QObject
{
public:
    static bool Over() { return over; }
    static void NoticeClosed() { over = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && qobject_cast<MainWindow*>(watched) && !QApplication::activeModalWidget()
            && (GetDistributorValue(4).toInt() == 0 || !KLInfoDlg::IsShowOnStartup()))
            over = true;
        return false;
    }

private:
    static inline bool over = false;
};

// The window the X server last gave the keyboard to, as its focus events to
// the editor's windows say (0 before the first).
class ProbeKeyboardFocus : public QObject, public QAbstractNativeEventFilter
{
public:
    static quint32 Window() { return window; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_FOCUS_IN)
            return false;
        // Sent only because the pointer lies over the window.
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (focus->detail != XCB_NOTIFY_DETAIL_POINTER)
            window = focus->event;
        return false;
    }

private:
    static inline quint32 window = 0;
};

// Counts the main window's timer events (its start-up timer is its only
// timer), and notes the one that ends the timer: the first with no modal
// window up and no inner event loop running.
class ProbeStartupTicks : public QObject
{
public:
    static int Count() { return count; }
    static bool Ended() { return ended; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && qobject_cast<MainWindow*>(watched))
        {
            ++count;
            if (!QApplication::activeModalWidget() && QThread::currentThread()->loopLevel() <= 1)
                ended = true;
        }
        return false;
    }

private:
    static inline int count = 0;
    static inline bool ended = false;
};

// With VARNEX_PROBE_HOLD_BOXES set, message boxes and the dialogs other than
// the welcome (a file's read problems) stay up for the test to look at and
// close as a user would.
bool ProbeHoldsBoxes()
{
    return qEnvironmentVariableIsSet("VARNEX_PROBE_HOLD_BOXES");
}

// A progress prompt, as a file's read runs behind one, closes itself once
// its work is done: answered, it would cancel the work.
bool ProbeIsProgress(QWidget* modal)
{
    return qobject_cast<KLOperationProgressDlg*>(modal);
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

void ProbeAnswerBoxes()
{
    QWidget* modal = QApplication::activeModalWidget();
    // On a screen of its own a box is answered as a user answers it: once the
    // X server has given it the keyboard. The toolkit counts a box active as
    // soon as it asks the window manager for the keyboard; a box closed
    // before the server moved the keyboard there leaves the toolkit waiting
    // for a focus event that never comes, and when that wait ends it drops
    // the application's active window, which closes a menu opened meanwhile.
    if (ProbeMode() == "panels" && modal && !ProbeIsProgress(modal) && modal->effectiveWinId() != ProbeKeyboardFocus::Window())
        return;
    if (ProbeHoldsBoxes() && modal && !qobject_cast<KLInfoDlg*>(modal)
        && (qobject_cast<KLMessageBox*>(modal) || qobject_cast<KLDialog*>(modal)))
        return;
    if (auto* box = qobject_cast<KLMessageBox*>(modal))
    {
        ProbePrint(QStringLiteral("BOX %1|%2").arg(box->windowTitle(), ProbeLabels(box)));
        box->Done(KLMessageBox::Close);
        if (ProbeMode().startsWith("notify-"))
        {
            // The box's loop goes on after the answer until the start-up
            // timer has ticked in it, as on a machine too busy to resume the
            // box's caller at once. The timer runs from the main window's
            // showing until its first tick outside any inner loop; a box
            // without the window shown has no tick to wait for.
            const QPointer<KLMainWindow> window = ProbeMainWindow();
            const int ticks = ProbeStartupTicks::Count();
            while (window && window->isVisible() && ProbeStartupTicks::Count() == ticks && !ProbeStartupTicks::Ended())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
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
    else if (auto* question = qobject_cast<KLMissingProfileQuestion*>(modal);
             question && (ProbeMode() == "panels" || ProbeMode() == "save"))
    {
        // The question about a file without a colour profile takes its offer
        // (the working profile), so that the file opens.
        ProbePrint(QStringLiteral("DIALOG %1").arg(QLatin1String(question->metaObject()->className())));
        question->Accept();
    }
    else if (auto* dialog = qobject_cast<KLDialog*>(modal); dialog && ProbeMode() == "grab")
    {
        // A grab wants the window alone: other questions take their default.
        ProbePrint(QStringLiteral("DIALOG %1").arg(QLatin1String(dialog->metaObject()->className())));
        dialog->Done(1);
    }
    else if (dialog && ProbeMode() == "panels" && !ProbeIsProgress(dialog))
    {
        // Closed as a user closes a notice at the start; with
        // VARNEX_PROBE_UNTICK_WELCOME set, its "Show on start" box unticked first.
        ProbePrint(QStringLiteral("DIALOG %1").arg(QLatin1String(dialog->metaObject()->className())));
        if (auto* showOnStart = dialog->findChild<QCheckBox*>(QStringLiteral("m_pShowOnStart"));
            showOnStart && qEnvironmentVariableIsSet("VARNEX_PROBE_UNTICK_WELCOME"))
            showOnStart->setChecked(false);
        dialog->Reject();
        if (qobject_cast<KLInfoDlg*>(dialog))
            ProbeStartupEnd::NoticeClosed();
    }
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
    // The floating panels the user chose follow the window once it is on the screen.
    const QDockWidget* style = window->findChild<QDockWidget*>(QStringLiteral("m_pStylePanel"));
    const bool styleWaits = style && (window->GetMainWindow()->GetPanelState() & MainWindow::ImageStylePanel)
        && !style->isVisible();
    if ((withDocument && !view) || QApplication::activeModalWidget() || styleWaits)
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

// The checkable entries of the Window and Module menus, each once.
QList<QAction*> ProbePanelEntries(KLMainWindow* window)
{
    QList<QAction*> entries;
    QMenuBar* bar = window->findChild<QMenuBar*>();
    if (!bar)
        return entries;
    for (QAction* top : bar->actions())
    {
        const QString title = top->text().remove(QLatin1Char('&'));
        if (!top->menu() || (title != QLatin1String("Window") && title != QLatin1String("Module")))
            continue;
        for (QAction* action : top->menu()->actions())
            if (action->isCheckable() && !entries.contains(action))
                entries << action;
    }
    return entries;
}

QWidget* ProbeDockOf(QWidget* widget)
{
    while (widget && !qobject_cast<QDockWidget*>(widget))
        widget = widget->parentWidget();
    return widget;
}

// The panel or bar that a menu entry shows and hides, or null.
QWidget* ProbeEntryPanel(MainWindow* main, QAction* entry)
{
    for (QDockWidget* dock : main->findChildren<QDockWidget*>())
        if (dock->toggleViewAction() == entry)
            return dock;
    for (QToolBar* bar : main->findChildren<QToolBar*>())
        if (bar->toggleViewAction() == entry)
            return bar;
    if (OToolBoxWidget* box = main->findChild<OToolBoxWidget*>(); box && box->GetVisibilityAction() == entry)
        return ProbeDockOf(box);
    if (LayersWidget* layers = main->findChild<LayersWidget*>(); layers && layers->GetVisibilityAction() == entry)
        return ProbeDockOf(layers);
    const QString text = entry->text().remove(QLatin1Char('&')).trimmed();
    if (text == QLatin1String("Tool property panel"))
        return main->findChild<QDockWidget*>(QStringLiteral("pToolWidgetManager"));
    if (text == QLatin1String("Navigator"))
        for (QWidget* child : main->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->inherits("NavigatorToolWidget"))
                return child;
    return nullptr;
}

// The entry of the menu bar's menu, both named without their '&'.
QAction* ProbeMenuEntry(KLMainWindow* window, const QByteArray& menu, const QByteArray& text)
{
    QMenuBar* bar = window->findChild<QMenuBar*>();
    for (QAction* top : bar ? bar->actions() : QList<QAction*>())
    {
        if (!top->menu() || top->text().remove(QLatin1Char('&')) != QString::fromLocal8Bit(menu))
            continue;
        for (QAction* action : top->menu()->actions())
            if (action->text().remove(QLatin1Char('&')).trimmed() == QString::fromLocal8Bit(text))
                return action;
    }
    return nullptr;
}

QAction* ProbeNavigatorEntry(KLMainWindow* window)
{
    for (QAction* entry : ProbePanelEntries(window))
        if (entry->text().remove(QLatin1Char('&')).trimmed() == QLatin1String("Navigator"))
            return entry;
    return nullptr;
}

// A widget's rectangle inside its own window.
QString ProbeInside(const QWidget* widget)
{
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    return QStringLiteral("%1 %2 %3 %4").arg(origin.x()).arg(origin.y()).arg(widget->width()).arg(widget->height());
}

// Prints the batch page in front, if any: its window ("PAGE x y w h") and
// the part of the document area in view ("VIEWPORT x y w h") inside the
// editor's window, the buttons its title bar shows ("PAGEBUTTONS tips", by
// their tool tips in order), its output settings column inside the editor's
// window ("SETTINGS x y w h"), each text it shows on a label or a button ("TEXT x y w h
// needed text", needed being the width the text asks for) and each scroll
// bar in view on its lists ("SCROLLBAR list horizontal|vertical").
void ProbeReportPage(KLMainWindow* window)
{
    auto* area = window->findChild<KLMdiAreaWidget*>();
    KLMdiSubWindow* page = area ? area->ActiveSubWindow() : nullptr;
    auto* view = page ? qobject_cast<KLBatchView*>(page->GetWidget()) : nullptr;
    if (!view || !view->isVisible())
        return;
    ProbePrint(QStringLiteral("PAGE %1").arg(ProbeInside(page)));
    ProbePrint(QStringLiteral("VIEWPORT %1").arg(ProbeInside(area->viewport())));
    QStringList buttons;
    if (page->TitleBar())
        for (QAbstractButton* button : page->TitleBar()->findChildren<QAbstractButton*>())
            if (button->isVisible())
                buttons << button->toolTip();
    buttons.sort();
    ProbePrint(QStringLiteral("PAGEBUTTONS %1").arg(buttons.join(QLatin1Char(','))));
    if (auto* columns = view->findChild<QSplitter*>(QStringLiteral("m_pHrzSplitter")); columns && columns->count() == 3)
        ProbePrint(QStringLiteral("SETTINGS %1").arg(ProbeInside(columns->widget(2))));
    for (QWidget* widget : view->findChildren<QWidget*>())
    {
        if (!widget->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!text.isEmpty())
            ProbePrint(QStringLiteral("TEXT %1 %2 %3").arg(ProbeInside(widget)).arg(widget->minimumSizeHint().width()).arg(text));
        auto* list = qobject_cast<QAbstractScrollArea*>(widget);
        if (list && list->horizontalScrollBar()->isVisible())
            ProbePrint(QStringLiteral("SCROLLBAR %1 horizontal").arg(list->objectName()));
        if (list && list->verticalScrollBar()->isVisible())
            ProbePrint(QStringLiteral("SCROLLBAR %1 vertical").arg(list->objectName()));
    }
}

// Prints the editor's X window ("WINDOW id"), its menu bar and tool bars
// inside it ("BAR name x y w h"), each panel whose menu entry is ticked
// ("PANEL name window-id floating visible x y w h", the rectangle inside the
// editor's window for a docked panel, on the screen as Qt sees it for a
// floating one), each ticked entry without a known panel ("UNKNOWN text"),
// whether the editor's window is the active one ("ACTIVE 1" or "ACTIVE 0"),
// the modal window up if any ("MODAL window-id class"), the open menu or
// pop-up if any ("POPUP window-id"), the batch page in front if any, and
// "READY number", numbered from 1.
void ProbeReportPanels(KLMainWindow* window)
{
    static int reports = 0;
    MainWindow* main = window->GetMainWindow();
    ProbePrint(QStringLiteral("WINDOW %1").arg(window->winId()));
    if (QMenuBar* bar = window->findChild<QMenuBar*>())
        ProbePrint(QStringLiteral("BAR menubar %1").arg(ProbeInside(bar)));
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        if (bar->isVisible() && !bar->isFloating())
            ProbePrint(QStringLiteral("BAR %1 %2").arg(bar->objectName(), ProbeInside(bar)));
    for (QAction* entry : ProbePanelEntries(window))
    {
        if (!entry->isChecked())
            continue;
        QWidget* panel = ProbeEntryPanel(main, entry);
        if (!panel)
        {
            ProbePrint(QStringLiteral("UNKNOWN %1").arg(entry->text().remove(QLatin1Char('&')).trimmed()));
            continue;
        }
        if (qobject_cast<QToolBar*>(panel))
            continue;
        const QString name = panel->objectName().isEmpty() ? QLatin1String(panel->metaObject()->className()) : panel->objectName();
        const QRect frame = panel->frameGeometry();
        const QString place = panel->isWindow()
            ? QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
            : ProbeInside(panel);
        ProbePrint(QStringLiteral("PANEL %1 %2 %3 %4 %5")
                       .arg(name)
                       .arg(panel->window()->winId())
                       .arg(panel->isWindow())
                       .arg(panel->isVisible())
                       .arg(place));
    }
    ProbePrint(QStringLiteral("ACTIVE %1").arg(QApplication::activeWindow() == window));
    if (QWidget* modal = QApplication::activeModalWidget())
        ProbePrint(QStringLiteral("MODAL %1 %2").arg(modal->winId()).arg(QLatin1String(modal->metaObject()->className())));
    if (QWidget* popup = QApplication::activePopupWidget())
        ProbePrint(QStringLiteral("POPUP %1").arg(popup->winId()));
    ProbeReportPage(window);
    ProbePrint(QStringLiteral("READY %1").arg(++reports));
}

// Follows the test's commands, one a line on standard input: "report"
// reports again, "style" and "navigator" choose the image style panel's and
// the Navigator's menu entries as a user would (the Navigator's only where it
// is not open) and report again, "maximize" clicks the title bar's maximize
// button and "movestyle x y" moves the image style panel to that point on
// the screen, each reporting again, "entry Menu/Entry" chooses that entry,
// "batch" chooses Module > Batch processing and "closepage" closes the page
// in front as its close button does, each reporting again once what it set
// going has run, and "close" closes the editor, as does the end of the input.
void ProbeFollowCommands(KLMainWindow* window)
{
    auto* notifier = new QSocketNotifier(0, QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier] {
        static QByteArray pending;
        char buffer[256];
        const ssize_t size = ::read(0, buffer, sizeof(buffer));
        if (size <= 0)
        {
            notifier->setEnabled(false);
            window->close();
            return;
        }
        pending.append(buffer, int(size));
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n'))
        {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "close")
                window->close();
            else if (command == "report")
                ProbeReportPanels(window);
            else if (command == "style")
            {
                // The image style panel's entry, chosen as from its menu.
                if (QDockWidget* style = window->findChild<QDockWidget*>(QStringLiteral("m_pStylePanel")))
                    style->toggleViewAction()->trigger();
                ProbeReportPanels(window);
            }
            else if (command.startsWith("entry "))
            {
                // A menu entry ("entry Filter/Gaussian blur") chosen as a user
                // would, once this command has returned: it may open a dialog.
                const QList<QByteArray> path = command.mid(6).split('/');
                QAction* entry = path.size() == 2 ? ProbeMenuEntry(window, path.at(0), path.at(1)) : nullptr;
                if (entry && entry->isEnabled())
                    QTimer::singleShot(0, entry, &QAction::trigger);
                else
                    ProbePrint(QStringLiteral("NO ENABLED ENTRY %1").arg(QString::fromLocal8Bit(command.mid(6))));
            }
            else if (command == "batch" || command == "closepage")
            {
                if (command == "batch")
                {
                    if (QAction* entry = ProbeMenuEntry(window, "Module", "Batch processing"))
                        entry->trigger();
                }
                else if (auto* area = window->findChild<KLMdiAreaWidget*>())
                    area->CloseActiveSubWindow();
                // The page's layout and the window's answers to the change
                // are queued before this report.
                QMetaObject::invokeMethod(window, [window] { ProbeReportPanels(window); }, Qt::QueuedConnection);
            }
            else if (command == "maximize")
            {
                // The title bar's maximize button, clicked as a user would.
                auto* button = window->TitleBar()->findChild<QAbstractButton*>(QStringLiteral("MAXIMIZEBUTTON"));
                if (button && button->isVisible())
                    button->click();
                else
                    ProbePrint(QStringLiteral("NO MAXIMIZE BUTTON"));
                ProbeReportPanels(window);
            }
            else if (command.startsWith("movestyle "))
            {
                // The image style panel moved to the point on the screen, as
                // by its title bar.
                const QList<QByteArray> place = command.mid(10).split(' ');
                auto* style = window->findChild<QDockWidget*>(QStringLiteral("m_pStylePanel"));
                if (style && place.size() == 2)
                    style->move(place.at(0).toInt(), place.at(1).toInt());
                ProbeReportPanels(window);
            }
            else if (command == "navigator")
            {
                QAction* entry = ProbeNavigatorEntry(window);
                if (entry && !entry->isChecked())
                    entry->trigger();
                ProbeReportPanels(window);
            }
        }
    });
}


bool ProbeOnScreen(QWidget* widget)
{
    return widget && widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
}

// Once the editor's window is on the screen with the image style panel, where
// chosen, the start-up dialogs have been and gone, the window has the
// keyboard focus, as it takes it after them, and the document of a file
// named on the command line is composed. Where boxes are held: once the
// window and the panel are on the screen and a box is up.
bool ProbePanelsReady(KLMainWindow* window)
{
    if (!ProbeOnScreen(window))
        return false;
    // The image style panel, where chosen, is held back until the editor's
    // window is on the screen and follows it a moment later.
    auto* style = window->findChild<QDockWidget*>(QStringLiteral("m_pStylePanel"));
    const bool styleChosen = window->GetMainWindow()->GetPanelState() & MainWindow::ImageStylePanel;
    if (styleChosen && !ProbeOnScreen(style))
        return false;
    if (ProbeHoldsBoxes())
    {
        QWidget* modal = QApplication::activeModalWidget();
        return ProbeOnScreen(qobject_cast<KLInfoDlg*>(modal) || ProbeIsProgress(modal) ? nullptr : modal);
    }
    const bool withDocument = QCoreApplication::arguments().size() > 1;
    return ProbeStartupEnd::Over() && !QApplication::activeModalWidget() && QApplication::activeWindow() == window
        && (!withDocument || ProbeSettledView(window));
}

// Saves the document of the file named on the command line, once it is
// composed, under its own name as Save As does once the name is chosen (the
// format's settings are asked first), and names the modal window the save
// opens ("MODAL class"); the save's questions stay up.
void ProbeSave(KLMainWindow* window)
{
    if (!ProbeSettledView(window) || QApplication::activeModalWidget())
    {
        QTimer::singleShot(50, window, [window] { ProbeSave(window); });
        return;
    }
    auto* watch = new QTimer(window);
    QObject::connect(watch, &QTimer::timeout, watch, [watch] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        ProbePrint(QStringLiteral("MODAL %1").arg(QLatin1String(modal->metaObject()->className())));
        watch->deleteLater();
    });
    watch->start(20);
    const QString path = QCoreApplication::arguments().value(1);
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    VNImageFileWriter* writer = files ? files->CreateWriter(QFileInfo(path).suffix()) : nullptr;
    if (!writer)
    {
        ProbePrint(QStringLiteral("NO WRITER %1").arg(path));
        return;
    }
    writer->WriteDocument(window->GetMainWindow()->GetCurrentDocument(), path, true, window);
    ProbePrint(QStringLiteral("SAVED %1").arg(writer->GetLastError()));
    files->ReleaseWriter(writer);
}

void ProbePanels(KLMainWindow* window)
{
    if (!ProbePanelsReady(window))
    {
        QTimer::singleShot(50, window, [window] { ProbePanels(window); });
        return;
    }
    ProbeReportPanels(window);
    ProbeFollowCommands(window);
}

// Prints the files that another start hands over ("INCOMING a|b").
void ProbeFollowIncoming(KLMainWindow* window)
{
    QObject::connect(qobject_cast<KLApplication*>(VNApplication::GetInstance()), &KLApplication::IncomingFileNames,
                     window, [](const QStringList& names) {
                         ProbePrint(QStringLiteral("INCOMING %1").arg(names.join(QLatin1Char('|'))));
                     });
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
    if (mode == "exit")
        QTimer::singleShot(0, window, [window] {
            if (QAction* exit = ProbeMenuEntry(window, "File", "Exit"))
                exit->trigger();
            else
                ProbePrint(QStringLiteral("NO EXIT ENTRY"));
        });
    if (mode == "unsaved")
        QTimer::singleShot(0, window, [window] {
            // A dropped picture becomes a new document that was never saved.
            QImage picture(64, 48, QImage::Format_ARGB32);
            picture.fill(Qt::darkGreen);
            emit window->DropImage(picture);
            ProbePrint(QStringLiteral("UNSAVED %1").arg(window->findChildren<VNDocumentWidget*>().size()));
        });
    if (mode == "grab")
        QTimer::singleShot(0, window, [window] { ProbeGrab(window); });
    if (mode == "save")
        QTimer::singleShot(0, window, [window] { ProbeSave(window); });
    if (mode == "panels")
        QTimer::singleShot(0, window, [window] { ProbePanels(window); });
    if (mode == "incoming")
        ProbeFollowIncoming(window);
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
    if (ProbeMode().startsWith("notify-"))
    {
        auto* ticks = new ProbeStartupTicks;
        ticks->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(ticks);
    }
    if (ProbeMode() == "panels")
    {
        auto* keyboardFocus = new ProbeKeyboardFocus;
        keyboardFocus->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installNativeEventFilter(keyboardFocus);
        auto* startupEnd = new ProbeStartupEnd;
        startupEnd->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(startupEnd);
    }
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
