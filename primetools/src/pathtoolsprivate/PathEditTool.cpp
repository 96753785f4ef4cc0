/*
 * Lets the user pick a subpath of the current path and edit its anchor points. A press or the path
 * selection sets m_editedPath and m_editedSubpath, and OpenEditor then places an editor item in
 * the scene and keeps the nodes in m_snapshot. While the editor changes, EditPathChanged writes
 * straight to the paths model; on release, EditFinished records one undo step from the snapshot to
 * the new nodes. Slots on the model keep the edited index right when subpaths come, go or change.
 * The context menu and the Delete key work on the edited subpath or, in part, the whole path.
 */
#include "PathEditTool.h"

#include "ControlNode.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLPathSelectionModel.h"
#include "KLPathsListModel.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "PathCommands.h"
#include "PathGeometryEditor.h"
#include "StrokeOptionsDialog.h"
#include "VNBrushPlugin.h"
#include "VNBrushToolManager.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "ui_PathsToolBar.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QPainterPathStroker>
#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QMenu>

PathEditTool::PathEditTool(QObject* parent)
    : PathSubToolBase(parent)
    , m_action(new QAction(this))
    , m_menu(new QMenu(nullptr))
{
    m_action->setText(tr("Edit path"));
    m_action->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:pen.png")));
    m_action->setIconVisibleInMenu(true);
    m_action->setEnabled(true);
    connect(m_action, &QAction::toggled, this, &PathEditTool::ActivateActionToggled);
    connect(this, &KLViewToolBase::OnActivate, this, &PathEditTool::ActivateSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &PathEditTool::DocumentViewChangedSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChange, this, &PathEditTool::DocumentViewChangingSlot);
    connect(this, qOverload<QPointF, Qt::MouseButtons>(&KLViewToolBase::OnMousePress), this,
            &PathEditTool::OnMousePressSlot);
    connect(this, qOverload<QPointF, Qt::MouseButton>(&KLViewToolBase::OnMouseRelease), this,
            &PathEditTool::OnMouseReleaseSlot);
    connect(this, &KLViewToolBase::PanningEnabled, this, &PathEditTool::OnPanningEnabledSlot);

    // The entries are later fetched by position with the ...Entry constants, so the order here
    // must match them. The separator takes a position too.
    m_entries << m_menu->addAction(tr("Delete anchor point"), this, &PathEditTool::DeleteAnchorPoint);
    m_entries << m_menu->addAction(tr("Add anchor point"), this, &PathEditTool::AddAnchorPoint);
    m_entries << m_menu->addSeparator();
    m_entries << m_menu->addAction(tr("Fill subpath"), this, &PathEditTool::FillPathSlot);
    m_entries << m_menu->addAction(tr("Make selection"), this, &PathEditTool::MakeSelectionSlot);
    m_entries << m_menu->addAction(tr("Stroke subpath"), this, &PathEditTool::StrokePathSlot);
}

PathEditTool::~PathEditTool()
{
    // The editor, the key hook and the menu are not children of this tool, so each is released by
    // hand.
    if (m_editor)
        m_editor->deleteLater();
    if (m_keyHook)
        m_keyHook->disconnect(this);
    delete m_menu;
}

void PathEditTool::SaveSettings()
{
}

void PathEditTool::LoadSettings()
{
}

QCursor PathEditTool::GetToolCursor()
{
    return QCursor(QPixmap(QStringLiteral("theme:pen_cursor_add.png")), 4, 4);
}

QAction* PathEditTool::GetAction()
{
    return m_action;
}

int PathEditTool::GetSubToolKind()
{
    return EditTool;
}

QWidget* PathEditTool::GetOptionsWidget()
{
    return nullptr;
}

QWidget* PathEditTool::GetSubToolBar()
{
    return nullptr;
}

PathGeometryEditor* PathEditTool::GetEditor() const
{
    return m_editor;
}

// The row of the current path, or -1 without a selection model or a valid current index; callers
// treat a negative value as no path.
int PathEditTool::CurrentPath() const
{
    if (!m_selection)
        return -1;
    const QModelIndex index = m_selection->currentIndex();
    return index.row() >= 0 && index.column() >= 0 && index.model() ? index.row() : -1;
}

void PathEditTool::ActivateActionToggled(bool on)
{
    if (on)
        emit ToolWantActivate(this);
    SetActivated(on);
}

// The editor can be dropped from a slot that it called itself, so it is deleted only once control
// is back in the event loop. The pointer is cleared at once, so later tests see no editor. The
// edited indices stay, which lets OpenEditor build a new one for the same subpath.
void PathEditTool::DropEditor()
{
    if (m_editor)
        m_editor->deleteLater();
    m_editor = nullptr;
}

void PathEditTool::ClearEdited()
{
    m_editedSubpath = -1;
    m_editedPath = -1;
    if (m_selection)
        m_selection->SelectSubpath(-1);
}

// Replaces any editor with a fresh one for m_editedSubpath of the current path, read from the
// model. Callers set the index first; -1, an index past the end or an empty subpath leaves no
// editor.
void PathEditTool::OpenEditor()
{
    DropEditor();
    IDocumentView* handle = GetDocumentView();
    QGraphicsScene* scene = handle ? handle->GetScene() : nullptr;
    const int path = CurrentPath();
    if (m_editedSubpath == -1 || !m_paths || path < 0 || !scene)
        return;
    const KLPath subpaths = m_paths->GetPath(path);
    // The snapshot is the undo state of the next edit and must match the nodes given to the
    // editor.
    m_snapshot = m_editedSubpath < subpaths.size() ? subpaths.at(m_editedSubpath).first : KLPathNodes();
    if (m_snapshot.isEmpty())
        return;
    m_editor = new PathGeometryEditor;
    scene->addItem(m_editor);
    m_editor->MakeFromPath(m_snapshot);
    connect(m_editor, &PathGeometryEditor::PathChanged, this, &PathEditTool::EditPathChanged);
    connect(m_editor, &PathGeometryEditor::Released, this, &PathEditTool::EditFinished);
}

// Takes over the subpath chosen in the selection model. An editor already open on that subpath is
// kept; one on another is dropped. An index out of range clears the choice.
void PathEditTool::ChooseSubpath()
{
    if (!m_selection || !m_paths)
        return;
    const int subpath = m_selection->CurrentSubpath();
    const int path = CurrentPath();
    if (m_editor && (subpath != m_editedSubpath || path != m_editedPath))
        DropEditor();
    if (m_editor)
        return;
    if (subpath < 0 || path < 0 || subpath >= m_paths->GetSubPathsCount(path))
    {
        ClearEdited();
        return;
    }
    // Both indices are set before OpenEditor, which reads the subpath index and would return early
    // on -1.
    m_editedSubpath = subpath;
    m_editedPath = path;
    OpenEditor();
    m_selection->SelectSubpath(subpath);
}

// Fetches the models of the current document and view and listens to them. Call Disconnect first
// when changing views, or the old models would go on calling these slots.
void PathEditTool::Connect()
{
    KLDocumentInterface* document = GetDocument();
    VNDocumentView* view = GetView();
    m_paths = document ? document->GetPathListModel() : nullptr;
    m_selection = view ? qobject_cast<KLPathSelectionModel*>(view->GetPathSelection()) : nullptr;
    if (m_selection)
        connect(m_selection, &QItemSelectionModel::currentChanged, this, &PathEditTool::CurrentPathSelectionChanged);
    if (m_paths)
    {
        connect(m_paths, &KLPathsListModel::ChangesCommitted, this, &PathEditTool::ChangesCommittedSlot);
        connect(m_paths, &KLPathsListModel::SubpathRemoved, this, &PathEditTool::SubpathRemovedSlot);
        connect(m_paths, &KLPathsListModel::SubpathInserted, this, &PathEditTool::SubpathInsertedSlot);
    }
}

void PathEditTool::Disconnect()
{
    if (m_selection)
        m_selection->disconnect(this);
    if (m_paths)
        m_paths->disconnect(this);
    m_selection = nullptr;
    m_paths = nullptr;
}

// Connect must come before ChooseSubpath, which does nothing while the models are null. Switching
// off undoes it in turn: editor, key hook, then models.
void PathEditTool::ActivateSlot(bool on)
{
    Ui::PathsToolBar* form = GetToolBarForm();
    if (on)
    {
        Connect();
        if (form)
            form->m_pMainFrame->hide();
        ChooseSubpath();
        // The hook is connected only when none is held; a second connection would handle each key
        // press twice.
        if (!m_keyHook)
        {
            m_keyHook = KeloAppKeyHook::instance();
            if (m_keyHook)
            {
                connect(m_keyHook, &KeloAppKeyHook::KeyPressed, this, &PathEditTool::KeyPressedSlot);
                connect(m_keyHook, &KeloAppKeyHook::KeyReleased, this, &PathEditTool::KeyReleasedSlot);
            }
        }
        return;
    }
    if (form)
        form->m_pMainFrame->show();
    DropEditor();
    if (m_keyHook)
        m_keyHook->disconnect(this);
    m_keyHook = nullptr;
    Disconnect();
}

// The view may change while a mouse button is held, and the release may then not arrive here. The
// lock and the panning ban set by the press are therefore lifted now, panning only if
// UnlockDocument reports true.
void PathEditTool::DocumentViewChangingSlot(IDocumentView*, IDocumentView*)
{
    DropEditor();
    if (UnlockDocument())
        if (VNDocumentView* view = GetView())
            view->AllowPanning(true);
}

void PathEditTool::DocumentViewChangedSlot(IDocumentView*, IDocumentView*)
{
    if (!IsActivated())
        return;
    DropEditor();
    Disconnect();
    Connect();
    ChooseSubpath();
}

// Gives the index of the first subpath whose line lies under the point, or the number of subpaths
// if none does: with three subpaths a miss returns 3. Callers rule out a missing path first, since
// the 0 returned for it is also a valid index.
int PathEditTool::HitTest(const QPoint& viewPoint) const
{
    IDocumentView* handle = GetDocumentView();
    const int path = CurrentPath();
    if (!m_paths || !handle || path < 0)
        return 0;
    const KLPath subpaths = m_paths->GetPath(path);
    QPainterPathStroker stroker;
    // The outline is mapped to view coordinates before it is stroked, so the reach stays 2 pixels
    // to each side at any zoom.
    stroker.setWidth(4);
    for (int i = 0; i < subpaths.size(); ++i)
    {
        const QPainterPath outline = stroker.createStroke(handle->MapFromScene(ConvertFrom(subpaths.at(i).first)));
        if (outline.contains(viewPoint))
            return i;
    }
    return subpaths.size();
}

PathElement* PathEditTool::NodeAt(const QPoint& viewPoint) const
{
    IDocumentView* handle = GetDocumentView();
    if (!m_editor || !handle)
        return nullptr;
    for (QGraphicsItem* item : handle->ItemsAt(viewPoint))
    {
        // The view returns items of all kinds, so the type is tested before the cast. An item for
        // which the editor gives no central node is passed over, and the search goes on below it.
        if (item->type() != ControlNode::Type)
            continue;
        if (PathElement* node = m_editor->CentralNodeOf(static_cast<ControlNode*>(item)))
            return node;
    }
    return nullptr;
}

// Decides what a press means: work on the open editor, a different subpath, or empty space. The
// button is not looked at, so a right press on a subpath opens its editor before the menu appears
// on release.
void PathEditTool::OnMousePressSlot(QPointF pos, Qt::MouseButtons)
{
    // Taken before the early returns; OnMouseReleaseSlot gives it back for any button.
    LockDocument();
    IDocumentView* handle = GetDocumentView();
    if (!m_paths || !m_selection || !handle)
        return;
    if (VNDocumentView* view = GetView())
        view->AllowPanning(false);
    const int path = CurrentPath();
    if (path < 0)
        return;
    const QPoint viewPoint = handle->MapFromScene(pos);
    const int hit = HitTest(viewPoint);
    if (m_editor)
    {
        if (hit == m_editedSubpath && path == m_editedPath)
            return;
        // Parts of the editor can lie away from the line, where HitTest misses them; a press on
        // one must not close the editor.
        if (m_editor->IsEditorItem(handle->ItemAt(viewPoint)))
            return;
        DropEditor();
        ClearEdited();
    }
    // A miss equals the number of subpaths, see HitTest, and clears the choice.
    if (hit >= m_paths->GetSubPathsCount(path))
    {
        ClearEdited();
        return;
    }
    m_editedSubpath = hit;
    m_editedPath = path;
    OpenEditor();
    m_selection->SelectSubpath(hit);
}

void PathEditTool::OnMouseMoveSlot(QPointF, Qt::MouseButtons)
{
}

// Shows the edit in the document while it goes on. No undo step is made here and m_snapshot stays
// as it was, so EditFinished can still record the whole edit.
void PathEditTool::EditPathChanged()
{
    const int path = CurrentPath();
    if (m_paths && m_editor && path >= 0)
        m_paths->SetSubPath(path, m_editedSubpath, m_editor->GetPath(), false);
}

// Turns a finished edit into one undo step. The new nodes are read from the model, where
// EditPathChanged has put them; if they equal the snapshot, as after a click without a drag,
// nothing is recorded.
void PathEditTool::EditFinished()
{
    const int path = CurrentPath();
    IDocumentView* handle = GetDocumentView();
    if (!m_paths || path < 0 || !handle || !GetDocument())
        return;
    KLPathNodes nodes;
    KLPathsListModel::LogicalOp op;
    if (!m_paths->GetSubPath(path, m_editedSubpath, nodes, op) || nodes == m_snapshot)
        return;
    // The node count tells the kind of edit: from 5 nodes, 5 is a drag, 4 a deletion and 6 an
    // addition.
    const QString text = nodes.size() == m_snapshot.size()
                             ? tr("Drag anchor point")
                             : (nodes.size() < m_snapshot.size() ? tr("Delete anchor point") : tr("Add anchor point"));
    // Recording the step applies it to the model. If ChangesCommitted still arrived here,
    // OpenEditor would replace the editor that is just reporting its release.
    disconnect(m_paths, &KLPathsListModel::ChangesCommitted, this, &PathEditTool::ChangesCommittedSlot);
    const KLPathNodes undo = m_snapshot;
    PathCommands::ChangeSubpath(handle->GetHistory(), GetDocument(), path, m_editedSubpath, undo, nodes, text);
    // The next edit starts from these nodes, so its undo must lead back to them.
    m_snapshot = nodes;
    if (m_paths)
        connect(m_paths, &KLPathsListModel::ChangesCommitted, this, &PathEditTool::ChangesCommittedSlot);
}

// Filling and stroking need a current path and exactly one selected layer.
bool PathEditTool::FillAndStrokeAllowed() const
{
    VNDocumentView* view = GetView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    QItemSelectionModel* layers = view ? view->GetLayerSelection() : nullptr;
    if (!document || !layers || CurrentPath() < 0)
        return false;
    const QModelIndexList rows = layers->selectedRows(0);
    if (rows.size() != 1)
        return false;
    const int row = rows.first().row();
    // Layer indices are one higher than rows: row 0 is layer 1. GetMaskSelected takes the row, the
    // other calls the index.
    const unsigned index = unsigned(row) + 1;
    const unsigned locks = document->GetLockFlags(index);
    // With the mask selected only lock bit 8 counts. Otherwise the layer must be of type 0 with
    // neither bit 2 nor bit 8 set, so a lock value of 2 stops the layer but not its mask.
    if (model->GetMaskSelected(unsigned(row)))
        return !(locks & 8);
    return document->GetLayerType(index) == 0 && !(locks & (2 | 8));
}

void PathEditTool::OnMouseReleaseSlot(QPointF pos, Qt::MouseButton button)
{
    IDocumentView* handle = GetDocumentView();
    if (handle)
    {
        UnlockDocument();
        if (VNDocumentView* view = GetView())
            view->AllowPanning(true);
    }
    if (button != Qt::RightButton)
        return;
    // The menu is reused, so entries shown for the last click are hidden first and then shown
    // again as this point requires.
    for (int entry : {DeleteAnchorEntry, AddAnchorEntry, SeparatorEntry})
        m_entries.at(entry)->setVisible(false);
    if (!m_paths || !m_selection || !handle)
        return;
    const QPoint viewPoint = handle->MapFromScene(pos);
    const int path = CurrentPath();
    if (path >= 0 && HitTest(viewPoint) < m_paths->GetSubPathsCount(path))
    {
        m_entries.at(AddAnchorEntry)->setVisible(true);
        m_entries.at(SeparatorEntry)->setVisible(true);
    }
    m_entries.at(SelectionEntry)->setEnabled(path >= 0);
    const bool allowed = FillAndStrokeAllowed();
    m_entries.at(FillEntry)->setEnabled(allowed);
    m_entries.at(StrokeEntry)->setEnabled(allowed);
    // The texts follow what the slots will use: the edited subpath while an editor is open,
    // otherwise the whole path.
    m_entries.at(FillEntry)->setText(m_editor ? tr("Fill subpath") : tr("Fill path"));
    m_entries.at(StrokeEntry)->setText(m_editor ? tr("Stroke subpath") : tr("Stroke path"));
    // On an anchor point, deleting takes the place of adding, although the line under it was hit
    // as well.
    if (NodeAt(viewPoint))
    {
        m_entries.at(DeleteAnchorEntry)->setVisible(true);
        m_entries.at(SeparatorEntry)->setVisible(true);
        m_entries.at(AddAnchorEntry)->setVisible(false);
    }
    // popup returns at once. The chosen slot runs later and gets the clicked point back from the
    // menu's position.
    m_menu->popup(handle->MapToGlobal(viewPoint));
}

QPointF PathEditTool::MenuScenePoint() const
{
    IDocumentView* handle = GetDocumentView();
    return handle ? handle->MapToScene(handle->MapFromGlobal(m_menu->pos())) : QPointF();
}

void PathEditTool::AddAnchorPoint()
{
    if (m_editor && GetDocumentView())
        m_editor->InsertNode(MenuScenePoint());
}

void PathEditTool::DeleteAnchorPoint()
{
    IDocumentView* handle = GetDocumentView();
    if (!m_editor || !handle)
        return;
    // The node is looked up again instead of being remembered from the click, as the editor may
    // have been rebuilt while the menu was open.
    PathElement* node = NodeAt(handle->MapFromGlobal(m_menu->pos()));
    // The editor is tested once more after DeleteNode, in case a slot called meanwhile dropped it.
    // An editor left without elements is closed.
    if (node && m_editor->DeleteNode(node) && m_editor && m_editor->ElementCount() == 0)
        DropEditor();
}

// The area for filling and for making a selection. Without an editor it is the whole path,
// combined by CalcShape; with one it is the edited subpath alone, or an empty path if its
// operation is 2 or 3.
QPainterPath PathEditTool::SelectionShape() const
{
    const int path = CurrentPath();
    if (!m_paths || !m_selection || !GetDocumentView() || path < 0)
        return QPainterPath();
    if (!m_editor)
        return m_paths->CalcShape(m_paths->GetPath(path));
    KLPathNodes nodes;
    KLPathsListModel::LogicalOp op;
    if (!m_paths->GetSubPath(path, m_editedSubpath, nodes, op) || int(op) == 2 || int(op) == 3)
        return QPainterPath();
    return ConvertFrom(nodes);
}

void PathEditTool::FillPathSlot()
{
    FillPathWithDialog(SelectionShape());
}

void PathEditTool::MakeSelectionSlot()
{
    MakeSelectionFromPath(SelectionShape());
}

void PathEditTool::StrokePathSlot()
{
    IDocumentView* handle = GetDocumentView();
    const int path = CurrentPath();
    if (!m_paths || !handle || !GetDocument() || !m_selection || path < 0)
        return;
    StrokeOptionsDialog dialog(handle->GetView(), Qt::WindowFlags());
    // Any result but 1 leaves the document untouched.
    if (dialog.Exec() != 1)
        return;
    VNBrushToolManager* manager = VNBrushToolManager::GetInstance();
    VNBrushPlugin* brush = manager ? manager->GetPlugin(dialog.GetCurrentToolID()) : nullptr;
    if (!brush)
        return;
    // Stroking follows the lines themselves, so the subpaths are added one after another without
    // combining them by their logical operations, unlike in SelectionShape.
    QPainterPath stroke;
    if (m_editor)
    {
        stroke = ConvertFrom(m_editor->GetPath());
    }
    else
    {
        for (const auto& subpath : m_paths->GetPath(path))
            stroke.addPath(ConvertFrom(subpath.first));
    }
    brush->StrokePath(stroke);
}

// Removes the edited subpath and, if it was the path's last, the path too. A macro joins the two
// steps so that one undo brings both back; without a stack they are simply applied.
void PathEditTool::RemoveEditedSubpath()
{
    const int path = CurrentPath();
    IDocumentView* handle = GetDocumentView();
    KLDocumentInterface* document = GetDocument();
    if (!m_paths || path < 0 || m_editedSubpath == -1 || !handle || !document)
        return;
    // Nodes, operation and name are read before the removal, since the model no longer has them
    // afterwards and undo needs them.
    KLPathNodes nodes;
    KLPathsListModel::LogicalOp op;
    if (!m_paths->GetSubPath(path, m_editedSubpath, nodes, op))
        return;
    const QString text = tr("Remove subpath");
    const QString name = m_paths->GetPathName(path);
    KeloUndoStack* stack = handle->GetHistory();
    const bool lastSubpath = m_paths->GetSubPathsCount(path) == 1;
    if (stack && lastSubpath)
        stack->beginMacro(text);
    PathCommands::RemoveSubpath(stack, document, path, m_editedSubpath, nodes, int(op), text);
    // The count is read again, so the path goes only if the removal really left it empty.
    if (lastSubpath && m_paths && m_paths->GetSubPathsCount(path) == 0)
        PathCommands::RemovePath(stack, document, path, name, text);
    if (stack && lastSubpath)
        stack->endMacro();
}

// Escape works in two stages: the first press closes the editor, the next clears the path
// selection. Delete acts only with an open editor, on the current node if there is one, otherwise
// on the whole subpath.
void PathEditTool::KeyPressedSlot(int key)
{
    if (key == Qt::Key_Escape)
    {
        if (m_editor)
            DropEditor();
        else if (m_paths && m_selection)
            m_selection->clear();
        return;
    }
    if (key != Qt::Key_Delete || !m_editor)
        return;
    if (m_editor->GetCurrentEditNodeIndex() != -1)
    {
        m_editor->DeleteCurrentNode();
        if (m_editor && m_editor->ElementCount() == 0)
            DropEditor();
        return;
    }
    RemoveEditedSubpath();
}

void PathEditTool::KeyReleasedSlot(int)
{
}

// The edited subpath was changed by another route, such as undo. The editor is rebuilt from the
// model, which also renews the snapshot.
void PathEditTool::ChangesCommittedSlot(int pathIndex, int subpathIndex)
{
    if (m_paths && m_editor && pathIndex == m_editedPath && subpathIndex == m_editedSubpath)
        OpenEditor();
}

// Keeps the index on the same subpath: while 2 is edited, an insertion at 1 or 2 moves it to 3,
// and one at 3 leaves it.
void PathEditTool::SubpathInsertedSlot(int pathIndex, int subpathIndex)
{
    if (pathIndex == m_editedPath && m_editor && subpathIndex <= m_editedSubpath)
        ++m_editedSubpath;
}

// The counterpart for removals: while 2 is edited, removing 0 makes it 1, removing 3 changes
// nothing, and removing 2 itself closes the editor.
void PathEditTool::SubpathRemovedSlot(int pathIndex, int subpathIndex)
{
    if (pathIndex != m_editedPath)
        return;
    if (subpathIndex == m_editedSubpath)
        DropEditor();
    else if (subpathIndex < m_editedSubpath && m_editor)
        --m_editedSubpath;
}

// The editor belongs to the path that was current before, and EditPathChanged writes to the
// current one, so it must not outlive the change.
void PathEditTool::CurrentPathSelectionChanged(QModelIndex, QModelIndex)
{
    DropEditor();
}

// While panning is on, the editor is told to ignore scene events, so that a drag moves the view
// and not a node.
void PathEditTool::OnPanningEnabledSlot(bool on)
{
    if (m_editor)
        m_editor->IgnoreSceneEvents(on);
}
