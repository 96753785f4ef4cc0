// The move tool's shell: construction, activation, the tool button and tool
// bar, the stored setting, the binding to a document view and the frame that
// outlines the selected layers.

#include "MoveTool_p.h"

#include "CopyPasteBase.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "MoveTool.h"
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"
#include "ui_MoveToolBar.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QPen>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QMenu>

namespace
{
const char* const MoveShellLogPath = "src/movetoolprivate/MoveTool_p";
const char* const MoveActiveKey = "MoveTool/Active";
}

// The action and the tool button must exist before BuildMenu runs, since it connects the menu to
// the button and gives it its default action. No view is bound yet, so m_handle is still null
// throughout.
MoveToolPrivate::MoveToolPrivate(MoveTool* tool)
    : QObject(tool)
    , m_tool(tool)
{
    m_activateAction = new VNActivateActionByMember<MoveToolPrivate>(this, &MoveToolPrivate::IsAllowChange);
    VNToolGroupManager::Add(m_activateAction);
    connect(m_activateAction, &VNActivateAction::Toggled, this, &MoveToolPrivate::OnExplicitlyActivated);
    connect(m_activateAction, &VNActivateAction::ImplicitToggled, this, &MoveToolPrivate::OnImplicitlyActivated);

    m_toolButton = new OToolBoxButton(nullptr);
    connect(m_toolButton, &OToolBoxButton::LMousePressed, this, &MoveToolPrivate::ToolButtonPressed);
    connect(m_toolButton, &OToolBoxButton::RMousePressed, this, &MoveToolPrivate::ToolButtonPressed);
    m_toolButton->SetShortcut(QKeySequence(Qt::Key_V));

    BuildToolBar();
    BuildMenu();

    // The key hook is a shared instance that this object only listens to, so the destructor leaves
    // it alone.
    m_keyHook = KeloAppKeyHook::instance();
    connect(m_keyHook, &KeloAppKeyHook::KeyPressed, this, &MoveToolPrivate::KeyPressEvent);
    connect(m_keyHook, &KeloAppKeyHook::KeyReleased, this, &MoveToolPrivate::KeyReleaseEvent);
    if (VNApplication* application = VNApplication::GetInstance())
        connect(application, &VNApplication::FlushPluginData, this, &MoveToolPrivate::OnFlushData);
}

// The order matters: the view and document are given back first, while the handle is still usable,
// then the frame and the event filter go, and the owned widgets and pending moves come last.
MoveToolPrivate::~MoveToolPrivate()
{
    // A drag cut short gives back what its press took: the view lock and
    // autoscroll, and the document lock with its composition focus (no part
    // of the document stays uncomposed) and the shortcuts.
    if (m_pressed && m_handle)
    {
        if (VNDocumentView* view = m_handle->GetView())
            view->EnableAutoscroll(false);
        m_handle->Unlock(m_tool);
    }
    // This runs outside the test for a drag because the document lock can outlive the mouse
    // release: it is kept until the worker of the last floating drag is done.
    UnlockDocument();
    RemoveFrame();
    if (m_eventScene)
        m_eventScene->removeEventFilter(this);
    // The tool bar, the menu and the button were created without a parent, so they are deleted by
    // hand here. The check box in m_showFrame is part of the tool bar and goes with it.
    delete m_toolBar;
    delete m_menu;
    delete m_toolButton;
    delete m_activateAction;
    for (KLShortcut*& shortcut : m_shortcuts)
    {
        delete shortcut;
        shortcut = nullptr;
    }
    // Nothing is committed: the workers, children of this object, end with
    // it and drop their floating content.
    for (PendingMove* move : qAsConst(m_pendingMoves))
        delete move;
    m_pendingMoves.clear();
    m_movedLayers.clear();
    m_movedMasks.clear();
}

// The form is only a local helper. The widgets it creates live in m_toolBar, and the check box is
// the one pointer kept, because the frame code reads and enables it later.
void MoveToolPrivate::BuildToolBar()
{
    m_toolBar = new QWidget(nullptr);
    Ui::MoveToolBar form;
    form.setupUi(m_toolBar);
    m_toolBar->setWindowTitle(tr("Move toolbar"));
    m_showFrame = form.m_pShowTransformControls;
    connect(m_showFrame, &QCheckBox::toggled, this, &MoveToolPrivate::OnShowTransformControls);
    BuildShortcuts();
    // During construction the handle is null, so the shortcuts start out set for no document;
    // SetDocumentView sets them again for each new one.
    EnableShortcuts(m_handle ? m_handle->GetDocument() : nullptr);
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

void MoveToolPrivate::BuildMenu()
{
    m_menu = new QMenu(nullptr);
    auto* group = new QActionGroup(m_menu);
    // In an exclusive group a second click on the checked action leaves it checked.
    group->setExclusive(true);
    // The action belongs to the tool and not to the menu, so it outlives the deletion of m_menu in
    // the destructor.
    auto* action = new QAction(tr("Move tool"), m_tool);
    action->setIcon(VNIconHelper::DisabledIcon(QPixmap(QStringLiteral("theme:move_tool.png"))));
    action->setCheckable(true);
    action->setChecked(false);
    group->addAction(action);
    m_menu->addAction(action);
    m_menu->setDefaultAction(action);
    connect(m_menu, &QMenu::triggered, m_toolButton, &QToolButton::setDefaultAction);
    m_toolButton->setDefaultAction(action);
}

bool MoveToolPrivate::IsAllowChange()
{
    return !m_pressed;
}

void MoveToolPrivate::ToolButtonPressed(OToolBoxButton*)
{
    if (!m_activateAction->IsChecked())
        VNToolGroupManager::Activate(m_activateAction);
}

// Explicit and implicit toggles share one path. The flag passed along is ignored there; the state
// is read from the action itself.
void MoveToolPrivate::OnExplicitlyActivated(bool checked)
{
    OnImplicitlyActivated(checked);
}

// Two states of the action are used apart. The explicit check drives the button and the tool bar,
// while the implicit one decides whether the tool works on the view. With explicit off and
// implicit on, the button stays up and no tool bar is raised, yet SetActivated(true) still runs.
void MoveToolPrivate::OnImplicitlyActivated(bool)
{
    if (m_activateAction->IsChecked())
    {
        m_toolButton->setChecked(true);
        OnMaskSelectionChanged(false);
        VNToolBarManager::Activate(m_toolBar);
        VNToolWidgetManager::Activate(nullptr);
    }
    else
    {
        m_toolButton->setChecked(false);
    }
    SetActivated(m_activateAction->IsImplicitlyChecked());
}

// Passing null only detaches the button. The box is held by a QPointer, so one that was destroyed
// in the meantime reads as null and is not asked to remove anything.
void MoveToolPrivate::AttachToolBox(OToolBoxWidget* toolBox)
{
    if (toolBox == m_toolBox)
        return;
    if (m_toolBox)
        m_toolBox->RemoveButton(m_toolButton);
    m_toolBox = toolBox;
    if (toolBox)
        toolBox->AddToolButton(m_toolButton, 1);
}

// With no stored value the default is true, so the tool starts out active.
void MoveToolPrivate::LoadSettings()
{
    const bool active = VNApplication::GetUserValue(QLatin1String(MoveActiveKey), true).toBool();
    m_activateAction->SetChecked(active);
    m_toolButton->setChecked(active);
}

// The explicit check is what gets stored, so a tool that is only implicitly active is not saved as
// active.
void MoveToolPrivate::SaveSettings()
{
    VNApplication::SetUserValue(QLatin1String(MoveActiveKey), m_activateAction->IsChecked());
}

// Needs a non-null m_handle. It must be paired with UninstallFromView: a second call in a row
// would save the tool's own cursor as the one to restore.
void MoveToolPrivate::InstallOnView()
{
    if (QGraphicsScene* scene = m_handle->GetScene())
    {
        scene->installEventFilter(this);
        // The scene is remembered so that the filter is later taken off the very scene it was put
        // on, whatever the handle returns by then.
        m_eventScene = scene;
    }
    m_savedCursor = m_handle->GetCursor();
    // Negative hot spot coordinates make Qt use the centre of the pixmap.
    m_handle->SetCursor(QCursor(QPixmap(QStringLiteral("theme:move_tool_cursor.png")), -1, -1));
}

// Has to run while m_handle is still the old view and m_activated is still set, since the saved
// cursor is put back only under both conditions.
void MoveToolPrivate::UninstallFromView()
{
    if (m_eventScene)
        m_eventScene->removeEventFilter(this);
    m_eventScene = nullptr;
    if (m_handle && m_activated)
    {
        m_handle->SetCursor(m_savedCursor);
        m_savedCursor = QCursor();
    }
}

// Disconnecting goes by the remembered view and document and not by m_handle. Both are QPointers,
// so one that has been destroyed is skipped.
void MoveToolPrivate::BindViewLinks(bool connectThem)
{
    if (!connectThem)
    {
        if (m_linkedView)
        {
            if (KLDocumentModel* model = m_linkedView->GetModel())
                disconnect(model, &KLDocumentModel::MaskSelectedChanged, this, &MoveToolPrivate::OnMaskSelectionChanged);
            if (QItemSelectionModel* selection = m_linkedView->GetLayerSelection())
                disconnect(selection, &QItemSelectionModel::selectionChanged, this, &MoveToolPrivate::OnSelectionChanged);
        }
        if (m_linkedDocument)
        {
            disconnect(m_linkedDocument, &KLDocumentInterface::LayerPositionChanged, this,
                       &MoveToolPrivate::OnLayerPositionChanged);
            disconnect(m_linkedDocument, &KLDocumentInterface::MaskPositionChanged, this,
                       &MoveToolPrivate::OnLayerPositionChanged);
            disconnect(m_linkedDocument, &KLDocumentInterface::LayerDataChanged, this, &MoveToolPrivate::OnLayerDataChanged);
            disconnect(m_linkedDocument, &KLDocumentInterface::LayerMaskChanged, this, &MoveToolPrivate::OnLayerDataChanged);
        }
        m_linkedView = nullptr;
        m_linkedDocument = nullptr;
        return;
    }
    // Dropping the old links first keeps a repeated call from connecting twice, which would run
    // each slot twice per signal. The inner call returns from the branch above, so the recursion
    // is one level deep.
    BindViewLinks(false);
    VNDocumentView* view = m_handle ? m_handle->GetView() : nullptr;
    if (!view)
        return;
    m_linkedView = view;
    if (KLDocumentModel* model = view->GetModel())
        connect(model, &KLDocumentModel::MaskSelectedChanged, this, &MoveToolPrivate::OnMaskSelectionChanged);
    if (QItemSelectionModel* selection = view->GetLayerSelection())
        connect(selection, &QItemSelectionModel::selectionChanged, this, &MoveToolPrivate::OnSelectionChanged);
    m_linkedDocument = m_handle->GetDocument();
    if (m_linkedDocument)
    {
        connect(m_linkedDocument, &KLDocumentInterface::LayerPositionChanged, this,
                &MoveToolPrivate::OnLayerPositionChanged);
        connect(m_linkedDocument, &KLDocumentInterface::MaskPositionChanged, this,
                &MoveToolPrivate::OnLayerPositionChanged);
        connect(m_linkedDocument, &KLDocumentInterface::LayerDataChanged, this, &MoveToolPrivate::OnLayerDataChanged);
        connect(m_linkedDocument, &KLDocumentInterface::LayerMaskChanged, this, &MoveToolPrivate::OnLayerDataChanged);
    }
}

// These links are kept apart from the view links because they also hold while the tool is
// inactive: SetActivated leaves them alone, and SetDocumentView moves them to the new document in
// either state. A null document just unbinds.
void MoveToolPrivate::BindDocumentLockLinks(KLDocumentInterface* document, bool connectThem)
{
    if (m_lockLinkedDocument)
    {
        disconnect(m_lockLinkedDocument, &KLDocumentInterface::Locked, this, &MoveToolPrivate::OnDocumentLocked);
        disconnect(m_lockLinkedDocument, &KLDocumentInterface::Unlocked, this, &MoveToolPrivate::OnDocumentUnlocked);
    }
    m_lockLinkedDocument = nullptr;
    if (!connectThem || !document)
        return;
    m_lockLinkedDocument = document;
    connect(document, &KLDocumentInterface::Locked, this, &MoveToolPrivate::OnDocumentLocked);
    connect(document, &KLDocumentInterface::Unlocked, this, &MoveToolPrivate::OnDocumentUnlocked);
}

// Returns false only when the lowest state bit of the handle is set, which SetDocumentView reports
// as a locked document. Without a handle only the flag is raised, and SetDocumentView installs the
// tool once a view arrives. Repeated activation changes nothing.
bool MoveToolPrivate::SetActivated(bool on)
{
    if (on)
    {
        if (m_activated)
            return true;
        m_showFrame->setEnabled(FrameTest());
        if (m_handle)
        {
            // Tested before anything is installed, so a refusal leaves no event filter, cursor or
            // link behind.
            if (m_handle->GetState() & 1u)
                return false;
            InstallOnView();
            BindViewLinks(true);
        }
        m_activated = true;
        return true;
    }
    if (m_activated && m_handle)
    {
        // This comes before m_activated is cleared, because UninstallFromView restores the cursor
        // only while that flag is set.
        UninstallFromView();
        BindViewLinks(false);
        RemoveFrame();
    }
    m_firstPathId = -1;
    m_secondPathId = -1;
    m_activated = false;
    return true;
}

// An active tool moves its filter, cursor, links and frame from the old view to the new one. An
// inactive tool only takes over the handle, the lock links and the shortcuts; the rest waits for
// SetActivated.
bool MoveToolPrivate::SetDocumentView(IDocumentView* handle)
{
    if (m_activated)
    {
        if (handle != m_handle)
        {
            // A drag on the old view ends as a release would end it, its
            // floating content placed before the view goes.
            if (m_pressed && m_handle)
            {
                // No release event supplies a position here, so the delta of the last mouse move
                // stands in for it. All of this must happen while m_handle still names the old
                // view, and SettleDragEnd waits for a worker that is still placing content.
                UnlockDocument();
                FinishDrag(m_lastDelta);
                m_pressed = false;
                SettleDragEnd();
            }
            // The old view is let go before m_handle changes, since the cursor is restored through
            // that pointer.
            UninstallFromView();
            BindDocumentLockLinks(nullptr, false);
            BindViewLinks(false);
            RemoveFrame();
            m_handle = handle;
            if (handle)
            {
                if (handle->GetState() & 1u)
                {
                    KL_LOG_ERROR(MoveShellLogPath, "Internal error: set locked document.");
                    return false;
                }
                InstallOnView();
                BindDocumentLockLinks(handle->GetDocument(), true);
                EnableShortcuts(handle->GetDocument());
                BindViewLinks(true);
                if (m_toolBar->isVisible())
                    RefreshFrame();
            }
            else
            {
                EnableShortcuts(nullptr);
            }
        }
        m_showFrame->setEnabled(FrameTest());
    }
    else if (handle != m_handle)
    {
        m_handle = handle;
        BindDocumentLockLinks(handle ? handle->GetDocument() : nullptr, true);
        EnableShortcuts(handle ? handle->GetDocument() : nullptr);
    }
    // A tool that is not explicitly checked loses its implicit activation here, even when the same
    // handle is passed again.
    if (!m_activateAction->IsChecked())
        m_activateAction->SetImplicitChecked(false);
    return true;
}

// Tells whether a frame can be offered: at least one row must be selected, and no selected row may
// be an adjustment layer whose mask is not selected. One such row among several is enough to
// refuse.
bool MoveToolPrivate::FrameTest() const
{
    VNDocumentView* view = m_handle ? m_handle->GetView() : nullptr;
    KLDocumentInterface* document = m_handle ? m_handle->GetDocument() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    if (!document || !selection || !model)
        return false;
    const QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty())
        return false;
    for (const QModelIndex& row : rows)
    {
        // The model counts rows from 0 and the document counts layers from 1 here, so row 0 is
        // asked for as layer 1. BuildFrame uses the same shift.
        const uint r = uint(row.row());
        if (!model->GetMaskSelected(r) && document->GetLayerType(r + 1) == KLDocumentInterface::AdjustmentLayer)
            return false;
    }
    return true;
}

void MoveToolPrivate::OnShowTransformControls(bool show)
{
    if (show)
        BuildFrame();
    else
        RemoveFrame();
}

// Disabling the check box leaves its check mark as it was, so the frame comes back by itself once
// the selection allows it again.
void MoveToolPrivate::RefreshFrame()
{
    m_showFrame->setEnabled(FrameTest());
    if (m_showFrame->isEnabled() && m_showFrame->isChecked())
        BuildFrame();
    else
        RemoveFrame();
}

void MoveToolPrivate::OnMaskSelectionChanged(bool)
{
    RefreshFrame();
}

void MoveToolPrivate::OnSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    RefreshFrame();
}

void MoveToolPrivate::OnLayerPositionChanged(uint, QPoint)
{
    // Only a frame already on show is rebuilt; without this test any layer change would draw one
    // although the box is unchecked.
    if (m_frameItem)
        BuildFrame();
}

void MoveToolPrivate::OnLayerDataChanged(uint)
{
    if (m_frameItem)
        BuildFrame();
}

// The frame is rebuilt from nothing each time, and the old one is removed before the tests, so an
// early return leaves no frame at all.
void MoveToolPrivate::BuildFrame()
{
    RemoveFrame();
    VNDocumentView* view = m_handle ? m_handle->GetView() : nullptr;
    KLDocumentInterface* document = m_handle ? m_handle->GetDocument() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    QGraphicsScene* scene = view ? view->scene() : nullptr;
    if (!document || !selection || !model || !scene)
        return;
    // A null rectangle is neutral in a union. A linked layer at (10,10) sized 100x50 with a mask
    // at (0,20) sized 50x100 gives a frame at (0,10) sized 110x110.
    QRect frame;
    for (const QModelIndex& row : selection->selectedRows(0))
    {
        const uint r = uint(row.row());
        const bool adjustment = document->GetLayerType(r + 1) == KLDocumentInterface::AdjustmentLayer;
        // The link is tested before the mask selection, so a linked pair is outlined as a whole
        // even if just its mask is selected. A linked adjustment layer therefore gets no frame
        // here, although FrameTest accepts it when its mask is selected.
        if (model->GetMaskLinked(r))
        {
            if (adjustment)
                return;
            frame |= document->GetLayerOffset(r + 1) | document->GetMaskOffset(r + 1);
        }
        else if (model->GetMaskSelected(r))
        {
            frame |= document->GetMaskOffset(r + 1);
        }
        else
        {
            // Leaving here discards the rectangles gathered so far: one unsuitable row means no
            // frame for the whole selection.
            if (adjustment)
                return;
            frame |= document->GetLayerOffset(r + 1);
        }
    }
    m_frameItem = scene->addRect(frame);
    m_frameScene = scene;
    // A pen of width 0 is cosmetic in Qt: the outline stays one pixel wide at any zoom.
    m_frameItem->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

void MoveToolPrivate::RemoveFrame()
{
    // A scene that has gone took its items with it.
    if (m_frameItem && m_frameScene)
    {
        // Taking the item out of the scene passes its ownership to the caller, so it must be
        // deleted here. Calling this without a frame does nothing.
        m_frameScene->removeItem(m_frameItem);
        delete m_frameItem;
    }
    m_frameItem = nullptr;
    m_frameScene = nullptr;
}
