/*
 * Builds the undoable steps for paths and subpaths. Each function fills a data object with what
 * its step needs, and PathCommandsRecord wraps it in the matching command and hands both to
 * KLRecordCommand.
 */
#include "PathCommands.h"

#include "PathCommand.h"
#include "PathCommandData.h"
#include "SubpathCommand.h"
#include "SubpathCommandData.h"
#include "selectionmenu/KLRecordCommand.h"

#include <memory>

namespace
{
// Command is the class that carries out the step, Data the description it works on; the caller
// names the first and the second is deduced.
template <class Command, class Data>
void PathCommandsRecord(KeloUndoStack* stack, KLDocumentInterface* document, std::unique_ptr<Data> data,
                        const QString& text)
{
    std::unique_ptr<KeloCommand> command = std::make_unique<Command>(document);
    command->setText(text);
    // The plain pointer is taken before release(), which leaves the unique_ptr null.
    // KLRecordCommand needs the data as well as the command that now holds it.
    Data* held = data.get();
    command->SetCommandData(data.release());
    KLRecordCommand(stack, std::move(command), held);
}
} // namespace

namespace PathCommands
{
void InsertPath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, const QString& name,
                const QString& text)
{
    auto data = std::make_unique<InsertPathCommandData>();
    data->SetPathName(name);
    data->SetPathIndex(pathIndex);
    PathCommandsRecord<PathCommand>(stack, document, std::move(data), text);
}

void RemovePath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, const QString& name,
                const QString& text)
{
    auto data = std::make_unique<RemovePathCommandData>();
    data->SetPathName(name);
    data->SetPathIndex(pathIndex);
    // The step holds an empty path, so subpaths still present would not be recorded. Remove them
    // in steps of their own first, as PathEditTool::RemoveEditedSubpath does.
    data->SetPath(KLPath());
    PathCommandsRecord<PathCommand>(stack, document, std::move(data), text);
}

void InsertSubpath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, int subpathIndex,
                   const KLPathNodes& nodes, int logicalOp, const QString& text)
{
    auto data = std::make_unique<InsertSubpathCommandData>();
    data->SetLogicalOp(logicalOp);
    data->SetData(nodes);
    data->SetPathIndex(pathIndex);
    data->SetSubpathIndex(subpathIndex);
    PathCommandsRecord<SubpathCommand>(stack, document, std::move(data), text);
}

// Takes the nodes before and after the edit; the logical operation is not part of this step.
void ChangeSubpath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, int subpathIndex,
                   const KLPathNodes& undoNodes, const KLPathNodes& redoNodes, const QString& text)
{
    auto data = std::make_unique<ChangeSubpathCommandData>();
    data->SetPathIndex(pathIndex);
    data->SetSubpathIndex(subpathIndex);
    data->SetUndoData(undoNodes);
    data->SetRedoData(redoNodes);
    PathCommandsRecord<SubpathCommand>(stack, document, std::move(data), text);
}

void RemoveSubpath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, int subpathIndex,
                   const KLPathNodes& nodes, int logicalOp, const QString& text)
{
    auto data = std::make_unique<RemoveSubpathCommandData>();
    data->SetPathIndex(pathIndex);
    data->SetSubpathIndex(subpathIndex);
    // The operation and the nodes are kept so that undo has what it needs to put the subpath back.
    data->SetLogicalOp(logicalOp);
    data->SetUndoData(nodes);
    PathCommandsRecord<SubpathCommand>(stack, document, std::move(data), text);
}
} // namespace PathCommands
