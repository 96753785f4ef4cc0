/*
 * Applies recorded path changes to the document's path list: insert, remove, transform and
 * duplicate. RedoExecute and UndoExecute fetch the model, PathRedo and PathUndo pick the helper by
 * the class of the data, and the helper reads its fields and edits the model. A helper whose
 * fields can't be read leaves the model alone. Indices are those of the moment the change was
 * recorded, so commands must be undone in the reverse order of their redo.
 */
#include "PathCommand.h"

#include "KLCommandSupport.h"
#include "KLPathsListModel.h"
#include "PathCommandData.h"

#include <QtGui/QPainterPath>

namespace
{
void PathRedoInsert(KLPathsListModel& model, const InsertPathCommandData& values)
{
    int index = -1;
    QString name;
    KLPath path;
    if (values.GetPathIndex(index) && values.GetPathName(name) && values.GetPath(path))
        model.InsertPath(index, path, name);
}

void PathUndoInsert(KLPathsListModel& model, const InsertPathCommandData& values)
{
    int index = -1;
    if (values.GetPathIndex(index))
        model.RemovePath(index);
}

void PathRedoRemove(KLPathsListModel& model, const RemovePathCommandData& values)
{
    int index = -1;
    if (values.GetPathIndex(index))
        model.RemovePath(index);
}

// Removal needs just the index, but putting the path back takes its name and nodes too, so these
// must be recorded before the path is removed.
void PathUndoRemove(KLPathsListModel& model, const RemovePathCommandData& values)
{
    int index = -1;
    QString name;
    KLPath path;
    if (values.GetPathIndex(index) && values.GetPathName(name) && values.GetPath(path))
        model.InsertPath(index, path, name);
}

// The copy is appended: with 3 paths it gets index 3, and undo then removes index 4 - 1 = 3. The
// nodes are taken from the model at redo time, so the source must be in its recorded state by
// then.
void PathRedoDuplicate(KLPathsListModel& model, const DuplicatePathCommandData& values)
{
    int index = -1;
    QString name;
    if (values.GetPathIndex(index) && values.GetPathName(name))
        model.InsertPath(model.rowCount(), model.GetPath(index), name);
}

// The copy is the last path, whatever its source.
void PathUndoDuplicate(KLPathsListModel& model)
{
    model.RemovePath(model.rowCount() - 1);
}

// The stored transformation maps coordinates relative to the top-left of
// subpath s's bounds, or of all subpaths' bounds when s is not one of them.
void PathRedoTransform(KLPathsListModel& model, const TransformPathCommandData& values)
{
    int index = -1;
    KLPath path;
    QTransform transform;
    int subpath = -1;
    // path is the recorded shape from before the transformation. Starting from it, not from the
    // model, keeps repeated redos from adding up.
    if (!values.GetPathIndex(index) || !values.GetPath(path) || !values.GetTransform(transform)
        || !values.GetSubpathIndex(subpath))
        return;
    const bool one = subpath >= 0 && subpath < path.size();
    QRectF bounds;
    if (one)
    {
        bounds = ConvertFrom(path.at(subpath).first).boundingRect();
    }
    else
    {
        // The null start rect has no effect on the union, so the origin is not drawn into the
        // bounds.
        for (const auto& part : path)
            bounds = bounds | ConvertFrom(part.first).boundingRect();
    }
    // The left factor applies first. With bounds at (10,20) and a scale by 2, the point (15,30)
    // becomes (5,10) and then (10,20). Nothing moves the result back, so the stored transformation
    // must also contain the final position.
    const QTransform effective = QTransform::fromTranslate(-bounds.left(), -bounds.top()) * transform;
    for (int part = 0; part < path.size(); ++part)
    {
        if (!one || part == subpath)
            TransformPath(path[part].first, effective);
    }
    model.SetPath(index, path);
}

// Writes the whole recorded path back instead of inverting the transformation, which also works
// for one without an inverse and leaves no rounding error.
void PathUndoTransform(KLPathsListModel& model, const TransformPathCommandData& values)
{
    int index = -1;
    KLPath path;
    if (values.GetPathIndex(index) && values.GetPath(path))
        model.SetPath(index, path);
}

void PathRedo(KLPathsListModel& model, KeloCommandData* data)
{
    if (const auto* insert = KLCommandSupport::Cast<InsertPathCommandData>(data))
        PathRedoInsert(model, *insert);
    else if (const auto* remove = KLCommandSupport::Cast<RemovePathCommandData>(data))
        PathRedoRemove(model, *remove);
    else if (const auto* transform = KLCommandSupport::Cast<TransformPathCommandData>(data))
        PathRedoTransform(model, *transform);
    else if (const auto* duplicate = KLCommandSupport::Cast<DuplicatePathCommandData>(data))
        PathRedoDuplicate(model, *duplicate);
}

void PathUndo(KLPathsListModel& model, KeloCommandData* data)
{
    if (const auto* insert = KLCommandSupport::Cast<InsertPathCommandData>(data))
        PathUndoInsert(model, *insert);
    else if (const auto* remove = KLCommandSupport::Cast<RemovePathCommandData>(data))
        PathUndoRemove(model, *remove);
    else if (const auto* transform = KLCommandSupport::Cast<TransformPathCommandData>(data))
        PathUndoTransform(model, *transform);
    else if (KLCommandSupport::Cast<DuplicatePathCommandData>(data))
        PathUndoDuplicate(model);
}
} // namespace

PathCommand::PathCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

PathCommand::~PathCommand() = default;

void PathCommand::RedoExecute(KeloCommandData* data)
{
    if (!data || !m_document)
        return;
    // The document state moves even without a model or with data of another class, so the count
    // stays in step with the commands run.
    if (KLPathsListModel* model = m_document->GetPathListModel())
        PathRedo(*model, data);
    KLCommandSupport::MoveState(m_document, 1);
}

void PathCommand::UndoExecute(KeloCommandData* data)
{
    if (!data || !m_document)
        return;
    if (KLPathsListModel* model = m_document->GetPathListModel())
        PathUndo(*model, data);
    KLCommandSupport::MoveState(m_document, -1);
}
