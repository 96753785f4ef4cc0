/*
 * Holds what is needed to redo and undo an image size change, and moves it to and from a stream.
 * Init takes a snapshot of the document before the change: selection, layers, masks and paths,
 * plus the scale that redo applies. The getters hand out copies and fall back to defaults or false
 * when there is no record. Serialize and Deserialize must keep the same field order, because the
 * stream has no field names, only counts and flags that tell what follows.
 */
#include "ImageSizeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCommandSupport.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLPathsListModel.h"

#include <QtGui/QMatrix4x4>

#include <vector>

namespace
{
const char* const kImageSizeDataPath = "src\\transformcommands\\imagesizecommanddata";
} // namespace

// A raster layer keeps its pixels and place, a text layer its pixels, place
// and transformation, and every kind its mask.
struct ImageSizeCommandData::Layer
{
    // Decides which of the other fields are filled and streamed, so it has to be set or read
    // before them.
    int kind = KLDocumentInterface::RasterLayer;
    Image layer;
    Image mask;
    QPoint layerPosition;
    QPoint maskPosition;
    QTransform textTransform;
    // While this is false, mask and maskPosition carry no meaning and are not streamed.
    bool hasMask = false;

    bool KeepsPixels() const
    {
        return kind == KLDocumentInterface::RasterLayer || kind == KLDocumentInterface::TextLayer;
    }

    // Order: kind, then pixels and place if kept, the transformation for text, the mask flag, and
    // the mask with its place if there is one. Each call stands to the left of &&, so later fields
    // are still written after a failure, and the result is true only if all succeeded.
    bool Write(IWriter* writer) const
    {
        bool written = writer->WriteInt(kind);
        if (KeepsPixels())
        {
            written = writer->WriteTiledImage(layer) && written;
            written = writer->WritePoint(layerPosition) && written;
        }
        if (kind == KLDocumentInterface::TextLayer)
            written = writer->WriteTransform(textTransform) && written;
        written = writer->WriteInt(hasMask ? 1 : 0) && written;
        if (hasMask)
        {
            written = writer->WriteTiledImage(mask) && written;
            written = writer->WritePoint(maskPosition) && written;
        }
        return written;
    }

    // Mirrors the order of Write but stops at the first failed read, because the fields after it
    // could not be located.
    bool Read(IReader* reader)
    {
        if (!reader->ReadInt(kind))
            return false;
        if (KeepsPixels() && (!reader->ReadTiledImage(layer) || !reader->ReadPoint(layerPosition)))
            return false;
        if (kind == KLDocumentInterface::TextLayer && !reader->ReadTransform(textTransform))
            return false;
        // This local hides the member of the same name, hence this->mask below.
        int mask = 0;
        if (!reader->ReadInt(mask))
            return false;
        hasMask = mask != 0;
        return !hasMask || (reader->ReadTiledImage(this->mask) && reader->ReadPoint(maskPosition));
    }
};

struct ImageSizeCommandData::Values
{
    // The defaults here match what the getters answer when there is no record at all.
    QSize oldSize{-1, -1};
    QSize newSize{-1, -1};
    double oldDPI = 1.0;
    double newDPI = 1.0;
    bool resample = false;
    ResampleType resampleType = NearestNeighbour;
    Image selection;
    QPoint selectionOffset;
    QTransform redoTransform;
    // Entry 0 describes document layer 1, entry 1 layer 2, and so on.
    std::vector<Layer> layers;
    QList<KLPath> paths;
};

ImageSizeCommandData::ImageSizeCommandData() = default;

ImageSizeCommandData::~ImageSizeCommandData() = default;

void ImageSizeCommandData::Init(KLDocumentInterface* document, QSize const& oldSize, double oldDPI,
                                QSize const& newSize, double newDPI, bool resample, ResampleType type)
{
    Values& values = KLCommandSupport::Record(m_values);
    values.resample = resample;
    values.oldDPI = oldDPI;
    values.newDPI = newDPI;
    // A change of DPI alone touches no pixels, so the snapshot is skipped and the other fields are
    // left as they are.
    if (!resample)
        return;
    values.oldSize = oldSize;
    values.newSize = newSize;
    values.resampleType = type;
    values.selection = document->GetSelectionMask();
    values.selectionOffset = document->GetSelectionGeometry().topLeft();
    values.layers.clear();
    const bool nativePixels = document->GetNativeFormat() == KLDocumentInterface::FormatRGBA32i;
    // Layer 0 is left out, which is why users of the record add 1 to a position to get the layer
    // index.
    for (uint index = 1; index < document->GetLayersCount(); ++index)
    {
        Layer layer;
        layer.kind = document->GetLayerType(index);
        layer.layerPosition = document->GetLayerOffset(index).topLeft();
        layer.hasMask = document->HasMask(index);
        if (layer.hasMask)
            layer.maskPosition = document->GetMaskOffset(index).topLeft();
        if (layer.kind == KLDocumentInterface::TextLayer)
            layer.textTransform = document->GetTextLayerTransformation(index).toTransform();
        // Held to the end of each pass, so that image and mask are both copied under the lock.
        KLDocumentLayerLockerForRead locker(document, index);
        const Image* image = document->GetLayerImage(index);
        if (layer.KeepsPixels() && nativePixels && image)
            layer.layer = *image;
        const Image* mask = layer.hasMask ? document->GetMaskImage(index) : nullptr;
        if (mask)
            layer.mask = *mask;
        values.layers.push_back(std::move(layer));
    }
    // Without a path model the list is empty, and the path loops of redo and undo have nothing to
    // do.
    values.paths = document->GetPathListModel() ? document->GetPathListModel()->GetPaths() : QList<KLPath>();
    // The division is done in doubles, since 400 / 800 in ints would give 0 instead of 0.5. The
    // old width and height must not be 0. Going from 800 x 600 to 400 x 150 gives the factors 0.5
    // and 0.25.
    values.redoTransform = QTransform::fromScale(double(newSize.width()) / double(oldSize.width()),
                                                 double(newSize.height()) / double(oldSize.height()));
}

bool ImageSizeCommandData::GetResample() const
{
    return m_values && m_values->resample;
}

ImageSizeCommandData::ResampleType ImageSizeCommandData::GetResampleType() const
{
    return m_values ? m_values->resampleType : NearestNeighbour;
}

double ImageSizeCommandData::GetOldDPI() const
{
    return m_values ? m_values->oldDPI : 1.0;
}

double ImageSizeCommandData::GetNewDPI() const
{
    return m_values ? m_values->newDPI : 1.0;
}

QSize ImageSizeCommandData::GetOldSize() const
{
    return m_values ? m_values->oldSize : QSize(-1, -1);
}

QSize ImageSizeCommandData::GetNewSize() const
{
    return m_values ? m_values->newSize : QSize(-1, -1);
}

QTransform ImageSizeCommandData::GetRedoTransform() const
{
    return m_values ? m_values->redoTransform : QTransform();
}

ImageSizeCommandData::Image ImageSizeCommandData::GetSelection(QPoint& offset) const
{
    // The caller's offset is left untouched in this case, so it should hold a usable value
    // beforehand.
    if (!m_values)
        return Image();
    offset = m_values->selectionOffset;
    return m_values->selection;
}

int ImageSizeCommandData::GetLayersCount() const
{
    return m_values ? int(m_values->layers.size()) : 0;
}

bool ImageSizeCommandData::GetLayerData(unsigned int index, Image& layer, Image& mask, QPoint& layerPosition,
                                        QPoint& maskPosition, bool& hasMask) const
{
    if (!m_values || index >= m_values->layers.size())
        return false;
    const Layer& record = m_values->layers[index];
    // A false answer also means "not a raster layer", and callers use it to try the text getter
    // next. The output arguments are then unchanged.
    if (record.kind != KLDocumentInterface::RasterLayer)
        return false;
    layer = record.layer;
    mask = record.mask;
    layerPosition = record.layerPosition;
    maskPosition = record.maskPosition;
    hasMask = record.hasMask;
    return true;
}

bool ImageSizeCommandData::GetTextLayerData(unsigned int index, Image& layer, QPoint& layerPosition,
                                            QTransform& transform) const
{
    if (!m_values || index >= m_values->layers.size())
        return false;
    const Layer& record = m_values->layers[index];
    if (record.kind != KLDocumentInterface::TextLayer)
        return false;
    layer = record.layer;
    layerPosition = record.layerPosition;
    transform = record.textTransform;
    return true;
}

bool ImageSizeCommandData::GetMaskData(unsigned int index, Image& mask, QPoint& maskPosition) const
{
    // Unlike the two getters above, this one ignores the layer's kind and asks only for a mask.
    // For a masked raster layer it gives the same mask as GetLayerData.
    if (!m_values || index >= m_values->layers.size() || !m_values->layers[index].hasMask)
        return false;
    const Layer& record = m_values->layers[index];
    mask = record.mask;
    maskPosition = record.maskPosition;
    return true;
}

int ImageSizeCommandData::GetPathCount() const
{
    return m_values ? m_values->paths.size() : 0;
}

bool ImageSizeCommandData::GetPath(unsigned int index, QList<QPair<QList<KLPathElement>, int>>& path) const
{
    // The size is compared as unsigned, so a negative row cast by the caller becomes a large
    // number and is refused.
    if (!m_values || index >= unsigned(m_values->paths.size()))
        return false;
    path = m_values->paths.at(int(index));
    return true;
}

bool ImageSizeCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    const Values& values = *m_values;
    return KLCommandSupport::Guarded(kImageSizeDataPath, [&] {
        // As in Layer::Write, a failed write does not stop the ones after it but makes the final
        // answer false.
        bool written = writer->WriteInt(values.resample ? 1 : 0);
        written = writer->WriteDouble(values.oldDPI) && written;
        written = writer->WriteDouble(values.newDPI) && written;
        // The flag at the front of the stream tells Deserialize to stop at this point too.
        if (!values.resample)
            return written;
        written = writer->WriteInt(values.resampleType) && written;
        written = writer->WriteSize(values.oldSize) && written;
        written = writer->WriteSize(values.newSize) && written;
        written = writer->WriteTransform(values.redoTransform) && written;
        // The count goes before the entries, as nothing marks their end. The paths follow the same
        // pattern.
        written = writer->WriteInt(int(values.layers.size())) && written;
        for (const Layer& layer : values.layers)
            written = layer.Write(writer) && written;
        written = writer->WriteInt(values.paths.size()) && written;
        for (const KLPath& path : values.paths)
            written = writer->WriteSubpaths(path) && written;
        written = writer->WriteTiledImage(values.selection) && written;
        return writer->WritePoint(values.selectionOffset) && written;
    });
}

bool ImageSizeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The values are read straight into the record, so after a failed read it can be partly filled
    // and should not be used.
    Values& values = KLCommandSupport::Record(m_values);
    return KLCommandSupport::Guarded(kImageSizeDataPath, [&] {
        int flag = 0;
        if (!reader->ReadInt(flag))
            return false;
        values.resample = flag != 0;
        if (!reader->ReadDouble(values.oldDPI) || !reader->ReadDouble(values.newDPI))
            return false;
        if (!values.resample)
            return true;
        int type = 0;
        int count = 0;
        // A negative count is refused here, before any layer is read.
        if (!reader->ReadInt(type) || !reader->ReadSize(values.oldSize) || !reader->ReadSize(values.newSize)
            || !reader->ReadTransform(values.redoTransform) || !reader->ReadInt(count) || count < 0)
            return false;
        values.resampleType = ResampleType(type);
        // Entries from an earlier Init or Deserialize must go first, or the new ones would be
        // appended behind them and belong to the wrong layers.
        values.layers.clear();
        for (int entry = 0; entry < count; ++entry)
        {
            Layer layer;
            if (!layer.Read(reader))
                return false;
            values.layers.push_back(std::move(layer));
        }
        // The same variable now takes the number of paths; the layer count is no longer needed.
        if (!reader->ReadInt(count) || count < 0)
            return false;
        values.paths.clear();
        for (int entry = 0; entry < count; ++entry)
        {
            KLPath path;
            if (!reader->ReadSubpaths(path))
                return false;
            values.paths.append(path);
        }
        return reader->ReadTiledImage(values.selection) && reader->ReadPoint(values.selectionOffset);
    });
}

void ImageSizeCommandData::ReleaseSerializeData()
{
    // From here on GetResample answers false and the layer and path counts are 0.
    m_values.reset();
}

unsigned int ImageSizeCommandData::GetDataType() const
{
    return DataType;
}
