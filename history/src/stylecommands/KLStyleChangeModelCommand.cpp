/*
 * Swaps the whole content of the document's style, meaning its name, id and list of effects,
 * between an undo half and a redo half of the command data. EndTransaction captures the redo half
 * from the live style, and the undo half must already be in the data. RedoExecute and UndoExecute
 * both go through one rebuild helper and differ in the half they pass to it.
 */
#include "KLStyleChangeModelCommand.h"

#include "KLStyleChangeModelCommandData.h"
#include "KLStyleCommandSteps.h"
#include "KLStyleProxy.h"

namespace
{
const char* const kChangeModelPath = "src\\stylecommands\\klstylechangemodelcommand";

using ChangeModelEffect = bool (KLStyleChangeModelCommandData::*)(int, QString&, QByteArray&, bool&) const;

// Gives style the stored name, id and effects of one half of the data.
void ChangeModelRebuild(KLStyleProxy& style, const KLStyleChangeModelCommandData& values, const QString& name,
                        const QString& uid, int count, ChangeModelEffect effectAt)
{
    style.SetStyleName(name);
    style.SetStyleUID(uid);
    // The old rows go first because the loop only adds; without this the stored effects would join
    // the old ones. A count of -1, meaning no record, or 0 leaves the style with no effects.
    style.removeRows(0, style.rowCount());
    for (int index = 0; index < count; ++index)
    {
        QString effect;
        QByteArray bytes;
        bool enabled = false;
        // An id the style refuses is skipped; the others still go in.
        if ((values.*effectAt)(index, effect, bytes, enabled))
            style.AddEffect(effect, bytes, enabled);
    }
}
} // namespace

// skipRedo makes only the next RedoExecute a no-op; the flag clears itself after that.
KLStyleChangeModelCommand::KLStyleChangeModelCommand(KLDocumentInterface* document, bool skipRedo)
    : m_document(document)
    , m_skipRedo(skipRedo)
{
}

KLStyleChangeModelCommand::~KLStyleChangeModelCommand() = default;

void KLStyleChangeModelCommand::BeginTransaction()
{
    if (m_document)
        KLCommandSupport::MoveState(m_document, 1);
}

void KLStyleChangeModelCommand::EndTransaction(KeloCommandData* data)
{
    // A non-null result also proves m_document is set, so it is used below without another test.
    auto* values = KLStyleCommandSteps::Checked<KLStyleChangeModelCommandData>(data, m_document, kChangeModelPath);
    if (!values)
        return;
    if (KLStyleProxy* style = m_document->GetStyleProxy())
    {
        values->SetRedoStyleName(style->GetStyleName());
        values->SetRedoStyleUID(style->GetStyleUID());
        // AddRedoEffect appends, so without this a second capture of a three-row style would store
        // six effects.
        values->ClearRedoData();
        for (int row = 0; row < style->rowCount(); ++row)
        {
            const QModelIndex at = style->index(row, 0);
            values->AddRedoEffect(style->GetEffectUID(at), style->GetSessionData(at), style->IsEnabled(at));
        }
    }
    KLCommandSupport::MoveState(m_document, -1);
}

void KLStyleChangeModelCommand::RedoExecute(KeloCommandData* data)
{
    if (m_skipRedo)
    {
        // The panel has loaded the new style already.
        m_skipRedo = false;
        return;
    }
    auto* values = KLStyleCommandSteps::Checked<KLStyleChangeModelCommandData>(data, m_document, kChangeModelPath);
    if (!values)
        return;
    if (KLStyleProxy* style = m_document->GetStyleProxy())
        ChangeModelRebuild(*style, *values, values->GetRedoStyleName(), values->GetRedoStyleUID(),
                           values->GetRedoEffectCount(), &KLStyleChangeModelCommandData::GetRedoEffect);
    KLCommandSupport::MoveState(m_document, 1);
}

void KLStyleChangeModelCommand::UndoExecute(KeloCommandData* data)
{
    auto* values = KLStyleCommandSteps::Checked<KLStyleChangeModelCommandData>(data, m_document, kChangeModelPath);
    if (!values)
        return;
    // After an undo the new style is no longer loaded, so the next redo has to rebuild it.
    m_skipRedo = false;
    if (KLStyleProxy* style = m_document->GetStyleProxy())
        ChangeModelRebuild(*style, *values, values->GetUndoStyleName(), values->GetUndoStyleUID(),
                           values->GetUndoEffectCount(), &KLStyleChangeModelCommandData::GetUndoEffect);
    KLCommandSupport::MoveState(m_document, -1);
}
