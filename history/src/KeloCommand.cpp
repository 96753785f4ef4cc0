/*
 * Runs the redo and undo of a command on data that a serializer keeps. Data given to
 * SetCommandData belongs to the command until SetSerializer hands it over; from then on the
 * command holds only its id, and each step asks the serializer to call back with the data. Without
 * a serializer, redo and undo do nothing.
 */
#include "KeloCommand.h"

#include "KeloCommandData.h"
#include "kelocommandprivate/KeloCommandDataSerializer.h"

KeloCommand::KeloCommand() = default;

KeloCommand::~KeloCommand()
{
    if (m_data)
        delete m_data;
    else if (m_serializer)
        m_serializer->RemoveData(m_dataId);
}

bool KeloCommand::SetCommandData(KeloCommandData* data)
{
    delete m_data;
    m_data = data;
    return true;
}

bool KeloCommand::SetSerializer(KeloCommandDataSerializer* serializer)
{
    if (m_serializer || !serializer)
        return false;
    m_serializer = serializer;
    // The last chance for a derived command to touch its data before the serializer takes it.
    EndTransaction(m_data);
    m_dataId = m_serializer->AddData(m_data);
    if (m_dataId == -1)
        return false;
    // The data is the serializer's now; a pointer kept here would make the destructor delete it.
    m_data = nullptr;
    return true;
}

void KeloCommand::redo()
{
    if (m_serializer)
        m_serializer->RunStep(m_dataId, KeloCommandData::Step::Redo,
                              [this](KeloCommandData* data) { RedoExecute(data); });
}

void KeloCommand::undo()
{
    if (m_serializer)
        m_serializer->RunStep(m_dataId, KeloCommandData::Step::Undo,
                              [this](KeloCommandData* data) { UndoExecute(data); });
}

void KeloCommand::redoExec(KeloCommandData* data)
{
    RedoExecute(data);
}

void KeloCommand::undoExec(KeloCommandData* data)
{
    UndoExecute(data);
}

void KeloCommand::EndTransaction(KeloCommandData*) {}

void KeloCommand::BeginTransaction() {}
