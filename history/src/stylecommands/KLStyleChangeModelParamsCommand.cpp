/*
 * Restores the settings and enabled flags of a style's effects without adding or removing rows.
 * EndTransaction reads the redo values from the live style, and redo and undo write one half of
 * the data back row by row. Since the data carries no effect ids, stored entry n belongs to row n,
 * which holds only if changes to the list of rows are undone and redone in sequence with this
 * command.
 */
#include "KLLog.h"
#include "KLStyleChangeModelCommand.h"
#include "KLStyleChangeModelCommandData.h"
#include "KLStyleCommandSteps.h"
#include "KLStyleProxy.h"

namespace
{
const char* const kChangeParamsPath = "src\\stylecommands\\klstylechangemodelparamscommand";

using ChangeParamsEffect = bool (KLStyleChangeModelParamsCommandData::*)(int, QByteArray&, bool&) const;

// Gives every row of style its stored bytes and flag, when the rows still
// match the stored effects one for one.
void ChangeParamsApply(KLStyleProxy& style, const KLStyleChangeModelParamsCommandData& values, int count,
                       ChangeParamsEffect effectAt)
{
    // Checked before any row is touched, so a mismatch changes nothing: three stored effects
    // against two rows are logged and dropped. A count of -1, for data without a record, never
    // equals a row count and ends here too.
    if (style.rowCount() != count)
    {
        KL_LOG_ERROR(kChangeParamsPath, QStringLiteral("Cammand sequence was broken."));
        return;
    }
    for (int row = 0; row < count; ++row)
    {
        QByteArray bytes;
        bool enabled = false;
        // Skips the row instead of giving it the empty defaults above.
        if (!(values.*effectAt)(row, bytes, enabled))
            continue;
        const QModelIndex at = style.index(row, 0);
        style.SetSessionData(at, bytes);
        style.SetEnabled(at, enabled);
    }
}
} // namespace

KLStyleChangeModelParamsCommand::KLStyleChangeModelParamsCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

KLStyleChangeModelParamsCommand::~KLStyleChangeModelParamsCommand() = default;

void KLStyleChangeModelParamsCommand::BeginTransaction()
{
    // EndTransaction takes this step back, so a finished transaction adds nothing by itself; the
    // lasting +1 comes from RedoExecute.
    if (m_document)
        KLCommandSupport::MoveState(m_document, 1);
}

void KLStyleChangeModelParamsCommand::EndTransaction(KeloCommandData* data)
{
    auto* values =
        KLStyleCommandSteps::Checked<KLStyleChangeModelParamsCommandData>(data, m_document, kChangeParamsPath);
    if (!values)
        return;
    if (KLStyleProxy* style = m_document->GetStyleProxy())
    {
        // Entries are appended below, so leftovers from an earlier capture would make the count
        // differ from the rows and the redo would be refused.
        values->ClearRedoData();
        for (int row = 0; row < style->rowCount(); ++row)
        {
            const QModelIndex at = style->index(row, 0);
            values->AddRedoEffect(style->GetSessionData(at), style->IsEnabled(at));
        }
    }
    KLCommandSupport::MoveState(m_document, -1);
}

void KLStyleChangeModelParamsCommand::RedoExecute(KeloCommandData* data)
{
    auto* values =
        KLStyleCommandSteps::Checked<KLStyleChangeModelParamsCommandData>(data, m_document, kChangeParamsPath);
    if (!values)
        return;
    if (KLStyleProxy* style = m_document->GetStyleProxy())
        ChangeParamsApply(*style, *values, values->GetRedoEffectCount(),
                          &KLStyleChangeModelParamsCommandData::GetRedoEffect);
    KLCommandSupport::MoveState(m_document, 1);
}

void KLStyleChangeModelParamsCommand::UndoExecute(KeloCommandData* data)
{
    auto* values =
        KLStyleCommandSteps::Checked<KLStyleChangeModelParamsCommandData>(data, m_document, kChangeParamsPath);
    if (!values)
        return;
    // The count and the getter must come from the same half, as the count decides whether the rows
    // match and the getter supplies their values.
    if (KLStyleProxy* style = m_document->GetStyleProxy())
        ChangeParamsApply(*style, *values, values->GetUndoEffectCount(),
                          &KLStyleChangeModelParamsCommandData::GetUndoEffect);
    KLCommandSupport::MoveState(m_document, -1);
}
