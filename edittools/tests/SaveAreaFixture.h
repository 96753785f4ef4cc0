#pragma once
// A shown document area whose document manager keeps paths, with writers
// that answer chosen statuses, the File menu, the main tool bar and the
// document input/output tool set up over them.

#include "DocumentFixture.h"
#include "EditToolsTestSupport.h"
#include "KLDocumentArea.h"
#include "KLMainToolBarManager.h"
#include "KLMdiSubWindow.h"
#include "KLPopupInfo.h"
#include "SaveTestSupport.h"
#include "VNDocumentIO.h"
#include "VNDocumentWidget.h"
#include "VNImageFileManager.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

#include <memory>

namespace SaveTest
{
// The image file manager with one plug-in registered while it lives.
struct RegisteredPlugin
{
    explicit RegisteredPlugin(VNImageFilePlugin* plugin)
        : plugin(plugin)
    {
        VNImageFileManager::InitInstance();
        VNImageFileManager::GetInstance()->Register(plugin);
    }
    ~RegisteredPlugin()
    {
        VNImageFileManager::GetInstance()->Unregister(plugin);
        VNImageFileManager::ReleaseInstance();
    }
    RegisteredPlugin(const RegisteredPlugin&) = delete;
    RegisteredPlugin& operator=(const RegisteredPlugin&) = delete;
    VNImageFilePlugin* plugin;
};

// The File menu registered with the menu manager.
struct SaveFileMenu
{
    SaveFileMenu()
        : menu(QStringLiteral("&File"))
    {
        VNMenuManager::CreateMenu(VNMenuManager::FileMenu, &menu);
    }
    // The entry of that text (separators have none), null when missing.
    QAction* Entry(const QString& text) const
    {
        for (QAction* action : menu.actions())
        {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    QMenu menu;
};

struct MainToolBar
{
    MainToolBar() { KLMainToolBarManager::InitInstance(QStringLiteral("Main"), nullptr); }
    ~MainToolBar() { KLMainToolBarManager::ReleaseInstance(); }
    MainToolBar(const MainToolBar&) = delete;
    MainToolBar& operator=(const MainToolBar&) = delete;
};

class SaveAreaFixture
{
public:
    SaveAreaFixture()
        : plugin(&writers)
        , registered(&plugin)
        , area(new KLDocumentArea)
        , manager(area.get())
    {
        area->resize(900, 700);
        area->show();
        if (!QTest::qWaitForWindowExposed(area.get()))
            qWarning("document area not exposed");
        tool.reset(new VNDocumentIO);
        tool->Initialize();
    }
    ~SaveAreaFixture()
    {
        tool.reset();
        for (VNDocumentWidget* widget : widgets)
        {
            if (widget)
                widget->GetView()->SetDocument(nullptr);
        }
        area.reset();
        DeletePopups();
    }
    SaveAreaFixture(const SaveAreaFixture&) = delete;
    SaveAreaFixture& operator=(const SaveAreaFixture&) = delete;

    // A document named name in a sub-window, with a stored path when one is
    // given, modified (state 3) and followed.
    KLDocumentInterface* Add(const QString& name, const QString& path = QString(),
                             const QByteArray& settings = QByteArray())
    {
        auto* widget = new VNDocumentWidget;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(16, 12), {0xFF406080u});
        document->SetDocumentName(name);
        KLMdiSubWindow* subWindow = area->AddWidget(widget);
        widget->GetView()->SetDocument(document);
        widgets << widget;
        subWindows << subWindow;
        if (!path.isEmpty())
            manager.SetDocumentPath(document, path, settings);
        document->SetDocumentState(3);
        Follow(subWindow);
        return document;
    }
    void Follow(KLMdiSubWindow* subWindow) { emit area->SubWindowActivated(subWindow); }
    VNDocumentView* View(int i) const { return widgets.at(i)->GetView(); }
    QString File(const QString& name) const { return QDir(folder.path()).absoluteFilePath(name); }
    QString Stored(KLDocumentInterface* document) const { return manager.paths.value(document).first; }
    QByteArray StoredSettings(KLDocumentInterface* document) const { return manager.paths.value(document).second; }

    // The texts of the pop-ups shown so far.
    static QStringList Popups()
    {
        QStringList texts;
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (!qobject_cast<KLPopupInfo*>(widget))
                continue;
            for (QLabel* label : widget->findChildren<QLabel*>())
            {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
        }
        return texts;
    }

    EditToolsTest::Managers managers;
    SaveFileMenu file;
    MainToolBar bar;
    DocumentFixture fixture;
    WriterLog writers;
    ChosenWriterPlugin plugin;
    RegisteredPlugin registered;
    std::unique_ptr<KLDocumentArea> area;
    PathDocumentManager manager;
    QTemporaryDir folder;
    QList<QPointer<VNDocumentWidget>> widgets;
    QList<KLMdiSubWindow*> subWindows;
    std::unique_ptr<VNDocumentIO> tool;
};
} // namespace SaveTest
