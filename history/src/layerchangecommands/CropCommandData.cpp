/*
 * Keeps what a crop needs to run and to be taken back: transform, new size and two flags for redo;
 * old canvas size, paths and one record per layer index for undo. It all lives in one Private
 * object, made by the first setter or by Deserialize and dropped by ReleaseSerializeData. While
 * there is none, the value getters answer false, GetIndexes is empty and Serialize fails. Each
 * SetUndoLayerData overload stores one kind of record, and the matching getter finds only that
 * kind. Serialize and Deserialize must go through the values in the same order.
 */
#include "CropCommandData.h"

#include "DocLayerData.h"
#include "IReader.h"
#include "IWriter.h"
#include "KLLog.h"

#include <map>

namespace
{
const char* const kCropDataPath = "src\\layerchangecommands\\cropcommanddata";

// Runs step; every exception is logged and passed on.
template <class Step>
auto CropDataLogged(Step step) -> decltype(step())
{
    try
    {
        return step();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kCropDataPath, e);
        // A bare throw passes on the original exception with its full type; throwing e would cut
        // it down to std::exception.
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kCropDataPath);
        throw;
    }
}
} // namespace

class CropCommandData::Private
{
public:
    // The record of kind under index, made anew when there is none of it.
    template <class Record>
    Record& LayerOfKind(unsigned int index, int kind)
    {
        // Indexing the map adds a null slot for a new index, which the next check fills. A record
        // of another kind is replaced, and its values are lost.
        std::unique_ptr<DocLayerData>& slot = layers[index];
        if (!slot || slot->GetKind() != kind)
            slot = std::make_unique<Record>();
        // The kind was matched or the record just made, so the cast holds as long as callers pass
        // the kind that belongs to Record.
        return static_cast<Record&>(*slot);
    }

    template <class Record>
    const Record* FindOfKind(unsigned int index, int kind) const
    {
        const auto found = layers.find(index);
        // A missing index, a null entry and a record of another kind all give the same answer,
        // null.
        if (found == layers.end() || !found->second || found->second->GetKind() != kind)
            return nullptr;
        return static_cast<const Record*>(found->second.get());
    }

    QList<KLPath> undoPaths;
    // An index read back without a readable record keeps a null entry.
    std::map<unsigned int, std::unique_ptr<DocLayerData>> layers;
    // Negative sizes mark values not set yet: the crop command refuses to redo with one and leaves
    // the canvas alone on undo.
    QSize undoCanvasSize{-1, -1};
    QSize redoSize{-1, -1};
    QTransform redoTransform;
    bool keep = false;
    bool smooth = false;
};

CropCommandData::CropCommandData() = default;

CropCommandData::~CropCommandData() = default;

CropCommandData::Private& CropCommandData::Record()
{
    if (!m_private)
        m_private = std::make_unique<Private>();
    return *m_private;
}

void CropCommandData::SetRedoData(QTransform const& transform, QSize const& size, bool keep, bool smooth)
{
    Private& values = Record();
    values.redoTransform = transform;
    values.redoSize = size;
    values.keep = keep;
    values.smooth = smooth;
}

void CropCommandData::SetUndoCanvasSize(QSize const& size)
{
    Record().undoCanvasSize = size;
}

void CropCommandData::SetUndoLayerData(unsigned int index, QRect const& layerRect, Image const& layerImage,
                                       bool hasMask, QRect const& maskRect, Image const& maskImage)
{
    // Setting the same index again with the same kind overwrites the record in place, so an index
    // has one record at a time.
    auto& layer = Record().LayerOfKind<RasterDocData>(index, DocLayerData::RasterKind);
    layer.layerRect = layerRect;
    layer.layerImage = layerImage;
    layer.SetMask(hasMask, maskRect, maskImage);
}

void CropCommandData::SetUndoLayerData(unsigned int index, QRect const& layerRect, QTransform const& layerTransform,
                                       QTransform const& fullTransform, bool hasMask, QRect const& maskRect,
                                       Image const& maskImage)
{
    auto& layer = Record().LayerOfKind<TextDocData>(index, DocLayerData::TextKind);
    layer.layerRect = layerRect;
    layer.layerTransform = layerTransform;
    layer.fullTransform = fullTransform;
    layer.SetMask(hasMask, maskRect, maskImage);
}

void CropCommandData::SetUndoLayerData(unsigned int index, bool hasMask, QRect const& maskRect,
                                       Image const& maskImage)
{
    Record().LayerOfKind<AdjustmentDocData>(index, DocLayerData::AdjustmentKind).SetMask(hasMask, maskRect, maskImage);
}

void CropCommandData::SetUndoPathList(QList<QList<QPair<QList<KLPathElement>, int>>> const& paths)
{
    // These are the paths from before the crop. Redo maps them through the transform and undo
    // through the identity, so repeated steps do not add up rounding errors.
    Record().undoPaths = paths;
}

bool CropCommandData::GetRedoData(QTransform& transform, QSize& size, bool& keep, bool& smooth) const
{
    // On failure the caller's variables stay untouched, as in the other getters here.
    if (!m_private)
        return false;
    transform = m_private->redoTransform;
    size = m_private->redoSize;
    keep = m_private->keep;
    smooth = m_private->smooth;
    return true;
}

bool CropCommandData::GetUndoCanvasSize(QSize& size) const
{
    // True means only that a record exists; the size may still be the unset -1 by -1, so callers
    // check it as well.
    if (!m_private)
        return false;
    size = m_private->undoCanvasSize;
    return true;
}

bool CropCommandData::GetUndoLayerData(unsigned int index, QRect& layerRect, Image& layerImage, bool& hasMask,
                                       QRect& maskRect, Image& maskImage) const
{
    // A text or adjustment record under this index answers false here, which lets the caller try
    // by layer type.
    const auto* layer = m_private ? m_private->FindOfKind<RasterDocData>(index, DocLayerData::RasterKind) : nullptr;
    if (!layer)
        return false;
    layerRect = layer->layerRect;
    layerImage = layer->layerImage;
    layer->CopyMask(hasMask, maskRect, maskImage);
    return true;
}

bool CropCommandData::GetUndoLayerData(unsigned int index, QRect& layerRect, QTransform& layerTransform,
                                       QTransform& fullTransform, bool& hasMask, QRect& maskRect,
                                       Image& maskImage) const
{
    const auto* layer = m_private ? m_private->FindOfKind<TextDocData>(index, DocLayerData::TextKind) : nullptr;
    if (!layer)
        return false;
    layerRect = layer->layerRect;
    layerTransform = layer->layerTransform;
    fullTransform = layer->fullTransform;
    layer->CopyMask(hasMask, maskRect, maskImage);
    return true;
}

bool CropCommandData::GetUndoLayerData(unsigned int index, bool& hasMask, QRect& maskRect, Image& maskImage) const
{
    const auto* layer =
        m_private ? m_private->FindOfKind<AdjustmentDocData>(index, DocLayerData::AdjustmentKind) : nullptr;
    if (!layer)
        return false;
    layer->CopyMask(hasMask, maskRect, maskImage);
    return true;
}

bool CropCommandData::GetUndoPathList(QList<QList<QPair<QList<KLPathElement>, int>>>& paths) const
{
    if (!m_private)
        return false;
    paths = m_private->undoPaths;
    return true;
}

QList<unsigned int> CropCommandData::GetIndexes() const
{
    QList<unsigned int> indexes;
    if (m_private)
    {
        // The map is sorted, so indexes stored as 5, 2, 9 come back as 2, 5, 9. Null entries are
        // listed too, and the layer getters answer false for them.
        for (const auto& layer : m_private->layers)
            indexes.append(layer.first);
    }
    return indexes;
}

bool CropCommandData::Serialize(IWriter* writer)
{
    if (!m_private || !writer)
        return false;
    const Private& values = *m_private;
    return CropDataLogged([&] {
        // Each write stands left of the &&, so a failure is remembered while the following fields
        // still go out.
        bool written = writer->WriteSize(values.undoCanvasSize);
        written = writer->WriteSize(values.redoSize) && written;
        written = writer->WriteTransform(values.redoTransform) && written;
        written = writer->WriteInt(values.keep ? 1 : 0) && written;
        written = writer->WriteInt(values.smooth ? 1 : 0) && written;
        written = writer->WriteInt(int(values.layers.size())) && written;
        // The record goes out before its index, and Deserialize takes them in that order.
        for (const auto& layer : values.layers)
        {
            // A record cut short would leave the file unreadable from there
            // on, so it fails the whole write.
            if (!layer.second || !layer.second->Write(writer))
            {
                KL_LOG_ERROR(kCropDataPath, QStringLiteral("Error"));
                written = false;
            }
            // A failed index write ends the step at once, unlike a failed record, after which the
            // loop goes on.
            if (!writer->WriteUInt(layer.first))
                return false;
        }
        written = writer->WriteInt(values.undoPaths.size()) && written;
        for (const KLPath& path : values.undoPaths)
            written = writer->WriteSubpaths(path) && written;
        return written;
    });
}

bool CropCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Makes the Private object again if it was released, so a released record can be filled from
    // the stream.
    Private& values = Record();
    return CropDataLogged([&] {
        int keep = 0;
        int smooth = 0;
        int count = 0;
        bool read = reader->ReadSize(values.undoCanvasSize);
        read = reader->ReadSize(values.redoSize) && read;
        read = reader->ReadTransform(values.redoTransform) && read;
        read = reader->ReadInt(keep) && read;
        read = reader->ReadInt(smooth) && read;
        read = reader->ReadInt(count) && read;
        // The flags and the layer count are used only if the whole head was read. A count of zero
        // is valid and leads straight to the paths.
        if (!read || count < 0)
            return false;
        values.keep = keep != 0;
        values.smooth = smooth != 0;
        for (int entry = 0; entry < count; ++entry)
        {
            int kind = 0;
            std::unique_ptr<DocLayerData> layer;
            // The kind is read here, ahead of Read, because it decides which record type has to do
            // the reading.
            if (reader->ReadInt(kind))
                layer = DocLayerData::Make(kind);
            // A half-read record is dropped, so undo never applies part of a layer. The null entry
            // kept instead makes a later Serialize fail.
            if (layer && !layer->Read(reader))
                layer.reset();
            if (!layer)
                KL_LOG_ERROR(kCropDataPath, QStringLiteral("Error"));
            unsigned int index = 0;
            // A cut stream ends here, so a count beyond the stream stops.
            if (!reader->ReadUInt(index))
                return false;
            // If an index comes twice, the later entry replaces the earlier one.
            values.layers[index] = std::move(layer);
        }
        int paths = 0;
        if (!reader->ReadInt(paths) || paths < 0)
            return false;
        for (int path = 0; path < paths; ++path)
        {
            KLPath subpaths;
            // The first unreadable path ends the loop, so a count larger than the stream does not
            // run on; paths read before it stay in the list.
            if (!reader->ReadSubpaths(subpaths))
                return false;
            values.undoPaths.append(subpaths);
        }
        return true;
    });
}

void CropCommandData::ReleaseSerializeData()
{
    // Frees the stored images and paths together with the redo values, so neither step can run
    // from this object until it is filled again.
    m_private.reset();
}

unsigned int CropCommandData::GetDataType() const
{
    return DataType;
}
