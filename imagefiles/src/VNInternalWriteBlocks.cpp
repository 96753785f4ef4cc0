// The native writer's block steps: layers, selection, channels, paths and
// colour samples of a document, each block a type code and its records.
#include "VNInternalWriteProcessor.h"

#include "KLColorSampleModel.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLPathElementStream.h"
#include "KLPathsListModel.h"
#include "VNAdjustment.h"
#include "VNInternalFormat.h"
#include "VNInternalWriteProcessorPrivate.h"

#include <QtCore/QDataStream>
#include <QtGui/QBrush>
#include <QtGui/QFont>

namespace
{
void WriteBlocksLog(const char* message)
{
    KL_LOG_ERROR(VNInternalWriteProcessorPrivate::LogSource, QString::fromLatin1(message));
}

// A record written whole; logged with message otherwise.
bool WriteBlocksRecord(QIODevice* target, VNInternalRecord& record, const char* message)
{
    // The checksum is computed last, right before writing, because a field set after it would no
    // longer match. This is why the record comes in as non-const.
    record.UpdateCRC();
    if (record.Write(target))
        return true;
    WriteBlocksLog(message);
    return false;
}

// The values every layer record takes from the document.
VNInternalLayerHeader WriteBlocksLayerRecord(const KLDocumentInterface* document, uint index, VNInternalLayerKind kind)
{
    // The sizes and offsets of the block are still missing from this record; WriteBlocksLayout has
    // to fill them in before it is written.
    VNInternalLayerHeader layer;
    layer.SetKind(quint16(kind));
    layer.SetName(document->GetLayerName(index));
    // The opacity last asked for: the document applies it on its parameter
    // thread, and a save right after the change must not store the older one.
    layer.SetOpacity(document->GetRequestedOpacity(index));
    layer.SetBlendMode(quint16(document->GetBlendingMode(index)));
    layer.SetLockFlags(quint16(document->GetLockFlags(index)));
    layer.SetVisible(document->GetVisible(index) ? 1 : 0);
    return layer;
}

// Layout of one layer block: the mask record follows the content record,
// the raster data the mask record, the mask data the raster data.
void WriteBlocksLayout(VNInternalLayerHeader& layer, const VNInternalRecord& content, bool hasMask, quint64 rasterSize,
                       quint64 maskSize)
{
    // The size is taken from a freshly made mask record, not from the one to be written, so this
    // relies on mask records being of one fixed size.
    const quint64 maskRecordSize = hasMask ? VNInternalMaskHeader().GetSize() : 0;
    // The content record has to be complete by now, since its size is taken as it stands.
    layer.SetContentRecordSize(content.GetSize());
    layer.SetContentRecordOffset(0);
    layer.SetMaskRecordSize(maskRecordSize);
    layer.SetMaskRecordOffset(hasMask ? content.GetSize() : 0);
    // The payload is everything behind the layer record. With a content record of 60 bytes, a mask
    // record of 40, raster data of 1000 and mask data of 200 it is 1300, and the mask record
    // starts at 60. Without a mask it is 1060 and both mask fields are 0.
    layer.SetPayloadSize(content.GetSize() + maskRecordSize + rasterSize + maskSize);
}
} // namespace

namespace
{
// The mask record of a layer with a mask; the data offset is the caller's.
VNInternalMaskHeader WriteBlocksMaskRecord(const KLDocumentInterface* document, uint index, quint64 dataSize)
{
    // Callers build this record for layers without a mask too and then leave it unwritten.
    VNInternalMaskHeader mask;
    const QPoint position = document->GetMaskOffset(index).topLeft();
    // The stored type is the flag the document hands out, not the success of
    // asking for it.
    bool type = false;
    document->GetMaskType(index, type);
    mask.SetType(type ? 1 : 0);
    mask.SetLinked(document->GetMaskLinked(index) ? 1 : 0);
    mask.SetEnabled(document->GetMaskEnabled(index) ? 1 : 0);
    mask.SetX(position.x());
    mask.SetY(position.y());
    mask.SetDataSize(dataSize);
    return mask;
}

// Writes the encoded pictures in order.
bool WriteBlocksCopyAll(VNInternalWriteProcessor* job, QIODevice* target, std::initializer_list<const QByteArray*> pictures)
{
    for (const QByteArray* picture : pictures)
    {
        // An empty picture has a data size of 0 in its record, so writing nothing for it keeps the
        // block in step with its header.
        if (picture->isEmpty())
            continue;
        if (!job->WriteRasterData(*picture, target))
        {
            WriteBlocksLog("Write layer raster data error.");
            return false;
        }
    }
    return true;
}
} // namespace

bool VNInternalWriteProcessor::WriteLayers(QIODevice* target)
{
    const uint count = d->document->GetLayersCount();
    // Layer 0 is passed over: a document with three layers writes blocks for 1 and 2, in that
    // order, and one with a single layer writes none and still succeeds.
    for (uint index = 1; index < count; ++index)
    {
        // The code goes out before the layer is known to be writable. After a false return the
        // target therefore ends in an incomplete block and cannot be used as a file.
        if (!d->WriteU16(target, quint16(VNInternalBlockType::Layer), "Write block type error."))
            return false;
        // Stays false for a layer type without a case, which stops the writing instead of leaving
        // a type code with no block behind it.
        bool written = false;
        switch (d->document->GetLayerType(index))
        {
        case KLDocumentInterface::RasterLayer:
            written = WriteRasterLayer(target, index);
            break;
        case KLDocumentInterface::TextLayer:
            written = WriteTextLayer(target, index);
            break;
        case KLDocumentInterface::AdjustmentLayer:
            written = WriteAdjustmentLayer(target, index);
            break;
        }
        if (!written)
            return false;
    }
    return true;
}

bool VNInternalWriteProcessor::WriteRasterLayer(QIODevice* target, uint index)
{
    const KLDocumentInterface* document = d->document;
    VNInternalLayerHeader layer = WriteBlocksLayerRecord(document, index, VNInternalLayerKind::Raster);
    const QPoint position = document->GetLayerOffset(index).topLeft();
    const bool hasMask = document->HasMask(index);
    QByteArray rasterData, maskData;
    // The pictures are taken before any record is written, because the records in front of them
    // carry their sizes.
    if (!d->TakePicture(VNInternalWriteProcessorPrivate::LayerPicture, index, rasterData, "Write raster error."))
        return false;
    if (hasMask && !d->TakePicture(VNInternalWriteProcessorPrivate::MaskPicture, index, maskData, "Write mask error."))
        return false;
    const quint64 rasterSize = quint64(rasterData.size());
    const quint64 maskSize = quint64(maskData.size());
    VNInternalRasterHeader raster;
    raster.SetX(position.x());
    raster.SetY(position.y());
    raster.SetDataSize(rasterSize);
    // Each data offset counts from the end of its own record. The raster data have only the mask
    // record in between, so with a mask record of 40 bytes the offset is 40, or 0 without a mask.
    raster.SetDataOffset(hasMask ? VNInternalMaskHeader().GetSize() : 0);
    VNInternalMaskHeader mask = WriteBlocksMaskRecord(document, index, maskSize);
    // The raster data lie between the mask record and the mask data, so 1000 bytes of raster give
    // an offset of 1000.
    mask.SetDataOffset(rasterSize);
    WriteBlocksLayout(layer, raster, hasMask, rasterSize, maskSize);
    // The order of the terms is the layout that the offsets describe, so they cannot be swapped on
    // their own. The first failure keeps the rest from being written.
    return WriteBlocksRecord(target, layer, "Write layer header error.") &&
           WriteBlocksRecord(target, raster, "Write raster header error.") &&
           (!hasMask || WriteBlocksRecord(target, mask, "Write mask header error.")) &&
           WriteBlocksCopyAll(this, target, {&rasterData, &maskData});
}

namespace
{
// Text and adjustment layers: the layer record, the content record, then
// the mask record and data when there is a mask.
bool WriteBlocksContentLayer(VNInternalWriteProcessor* job, VNInternalWriteProcessorPrivate* d, QIODevice* target,
                             uint index, VNInternalLayerHeader& layer, VNInternalRecord& content,
                             const char* contentMessage)
{
    // The caller passes a layer record without sizes and a finished content record; this adds the
    // layout and writes the block.
    const bool hasMask = d->document->HasMask(index);
    QByteArray maskData;
    if (hasMask && !d->TakePicture(VNInternalWriteProcessorPrivate::MaskPicture, index, maskData, "Write mask error."))
        return false;
    const quint64 maskSize = quint64(maskData.size());
    VNInternalMaskHeader mask = WriteBlocksMaskRecord(d->document, index, maskSize);
    // There are no raster data in such a layer, hence the 0: the mask data begin right behind the
    // mask record.
    WriteBlocksLayout(layer, content, hasMask, 0, maskSize);
    return WriteBlocksRecord(target, layer, "Write layer header error.") &&
           WriteBlocksRecord(target, content, contentMessage) &&
           (!hasMask || WriteBlocksRecord(target, mask, "Write mask header error.")) &&
           WriteBlocksCopyAll(job, target, {&maskData});
}
} // namespace

bool VNInternalWriteProcessor::WriteTextLayer(QIODevice* target, uint index)
{
    const KLDocumentInterface* document = d->document;
    VNInternalLayerHeader layer = WriteBlocksLayerRecord(document, index, VNInternalLayerKind::Text);
    VNInternalTextHeader text;
    const QPoint position = document->GetLayerOffset(index).topLeft();
    const QFont font = document->GetLayerFont(index);
    text.SetX(position.x());
    text.SetY(position.y());
    text.SetFontFamily(font.family());
    // Bit 0 marks any style but normal, so italic and oblique are stored alike; bit 1 marks
    // underlining. An underlined italic font gives 3.
    text.SetFontFlags(quint16((font.style() != QFont::StyleNormal ? 1 : 0) | (font.underline() ? 2 : 0)));
    text.SetFontWeight(font.weight());
    // This is -1 for a font sized in pixels, a value that the range check on reading lets through.
    text.SetPointSize(font.pointSize());
    text.SetColor(document->GetLayerBrush(index).color().rgba());
    // Stored one lower than the document counts: mode 1 becomes 0 and mode 2 becomes 1. The range
    // check on reading accepts nothing above 1.
    text.SetRenderMode(quint8(document->GetTextLayerRenderMode(index) - 1));
    text.SetWarpStyle(quint16(document->GetTextLayerStyle(index)));
    text.SetWarpOrientation(document->GetTextLayerOrientation(index) ? 1 : 0);
    text.SetBend(document->GetTextLayerBend(index));
    text.SetHDistortion(document->GetTextLayerHDistortion(index));
    text.SetVDistortion(document->GetTextLayerVDistortion(index));
    text.SetTransformation(document->GetTextLayerTransformation(index));
    text.SetText(document->GetLayerText(index));
    // The text has a position of its own besides the layer's, and both are stored.
    const QPoint textPosition = document->GetTextLayerOffset(index);
    text.SetTextX(textPosition.x());
    text.SetTextY(textPosition.y());
    return WriteBlocksContentLayer(this, d, target, index, layer, text, "Write text header error.");
}

bool VNInternalWriteProcessor::WriteAdjustmentLayer(QIODevice* target, uint index)
{
    const KLDocumentInterface* document = d->document;
    VNInternalLayerHeader layer = WriteBlocksLayerRecord(document, index, VNInternalLayerKind::Adjustment);
    VNAdjustment* adjustment = nullptr;
    QString session;
    // The terms depend on their order: the pointer is tested only after the call that fills it. A
    // missing adjustment or session ends the save, since the record below needs both.
    if (!document->GetAdjustment(index, adjustment) || !adjustment || !document->GetAdjustmentUID(index, session))
    {
        WriteBlocksLog("Unexpected error.");
        return false;
    }
    VNInternalAdjustmentHeader record;
    record.SetAdjustmentID(adjustment->GetAdjustmentUID());
    // The session picks which of the adjustment's data are stored as this layer's parameters.
    record.SetParameters(adjustment->GetSessionData(session));
    return WriteBlocksContentLayer(this, d, target, index, layer, record, "Write adjustment header error.");
}

bool VNInternalWriteProcessor::WriteSelection(QIODevice* target)
{
    // Without a selection not even a type code is written, and that counts as success.
    if (!d->document->HasSelection())
        return true;
    if (!d->WriteU16(target, quint16(VNInternalBlockType::Selection), "Write block type error."))
        return false;
    const QRect geometry = d->document->GetSelectionGeometry();
    QByteArray data;
    if (!d->TakePicture(VNInternalWriteProcessorPrivate::SelectionPicture, 0, data, "Write temporary raster error."))
        return false;
    const quint64 size = quint64(data.size());
    VNInternalSelectionHeader record;
    record.SetX(geometry.left());
    record.SetY(geometry.top());
    // Both sizes are the same because the picture is all that follows this record.
    record.SetDataSize(size);
    record.SetPayloadSize(size);
    if (!WriteBlocksRecord(target, record, "Write selection header error."))
        return false;
    // An empty picture still leaves a valid block: a record with both sizes 0 and no data behind
    // it.
    if (size != 0 && !WriteRasterData(data, target))
    {
        WriteBlocksLog("Write selection raster error.");
        return false;
    }
    return true;
}

bool VNInternalWriteProcessor::WriteChannels(QIODevice* target)
{
    const int count = d->document->GetChannelsCount();
    // Channels are counted from 0 and all are stored, unlike the layers, where the first is left
    // out.
    for (int index = 0; index < count; ++index)
    {
        if (!d->WriteU16(target, quint16(VNInternalBlockType::Channel), "Write block type error."))
            return false;
        QByteArray data;
        if (!d->TakePicture(VNInternalWriteProcessorPrivate::ChannelPicture, uint(index), data,
                            "Write temporary channel error."))
            return false;
        // The size is known only once the picture has been taken, and it goes into the record that
        // stands in front of the data.
        const quint64 size = quint64(data.size());
        VNInternalChannelHeader record;
        const QPoint position = d->document->GetChannelRect(uint(index)).topLeft();
        record.SetX(position.x());
        record.SetY(position.y());
        record.SetName(d->document->GetChannelName(uint(index)));
        record.SetDataSize(size);
        record.SetPayloadSize(size);
        if (!WriteBlocksRecord(target, record, "Write channel header error."))
            return false;
        if (size != 0 && !WriteRasterData(data, target))
        {
            WriteBlocksLog("Write channel raster error.");
            return false;
        }
    }
    return true;
}

bool VNInternalWriteProcessor::WritePaths(QIODevice* target)
{
    const KLPathsListModel* model = d->document->GetPathListModel();
    // A document without a path model is treated like one without paths: the loop does not run and
    // the step succeeds.
    const int rows = model ? model->rowCount(QModelIndex()) : 0;
    for (int row = 0; row < rows; ++row)
    {
        if (!d->WriteU16(target, quint16(VNInternalBlockType::Path), "Write block type error."))
            return false;
        QByteArray data;
        {
            // The fixed stream version keeps the bytes the same when the program is built with a
            // newer Qt; a reader has to set the same version. The path travels inside the record,
            // so no data follow it.
            QDataStream stream(&data, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_15);
            stream << model->GetPath(row);
        }
        VNInternalPathHeader record;
        record.SetPathData(data);
        record.SetName(model->GetPathName(row));
        if (!WriteBlocksRecord(target, record, "Write path header error."))
            return false;
    }
    return true;
}

bool VNInternalWriteProcessor::WriteSamples(QIODevice* target)
{
    const KLColorSampleModel* model = d->document->GetColorSamples();
    const int rows = model ? model->rowCount(QModelIndex()) : 0;
    // No samples means no block at all, so the file does not tell an empty model from a missing
    // one.
    if (rows == 0)
        return true;
    QByteArray data;
    {
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_15);
        // All samples share one block, and no count goes into the stream. The casts fix the width
        // of the radius and the format, so a reader must take point, qint32 and qint8 in this
        // order until the data end.
        for (int row = 0; row < rows; ++row)
            stream << model->GetPoint(row) << qint32(model->GetSampleRadius(row))
                   << qint8(model->GetDisplayFormat(row));
    }
    // Written only after the data are ready, so the type code is followed directly by its record.
    if (!d->WriteU16(target, quint16(VNInternalBlockType::Samples), "Write block type error."))
        return false;
    VNInternalSamplesHeader record;
    record.SetSamplesData(data);
    return WriteBlocksRecord(target, record, "Write samples error.");
}
