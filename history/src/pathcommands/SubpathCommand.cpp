/*
 * Applies recorded subpath changes to the document's path list: insert, change and remove. The
 * class of the data selects the edit, and the path and subpath indices select its place. Insert
 * and remove mirror each other, while a change swaps between two stored node lists. Both execute
 * methods edit the model first and then move the document state by one.
 */
#include "SubpathCommand.h"

#include "KLCommandSupport.h"
#include "KLPathsListModel.h"
#include "SubpathCommandData.h"

namespace
{
using SubpathOp = KLPathsListModel::LogicalOp;

void SubpathRedo(KLPathsListModel& model, KeloCommandData* data)
{
    int path = -1;
    int subpath = -1;
    int op = 0;
    KLPathNodes points;
    if (const auto* insert = KLCommandSupport::Cast<InsertSubpathCommandData>(data))
    {
        // The getters are chained so that the model is touched only when all values were read; the
        // start value of op never reaches it.
        if (insert->GetPathIndex(path) && insert->GetSubpathIndex(subpath) && insert->GetData(points)
            && insert->GetLogicalOp(op))
            model.InsertSubPath(path, subpath, points, SubpathOp(op));
    }
    else if (const auto* change = KLCommandSupport::Cast<ChangeSubpathCommandData>(data))
    {
        // Redo and undo of a change differ in the node list alone. Both replace the subpath whole,
        // so neither depends on the nodes that are there now.
        if (change->GetPathIndex(path) && change->GetSubpathIndex(subpath) && change->GetRedoData(points))
            model.SetSubPath(path, subpath, points, true);
    }
    else if (const auto* remove = KLCommandSupport::Cast<RemoveSubpathCommandData>(data))
    {
        if (remove->GetPathIndex(path) && remove->GetSubpathIndex(subpath))
            model.RemoveSubPath(path, subpath);
    }
}

void SubpathUndo(KLPathsListModel& model, KeloCommandData* data)
{
    int path = -1;
    int subpath = -1;
    int op = 0;
    KLPathNodes points;
    if (const auto* insert = KLCommandSupport::Cast<InsertSubpathCommandData>(data))
    {
        // The indices suffice to take the subpath out again, as its nodes and operation stay in
        // the data for the next redo.
        if (insert->GetPathIndex(path) && insert->GetSubpathIndex(subpath))
            model.RemoveSubPath(path, subpath);
    }
    else if (const auto* change = KLCommandSupport::Cast<ChangeSubpathCommandData>(data))
    {
        if (change->GetPathIndex(path) && change->GetSubpathIndex(subpath) && change->GetUndoData(points))
            model.SetSubPath(path, subpath, points, true);
    }
    else if (const auto* remove = KLCommandSupport::Cast<RemoveSubpathCommandData>(data))
    {
        // The operation is restored with the nodes, because it decides how the subpath combines
        // with the others in its path.
        if (remove->GetPathIndex(path) && remove->GetSubpathIndex(subpath) && remove->GetLogicalOp(op)
            && remove->GetUndoData(points))
            model.InsertSubPath(path, subpath, points, SubpathOp(op));
    }
}
} // namespace

SubpathCommand::SubpathCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

SubpathCommand::~SubpathCommand() = default;

void SubpathCommand::RedoExecute(KeloCommandData* data)
{
    if (!data || !m_document)
        return;
    if (KLPathsListModel* model = m_document->GetPathListModel())
        SubpathRedo(*model, data);
    KLCommandSupport::MoveState(m_document, 1);
}

// A null document or null data ends the step before the state moves; a missing model does not.
void SubpathCommand::UndoExecute(KeloCommandData* data)
{
    if (!data || !m_document)
        return;
    if (KLPathsListModel* model = m_document->GetPathListModel())
        SubpathUndo(*model, data);
    KLCommandSupport::MoveState(m_document, -1);
}
