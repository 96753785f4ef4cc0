/*
 * Inserts an alpha channel on redo, either a new one or a copy of the selection mask, and deletes
 * it by its number on undo. The action, number and name come from the command data; the mask does
 * not, and is read from the document at every redo. A number of 0xFFFFFFFF means that none was
 * set, and both steps then do nothing. Otherwise the document's state moves by one, even if the
 * insertion failed and was logged.
 */
#include "InsertChannelCommand.h"

#include "InsertChannelCommandData.h"
#include "KLCommandSupport.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"

namespace
{
const char* const kInsertChannelPath = "src\\channelcommands\\insertchannelcommand";

void InsertChannelFailed(unsigned int number)
{
    KL_LOG_ERROR(kInsertChannelPath, QStringLiteral("Error to create new alpha channel id = %1").arg(number));
}

// Carries out the action of the data. A failure that the document reports is logged here and not
// passed on, so the caller still moves the state.
void InsertChannelStep(KLDocumentInterface* document, const InsertChannelCommandData& values)
{
    const unsigned int number = values.GetChannelNumber();
    switch (values.GetActionType())
    {
    case InsertChannelCommandData::NewChannel:
        if (!document->InsertChannel(values.GetChannelName(), number))
            InsertChannelFailed(number);
        break;
    case InsertChannelCommandData::SaveSelectionAsChannel:
    {
        // No selection edit may come between the copy and its position.
        KLDocumentSelectionLockerForRead locker(document);
        // The mask is the one the document holds now, so a redo gives the same channel only if the
        // selection is as it was the first time.
        if (!document->InsertChannel(values.GetChannelName(), document->GetSelectionMask(), number))
        {
            InsertChannelFailed(number);
            break;
        }
        // The selection's top left corner becomes the channel's offset, which keeps the copied
        // pixels at their place in the document.
        document->SetChannelOffset(number, document->GetSelectionGeometry().topLeft());
        document->ChannelChangedExternal(number);
        break;
    }
    default:
        KL_LOG_ERROR(kInsertChannelPath, QStringLiteral("Unknown error."));
        break;
    }
}
} // namespace

InsertChannelCommand::InsertChannelCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

InsertChannelCommand::~InsertChannelCommand() = default;

void InsertChannelCommand::RedoExecute(KeloCommandData* data)
{
    const auto* values = KLCommandSupport::Cast<InsertChannelCommandData>(data);
    if (!m_document || !values || values->GetChannelNumber() == 0xFFFFFFFFu)
        return;
    try
    {
        InsertChannelStep(m_document, *values);
    }
    catch (...)
    {
        // An exception that is not a std::exception leaves here, before the state has moved.
        if (!KLCommandSupport::LogCurrentException(kInsertChannelPath))
            throw;
    }
    KLCommandSupport::MoveState(m_document, 1);
}

void InsertChannelCommand::UndoExecute(KeloCommandData* data)
{
    const auto* values = KLCommandSupport::Cast<InsertChannelCommandData>(data);
    if (!m_document || !values || values->GetChannelNumber() == 0xFFFFFFFFu)
        return;
    const unsigned int number = values->GetChannelNumber();
    // A redo that knew no action inserted nothing, so nothing is deleted.
    const InsertChannelCommandData::ActionType action = values->GetActionType();
    const bool inserted =
        action == InsertChannelCommandData::NewChannel || action == InsertChannelCommandData::SaveSelectionAsChannel;
    if (inserted && !m_document->DeleteChannel(number))
        KL_LOG_ERROR(kInsertChannelPath, QStringLiteral("Error to delete alpha channel id = %1").arg(number));
    // Moves back even when nothing was deleted, because the redo moved forward in that case too.
    KLCommandSupport::MoveState(m_document, -1);
}
