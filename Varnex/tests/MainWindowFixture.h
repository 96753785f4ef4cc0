#pragma once
// The editor's window for one test: the top-level window built as the start
// dialog builds it, under the managers the application object made, with
// DejaVu Sans, the start-up screen size as main records it, an empty user
// settings file, and factory documents; also the window with one plug-in
// loaded, and the plug-ins that did not load. Boxes and dialogs are answered
// by a timer through the active modal widget.

#include "../../document/tests/DocumentFixture.h"
#include "../../gui/tests/GuiTestFonts.h"

#include "KLDocumentModel.h"
#include "KLMainWindow.h"
#include "KLMdiSubWindow.h"
#include "KLVersion.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNMenuManager.h"
#include "mainwindow.h"

#include <QtCore/QFile>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtGui/QScreen>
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
} // namespace MainWindowFixture
