#pragma once
// The editor's window for one test: the top-level window built as the start
// dialog builds it, under the managers the application object made, with
// DejaVu Sans, the start-up screen size as main records it, an empty user
// settings file, and factory documents; also the window with one plug-in
// loaded, and the plug-ins that did not load. Boxes and dialogs are answered
// by a timer through the active modal widget. The steps several tests share
// (starting and quitting with plug-ins, File > New file, waiting on a
// document's history, answering the File menu's dialogs) follow the window.

#include "../../document/tests/DocumentFixture.h"
#include "../../gui/tests/GuiTestFonts.h"

#include "QuestionAnswerer.h"

#include "KLDialog.h"
#include "KLDocumentModel.h"
#include "KLMainWindow.h"
#include "KLMdiSubWindow.h"
#include "KLPopupInfo.h"
#include "KLVersion.h"
#include "KeloUndoStack.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNBrushToolManager.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNMenuManager.h"
#include "VNToolGroupManager.h"
#include "mainwindow.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolButton>

#include <functional>
#include <memory>

namespace MainWindowFixture
{
inline QString UserIni()
{
    return VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini");
}

// The start-up screen size as main records it: the whole screen.
inline void RecordScreenSize()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    g_StartupScreenWidth = screen.width();
    g_StartupScreenHeight = screen.height();
}

// Answers every modal widget that shows up with the given action, counting
// them; the action gets the widget.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer)
        : m_answer(std::move(answer))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            ++m_count;
            m_answer(modal);
        });
        m_timer.start();
    }
    int Count() const { return m_count; }

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_count = 0;
};

class Window
{
public:
    // Without construct the window is left for the test to build.
    explicit Window(bool construct = true)
    {
        GuiTestFonts::UseDejaVuSans();
        RecordScreenSize();
        if (construct)
            Build();
    }
    ~Window() { Destroy(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A fresh menu registry per window: the window places its entries at
    // fixed positions once per run.
    void Build()
    {
        VNMenuManager::ReleaseInstance();
        VNMenuManager::InitInstance();
        m_top.reset(new KLMainWindow(nullptr, Qt::WindowFlags()));
        m_top->CompleteConstruction();
        m_top->show();
    }

    // Destroys the window as main does; the registry's menus go with it,
    // those their makers own (the layer list's "&Layer") with their makers.
    void Destroy()
    {
        if (!m_top)
            return;
        QList<QPointer<QMenu>> menus;
        for (QAction* action : Bar()->actions())
            if (action->menu())
                menus << action->menu();
        m_top.reset();
        VNMenuManager::ReleaseInstance();
        for (const QPointer<QMenu>& menu : menus)
            delete menu.data();
        VNMenuManager::InitInstance();
    }

    KLMainWindow* Top() const { return m_top.get(); }
    MainWindow* Main() const { return m_top->GetMainWindow(); }
    QMenuBar* Bar() const { return m_top->findChild<QMenuBar*>(); }

    // The main window's tool bar button of the given title, or null.
    QToolButton* ToolBarButton(const QString& title) const
    {
        for (QToolButton* button : Main()->findChildren<QToolButton*>())
            if (button->windowTitle() == title)
                return button;
        return nullptr;
    }

    // The menu of the bar whose title is given.
    QMenu* Menu(const QString& title) const
    {
        for (QAction* action : Bar()->actions())
            if (action->menu() && action->menu()->title() == title)
                return action->menu();
        return nullptr;
    }
    // The entry of a menu with the given text, or null.
    QAction* Entry(const QString& menu, const QString& text) const
    {
        QMenu* found = Menu(menu);
        if (!found)
            return nullptr;
        for (QAction* action : found->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Opens the document in the window and picks its top layer's row, as a
    // user opens a file and clicks the layer; its view, or null.
    VNDocumentView* Show(KLDocumentInterface* document) const
    {
        if (!Main()->AddDocument(document, QString(), QByteArray()))
            return nullptr;
        KLMdiSubWindow* subWindow = Main()->FindDocumentSubWindow(document);
        auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
        VNDocumentView* view = widget ? widget->GetView() : nullptr;
        if (view)
            view->GetLayerSelection()->select(view->GetModel()->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return view;
    }

    DocumentFixture& Documents() { return m_documents; }

    // A one-layer document of the size, filled with the colour.
    KLDocumentInterface* MakeDocument(const QSize& size, const QString& name, quint32 colour = 0xFF808080u)
    {
        KLDocumentInterface* document = m_documents.CreateWithLayers(size, {colour});
        document->SetDocumentName(name);
        return document;
    }

private:
    DocumentFixture m_documents;
    std::unique_ptr<KLMainWindow> m_top;
};

// The entries of the menu bar's menus (actions), their sub-menus included,
// with exactly this text.
inline QList<QAction*> EntriesNamed(const QList<QAction*>& actions, const QString& text)
{
    QList<QAction*> found;
    for (QAction* action : actions)
    {
        if (action->text() == text)
            found << action;
        if (action->menu())
            found << EntriesNamed(action->menu()->actions(), text);
    }
    return found;
}

// Starts each test from an empty user settings file.
inline void ClearUserSettings()
{
    QFile::remove(UserIni());
}

// The plug-ins of the list that did not load, each with its error.
inline QStringList NotLoaded(const QStringList& plugins)
{
    QStringList failed;
    for (const QString& plugin : plugins)
        if (VNApplication::GetErrorInfo(plugin) != QLatin1String("Plugin OK."))
            failed << plugin + QStringLiteral(": ") + VNApplication::GetErrorInfo(plugin);
    return failed;
}

// The window of a test that needs one plug-in: built on an empty user
// settings file, the plug-in loaded after it; the window goes before the
// plug-in is unloaded.
class PluginWindow
{
public:
    explicit PluginWindow(const QString& plugin)
        : m_plugin(plugin)
    {
        ClearUserSettings();
        m_window = std::make_unique<Window>();
        VNApplication::LoadPlugin(m_plugin);
    }
    ~PluginWindow()
    {
        m_window.reset();
        VNApplication::UnloadPlugins({m_plugin});
    }
    PluginWindow(const PluginWindow&) = delete;
    PluginWindow& operator=(const PluginWindow&) = delete;

    Window* operator->() const { return m_window.get(); }
    // "Plugin OK." when the plug-in loaded.
    QString PluginInfo() const { return VNApplication::GetErrorInfo(m_plugin); }

private:
    const QString m_plugin;
    std::unique_ptr<Window> m_window;
};

// Deletes the pop-ups still shown (a saved file's notice): the plug-ins
// that made their parts are unloaded after the window.
inline void DeletePopups()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<KLPopupInfo*>(widget))
            delete widget;
}

// Destroys the window without asking about its documents, then unloads the
// plug-ins that made its parts.
inline void CloseWindow(Window& window, const QStringList& plugins)
{
    window.Main()->SkipCloseQuestions();
    window.Destroy();
    VNApplication::UnloadPlugins(plugins);
}

// Only the editor's own test program is built knowing where the plug-ins
// are; another program that shares the window loads its own.
#ifdef VARNEX_PLUGIN_EDITTOOLS
// The edit tools and image files plug-ins: the File menu's entries and the
// formats it opens and saves.
inline QStringList FilePlugins()
{
    return {QStringLiteral(VARNEX_PLUGIN_EDITTOOLS), QStringLiteral(VARNEX_PLUGIN_IMAGEFILES)};
}

// The built brush and tool plug-ins, the brushes first, as the editor reads
// its brush folder before the others: the brush tool's presets need their
// factory.
inline QStringList ToolPlugins()
{
    return {QStringLiteral(VARNEX_PLUGIN_BRUSHSTORE), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
            QStringLiteral(VARNEX_PLUGIN_IMAGEFILES), QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS)};
}

// The window as the editor's start makes it for painting: no question about
// missing colour profiles, the brushes, the tool plug-ins, then the panels
// as the user settings place them.
inline std::unique_ptr<Window> StartWithTools()
{
    VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
    // The brushes, as the application object makes them at its start.
    VNBrushToolManager::InitInstance();
    auto window = std::make_unique<Window>();
    VNApplication::LoadPlugins(ToolPlugins());
    window->Main()->RestoreWindowState();
    return window;
}

// Quits a window StartWithTools made (if the test has not destroyed it):
// the pop-ups go, the documents close without questions as quitting closes
// them, then the window, the tool plug-ins and the brushes.
inline void QuitWithTools(std::unique_ptr<Window>& window)
{
    DeletePopups();
    if (window)
    {
        window->Main()->SkipCloseQuestions();
        window->Main()->CloseAllWithPrompts();
        window->Destroy();
    }
    window.reset();
    VNApplication::UnloadPlugins(ToolPlugins());
    VNBrushToolManager::ReleaseInstance();
}
#endif

// The tool's key typed where the keyboard is, until the tool of the class
// named is the one chosen; whether it came. A closed dialog gives the
// keyboard back to the window first, as the window manager does on a user's
// screen.
inline bool ChooseTool(const Window& window, Qt::Key key, const char* tool)
{
    if (!QApplication::activeWindow())
    {
        QApplication::setActiveWindow(window.Top());
        if (!QTest::qWaitForWindowActive(window.Top()))
            return false;
    }
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window.Top(), key);
    return QTest::qWaitFor(
        [tool] {
            VNActivateAction* chosen = VNToolGroupManager::GetExplicitAction();
            return chosen && chosen->parent() && chosen->parent()->inherits(tool);
        },
        10000);
}

// File > New file, its dialog taking the size it proposes; false when the
// menu has no such entry.
inline bool NewFileAsProposed(const Window& window)
{
    QAction* newFile = window.Entry(QStringLiteral("&File"), QStringLiteral("New file"));
    if (!newFile)
        return false;
    ModalAnswerer answer([](QWidget* modal) {
        if (auto* dialog = qobject_cast<KLDialog*>(modal))
            dialog->Accept();
    });
    newFile->trigger();
    return true;
}

// Whether the document is free and its history has no step pending: a
// stroke, an undo or a redo has put its pixels in.
inline bool HistoryIdle(KLDocumentInterface* document, KeloUndoStack* history)
{
    return !document->GetLockState() && !history->isStepPending();
}

// Waits until HistoryIdle; whether it came.
inline bool WaitHistoryIdle(KLDocumentInterface* document, KeloUndoStack* history)
{
    return QTest::qWaitFor([document, history] { return HistoryIdle(document, history); }, 60000);
}

// Waits until the document is free and the history holds count steps, then
// pushes the last one; whether the history then stands at count.
inline bool SettleHistory(KLDocumentInterface* document, KeloUndoStack* history, int count)
{
    const auto settled = [&] {
        return HistoryIdle(document, history) && history->count() + (history->hasDelayed() ? 1 : 0) == count;
    };
    if (!QTest::qWaitFor(settled, 60000))
        return false;
    history->commit();
    return history->count() == count && history->index() == count;
}

// Answers the dialogs of the File menu's steps and records the message
// boxes: each file dialog is recorded by the folder it starts in, the name
// and the filter entry it offers, then left on the entry of the next
// format and given the next name, or cancelled when there is no name or it
// is empty; a KLDialog (new file, a format's settings, a colour profile
// question) takes what it proposes, after what choose sets in it.
class FileDialogAnswerer
{
public:
    FileDialogAnswerer()
    {
        m_questions.onModal = [this](QWidget* modal) {
            if (modal == m_answered)
                return;
            m_answered = modal;
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            {
                folders << dialog->directory().absolutePath();
                offered << QFileInfo(dialog->selectedFiles().value(0)).fileName();
                filters << dialog->selectedNameFilter();
                const QString name = names.isEmpty() ? QString() : names.takeFirst();
                const QString format = formats.isEmpty() ? QString() : formats.takeFirst();
                if (name.isEmpty())
                {
                    dialog->reject();
                    return;
                }
                for (const QString& entry : dialog->nameFilters())
                    if (!format.isEmpty() && entry.contains(format))
                        dialog->selectNameFilter(entry);
                dialog->selectFile(name);
                given << dialog->selectedFiles().value(0);
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            }
            else if (auto* dialog = qobject_cast<KLDialog*>(modal))
            {
                if (choose)
                    choose(dialog);
                dialog->Accept();
            }
        };
    }
    // The names the next file dialogs are given.
    QStringList names;
    // Sets what the user chooses in a KLDialog before it is taken; none by default.
    std::function<void(KLDialog*)> choose;
    // A pattern ("*.tif") of the filter entry each next file dialog is left
    // on; an empty one keeps the entry offered.
    QStringList formats;
    // The filter entries the file dialogs offered as they opened.
    QStringList filters;
    // The folders the file dialogs started in.
    QStringList folders;
    // The names the file dialogs offered as they opened.
    QStringList offered;
    // The paths the file dialogs returned.
    QStringList given;
    // The message boxes shown, as "title|text".
    const QStringList& Questions() const { return m_questions.Questions(); }

private:
    QuestionAnswerer m_questions;
    QPointer<QWidget> m_answered;
};
} // namespace MainWindowFixture
