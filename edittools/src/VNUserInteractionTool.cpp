/*
 * Turns the state of an activate action and the events of the bound document view into calls of
 * the tool's virtual operations. Initialize makes and connects the action and the button; a button
 * press activates the action through the tool group, and the action's toggles, like an attached
 * document, lead to UpdateBinding. That method alone decides between binding, with event filters
 * on scene and view and connections to the key hook, and unbinding. eventFilter then forwards
 * mouse and hover events unless the view is panning. Many operations are empty here and exist to
 * be overridden.
 */
#include "VNUserInteractionTool.h"

#include "KeloAppKeyHook.h"
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"
#include "VNEditToolViews.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"

#include <QtGui/QCursor>
#include <QtGui/QHoverEvent>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

VNUserInteractionTool::VNUserInteractionTool(const QString& uid, const QString& name, int version)
    : VNGeneralTool(uid, name, version)
{
}

VNUserInteractionTool::~VNUserInteractionTool()
{
    delete m_action;
    m_action = nullptr;
    // The pointer is null by now if the tool box has already destroyed the button, and deleting
    // null does nothing.
    delete m_button;
}

namespace
{
bool IsToolSceneMouseEvent(QEvent::Type type)
{
    return type == QEvent::GraphicsSceneMouseMove || type == QEvent::GraphicsSceneMousePress ||
           type == QEvent::GraphicsSceneMouseRelease || type == QEvent::GraphicsSceneMouseDoubleClick;
}
} // namespace

bool VNUserInteractionTool::eventFilter(QObject* watched, QEvent* event)
{
    // Only the events that the tool turns into calls look at the view; the
    // others may come from a view that is being destroyed.
    const QEvent::Type type = event->type();
    const bool sceneMouse = m_scene && watched == m_scene && IsToolSceneMouseEvent(type);
    const bool viewHover =
        m_view && watched == m_view && (type == QEvent::HoverEnter || type == QEvent::HoverLeave);
    if (!sceneMouse && !viewHover)
        return QObject::eventFilter(watched, event);
    VNDocumentView* view = BoundView();
    const bool panning = view && view->IsPanningAllowed() && view->IsPanningEnabled();
    if (sceneMouse && !panning)
    {
        // The type test above admits just the four scene mouse types, which is what makes this
        // cast valid.
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (type == QEvent::GraphicsSceneMouseMove)
            MouseMove(mouse->scenePos(), mouse->lastScenePos(), mouse->buttons());
        else if (type == QEvent::GraphicsSceneMousePress)
            MousePress(mouse->scenePos(), mouse->button(), mouse->buttons());
        else if (type == QEvent::GraphicsSceneMouseRelease)
            MouseRelease(mouse->scenePos(), mouse->button(), mouse->buttons());
        else
            MouseDoubleClick(mouse->scenePos(), mouse->button(), mouse->buttons());
    }
    else if (viewHover && !panning && view)
    {
        // Hover positions come in the view's own coordinates, while scene mouse events already
        // carry scene positions; the handlers get scene points either way.
        const QPointF at = view->mapToScene(static_cast<QHoverEvent*>(event)->pos());
        if (type == QEvent::HoverEnter)
            HoverEnter(at);
        else
            HoverLeave(at);
    }
    return QObject::eventFilter(watched, event);
}

void VNUserInteractionTool::Initialize()
{
    // CreateAction and CreateToolButton are virtual, so they are called here and not in the
    // constructor, from which a derived tool's override would not be reached.
    m_action = CreateAction();
    if (m_action)
    {
        connect(m_action, &VNActivateAction::Toggled, this, &VNUserInteractionTool::OnActivated);
        connect(m_action, &VNActivateAction::ImplicitToggled, this, &VNUserInteractionTool::OnActivatedImplicitly);
    }
    m_button = CreateToolButton();
    if (m_button)
    {
        connect(m_button, &OToolBoxButton::LMousePressed, this, &VNUserInteractionTool::OnToolButton);
        connect(m_button, &OToolBoxButton::RMousePressed, this, &VNUserInteractionTool::OnToolButton);
        AddToToolBox();
    }
    // Joining the group comes last, so that any toggle it causes finds the signals connected and
    // the button made.
    if (m_action)
        VNToolGroupManager::Add(m_action);
}

void VNUserInteractionTool::UpdateState()
{
}

void VNUserInteractionTool::OnDocumentStateChanged(int)
{
}

void VNUserInteractionTool::OnDocumentAttached(KLMdiSubWindow*)
{
    UpdateBinding();
}

void VNUserInteractionTool::OnDocumentDetached(KLMdiSubWindow*)
{
    // The hook runs before ForgetView, which clears the pointer that BoundView reads. The key
    // connections stay, so UpdateBinding has to test for them when the next document is attached.
    OnViewDetached(BoundView());
    ForgetView();
}

bool VNUserInteractionTool::CanActivate()
{
    return true;
}

void VNUserInteractionTool::MousePress(const QPointF&, Qt::MouseButton, Qt::MouseButtons)
{
}

void VNUserInteractionTool::MouseRelease(const QPointF&, Qt::MouseButton, Qt::MouseButtons)
{
}

void VNUserInteractionTool::MouseMove(const QPointF&, const QPointF&, Qt::MouseButtons)
{
}

void VNUserInteractionTool::MouseDoubleClick(const QPointF&, Qt::MouseButton, Qt::MouseButtons)
{
}

void VNUserInteractionTool::HoverEnter(const QPointF&)
{
}

void VNUserInteractionTool::HoverLeave(const QPointF&)
{
}

void VNUserInteractionTool::CancelOperation()
{
}

void VNUserInteractionTool::FinishOperation()
{
}

void VNUserInteractionTool::UpdateCursor(const QPointF&)
{
    if (VNDocumentView* view = BoundView())
        view->SetOverrideCursor(QCursor());
}

void VNUserInteractionTool::AddToToolBox()
{
    if (OToolBoxWidget* box = OToolBoxWidget::GetInstance())
        box->AddToolButton(m_button, GetToolBoxIndex());
}

void VNUserInteractionTool::OnKeyPressed(int)
{
}

void VNUserInteractionTool::OnKeyReleased(int)
{
}

void VNUserInteractionTool::OnActivationChanged(bool activated)
{
    if (!activated)
        return;
    VNToolWidgetManager::Activate(nullptr);
    VNToolBarManager::Activate(nullptr);
}

void VNUserInteractionTool::OnViewBindingChanged(bool)
{
}

VNActivateAction* VNUserInteractionTool::CreateAction()
{
    // The member pointer names a virtual method, so a call through it reaches a derived tool's
    // CanActivate.
    return new VNActivateActionByMember<VNUserInteractionTool>(this, &VNUserInteractionTool::CanActivate);
}

OToolBoxButton* VNUserInteractionTool::CreateToolButton()
{
    return new OToolBoxButton(nullptr);
}

void VNUserInteractionTool::OnViewAttached(VNDocumentView*)
{
}

void VNUserInteractionTool::OnViewDetached(VNDocumentView*)
{
}

VNActivateAction* VNUserInteractionTool::GetAction() const
{
    return m_action;
}

OToolBoxButton* VNUserInteractionTool::GetToolButton() const
{
    return m_button;
}

VNDocumentView* VNUserInteractionTool::GetView() const
{
    return BoundView();
}

VNDocumentView* VNUserInteractionTool::BoundView() const
{
    // None while the view is being destroyed: its widget base still sends
    // events once the document view part is gone.
    return qobject_cast<VNDocumentView*>(m_view.data());
}

void VNUserInteractionTool::OnActivated(bool activated)
{
    if (m_button)
        m_button->setChecked(activated);
    // Runs before the binding changes: on deactivation an override still finds the old view
    // through GetView.
    OnActivationChanged(activated);
    UpdateBinding();
}

void VNUserInteractionTool::OnActivatedImplicitly(bool)
{
    // The argument is not needed, since UpdateBinding reads both states from the action itself.
    UpdateBinding();
}

void VNUserInteractionTool::OnToolButton(OToolBoxButton*)
{
    // Pressing the button of the tool that is already checked does not activate it a second time.
    if (m_action && !m_action->IsChecked())
        VNToolGroupManager::Activate(m_action);
}

void VNUserInteractionTool::ForgetView()
{
    // Either object may have been destroyed in the meantime; its pointer is then null and there is
    // no filter to remove.
    if (m_scene)
        m_scene->removeEventFilter(this);
    if (m_view)
        m_view->removeEventFilter(this);
    m_scene = nullptr;
    m_view = nullptr;
}

void VNUserInteractionTool::UpdateBinding()
{
    // Both states must hold. An action that is checked but not implicitly checked takes the
    // unbinding path below, as does a tool without an action.
    if (m_action && m_action->IsChecked() && m_action->IsImplicitlyChecked())
    {
        if (VNDocumentView* view = EditToolViewOf(GetSubWindow()))
        {
            // A second binding to the same view installs nothing twice.
            ForgetView();
            // Set before UpdateCursor is called, because its base version finds the view through
            // BoundView.
            m_view = view;
            m_scene = view->scene();
            if (m_scene)
                m_scene->installEventFilter(this);
            view->installEventFilter(this);
            UpdateCursor(view->mapToScene(view->mapFromGlobal(QCursor::pos())));
        }
        // Also called when no view was found for the subwindow; the argument is then the earlier
        // binding or null, so overrides must expect null.
        OnViewAttached(BoundView());
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        // Binding again without unbinding, as on a change of document, must not connect twice, or
        // each key would arrive twice.
        if (hook && !m_keyPressed)
            m_keyPressed = connect(hook, &KeloAppKeyHook::KeyPressed, this, &VNUserInteractionTool::OnKeyPressed);
        if (hook && !m_keyReleased)
            m_keyReleased = connect(hook, &KeloAppKeyHook::KeyReleased, this, &VNUserInteractionTool::OnKeyReleased);
        OnViewBindingChanged(true);
        return;
    }
    // Also reached with nothing bound, for instance when a document is attached while the tool is
    // inactive, so overrides must bear repeated calls and a null view. Both hooks precede
    // ForgetView so that they can still reach the view.
    OnViewBindingChanged(false);
    OnViewDetached(BoundView());
    ForgetView();
    disconnect(m_keyPressed);
    disconnect(m_keyReleased);
    // Empty handles let the tests in the binding branch connect again at the next activation.
    m_keyPressed = QMetaObject::Connection();
    m_keyReleased = QMetaObject::Connection();
}
