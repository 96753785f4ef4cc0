/*
 * Ties a canvas tool to the current view handle, the tool group and the scene. Initialize builds
 * the activate action and the controls, and the action's toggle signals lead to ActivateControls
 * and SetActivated. SetActivated sets up or takes down the scene filter, the cursor and the
 * panning connection, while SetDocumentView moves them from one handle to the next and calls
 * SetView for the document's lock signals. Scene events enter through eventFilter, which calls the
 * virtual hooks; the default mouse hooks emit the signals. Handle, view, saved cursor and
 * activation flag live in the shared private object, so the order of updates matters.
 */
#include "KLViewToolBase.h"

#include "IDocumentView.h"
#include "KLDocumentModel.h"
#include "KLViewToolBasePrivate.h"
#include "KeloAppKeyHook.h"
#include "OToolBoxButton.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

// Private -------------------------------------------------------------------

KLViewToolBasePrivate::KLViewToolBasePrivate(KLViewToolBase* owner, bool alwaysFilterFlag)
    : q(owner)
    , alwaysFilter(alwaysFilterFlag)
    , locks("src\\KLViewToolBase")
{
}

// Drops the previous connection before making a new one, so a repeated call with the same view
// does not deliver PanningEnabled twice. Null only disconnects.
void KLViewToolBasePrivate::FollowPanning(VNDocumentView* newView)
{
    if (panningView)
        QObject::disconnect(panningView, &VNDocumentView::PanningEnabled, q, &KLViewToolBase::OnPanningEnabled);
    panningView = newView;
    if (newView)
        QObject::connect(newView, &VNDocumentView::PanningEnabled, q, &KLViewToolBase::OnPanningEnabled);
}

void KLViewToolBasePrivate::InstallFilter(IDocumentView* handle)
{
    // A null handle or one without a scene is skipped. Qt keeps a filter object once per watched
    // object, so installing it again does not double the events.
    if (QGraphicsScene* scene = handle ? handle->GetScene() : nullptr)
        scene->installEventFilter(q);
}

void KLViewToolBasePrivate::RemoveFilter(IDocumentView* handle)
{
    if (QGraphicsScene* scene = handle ? handle->GetScene() : nullptr)
        scene->removeEventFilter(q);
}

// Makes up for the Enter event that the scene does not send when the mouse is already inside the
// view. Only the hook runs, with a null event; the Enter signal is not emitted. The handle must
// not be null.
void KLViewToolBasePrivate::EnterIfMouseOver(IDocumentView* handle)
{
    if (handle->GetRect().contains(handle->MapFromGlobal(QCursor::pos())))
        q->EnterEvent(nullptr);
}

void KLViewToolBasePrivate::GiveBackCursor(IDocumentView* handle, const QCursor& cursor)
{
    handle->SetCursor(cursor);
    handle->SetCursor(cursor);
}

// Construction --------------------------------------------------------------

KLViewToolBase::KLViewToolBase(QObject* parent, bool alwaysFilter)
    : QObject(parent)
    , d(new KLViewToolBasePrivate(this, alwaysFilter))
{
}

KLViewToolBase::~KLViewToolBase()
{
    // Locks are given back before d is deleted, because both the lock state and the handle that
    // UnlockView passes on live in d.
    if (d->locks.DocumentLockHeld())
        UnlockDocument();
    if (d->locks.ViewLockHeld())
        UnlockView();
    delete d;
    d = nullptr;
}

void KLViewToolBase::Initialize(QObject* owner)
{
    setParent(owner);
    // The action is made first, so the derived tool's creation hooks can already use
    // GetActivateAction.
    CreateActivateAction();
    CreateToolWidget();
    CreateToolBar();
    CreateToolButton();
}

void KLViewToolBase::CreateActivateAction()
{
    // The action gets IsAllowChange as its member callback. Both of its toggle signals end in
    // OnExplicitlyActivated.
    d->activateAction = new VNActivateActionByMember<KLViewToolBase>(this, &KLViewToolBase::IsAllowChange);
    VNToolGroupManager::Add(d->activateAction);
    connect(d->activateAction, &VNActivateAction::Toggled, this, &KLViewToolBase::OnExplicitlyActivated);
    connect(d->activateAction, &VNActivateAction::ImplicitToggled, this, &KLViewToolBase::OnImplicitlyActivated);
}

// Plain virtuals ------------------------------------------------------------

void KLViewToolBase::AttachToolBox(OToolBoxWidget* toolBox)
{
    if (toolBox == d->toolBox)
        return;
    OToolBoxButton* button = GetToolButton();
    // The button leaves the old box before it joins the new one. A tool without a button only has
    // the box pointer stored.
    if (d->toolBox && button)
        d->toolBox->RemoveButton(button);
    d->toolBox = toolBox;
    if (toolBox && button)
        toolBox->AddToolButton(button, GetToolButtonPosition());
}

void KLViewToolBase::SetLayersWidget(LayersWidget* layersWidget)
{
    if (layersWidget == d->layersWidget)
        return;
    LayersWidget* old = d->layersWidget;
    // The signal goes out before the pointer is stored, so slots must take the new widget from the
    // argument.
    emit LayerWidgetChanged(old, layersWidget);
    d->layersWidget = layersWidget;
}

void KLViewToolBase::SaveSettings()
{
}

void KLViewToolBase::LoadSettings()
{
}

quint64 KLViewToolBase::GetDocumentStateFlags()
{
    return 1;
}

QList<QMenu*> KLViewToolBase::GetMenus()
{
    return {};
}

QList<int> KLViewToolBase::GetMenuIds()
{
    return {};
}

std::set<MainMenuItem> KLViewToolBase::GetMenuItems()
{
    return {};
}

void KLViewToolBase::EnterEvent(QEvent*)
{
}

void KLViewToolBase::LeaveEvent(QEvent*)
{
}

void KLViewToolBase::MouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    emit OnMouseMove(event->scenePos(), QGuiApplication::mouseButtons());
}

void KLViewToolBase::MousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // One press is reported through both overloads: first the set of buttons held down, then the
    // single button that caused the event. With left held and right pressed, the second signal
    // carries right alone.
    emit OnMousePress(event->scenePos(), QGuiApplication::mouseButtons());
    emit OnMousePress(event->scenePos(), event->button());
}

void KLViewToolBase::MouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The second signal is the one that names the released button, since the first carries the
    // buttons still held.
    emit OnMouseRelease(event->scenePos(), QGuiApplication::mouseButtons());
    emit OnMouseRelease(event->scenePos(), event->button());
}

// Qt sends this event in place of the second press of a double click, so without an override that
// press emits no OnMousePress.
void KLViewToolBase::MouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
}

QWidget* KLViewToolBase::GetToolWidget()
{
    return nullptr;
}

QWidget* KLViewToolBase::GetToolBar()
{
    return nullptr;
}

OToolBoxButton* KLViewToolBase::GetToolButton()
{
    return nullptr;
}

void KLViewToolBase::ActivateControls(bool on)
{
    // A tool without a button skips this step, but a null bar or settings widget is still passed
    // to its manager.
    if (OToolBoxButton* button = GetToolButton())
        button->setChecked(on);
    // The tool's own bar and settings widget show for both values.
    VNToolBarManager::Activate(GetToolBar());
    VNToolWidgetManager::Activate(GetToolWidget());
}

void KLViewToolBase::ToolBoxButtonPressed(OToolBoxButton*)
{
    // Pressing the button of a tool that is already checked does nothing. Otherwise the request
    // goes to the tool group, not straight to SetActivated.
    if (d->activateAction && !d->activateAction->IsChecked())
        VNToolGroupManager::Activate(d->activateAction);
}

bool KLViewToolBase::IsAllowChange()
{
    // An override that returns false makes SetActivated(false) fail before anything is undone.
    return true;
}

// Getters -------------------------------------------------------------------

VNActivateAction* KLViewToolBase::GetActivateAction() const
{
    return d->activateAction;
}

OToolBoxWidget* KLViewToolBase::GetToolBoxWidget() const
{
    return d->toolBox;
}

void KLViewToolBase::SetToolBoxWidget(OToolBoxWidget* toolBox)
{
    d->toolBox = toolBox;
}

IDocumentView* KLViewToolBase::GetDocumentView() const
{
    return d->documentView;
}

VNDocumentView* KLViewToolBase::GetView() const
{
    return d->view;
}

bool KLViewToolBase::IsActivated() const
{
    return d->activated;
}

KLDocumentInterface* KLViewToolBase::GetDocument() const
{
    // Asks the handle each time, whereas GetHistory and GetScene use the view cached by SetView.
    return d->documentView ? d->documentView->GetDocument() : nullptr;
}

KeloUndoStack* KLViewToolBase::GetHistory() const
{
    return d->view ? d->view->GetHistory() : nullptr;
}

QGraphicsScene* KLViewToolBase::GetScene() const
{
    return d->view ? d->view->scene() : nullptr;
}

QSize KLViewToolBase::GetDocumentSize() const
{
    KLDocumentInterface* document = GetDocument();
    return document ? document->GetSize() : QSize(-1, -1);
}

int KLViewToolBase::GetSelectedLayerIndex() const
{
    QItemSelectionModel* selection = d->view ? d->view->GetLayerSelection() : nullptr;
    if (!selection)
        return -1;
    const QModelIndexList indexes = selection->selectedIndexes();
    // With row 0 selected the result is 1; with rows 0 and 2 selected it is -1.
    return indexes.size() == 1 ? indexes.first().row() + 1 : -1;
}

QList<int> KLViewToolBase::GetSelectedLayerIndexes() const
{
    QItemSelectionModel* selection = d->view ? d->view->GetLayerSelection() : nullptr;
    const QAbstractItemModel* model = selection ? selection->model() : nullptr;
    QList<int> indexes;
    if (!model)
        return indexes;
    // Walking the rows in model order gives ascending indexes whatever the order of selection:
    // rows 0 and 2 give 1 and 3. Only column 0 of the top level is checked.
    for (int row = 0; row < model->rowCount(); ++row)
    {
        if (selection->isSelected(model->index(row, 0)))
            indexes.append(row + 1);
    }
    return indexes;
}

void KLViewToolBase::SetMainWidget(QWidget* mainWidget)
{
    d->mainWidget = mainWidget;
    // Emitted on each call, even when the same widget is set again.
    emit OnSetMainWidget();
}

bool KLViewToolBase::DisableShortcuts()
{
    if (KeloAppKeyHook* hook = KeloAppKeyHook::instance())
        hook->DisableAllRegisteredShortcuts();
    // The result is true even when there is no key hook and nothing was disabled.
    return true;
}

bool KLViewToolBase::EnableShortcuts()
{
    if (KeloAppKeyHook* hook = KeloAppKeyHook::instance())
        hook->EnableAllRegisteredShortcuts();
    return true;
}

void KLViewToolBase::UpdateCursor()
{
    if (d->documentView)
        d->documentView->SetCursor(GetToolCursor());
}

// Activation ----------------------------------------------------------------

void KLViewToolBase::OnExplicitlyActivated(bool)
{
    // The slot's argument is ignored and the action's own checked state decides, so both toggle
    // signals can share this code.
    if (d->activateAction->IsChecked())
    {
        ActivateControls(true);
        SetActivated(d->activateAction->IsImplicitlyChecked());
        return;
    }
    ActivateControls(false);
    SetActivated(false);
}

void KLViewToolBase::OnImplicitlyActivated(bool on)
{
    OnExplicitlyActivated(on);
}

// Returns false in two cases, a locked view on activation and a refusal by IsAllowChange on
// deactivation, and both are tested before any state changes. Activating an active tool returns
// true without a signal.
bool KLViewToolBase::SetActivated(bool on)
{
    IDocumentView* handle = d->documentView;
    if (on)
    {
        if (d->activated)
            return true;
        if (handle)
        {
            // Any tool holding the view lock keeps every tool off the view,
            // the holder included.
            if (handle->GetState() & 1)
                return false;
            // The handle's cursor must be read before the tool's cursor replaces it below.
            d->savedCursor = handle->GetCursor();
            // With alwaysFilter the filter is already in place, because SetDocumentView installed
            // it with the handle.
            if (!d->alwaysFilter)
                d->InstallFilter(handle);
            if (VNDocumentView* view = handle->GetView())
            {
                d->FollowPanning(view);
                // During panning the cursor is left as it is; OnPanningEnabled sets the tool's
                // cursor once panning ends.
                if (!view->IsPanningEnabled())
                    handle->SetCursor(GetToolCursor());
            }
            // Runs before the activated flag is set, so an EnterEvent override still sees
            // IsActivated() return false.
            d->EnterIfMouseOver(handle);
        }
        // A tool can become active without a handle. SetDocumentView then does the filter and
        // cursor work when a handle arrives.
        d->activated = true;
        emit OnActivate(true);
        return true;
    }
    if (d->activated)
    {
        if (!IsAllowChange())
            return false;
        if (handle)
        {
            d->savedCursor = QCursor();
            if (handle->GetScene())
            {
                // The hook gets a null event and runs while the tool still counts as active and
                // its filter is still installed.
                LeaveEvent(nullptr);
                if (!d->alwaysFilter)
                    d->RemoveFilter(handle);
            }
            if (VNDocumentView* view = handle->GetView())
            {
                d->FollowPanning(nullptr);
                if (!view->IsPanningEnabled())
                    KLViewToolBasePrivate::GiveBackCursor(handle, d->savedCursor);
            }
        }
        d->activated = false;
    }
    // Deactivating an inactive tool comes straight here, so slots can receive OnActivate(false)
    // more than once in a row.
    emit OnActivate(false);
    return true;
}

void KLViewToolBase::OnPanningEnabled(bool enabled)
{
    // The tool's cursor is set again when panning ends. The signal is passed on for both values.
    if (!enabled && d->documentView)
        d->documentView->SetCursor(GetToolCursor());
    emit PanningEnabled(enabled);
}

// View changes --------------------------------------------------------------

bool KLViewToolBase::SetDocumentView(IDocumentView* documentView)
{
    IDocumentView* old = d->documentView;
    if (documentView == old)
        return true;
    // The lock state hears of the change first, while the old handle is still the stored one.
    d->locks.HandleChanged();
    // The old handle still wraps the old view and document here.
    emit OnDocumentViewChange(old, documentView);
    if (d->activated)
    {
        if (old)
        {
            d->RemoveFilter(old);
            // The saved cursor was read from this old handle, so it goes back there before the new
            // handle's cursor takes its place.
            KLViewToolBasePrivate::GiveBackCursor(old, d->savedCursor);
            d->savedCursor = QCursor();
        }
        // Stored before the EnterEvent hook can run, so an override that calls GetDocumentView
        // gets the new handle.
        d->documentView = documentView;
        if (documentView)
        {
            SetView(documentView->GetView());
            // Read before the next line overwrites it, since this cursor is given back when the
            // handle changes again.
            d->savedCursor = documentView->GetCursor();
            documentView->SetCursor(GetToolCursor());
            // The filter follows an active tool whatever alwaysFilter says.
            d->InstallFilter(documentView);
            d->EnterIfMouseOver(documentView);
        }
        else
        {
            SetView(nullptr);
        }
    }
    else
    {
        // An inactive tool leaves the cursors of both handles alone and moves its filter only
        // under alwaysFilter. RemoveFilter accepts a null old handle.
        if (d->alwaysFilter)
            d->RemoveFilter(old);
        d->documentView = documentView;
        if (documentView)
        {
            SetView(documentView->GetView());
            if (d->alwaysFilter)
                d->InstallFilter(documentView);
        }
        else
        {
            SetView(nullptr);
        }
    }
    // By now GetDocumentView and GetView both answer for the new handle.
    emit OnDocumentViewChanged(old, documentView);
    return true;
}

bool KLViewToolBase::SetView(VNDocumentView* view)
{
    // The document connected last, whatever the view holds by now.
    if (d->connectedDocument)
    {
        disconnect(d->connectedDocument, &KLDocumentInterface::Locked, this, &KLViewToolBase::OnCurrentDocumentLocked);
        disconnect(d->connectedDocument, &KLDocumentInterface::Unlocked, this,
                   &KLViewToolBase::OnCurrentDocumentUnlocked);
    }
    d->connectedDocument = nullptr;
    // An active tool stops following the old view even when the new one is null.
    if (d->activated)
        d->FollowPanning(nullptr);
    d->view = view;
    if (!view)
        return true;
    KLDocumentModel* model = view->GetModel();
    // A view without a model or document is still accepted; there are then no lock signals to
    // connect.
    if (KLDocumentInterface* document = model ? model->GetDocument() : nullptr)
    {
        connect(document, &KLDocumentInterface::Locked, this, &KLViewToolBase::OnCurrentDocumentLocked);
        connect(document, &KLDocumentInterface::Unlocked, this, &KLViewToolBase::OnCurrentDocumentUnlocked);
        d->connectedDocument = document;
    }
    // An inactive tool makes this connection later, in SetActivated.
    if (d->activated)
        d->FollowPanning(view);
    return true;
}

// The document's two signals are merged into one signal with a flag, true here and false in the
// slot below.
void KLViewToolBase::OnCurrentDocumentLocked()
{
    emit CurrentDocumentLocked(true);
}

void KLViewToolBase::OnCurrentDocumentUnlocked()
{
    emit CurrentDocumentLocked(false);
}

// Scene events --------------------------------------------------------------

bool KLViewToolBase::eventFilter(QObject* watched, QEvent* event)
{
    // The scene is looked up for each event, so events from a scene that the current handle no
    // longer shows are ignored.
    QGraphicsScene* scene = d->documentView ? d->documentView->GetScene() : nullptr;
    if (!scene || watched != scene)
        return false;
    // While the view pans, moves, presses and releases are kept from the tool. Focus, enter, leave
    // and double click events still reach it.
    const bool panning = d->view && d->view->IsPanningEnabled();
    switch (event->type())
    {
    case QEvent::FocusIn:
        emit FocusIn();
        break;
    case QEvent::FocusOut:
        emit FocusOut();
        break;
    case QEvent::Enter:
        // The hook runs before the signal, so slots see the state that the derived tool has
        // already updated.
        EnterEvent(event);
        emit Enter();
        break;
    case QEvent::Leave:
        LeaveEvent(event);
        emit Leave();
        break;
    case QEvent::GraphicsSceneMouseMove:
        if (!panning)
            MouseMoveEvent(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMousePress:
        if (!panning)
            MousePressEvent(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseRelease:
        if (!panning)
            MouseReleaseEvent(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseDoubleClick:
        MouseDoubleClickEvent(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    default:
        break;
    }
    // The scene and its items see the event after the tool.
    return false;
}
