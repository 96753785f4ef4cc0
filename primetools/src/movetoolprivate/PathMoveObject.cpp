/*
 * Moves the one selected path of a document view, or its current subpath, and records the result
 * as a single undo step. Begin stores the starting geometry, MoveTo writes shifted copies of it
 * into the path list, and then either Finish records a command or Rollback writes the start back.
 * A row index of -1 means that no path is held; moving and rolling back then succeed without
 * effect.
 */
#include "PathMoveObject.h"

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLPathSelectionModel.h"
#include "KLPathsListModel.h"
#include "selectionmenu/KLRecordCommand.h"
#include "PathCommand.h"
#include "PathCommandData.h"
#include "SubpathCommand.h"
#include "SubpathCommandData.h"
#include "VNDocumentView.h"

#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <memory>

PathMoveObject::PathMoveObject()
{
    m_index = -1;
}

PathMoveObject::~PathMoveObject() = default;

KLDocumentInterface* PathMoveObject::Document() const
{
    return m_document;
}

KLPathsListModel* PathMoveObject::Paths() const
{
    return m_document ? m_document->GetPathListModel() : nullptr;
}

bool PathMoveObject::HoldsPath() const
{
    return m_view && m_index != -1 && Paths();
}

// Fails only when a view is already held. A missing selection model or path list still counts as
// success, but leaves the index at -1.
bool PathMoveObject::Begin(VNDocumentView* view, int)
{
    if (m_view)
        return false;
    m_view = view;
    if (!view)
        return true;
    m_document = view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    auto* selection = qobject_cast<KLPathSelectionModel*>(view->GetPathSelection());
    KLPathsListModel* paths = Paths();
    if (!selection || !paths)
        return true;
    m_subpathIndex = selection->CurrentSubpath();
    const QModelIndexList rows = selection->selectedRows(0);
    // With no row or several rows selected there is no single path to move.
    if (rows.size() == 1)
    {
        m_index = rows.first().row();
        m_startPath = paths->GetPath(m_index);
    }
    return true;
}

// The point is the whole offset from the start, not a step: (5,0) followed by (8,0) leaves the
// path 8 to the right, not 13.
bool PathMoveObject::MoveTo(const QPoint& point)
{
    if (!HoldsPath())
        return true;
    m_lastPoint = point;
    const QPointF delta(point);
    // A subpath index of -1 stands for the path as a whole.
    if (m_subpathIndex == -1)
    {
        KLPath moved = m_startPath;
        for (auto& subpath : moved)
            for (KLPathElement& element : subpath.first)
                element.Translate(delta);
        Paths()->SetPath(m_index, moved);
        return true;
    }
    if (m_subpathIndex < 0 || m_subpathIndex >= m_startPath.size())
        return true;
    KLPathNodes moved = m_startPath.at(m_subpathIndex).first;
    for (KLPathElement& element : moved)
        element.Translate(delta);
    Paths()->SetSubPath(m_index, m_subpathIndex, moved, true);
    return true;
}

void PathMoveObject::FinishSubpath(KeloUndoStack* stack, KLDocumentInterface* document, const KLPath& current)
{
    auto data = std::make_unique<ChangeSubpathCommandData>();
    data->SetPathIndex(m_index);
    data->SetSubpathIndex(m_subpathIndex);
    data->SetUndoData(m_startPath.value(m_subpathIndex).first);
    // The redo side is what the path list holds now, after the last MoveTo, while the undo side
    // comes from the stored start.
    data->SetRedoData(current.value(m_subpathIndex).first);
    auto command = std::make_unique<SubpathCommand>(document);
    command->setText(tr("Move path"));
    // The plain pointer is taken before release() empties the unique_ptr, because KLRecordCommand
    // still needs the data.
    KeloCommandData* held = data.get();
    command->SetCommandData(data.release());
    KLRecordCommand(stack, std::move(command), held);
}

// The path command transforms relative to the top-left corner of the union
// of the subpaths' bounding rectangles; the stored transform puts that corner
// back, moved by the last translation.
void PathMoveObject::FinishWholePath(KeloUndoStack* stack, KLDocumentInterface* document)
{
    QRectF bounds;
    for (const auto& subpath : m_startPath)
        bounds = bounds | ConvertFrom(subpath.first).boundingRect();
    auto data = std::make_unique<TransformPathCommandData>();
    data->SetPathIndex(m_index);
    data->SetSubpathIndex(-1);
    data->SetPath(m_startPath);
    // With bounds starting at (20,30) and a last offset of (5,-10), the stored translation is
    // (25,20).
    data->SetTransform(QTransform::fromTranslate(bounds.left() + m_lastPoint.x(), bounds.top() + m_lastPoint.y()));
    auto command = std::make_unique<PathCommand>(document);
    command->setText(tr("Move path"));
    KeloCommandData* held = data.get();
    command->SetCommandData(data.release());
    KLRecordCommand(stack, std::move(command), held);
}

// Returns false when no path is held, and nothing is recorded then.
bool PathMoveObject::Finish(KeloUndoStack* stack)
{
    if (!HoldsPath())
        return false;
    const KLPath current = Paths()->GetPath(m_index);
    if (m_subpathIndex == -1)
        FinishWholePath(stack, Document());
    else
        FinishSubpath(stack, Document(), current);
    return true;
}

// Restores the geometry directly in the path list and records no command.
bool PathMoveObject::Rollback()
{
    if (!HoldsPath())
        return true;
    if (m_subpathIndex == -1)
        Paths()->SetPath(m_index, m_startPath);
    else if (m_subpathIndex < m_startPath.size())
        Paths()->SetSubPath(m_index, m_subpathIndex, m_startPath.at(m_subpathIndex).first, true);
    return true;
}

void PathMoveObject::EndDrag()
{
}
