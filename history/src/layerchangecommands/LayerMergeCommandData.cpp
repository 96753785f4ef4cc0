#include "LayerMergeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLLayerRecords.h"

#include <QtCore/QRect>
#include <QtCore/QVector>

struct LayerMergeCommandData::Block
{
    QVector<LayerDataItem> records;
    bool mergedPresent = false;
    LayerDataItem merged;
};

namespace
{
QRect MergeRecordRect(const LayerDataItem& item)
{
    return QRect(item.layerPosition, item.layerImage.GetSize());
}

// Composes item onto merged, whose top-left corner lies at origin in the
// document. A mask is placed at its own document position, so that the
// merged pixels equal what the document shows.
void MergeRecordOnto(const LayerDataItem& item, LayerDataItem::Image& merged, const QPoint& origin)
{
    const QPoint o = item.layerPosition - origin;
    const QRect destination = QRect(o, item.layerImage.GetSize()) & merged.GetRect();
    if (destination.isEmpty())
        return;
    const QRect source = destination.translated(-o);
    const unsigned int mode = LayerMergeCommandData::MergeMode(item.blendMode);
    if (item.hasMask && item.maskEnabled)
    {
        const QPoint m = item.maskPosition - origin;
        // The merge always shows the layer outside its mask, whatever the
        // mask's own type.
        BlendMaskOn(item.layerImage, source, mode, merged, destination, item.opacity, item.maskImage,
                    destination.translated(-m), true, false);
        return;
    }
    BlendOn(item.layerImage, source, mode, merged, destination, item.opacity, false);
}
} // namespace

LayerMergeCommandData::LayerMergeCommandData(QItemSelectionModel* selection)
    : SelectionData(selection, -1)
{
}

LayerMergeCommandData::~LayerMergeCommandData() = default;

unsigned int LayerMergeCommandData::MergeMode(unsigned int blendMode)
{
    // The document composes code 90 as luminosity; the merge has no rule
    // for it.
    if (blendMode == 90)
        return KLBlendMode::NoRule;
    return KLBlendModeFromLayerCode(int(qMin(blendMode, 0x7FFFFFFFu)));
}

void LayerMergeCommandData::Add(unsigned int index, KLDocumentInterface* document, bool merge)
{
    if (!m_block)
        m_block = std::make_unique<Block>();
    KLLayerRecords::Add(m_block->records, index, document, merge);
}

void LayerMergeCommandData::MergeLayer(unsigned int index, KLDocumentInterface* document)
{
    Add(index, document, true);
}

void LayerMergeCommandData::DeleteLayer(unsigned int index, KLDocumentInterface* document)
{
    Add(index, document, false);
}

unsigned int LayerMergeCommandData::GetLayerCount() const
{
    return m_block ? unsigned(m_block->records.size()) : 0u;
}

bool LayerMergeCommandData::GetLayerInfo(LayerDataItem& item, unsigned int position) const
{
    return m_block && KLLayerRecords::Get(m_block->records, position, item);
}

bool LayerMergeCommandData::GetMergedLayerInfo(LayerDataItem& item)
{
    if (!m_block)
        return false;
    if (!m_block->mergedPresent)
        PremergeImage();
    if (!m_block->mergedPresent)
        return false;
    item = m_block->merged;
    return true;
}

void LayerMergeCommandData::PremergeImage()
{
    if (!m_block)
        return;
    const QVector<LayerDataItem>& records = m_block->records;
    QRect bounds;
    for (const LayerDataItem& item : records)
    {
        if (item.mergeFlag)
            bounds |= MergeRecordRect(item);
    }
    if (bounds.isEmpty())
        return;
    LayerDataItem::Image merged(unsigned(bounds.width()), unsigned(bounds.height()));
    merged.Fill(KLRGBA32i(0u));
    // From the bottom of the stack upwards; hidden layers are composed too.
    for (int i = records.size() - 1; i >= 0; --i)
    {
        if (records.at(i).mergeFlag)
            MergeRecordOnto(records.at(i), merged, bounds.topLeft());
    }
    LayerDataItem result;
    result.layerImage = merged;
    result.index = records.first().index;
    result.layerPosition = bounds.topLeft();
    result.visible = true;
    result.name = QStringLiteral("Merged Layer");
    m_block->merged = result;
    m_block->mergedPresent = true;
}

bool LayerMergeCommandData::Serialize(IWriter* writer)
{
    if (!m_block || !writer)
        return false;
    bool written = KLLayerRecords::Write(*writer, m_block->records);
    written = writer->WriteInt(m_block->mergedPresent ? 1 : 0) && written;
    if (m_block->mergedPresent)
        written = WriteLayerDataItem(writer, m_block->merged) && written;
    return written;
}

bool LayerMergeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // A fresh block: records read into a kept one would be listed twice.
    m_block = std::make_unique<Block>();
    if (!KLLayerRecords::Read(*reader, m_block->records))
        return false;
    int present = 0;
    if (!reader->ReadInt(present))
        return false;
    if (present <= 0)
        return true;
    // A merged record cut short is not offered to a step.
    if (!ReadLayerDataItem(reader, m_block->merged))
        return false;
    m_block->mergedPresent = true;
    return true;
}

void LayerMergeCommandData::ReleaseSerializeData()
{
    m_block.reset();
}

unsigned int LayerMergeCommandData::GetDataType() const
{
    return DataType;
}
