#include "SelectionCopyMoveCommand.h"

#include "SelectionCopyMoveCommandData.h"

SelectionCopyMoveCommand::SelectionCopyMoveCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

SelectionCopyMoveCommand::~SelectionCopyMoveCommand() = default;

KeloCommandData* SelectionCopyMoveCommand::data_cast(KeloCommandData* data)
{
    return data && data->GetDataType() == SelectionCopyMoveCommandData::DataType ? data : nullptr;
}

// The copy was moved live by the tool and is kept with the layer, so the
// history only records it.
void SelectionCopyMoveCommand::RedoExecute(KeloCommandData* data)
{
    data_cast(data);
}

void SelectionCopyMoveCommand::UndoExecute(KeloCommandData* data)
{
    data_cast(data);
}
