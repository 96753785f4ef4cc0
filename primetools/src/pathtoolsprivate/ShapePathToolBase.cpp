/*
 * Runs the drag that draws a shape. A left press locks the view, stops panning and creates a
 * preview; mouse moves and modifier keys redraw it through the subclass's CreateShapePath, and the
 * release hands a final outline to the path commands. m_pressed says that the drag has still to be
 * ended, m_preview that there is still a shape to add, and the two are cleared separately.
 * Deactivation and a change of view drop the preview and end the drag without adding a shape. Keys
 * come from a hook that is connected while the tool is active.
 */
#include "ShapePathToolBase.h"

#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLPathsListModel.h"
#include "KLTitleBar.h"
#include "KLWidget.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "PathCommands.h"
#include "PathStrokeItem.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "ui_PathsToolBar.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsScene>

ShapePathToolBase::ShapePathToolBase(QObject* parent)
    : PathSubToolBase(parent)
{
    connect(this, &KLViewToolBase::OnDocumentViewChange, this, &ShapePathToolBase::DocumentViewChangingSlot);
}

ShapePathToolBase::~ShapePathToolBase()
{
    // Cuts the key connections first, so that no key can reach the tool while its preview is being
    // deleted.
    if (m_keyHook)
        m_keyHook->disconnect(this);
    DeletePreview();
}

QCursor ShapePathToolBase::GetToolCursor()
{
    return QCursor(QPixmap(QStringLiteral("theme:shape_custom_cursor.png")), 7, 7);
}

QAction* ShapePathToolBase::GetAction()
{
    return m_action;
}

int ShapePathToolBase::GetSubToolKind()
{
    return ShapeTool;
}

QWidget* ShapePathToolBase::GetOptionsWidget()
{
    return nullptr;
}

void ShapePathToolBase::ShowShapeOptions(bool)
{
}

void ShapePathToolBase::SetModifierState(bool shiftDown, bool altDown)
{
    // Leaves a visible preview as it is; the new states show at the next redraw.
    m_shiftDown = shiftDown;
    m_altDown = altDown;
}

// To be called once per tool, from its constructor: a second call would connect the mouse slots
// again, and each release would then run twice.
void ShapePathToolBase::InitAction(const QString& text, const QString& icon)
{
    m_action = new QAction(this);
    m_action->setText(text);
    m_action->setIcon(VNIconHelper::DisabledIcon(icon));
    m_action->setEnabled(true);
    connect(m_action, &QAction::toggled, this, &ShapePathToolBase::ActivateActionToggled);
    connect(this, &KLViewToolBase::OnMouseMove, this, &ShapePathToolBase::OnMouseMoveSlot);
    connect(this, qOverload<QPointF, Qt::MouseButton>(&KLViewToolBase::OnMouseRelease), this,
            &ShapePathToolBase::OnMouseReleaseSlot);
    connect(this, qOverload<QPointF, Qt::MouseButton>(&KLViewToolBase::OnMousePress), this,
            &ShapePathToolBase::OnMousePressSlot);
    connect(this, &KLViewToolBase::OnActivate, this, &ShapePathToolBase::ActivateSlot);
}

KLWidget* ShapePathToolBase::NewOptionsWidget()
{
    // Has no parent, so the caller owns it.
    auto* widget = new KLWidget(nullptr, Qt::WindowFlags());
    if (KLTitleBar* bar = widget->TitleBar())
        bar->hide();
    widget->IgnoreResize(true);
    widget->IgnoreTitleMove(true);
    return widget;
}

void ShapePathToolBase::FitOptionsWidget(KLWidget* widget)
{
    widget->resize(widget->sizeHint());
}

void ShapePathToolBase::ShowDynamicsWidget(QWidget* widget, bool show)
{
    Ui::PathsToolBar* form = GetToolBarForm();
    if (!form || !widget)
        return;
    if (show)
    {
        // The layout gives the widget the bar as its parent, so from here on the bar's destruction
        // deletes it too.
        form->m_pSubtoolsDynamicsLayout->addWidget(widget, 0, 0);
        widget->show();
        return;
    }
    // Taking a widget out of a layout neither hides it nor changes its parent, so without this it
    // would stay visible in the bar.
    widget->hide();
    form->m_pSubtoolsDynamicsLayout->removeWidget(widget);
}

void ShapePathToolBase::ActivateActionToggled(bool on)
{
    // Announced before the activation, so a directly connected listener can switch tools first.
    if (on)
        emit ToolWantActivate(this);
    SetActivated(on);
}

void ShapePathToolBase::ActivateSlot(bool on)
{
    if (on)
    {
        // A hook that is already set keeps its connections; connecting again would deliver each
        // key twice.
        if (!m_keyHook)
        {
            KeloAppKeyHook* hook = KeloAppKeyHook::instance();
            m_keyHook = hook;
            if (hook)
            {
                connect(hook, &KeloAppKeyHook::KeyPressed, this, &ShapePathToolBase::KeyPressedSlot);
                connect(hook, &KeloAppKeyHook::KeyReleased, this, &ShapePathToolBase::KeyReleasedSlot);
            }
        }
        // Keys pressed or released while the tool was inactive went unheard, so the states are
        // read afresh.
        const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
        m_shiftDown = modifiers.testFlag(Qt::ShiftModifier);
        m_altDown = modifiers.testFlag(Qt::AltModifier);
        m_spaceDown = false;
        ShowShapeOptions(true);
        return;
    }
    if (m_keyHook)
        m_keyHook->disconnect(this);
    m_keyHook = nullptr;
    DeletePreview();
    EndDrag();
    ShowShapeOptions(false);
}

void ShapePathToolBase::DocumentViewChangedSlot(IDocumentView*, IDocumentView*)
{
}

void ShapePathToolBase::DocumentViewChangingSlot(IDocumentView*, IDocumentView*)
{
    DeletePreview();
    EndDrag();
}

void ShapePathToolBase::EndDrag()
{
    // If the unlock fails, m_pressed stays set and panning stays off, so that a later call can try
    // again.
    if (!m_pressed || !UnlockView())
        return;
    m_pressed = false;
    if (VNDocumentView* view = GetView())
        view->AllowPanning(true);
}

void ShapePathToolBase::OnMousePressSlot(QPointF pos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // Cleared before locking, so that after a refused lock the following moves and release are
    // ignored.
    m_pressed = false;
    if (!LockView())
        return;
    m_pressed = true;
    m_start = pos;
    m_last = pos;
    if (!m_preview)
    {
        // Created even without a scene, because the release adds a shape only while a preview
        // exists.
        m_preview = new PathStrokeItem(QPainterPath(), nullptr);
        m_preview->useInverseColor(true);
        IDocumentView* handle = GetDocumentView();
        QGraphicsScene* scene = handle ? handle->GetScene() : nullptr;
        m_previewScene = scene;
        m_previewOnScene = scene != nullptr;
        if (scene)
            scene->addItem(m_preview);
    }
    if (VNDocumentView* view = GetView())
        view->AllowPanning(false);
}

void ShapePathToolBase::OnMouseMoveSlot(QPointF pos, Qt::MouseButtons buttons)
{
    if (!buttons.testFlag(Qt::LeftButton) || !m_pressed)
        return;
    // Moving both ends by the same step keeps the size. With the start at (10,10), the last point
    // at (30,20) and the pointer now at (35,22), the start becomes (15,12) and the drag still
    // spans 20 by 10.
    if (m_spaceDown)
        m_start += pos - m_last;
    if (m_preview)
        m_preview->setPath(CreateShapePath(m_start, pos));
    // Updated on moves without Space too; otherwise the first move after pressing Space would make
    // the shape jump.
    m_last = pos;
}

void ShapePathToolBase::OnMouseReleaseSlot(QPointF pos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !m_pressed)
        return;
    // After Escape there is no preview, so nothing is added, but the lock and panning are still
    // restored below.
    if (m_preview)
    {
        if (m_spaceDown)
            m_start += pos - m_last;
        AddShapeSubpath(CreateShapePath(m_start, pos));
    }
    DeletePreview();
    EndDrag();
}

void ShapePathToolBase::KeyPressedSlot(int key)
{
    switch (key)
    {
    case Qt::Key_Space:
        m_spaceDown = true;
        SpaceStateChanged(true);
        break;
    case Qt::Key_Escape:
        // During a drag this removes just the preview and leaves m_pressed set for the release to
        // clear. With no preview, it clears the path selection instead.
        if (m_preview)
        {
            DeletePreview();
        }
        else if (GetDocument() && GetView())
        {
            if (QItemSelectionModel* selection = GetView()->GetPathSelection())
                selection->clear();
        }
        break;
    case Qt::Key_Shift:
        // A held key can repeat; the test limits the redraw to real changes.
        if (!m_shiftDown)
        {
            m_shiftDown = true;
            ShiftStateChanged(true);
        }
        break;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        if (!m_altDown)
        {
            m_altDown = true;
            AltStateChaged(true);
        }
        break;
    default:
        break;
    }
}

void ShapePathToolBase::KeyReleasedSlot(int key)
{
    switch (key)
    {
    case Qt::Key_Space:
        m_spaceDown = false;
        SpaceStateChanged(false);
        break;
    case Qt::Key_Shift:
        if (m_shiftDown)
        {
            m_shiftDown = false;
            ShiftStateChanged(false);
        }
        break;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        if (m_altDown)
        {
            m_altDown = false;
            AltStateChaged(false);
        }
        break;
    default:
        break;
    }
}

void ShapePathToolBase::AltStateChaged(bool)
{
    RebuildPreview();
}

void ShapePathToolBase::ShiftStateChanged(bool)
{
    RebuildPreview();
}

void ShapePathToolBase::SpaceStateChanged(bool)
{
}

void ShapePathToolBase::RebuildPreview()
{
    // A key brings no pointer position, so the last one seen is used.
    if (m_preview)
        m_preview->setPath(CreateShapePath(m_start, m_last));
}

void ShapePathToolBase::DeletePreview()
{
    // m_previewScene is null both when there never was a scene and when it has been destroyed;
    // m_previewOnScene tells these apart. In the first case the preview still has to be deleted
    // here, in the second that would delete it twice.
    if (!m_preview)
        return;
    // A scene that is gone took the preview with it.
    if (!m_previewOnScene || m_previewScene)
        delete m_preview;
    m_preview = nullptr;
    m_previewScene = nullptr;
    m_previewOnScene = false;
}

void ShapePathToolBase::AddShapeSubpath(const QPainterPath& path)
{
    IDocumentView* handle = GetDocumentView();
    KLDocumentInterface* document = GetDocument();
    if (!handle || !document || path.isEmpty())
        return;
    KLPathsListModel* paths = document->GetPathListModel();
    VNDocumentView* view = handle->GetView();
    QItemSelectionModel* selection = view ? view->GetPathSelection() : nullptr;
    if (!paths || !selection)
        return;
    const KLPathNodes nodes = ConvertTo(path);
    const int operation = GetPathOperation();
    KeloUndoStack* stack = handle->GetHistory();
    const QModelIndex current = selection->currentIndex();
    if (current.row() >= 0 && current.column() >= 0 && current.model())
    {
        // The subpath count serves as the insert position, so the shape goes after the existing
        // subpaths.
        PathCommands::InsertSubpath(stack, document, current.row(), paths->GetSubPathsCount(current.row()), nodes,
                                    operation, GetCommandText());
        return;
    }
    // Read before the insertion, so it is the row that the new path will get at the end of the
    // list.
    const int row = paths->rowCount();
    // The macro joins both commands into one undo step, so undoing the shape also removes the path
    // made for it.
    if (stack)
        stack->beginMacro(GetCommandText());
    PathCommands::InsertPath(stack, document, row, tr("Work path"), tr("Add work path"));
    PathCommands::InsertSubpath(stack, document, row, 0, nodes, operation, GetCommandText());
    if (stack)
        stack->endMacro();
    // Makes the new path current, so the next shape is added to it and does not start another one.
    selection->setCurrentIndex(paths->index(row, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
}
