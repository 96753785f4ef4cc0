#pragma once
// Shared fixtures of the tool frame tests: the application's managers, two
// shown document widgets over factory documents, the view handle re-targeted
// as the tool container does it, and a view tool that records what the base
// calls on it.

#include "DocumentFixture.h"
#include "IDocumentView.h"
#include "KLViewToolBase.h"
#include "OToolBoxButton.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNMenuManager.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"

#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <memory>

namespace ViewToolTest
{
// The application's managers for one test.
struct Managers
{
    Managers()
    {
        VNToolGroupManager::InitInstance();
        VNToolBarManager::InitInstance();
        VNToolWidgetManager::InitInstance();
        VNMenuManager::InitInstance();
    }
    ~Managers()
    {
        VNMenuManager::ReleaseInstance();
        VNToolWidgetManager::ReleaseInstance();
        VNToolBarManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }
    Managers(const Managers&) = delete;
    Managers& operator=(const Managers&) = delete;
};

// A shown document widget over a new factory document of 64 x 48 pixels; the
// document goes back to the fixture unless the widget is destroyed first.
class ShownDocument
{
public:
    ShownDocument(DocumentFixture& fixture, const QPoint& place)
        : widget(new VNDocumentWidget)
        , document(fixture.CreateWithLayers(QSize(64, 48), {0xFF406080u, 0xFF102030u}))
    {
        widget->move(place);
        widget->resize(400, 300);
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget.get()))
            qWarning("document widget not exposed");
        widget->GetView()->SetDocument(document);
    }
    ~ShownDocument()
    {
        if (widget)
            widget->GetView()->SetDocument(nullptr);
    }
    ShownDocument(const ShownDocument&) = delete;
    ShownDocument& operator=(const ShownDocument&) = delete;

    // Destroys the widget and with it the view and its document.
    void Destroy()
    {
        widget.reset();
        document = nullptr;
    }

    VNDocumentView* View() const { return widget->GetView(); }
    QGraphicsScene* Scene() const { return widget->GetView()->scene(); }
    QPoint ViewCentre() const { return View()->mapToGlobal(View()->rect().center()); }
    QPoint OutsideView() const { return View()->mapToGlobal(QPoint(-300, -300)); }

    std::unique_ptr<VNDocumentWidget> widget;
    KLDocumentInterface* document;
};

// The hand-over of the tool container: the tools get null first, then the
// handle is re-targeted (which clears the view lock) and handed out again.
inline void Retarget(IDocumentView& handle, const QList<KLViewToolBase*>& tools, QWidget* widget)
{
    for (KLViewToolBase* tool : tools)
        tool->SetDocumentView(nullptr);
    handle.SetWidget(nullptr);
    if (!widget)
        return;
    handle.SetWidget(widget);
    for (KLViewToolBase* tool : tools)
        tool->SetDocumentView(&handle);
}

// A view tool that records its hooks and signals in one log.
class RecordingTool : public KLViewToolBase
{
public:
    explicit RecordingTool(const QString& name, int position = 0, bool alwaysFilter = false)
        : KLViewToolBase(nullptr, alwaysFilter)
        , m_name(name)
        , m_position(position)
    {
        connect(this, qOverload<QPointF, Qt::MouseButton>(&KLViewToolBase::OnMousePress), this,
                [this](QPointF, Qt::MouseButton button) { log << QStringLiteral("press %1").arg(int(button)); });
        connect(this, qOverload<QPointF, Qt::MouseButtons>(&KLViewToolBase::OnMousePress), this,
                [this](QPointF, Qt::MouseButtons) { log << QStringLiteral("press buttons"); });
        connect(this, qOverload<QPointF, Qt::MouseButton>(&KLViewToolBase::OnMouseRelease), this,
                [this](QPointF, Qt::MouseButton button) { log << QStringLiteral("release %1").arg(int(button)); });
        connect(this, qOverload<QPointF, Qt::MouseButtons>(&KLViewToolBase::OnMouseRelease), this,
                [this](QPointF, Qt::MouseButtons) { log << QStringLiteral("release buttons"); });
        connect(this, &KLViewToolBase::OnMouseMove, this, [this] { log << QStringLiteral("move"); });
        connect(this, &KLViewToolBase::OnActivate, this,
                [this](bool on) { activations << QString::number(int(on)); });
        connect(this, &KLViewToolBase::FocusIn, this, [this] { log << QStringLiteral("focus in"); });
        connect(this, &KLViewToolBase::FocusOut, this, [this] { log << QStringLiteral("focus out"); });
    }
    ~RecordingTool() override
    {
        delete m_bar;
        delete m_widget;
        delete m_button;
    }

    int GetToolButtonPosition() override { return m_position; }
    QWidget* GetToolWidget() override { return m_widget; }
    QWidget* GetToolBar() override { return m_bar; }
    OToolBoxButton* GetToolButton() override { return m_button; }
    bool IsAllowChange() override { return allowChange; }

    QStringList log;
    QStringList activations;
    bool allowChange = true;
    QCursor toolCursor = QCursor(Qt::CrossCursor);

protected:
    void CreateToolWidget() override
    {
        log << QStringLiteral("create widget");
        m_widget = new QWidget;
        m_widget->setWindowTitle(m_name + QStringLiteral(" settings"));
        VNToolWidgetManager::Add(m_widget, m_widget->windowTitle());
    }
    void CreateToolBar() override
    {
        log << QStringLiteral("create bar");
        m_bar = new QWidget;
        m_bar->setWindowTitle(m_name + QStringLiteral(" bar"));
        VNToolBarManager::Add(m_bar, m_bar->windowTitle());
    }
    void CreateToolButton() override
    {
        log << QStringLiteral("create button");
        m_button = new OToolBoxButton(nullptr);
        connect(m_button, &OToolBoxButton::LMousePressed, this, &RecordingTool::ToolBoxButtonPressed);
        connect(m_button, &OToolBoxButton::RMousePressed, this, &RecordingTool::ToolBoxButtonPressed);
    }
    QCursor GetToolCursor() override { return toolCursor; }
    void EnterEvent(QEvent* event) override { log << (event ? QStringLiteral("enter event") : QStringLiteral("enter")); }
    void LeaveEvent(QEvent* event) override { log << (event ? QStringLiteral("leave event") : QStringLiteral("leave")); }
    void MouseDoubleClickEvent(QGraphicsSceneMouseEvent*) override { log << QStringLiteral("double click"); }

private:
    QString m_name;
    int m_position;
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_bar;
    QPointer<OToolBoxButton> m_button;
};

// Sends a scene mouse event of the type to the scene at the scene point.
inline void SendSceneMouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at,
                           Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
    event.setButtonDownScenePos(button, at);
    QCoreApplication::sendEvent(scene, &event);
}
} // namespace ViewToolTest
