#pragma once
// Fixtures of the container, adaptor and root tests: a document manager whose
// document area holds real document widgets over factory documents, and
// tools that record what the container and the adaptors call on them.

#include "IDocumentView.h"
#include "IDocumentViewState.h"
#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"
#include "ITool.h"
#include "IWidgetTool.h"
#include "KLDocumentArea.h"
#include "KLDocumentManager.h"
#include "KLMdiSubWindow.h"
#include "LayersWidget.h"
#include "OToolBoxWidget.h"
#include "ViewToolTestSupport.h"

#include <QtGui/QIcon>
#include <QtWidgets/QMenu>

namespace ToolContainerTest
{
// The document manager of the main program, reduced to its document area.
class TestDocumentManager : public KLDocumentManager
{
public:
    explicit TestDocumentManager(KLDocumentArea* area)
        : KLDocumentManager(area, nullptr)
    {
    }
    bool AddBatchDocument(KLBatchDocument*, const QString&) override { return false; }
    bool AddDocument(KLDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool SetBatchDocumentPath(KLBatchDocument*, const QString&) override { return false; }
    bool SetDocumentPath(KLDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool GetBatchDocumentPath(KLBatchDocument*, QString&) override { return false; }
    bool GetDocumentPath(KLDocumentInterface*, QString&, QByteArray&) override { return false; }
    KLDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KLBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString MakeNewDocumentName() override { return QString(); }
};

// A shown document area with the sub-windows A and B over document widgets
// (documents named "A" and "B", 2000 x 1500 unless told) and a sub-window of
// another kind, registered as the main window's area through the manager.
struct AreaFixture
{
    explicit AreaFixture(const QSize& size = QSize(64, 48))
        : area(new KLDocumentArea)
        , manager(area.get())
    {
        area->resize(900, 700);
        area->show();
        if (!QTest::qWaitForWindowExposed(area.get()))
            qWarning("document area not exposed");
        a = AddDocument(QStringLiteral("A"), size);
        b = AddDocument(QStringLiteral("B"), size);
        otherWidget = new QWidget;
        other = area->AddWidget(otherWidget);
    }
    ~AreaFixture()
    {
        for (VNDocumentWidget* widget : widgets)
        {
            if (widget)
                widget->GetView()->SetDocument(nullptr);
        }
        area.reset();
    }
    AreaFixture(const AreaFixture&) = delete;
    AreaFixture& operator=(const AreaFixture&) = delete;

    KLMdiSubWindow* AddDocument(const QString& name, const QSize& size)
    {
        auto* widget = new VNDocumentWidget;
        KLDocumentInterface* document = fixture.CreateWithLayers(size, {0xFF406080u});
        document->SetDocumentName(name);
        KLMdiSubWindow* subWindow = area->AddWidget(widget);
        subWindow->resize(400, 300);
        widget->GetView()->SetDocument(document);
        widgets << widget;
        documents << document;
        return subWindow;
    }
    void Report(KLMdiSubWindow* subWindow) { emit area->SubWindowActivated(subWindow); }
    KLDocumentInterface* DocumentA() const { return documents.at(0); }
    KLDocumentInterface* DocumentB() const { return documents.at(1); }
    VNDocumentView* ViewA() const { return widgets.at(0)->GetView(); }
    VNDocumentView* ViewB() const { return widgets.at(1)->GetView(); }

    DocumentFixture fixture;
    std::unique_ptr<KLDocumentArea> area;
    TestDocumentManager manager;
    QList<QPointer<VNDocumentWidget>> widgets;
    QList<KLDocumentInterface*> documents;
    KLMdiSubWindow* a = nullptr;
    KLMdiSubWindow* b = nullptr;
    KLMdiSubWindow* other = nullptr;
    QWidget* otherWidget = nullptr;
};

// The main window's Layer and View menus, owned here and registered with the
// menu manager (made before), so that whatever the layers panel and the tools
// put into them goes with them.
struct MainMenus
{
    MainMenus()
        : layer(QStringLiteral("&Layer"))
        , view(QStringLiteral("&View"))
    {
        VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, &layer);
        VNMenuManager::CreateMenu(VNMenuManager::ViewMenu, &view);
    }
    QMenu layer;
    QMenu view;
};

// The managers, the main menus, the tool box and the layers panel.
struct PanelFixture
{
    PanelFixture()
    {
        OToolBoxWidget::InitInstance(nullptr);
        LayersWidget::InitInstance(nullptr);
    }
    ~PanelFixture()
    {
        LayersWidget::ReleaseInstance();
        OToolBoxWidget::ReleaseInstance();
    }
    PanelFixture(const PanelFixture&) = delete;
    PanelFixture& operator=(const PanelFixture&) = delete;

    ViewToolTest::Managers managers;
    MainMenus menus;
};

// What a handle shows a tool: "null", or the name of the document behind it.
inline QString HandleName(IDocumentView* handle)
{
    if (!handle)
        return QStringLiteral("null");
    KLDocumentInterface* document = handle->GetDocument();
    return document ? document->GetDocumentName() : QStringLiteral("none");
}

// A tool object with ITool and IDocumentViewTool that logs every call, and
// each handle it is given by what it shows at that time.
class RecordingPlainTool : public QObject, public ITool, public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool)
public:
    explicit RecordingPlainTool(QStringList* sharedLog = nullptr, const QString& name = QString())
        : m_sharedLog(sharedLog)
        , m_name(name)
    {
    }
    ~RecordingPlainTool() override { Log(QStringLiteral("deleted")); }

    bool SetActivated(bool on) override
    {
        Log(QStringLiteral("activated %1").arg(int(on)));
        return true;
    }
    bool IsActivated() override { return false; }
    VNActivateAction* GetActivateAction() override { return action; }
    void AttachToolBox(OToolBoxWidget*) override { Log(QStringLiteral("tool box")); }
    void SetLayersWidget(LayersWidget*) override { Log(QStringLiteral("layers")); }
    void SaveSettings() override { Log(QStringLiteral("save")); }
    void LoadSettings() override { Log(QStringLiteral("load")); }
    bool SetDocumentView(IDocumentView* handle) override
    {
        Log(QStringLiteral("view ") + HandleName(handle));
        return true;
    }

    QStringList log;
    VNActivateAction* action = nullptr;

private:
    void Log(const QString& entry)
    {
        log << entry;
        if (m_sharedLog)
            m_sharedLog->append(m_name + QLatin1Char(' ') + entry);
    }
    QStringList* m_sharedLog;
    QString m_name;
};

// A view tool of its own that only has IDocumentViewTool.
class RecordingViewOnlyTool : public QObject, public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(IDocumentViewTool)
public:
    bool SetDocumentView(IDocumentView* handle) override
    {
        log << QStringLiteral("view ") + HandleName(handle);
        return true;
    }
    QStringList log;
};

// A view tool whose overridable operations all log, and whose GetName and
// GetIcon the root reaches by name.
class RecordingViewTool : public ViewToolTest::RecordingTool
{
    Q_OBJECT
public:
    explicit RecordingViewTool(const QString& name = QStringLiteral("Recording"), int position = 0)
        : RecordingTool(name, position)
        , m_displayName(name)
    {
    }
    ~RecordingViewTool() override
    {
        if (deletions)
            deletions->append(m_displayName);
    }

    void AttachToolBox(OToolBoxWidget* toolBox) override
    {
        log << QStringLiteral("tool box");
        RecordingTool::AttachToolBox(toolBox);
    }
    void SetLayersWidget(LayersWidget* layersWidget) override
    {
        log << QStringLiteral("layers");
        RecordingTool::SetLayersWidget(layersWidget);
    }
    void SaveSettings() override { log << QStringLiteral("save"); }
    void LoadSettings() override { log << QStringLiteral("load"); }
    quint64 GetDocumentStateFlags() override { return 7; }
    QList<QMenu*> GetMenus() override { return {nullptr}; }
    QList<int> GetMenuIds() override { return {3, 4}; }
    std::set<MainMenuItem> GetMenuItems() override
    {
        std::set<MainMenuItem> items;
        items.insert(MainMenuItem(static_cast<QAction*>(nullptr), {5}));
        return items;
    }
    Q_INVOKABLE QString GetName() { return m_displayName + QStringLiteral(" shown"); }
    Q_INVOKABLE QIcon GetIcon() { return QIcon(); }

    QStringList* deletions = nullptr;

private:
    QString m_displayName;
};
} // namespace ToolContainerTest
