/*
 * Ties the wand's activation to an event filter on the view's scene. Toggles of the action arrive
 * at OnImplicitlyActivated, which brings up the controls and calls SetActivated; that installs the
 * filter and the cursor and connects the key hook. While the wand is active, eventFilter passes
 * the scene's mouse events to the gesture methods. A change of view or a deactivation first ends
 * an open gesture and then uninstalls, because both steps still need the old view.
 */
#include "MagicWandTool_p.h"

#include "IDocumentView.h"
#include "MagicWandTool.h"
#include "OToolBoxWidget.h"
#include "KeloAppKeyHook.h"
#include "OToolBoxButton.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

MagicWandPrivate::MagicWandPrivate(MagicWandTool* tool)
    : QObject(tool)
{
    m_activateAction = new VNActivateAction(this);
    VNToolGroupManager::Add(m_activateAction);
    connect(m_activateAction, &VNActivateAction::Toggled, this, &MagicWandPrivate::OnExplicitlyActivated);
    connect(m_activateAction, &VNActivateAction::ImplicitToggled, this, &MagicWandPrivate::OnImplicitlyActivated);

    BuildToolWidget();
    BuildToolBar();
    BuildToolButton(tool);

    if (VNApplication* application = VNApplication::GetInstance())
    {
        // The signal covers a later registration, the direct call an action registered before this
        // object was built.
        connect(application, &VNApplication::RefineSelectionRegistered, this, &MagicWandPrivate::OnRefineRegistered);
        OnRefineRegistered(application->GetRefineSelection());
    }
    else
    {
        OnRefineRegistered(nullptr);
    }
}

MagicWandPrivate::~MagicWandPrivate()
{
    // The gesture and the activation end while the view and the controls still exist. After
    // SetActivated(false) the second uninstall finds no filter left to remove.
    EndOpenGesture();
    if (m_active)
        SetActivated(false);
    UninstallFromView();
    delete m_toolWidget;
    delete m_toolBar;
    delete m_toolButton;
}

void MagicWandPrivate::ToolButtonPressed(OToolBoxButton*)
{
    if (!m_activateAction->IsChecked())
        VNToolGroupManager::Activate(m_activateAction);
}

void MagicWandPrivate::OnExplicitlyActivated(bool checked)
{
    OnImplicitlyActivated(checked);
}

// The argument is ignored because the action holds two states: IsChecked governs the controls and
// the button, IsImplicitlyChecked whether the wand works on the view.
void MagicWandPrivate::OnImplicitlyActivated(bool)
{
    if (m_activateAction->IsChecked())
    {
        VNToolWidgetManager::Activate(m_toolWidget);
        VNToolBarManager::Activate(m_toolBar);
    }
    m_toolButton->setChecked(m_activateAction->IsChecked());
    SetActivated(m_activateAction->IsImplicitlyChecked());
}

void MagicWandPrivate::AttachToolBox(OToolBoxWidget* toolBox)
{
    // Without this test a repeated call would remove the button and add it again. A null tool box
    // only detaches it.
    if (toolBox == m_toolBox)
        return;
    if (m_toolBox)
        m_toolBox->RemoveButton(m_toolButton);
    m_toolBox = toolBox;
    if (toolBox)
        toolBox->AddToolButton(m_toolButton, 2);
}

void MagicWandPrivate::InstallOnView()
{
    if (!m_view)
        return;
    m_savedCursor = m_view->GetCursor();
    if (QGraphicsScene* scene = m_view->GetScene())
    {
        scene->installEventFilter(this);
        // Remembers the scene that got the filter, so that removal does not depend on what the
        // view returns later; the guarded pointer turns null if the scene is destroyed.
        m_filteredScene = scene;
    }
    SetOperationCursor();
}

void MagicWandPrivate::UninstallFromView()
{
    if (m_filteredScene)
        m_filteredScene->removeEventFilter(this);
    m_filteredScene = nullptr;
    // Needs m_active still set, which is why SetActivated(false) clears it only after this call.
    if (m_view && m_active)
        m_view->SetCursor(m_savedCursor);
    m_savedCursor = QCursor();
}

bool MagicWandPrivate::SetActivated(bool on)
{
    if (on)
    {
        if (m_active)
            return true;
        // Activation is refused while the lowest bit of the view's state is set; nothing has been
        // changed by then.
        if (m_view && (m_view->GetState() & 1u))
            return false;
        m_active = true;
        InstallOnView();
        m_keyHook = KeloAppKeyHook::instance();
        connect(m_keyHook, &KeloAppKeyHook::KeyPressed, this, &MagicWandPrivate::KeyPressed);
        connect(m_keyHook, &KeloAppKeyHook::KeyReleased, this, &MagicWandPrivate::KeyReleased);
        // Keys held down before the hook was connected sent it no KeyPressed, so their state is
        // read once here.
        m_modifiers = int(QGuiApplication::keyboardModifiers() &
                          (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        ApplyModifiers();
        return true;
    }
    if (!m_active)
        return true;
    EndOpenGesture();
    UninstallFromView();
    if (m_keyHook)
        disconnect(m_keyHook, nullptr, this, nullptr);
    m_keyHook = nullptr;
    m_active = false;
    m_modifiers = 0;
    ApplyModifiers();
    return true;
}

bool MagicWandPrivate::SetDocumentView(IDocumentView* view)
{
    if (view == m_view)
        return true;
    EndOpenGesture();
    // An inactive wand only remembers the view; the next activation installs on it.
    if (!m_active)
    {
        m_view = view;
        return true;
    }
    UninstallFromView();
    m_view = view;
    InstallOnView();
    return true;
}

bool MagicWandPrivate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_filteredScene || !m_active)
        return false;
    switch (event->type())
    {
    case QEvent::GraphicsSceneMousePress:
        MousePress(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseMove:
        MouseMove(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseRelease:
        MouseRelease(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    default:
        break;
    }
    // False lets the scene handle the event too, whatever the gesture methods did with it.
    return false;
}
