/*
 * Duplicates a layer on redo and deletes the copy on undo. Both go through DuplicateData first,
 * which logs and returns null if the document, the data type or the index is unusable. Redo gives
 * the copy a free name and sets m_duplicated; undo returns early unless that flag is set. Both
 * record the selection before they change the document and swap it afterwards, then shift the
 * state by 1 or -1.
 */
#include "LayerDuplicateCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"
#include "LayerDuplicateCommandData.h"

#include <QtCore/QRegExp>

namespace
{
const char* const kDuplicatePath = "src\\layerchangecommands\\layerduplicatecommand";

// The data and its index when the document and the data are usable.
LayerDuplicateCommandData* DuplicateData(KLDocumentInterface* document, KeloCommandData* data, unsigned int& index)
{
    if (!document)
    {
        KLLayerOps::LogError(kDuplicatePath, QStringLiteral("Wrong document."));
        return nullptr;
    }
    if (!data || data->GetDataType() != LayerDuplicateCommandData::DataType)
    {
        KLLayerOps::LogError(kDuplicatePath, QStringLiteral("Error input data."));
        return nullptr;
    }
    auto* duplicate = static_cast<LayerDuplicateCommandData*>(data);
    // Index 0 is refused too: with 4 layers, 1 to 3 pass.
    if (!duplicate->GetLayerId(index) || index == 0 || index >= document->GetLayersCount())
    {
        KLLayerOps::LogError(kDuplicatePath, QStringLiteral("Error to get data."));
        return nullptr;
    }
    return duplicate;
}
} // namespace

LayerDuplicateCommand::LayerDuplicateCommand(KLDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerDuplicateCommand::~LayerDuplicateCommand() = default;

bool LayerDuplicateCommand::NotFound(const QString& name) const
{
    const unsigned int count = m_document->GetLayersCount();
    for (unsigned int index = 0; index < count; ++index)
    {
        if (QString::compare(m_document->GetLayerName(index), name, Qt::CaseSensitive) == 0)
            return false;
    }
    return true;
}

void LayerDuplicateCommand::RedoExecute(KeloCommandData* data)
{
    unsigned int index = 0;
    LayerDuplicateCommandData* duplicate = DuplicateData(m_document, data, index);
    if (!duplicate)
        return;
    duplicate->copyCurrentSelection();
    QString base = m_document->GetLayerName(index);
    // The name is cut where the suffix is first found: "Sky copy 2" gives "Sky". The copy becomes
    // "Sky copy" if that is free, otherwise "Sky copy 1", then "Sky copy 2" and so on.
    const QRegExp copySuffix(QStringLiteral("\\scopy\\s?\\d?"), Qt::CaseSensitive, QRegExp::RegExp);
    const int found = copySuffix.indexIn(base);
    // A match at 0 would leave nothing of the name, so it is kept whole.
    if (found > 0)
        base = base.left(found);
    QString candidate = base + QStringLiteral(" copy");
    for (int number = 1; !NotFound(candidate); ++number)
        candidate = base + QStringLiteral(" copy %1").arg(number);
    m_document->DuplicateLayer(index, QString());
    // The copy is expected at the index itself: it is renamed there, and UndoExecute deletes that
    // same index.
    m_document->SetLayerName(index, candidate);
    m_duplicated = true;
    duplicate->selectNew();
    duplicate->swapSelection();
    KLLayerOps::ShiftState(m_document, 1);
}

void LayerDuplicateCommand::UndoExecute(KeloCommandData* data)
{
    unsigned int index = 0;
    LayerDuplicateCommandData* duplicate = DuplicateData(m_document, data, index);
    if (!duplicate || !m_duplicated)
        return;
    duplicate->copyCurrentSelection();
    m_document->DeleteLayer(index);
    m_duplicated = false;
    duplicate->selectNew();
    duplicate->swapSelection();
    KLLayerOps::ShiftState(m_document, -1);
}
