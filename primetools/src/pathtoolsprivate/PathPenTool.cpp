/*
 * Draws a new subpath node by node with the mouse and keeps the path model and the undo history in
 * step with it. A press places a node in a temporary creator item, moves copy the creator's nodes
 * into the last subpath of the current path, and the release records the change in the history.
 * With rubber band on, the creator carries an extra trailing point after the placed nodes, which
 * follows the mouse. Changes committed in the model flow back and rebuild the creator. EndDrawing
 * has to run before Disconnect, because it still needs the model and the selection.
 */
#include "PathPenTool.h"

#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLPathsListModel.h"
#include "KLTitleBar.h"
#include "KLWidget.h"
#include "KeloAppKeyHook.h"
#include "PathCommands.h"
#include "PathGeometryCreator.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "ui_PathPentoolGeometryOptions.h"
#include "ui_PathsToolBar.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QLineF>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

PathPenTool::PathPenTool(QObject* parent)
    : PathSubToolBase(parent)
    , m_action(new QAction(this))
    , m_options(new KLWidget(nullptr, Qt::WindowFlags()))
    , m_optionsForm(new Ui::PathPentoolGeometryOptions)
{
    m_action->setText(tr("Pen"));
    m_action->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:path_pen.png")));
    if (KLTitleBar* bar = m_options->TitleBar())
        bar->hide();
    m_options->IgnoreResize(true);
    m_options->IgnoreTitleMove(true);
    m_optionsForm->setupUi(m_options->Content());
    m_options->resize(m_options->sizeHint());

    connect(m_action, &QAction::toggled, this, &PathPenTool::ActivateActionToggled);
    connect(this, &KLViewToolBase::OnMouseMove, this, &PathPenTool::OnMouseMoveSlot);
    connect(this, qOverload<QPointF, Qt::MouseButtons>(&KLViewToolBase::OnMouseRelease), this,
            &PathPenTool::OnMouseReleaseSlot);
    connect(this, &KLViewToolBase::OnActivate, this, &PathPenTool::ActivateSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &PathPenTool::DocumentViewChangedSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChange, this, &PathPenTool::DocumentViewChangingSlot);
}

PathPenTool::~PathPenTool()
{
    Disconnect();
    delete m_creator;
}

void PathPenTool::SaveSettings()
{
}

void PathPenTool::LoadSettings()
{
}

QCursor PathPenTool::GetToolCursor()
{
    // Pixel (4, 4) of the pixmap is the hot spot, the point that mouse positions refer to.
    return QCursor(QPixmap(QStringLiteral("theme:pen_cursor.png")), 4, 4);
}

QAction* PathPenTool::GetAction()
{
    return m_action;
}

int PathPenTool::GetSubToolKind()
{
    return PathDrawingTool;
}

QWidget* PathPenTool::GetOptionsWidget()
{
    return m_options.get();
}

PathGeometryCreator* PathPenTool::GetCreator() const
{
    return m_creator;
}

QCheckBox* PathPenTool::GetRubberBandBox() const
{
    return m_optionsForm->m_pIsRubberBand;
}

bool PathPenTool::RubberBand() const
{
    return m_optionsForm->m_pIsRubberBand->isChecked();
}

// Turns an index into a row number, with -1 for an invalid one, such as the current index when no
// path is selected. Callers test for path < 0.
int PathPenTool::PathRow(const QModelIndex& index)
{
    return index.row() >= 0 && index.column() >= 0 && index.model() ? index.row() : -1;
}

int PathPenTool::CurrentPath() const
{
    return m_selection ? PathRow(m_selection->currentIndex()) : -1;
}

void PathPenTool::ActivateActionToggled(bool on)
{
    if (on)
        emit ToolWantActivate(this);
    SetActivated(on);
}

void PathPenTool::AddWorkPath()
{
    KLDocumentInterface* document = GetDocument();
    IDocumentView* handle = GetDocumentView();
    if (!handle || !document || !m_paths || !m_selection)
        return;
    // Inserting at rowCount() appends the path, which is why MousePressEvent can then select the
    // last row.
    PathCommands::InsertPath(handle->GetHistory(), document, m_paths->rowCount(), tr("Work path"),
                             tr("Add work path"));
}

// Appends the nodes as the last subpath of the current path. ShowCreatorPath and the release
// handler rely on that position, as they write to subpath count - 1. The operation stays 0 unless
// the paths mode button is checked.
void PathPenTool::AddSubpath(KLPathNodes nodes)
{
    KLDocumentInterface* document = GetDocument();
    IDocumentView* handle = GetDocumentView();
    const int path = CurrentPath();
    if (!handle || !document || !m_paths || path < 0)
        return;
    Ui::PathsToolBar* form = GetToolBarForm();
    int operation = 0;
    if (form && form->m_pPathsModeBtn->isChecked())
        operation = GetPathOperation();
    PathCommands::InsertSubpath(handle->GetHistory(), document, path, m_paths->GetSubPathsCount(path), nodes,
                                operation, tr("Add new sub path"));
}

// Measures the distance in view pixels, so the catch radius is the same at every zoom. An offset
// of (3, 3) is about 4.2 and snaps; (3, 4) is exactly 5 and does not. A snapped result is the
// first node's own position, which lets MousePressEvent detect closing by comparing points.
QPointF PathPenTool::SnapToFirst(const QPointF& point) const
{
    IDocumentView* handle = GetDocumentView();
    if (!m_creator || !handle || m_creator->GetPath().isEmpty())
        return point;
    const QPointF first = m_creator->GetPath().first().GetCenterPoint();
    const QPoint a = handle->MapFromScene(first);
    const QPoint b = handle->MapFromScene(point);
    return QLineF(a, b).length() < 5 ? first : point;
}

// Makes the last segment straight by removing both guides of the last node and the outgoing guide
// of the node before it. With save set, the guides are kept for KeyReleasedSlot to put back. The
// caller must have checked m_creator.
void PathPenTool::RemoveCornerGuides(bool save)
{
    const int last = m_creator->GetPointCount() - 1;
    if (last < 0)
        return;
    const QPointF in = m_creator->RemoveInGuide(last);
    const QPointF out = m_creator->RemoveOutGuide(last);
    const QPointF previousOut = last >= 1 ? m_creator->RemoveOutGuide(last - 1) : QPointF();
    if (save)
    {
        m_savedInGuide = in;
        m_savedOutGuide = out;
        m_savedPreviousOutGuide = previousOut;
    }
    m_creator->InvalidatePath();
}

// Overwrites the last subpath with the creator's nodes. Mouse moves pass commit as false;
// entering, leaving and ending the drawing pass true.
void PathPenTool::ShowCreatorPath(int path, bool commit)
{
    if (!m_paths || !m_creator || path < 0)
        return;
    const int count = m_paths->GetSubPathsCount(path);
    if (count > 0)
        m_paths->SetSubPath(path, count - 1, m_creator->GetPath(), commit);
}

void PathPenTool::MousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event || QGuiApplication::mouseButtons() != Qt::LeftButton || !m_paths || !m_selection)
        return;
    // The lock and the panning ban last until OnMouseReleaseSlot or EndDrawing lifts them.
    LockDocument();
    if (VNDocumentView* view = GetView())
        view->AllowPanning(false);
    QPointF point = event->scenePos();
    if (!m_creator)
    {
        m_closed = false;
        if (CurrentPath() < 0)
        {
            AddWorkPath();
            if (!m_paths || !m_selection)
                return;
            // This has to happen before the creator exists. The change of current path calls
            // EndDrawing, which returns at once while m_creator is null; later it would end the
            // drawing that is just starting and release the lock.
            m_selection->setCurrentIndex(m_paths->index(m_paths->rowCount() - 1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Current |
                                             QItemSelectionModel::Rows);
        }
        m_creator = new PathGeometryCreator;
        m_creator->setZValue(1);
        if (IDocumentView* handle = GetDocumentView())
            if (QGraphicsScene* scene = handle->GetScene())
                scene->addItem(m_creator);
        m_creator->AddPoint(point);
        m_creator->SetCurrentEditNodeIndex(0);
        m_snapshot = m_creator->GetPath();
        AddSubpath(m_snapshot);
        m_pressed = true;
        m_trailing = false;
        m_closed = false;
        m_corner = false;
        return;
    }
    const int path = CurrentPath();
    if (path < 0 || m_paths->GetSubPathsCount(path) == 0)
    {
        // The path or its subpaths went away while drawing, so there is nothing left to extend;
        // EndDrawing also releases the lock taken above.
        EndDrawing(path);
        return;
    }
    const QPointF first = m_creator->GetPath().isEmpty() ? point : m_creator->GetPath().first().GetCenterPoint();
    point = SnapToFirst(point);
    // With rubber band on, the trailing point already exists and becomes the placed node;
    // otherwise the click adds one.
    if (RubberBand())
        m_creator->MoveLastPoint(point);
    else
        m_creator->AddPoint(point);
    m_creator->SetCurrentEditNodeIndex(m_creator->GetPointCount() - 1);
    ShowCreatorPath(path, false);
    m_pressed = true;
    // These guides are not saved and m_corner is cleared below, so releasing Alt later leaves the
    // placed node a corner.
    if (event->modifiers().testFlag(Qt::AltModifier))
        RemoveCornerGuides(false);
    if (point == first)
    {
        m_trailing = false;
        m_creator->SetCurrentEditNodeIndex(m_creator->GetPointCount() - 1);
        // Only marks the subpath as closed; the drawing goes on until the release, so the closing
        // node can still be dragged.
        m_closed = true;
        m_corner = false;
    }
    else
    {
        m_corner = false;
        m_trailing = RubberBand();
    }
}

void PathPenTool::OnMouseMoveSlot(QPointF pos, Qt::MouseButtons buttons)
{
    if (!m_creator || !m_paths)
        return;
    const int path = CurrentPath();
    if (m_trailing && buttons == Qt::NoButton)
    {
        if (path >= 0)
            pos = SnapToFirst(pos);
        if (!RubberBand())
            return;
        m_creator->MoveLastPoint(pos);
        if (QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier))
            RemoveCornerGuides(false);
        ShowCreatorPath(path, false);
    }
    else if (buttons == Qt::LeftButton)
    {
        // The node is not moved here: a drag only copies the creator's present state into the
        // model.
        ShowCreatorPath(path, false);
    }
}

void PathPenTool::OnMouseReleaseSlot(QPointF, Qt::MouseButtons buttons)
{
    if (buttons.testFlag(Qt::LeftButton) || !m_creator || !m_paths || !m_pressed)
        return;
    m_pressed = false;
    const int path = CurrentPath();
    IDocumentView* handle = GetDocumentView();
    if (path >= 0 && handle && GetDocument())
    {
        // Both states are copied before the command runs, because a resulting ChangesCommittedSlot
        // replaces m_snapshot and rebuilds the creator.
        const KLPathNodes redo = m_creator->GetPath();
        const KLPathNodes undo = m_snapshot;
        PathCommands::ChangeSubpath(handle->GetHistory(), GetDocument(), path, m_paths->GetSubPathsCount(path) - 1,
                                    undo, redo, tr("Add path node"));
        if (m_creator)
            m_snapshot = m_creator->GetPath();
    }
    if (m_closed)
    {
        EndDrawing(path);
        return;
    }
    UnlockDocument();
    if (VNDocumentView* view = GetView())
        view->AllowPanning(true);
}

void PathPenTool::EnterEvent(QEvent*)
{
    if (!m_creator || m_creator->GetPointCount() == 0 || !RubberBand())
        return;
    // Duplicates the last node as a new trailing point, undoing what LeaveEvent did: three placed
    // nodes become four points on entering and three again on leaving.
    m_creator->AddPoint(m_creator->GetPointAt(m_creator->GetPointCount() - 1));
    m_trailing = true;
    if (m_paths && m_selection && CurrentPath() >= 0)
    {
        // ChangesCommittedSlot is cut off during this write, as it would rebuild the creator and
        // append a second trailing point.
        disconnect(m_paths, &KLPathsListModel::ChangesCommitted, this, &PathPenTool::ChangesCommittedSlot);
        ShowCreatorPath(CurrentPath(), true);
        connect(m_paths, &KLPathsListModel::ChangesCommitted, this, &PathPenTool::ChangesCommittedSlot);
    }
}

void PathPenTool::LeaveEvent(QEvent*)
{
    if (!m_creator || m_creator->GetPointCount() == 0 || !RubberBand())
        return;
    // Without the mouse in the view the trailing point has nothing to follow, so the model is left
    // with the placed nodes only.
    m_creator->RemoveLastPoint();
    m_trailing = false;
    if (m_paths && m_selection && CurrentPath() >= 0)
    {
        disconnect(m_paths, &KLPathsListModel::ChangesCommitted, this, &PathPenTool::ChangesCommittedSlot);
        ShowCreatorPath(CurrentPath(), true);
        connect(m_paths, &KLPathsListModel::ChangesCommitted, this, &PathPenTool::ChangesCommittedSlot);
    }
}

void PathPenTool::ChangesCommittedSlot(int pathIndex, int subpathIndex)
{
    IDocumentView* handle = GetDocumentView();
    if (!m_creator || !handle || !m_paths)
        return;
    KLPathNodes nodes;
    KLPathsListModel::LogicalOp op;
    if (!m_paths->GetSubPath(pathIndex, subpathIndex, nodes, op))
        return;
    m_snapshot = nodes;
    m_creator->MakeFromPath(nodes);
    if (RubberBand() && !m_closed)
    {
        m_creator->AddPoint(handle->MapToScene(handle->MapFromGlobal(QCursor::pos())));
        m_trailing = true;
        // Editing stays on the last placed node, not the trailing point: with three nodes plus the
        // trailing one, the index is 2.
        m_creator->SetCurrentEditNodeIndex(m_creator->GetPointCount() - 2);
    }
}

// Ends the drawing and keeps the placed nodes; without a creator it does nothing, so several
// handlers may call it in a row. A negative path skips the final write.
void PathPenTool::EndDrawing(int path)
{
    if (!m_creator)
        return;
    m_corner = false;
    if (m_trailing && path >= 0)
    {
        m_creator->RemoveLastPoint();
        ShowCreatorPath(path, true);
    }
    // Cleared after the write above, since ChangesCommittedSlot is still connected and may set it
    // again.
    m_trailing = false;
    m_pressed = false;
    m_creator->deleteLater();
    m_creator = nullptr;
    UnlockDocument();
    if (VNDocumentView* view = GetView())
        view->AllowPanning(true);
}

bool PathPenTool::CursorInViewport() const
{
    VNDocumentView* view = GetView();
    if (!view)
        return false;
    QWidget* viewport = view->viewport();
    return viewport->rect().contains(viewport->mapFromGlobal(QCursor::pos()));
}

void PathPenTool::KeyPressedSlot(int key)
{
    if (key == Qt::Key_Escape)
    {
        // The first Escape ends the drawing; another one, with no creator left, clears the path
        // selection.
        if (m_creator)
            EndDrawing(CurrentPath());
        else if (m_paths && m_selection)
            m_selection->clear();
        return;
    }
    if (key != Qt::Key_Alt)
        return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton || !m_creator || !m_paths || !m_selection || !RubberBand() ||
        !CursorInViewport() || CurrentPath() < 0)
        return;
    m_corner = true;
    RemoveCornerGuides(true);
    ShowCreatorPath(CurrentPath(), false);
}

void PathPenTool::KeyReleasedSlot(int key)
{
    if (key != Qt::Key_Alt || !m_corner)
        return;
    // Cleared before the checks, so a release that restores nothing still ends the corner state.
    m_corner = false;
    if (!m_creator || !m_paths || !m_selection || !RubberBand() || CurrentPath() < 0)
        return;
    const int last = m_creator->GetPointCount() - 1;
    if (CursorInViewport())
    {
        // With four points, the trailing one is index 3 and the node before it index 2. If the
        // mouse has left the view, three points remain and index 2 is the last, hence the other
        // branch.
        if (last >= 0)
        {
            m_creator->RestoreInGuide(last, m_savedInGuide);
            m_creator->RestoreOutGuide(last, m_savedOutGuide);
        }
        if (last >= 1)
            m_creator->RestoreOutGuide(last - 1, m_savedPreviousOutGuide);
    }
    else if (last >= 0)
    {
        // The trailing point is gone: the last node is the one before it.
        m_creator->RestoreOutGuide(last, m_savedPreviousOutGuide);
    }
    m_creator->InvalidatePath();
    ShowCreatorPath(CurrentPath(), false);
}

void PathPenTool::Connect()
{
    KLDocumentInterface* document = GetDocument();
    VNDocumentView* view = GetView();
    m_paths = document ? document->GetPathListModel() : nullptr;
    m_selection = view ? view->GetPathSelection() : nullptr;
    if (m_selection)
        connect(m_selection, &QItemSelectionModel::currentChanged, this, &PathPenTool::CurrentPathSelectionChanged);
    if (m_paths)
        connect(m_paths, &KLPathsListModel::ChangesCommitted, this, &PathPenTool::ChangesCommittedSlot);
    if (!m_keyHook)
    {
        m_keyHook = KeloAppKeyHook::instance();
        if (m_keyHook)
        {
            connect(m_keyHook, &KeloAppKeyHook::KeyPressed, this, &PathPenTool::KeyPressedSlot);
            connect(m_keyHook, &KeloAppKeyHook::KeyReleased, this, &PathPenTool::KeyReleasedSlot);
        }
    }
}

void PathPenTool::Disconnect()
{
    // Drops the connections from these senders only; the tool's own signals, connected in the
    // constructor, keep working. Clearing m_keyHook lets the next Connect hook the keys again.
    if (m_selection)
        m_selection->disconnect(this);
    if (m_paths)
        m_paths->disconnect(this);
    if (m_keyHook)
        m_keyHook->disconnect(this);
    m_selection = nullptr;
    m_paths = nullptr;
    m_keyHook = nullptr;
}

void PathPenTool::ActivateSlot(bool on)
{
    if (on)
    {
        Connect();
        return;
    }
    // CurrentPath returns -1 once Disconnect has cleared m_selection, and the trailing point would
    // then stay in the model.
    EndDrawing(CurrentPath());
    Disconnect();
}

void PathPenTool::DocumentViewChangingSlot(IDocumentView*, IDocumentView*)
{
    // Ends the drawing while the old view is still current, so the unlocking and panning reach the
    // view where the press took place.
    EndDrawing(CurrentPath());
}

void PathPenTool::DocumentViewChangedSlot(IDocumentView*, IDocumentView*)
{
    if (!IsActivated())
        return;
    EndDrawing(CurrentPath());
    Disconnect();
    Connect();
}

void PathPenTool::CurrentPathSelectionChanged(QModelIndex, QModelIndex previous)
{
    // The current index has already moved on, so CurrentPath would name the new path; the drawing
    // belongs to the previous one.
    EndDrawing(PathRow(previous));
}
