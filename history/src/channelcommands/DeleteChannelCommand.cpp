/*
 * Deletes a set of alpha channels on redo and puts them back from the stored names, offsets and
 * images on undo. The two steps walk the indices in opposite directions, so that each index is
 * right when its turn comes. A channel that fails is logged and the others go on. Each step ends
 * by moving the document's state by one, also after a logged exception.
 */
#include "DeleteChannelCommand.h"

#include "DeleteChannelCommandData.h"
#include "KLChannelModel.h"
#include "KLCommandSupport.h"
#include "KLLog.h"

#include <QtCore/QItemSelectionModel>

#include <algorithm>
#include <functional>

namespace
{
const char* const kDeleteChannelPath = "src\\channelcommands\\deletechannelcommand";

// A std::exception is logged and the step counts as done; anything else is
// logged and thrown on.
void DeleteChannelGuarded(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (...)
    {
        if (!KLCommandSupport::LogCurrentException(kDeleteChannelPath))
            throw;
    }
}
} // namespace

DeleteChannelCommand::DeleteChannelCommand(KLDocumentInterface* document, QItemSelectionModel* selectionModel)
    : m_document(document)
    , m_selectionModel(selectionModel)
{
}

DeleteChannelCommand::~DeleteChannelCommand() = default;

void DeleteChannelCommand::RedoExecute(KeloCommandData* data)
{
    const auto* values = KLCommandSupport::Cast<DeleteChannelCommandData>(data);
    if (!m_document || !values)
        return;
    // Highest first, so that no deletion shifts an index still to go.
    QList<unsigned int> channels = values->GetChannels();
    // For channels 3 and 5, deleting 3 first would move 5 down to 4, and the second deletion would
    // hit the wrong channel.
    std::sort(channels.begin(), channels.end(), std::greater<unsigned int>());
    DeleteChannelGuarded([&] {
        for (unsigned int index : channels)
        {
            if (!m_document->DeleteChannel(index))
                KL_LOG_ERROR(kDeleteChannelPath, QStringLiteral("Error to delete alpha channel id = %1.").arg(index));
        }
        KLChannelModel* model = m_document->GetChannelModel();
        // This return leaves only the lambda, so the state below still moves. When the deletions
        // leave nothing selected, the composite rows are selected instead.
        if (!m_selectionModel || !model || !m_selectionModel->selectedIndexes().isEmpty())
            return;
        for (int row = 0; row < model->GetCompositeChannelsCount(); ++row)
            m_selectionModel->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
    KLCommandSupport::MoveState(m_document, 1);
}

void DeleteChannelCommand::UndoExecute(KeloCommandData* data)
{
    const auto* values = KLCommandSupport::Cast<DeleteChannelCommandData>(data);
    if (!m_document || !values)
        return;
    DeleteChannelGuarded([&] {
        // The indices come in ascending order: with 3 and 5 deleted, 3 goes back first, so that 5
        // is again the right place for the second.
        for (unsigned int index : values->GetChannels())
        {
            QString name;
            QPoint offset;
            DeleteChannelCommandData::Image image;
            if (!values->GetUndoData(index, name, offset, image))
                continue;
            if (!m_document->InsertChannel(name, image, index))
            {
                KL_LOG_ERROR(kDeleteChannelPath, QStringLiteral("Error to create new alpha channel id = %1.").arg(index));
                continue;
            }
            // The offset is set by index, so the channel has to be inserted first; a failed
            // insertion skips this, or another channel would be moved.
            m_document->SetChannelOffset(index, offset);
            m_document->ChannelChangedExternal(index);
        }
    });
    KLCommandSupport::MoveState(m_document, -1);
}
