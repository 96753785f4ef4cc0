/*
 * Keeps the image and position from which a raster layer is built again, beside the common fields
 * of NewLayerData. The own record appears with the first setter or read and is separate from the
 * common record of the base class. Image and position are stored ahead of the common part, and
 * reading follows the same order.
 */
#include "NewLayerData.h"

#include "IReader.h"
#include "IWriter.h"

struct NewRasterLayerData::Values
{
    Image raster;
    QPoint rasterPos;
};

NewRasterLayerData::NewRasterLayerData() = default;

NewRasterLayerData::~NewRasterLayerData() = default;

NewRasterLayerData::Values& NewRasterLayerData::Record()
{
    if (!m_own)
        m_own = std::make_unique<Values>();
    return *m_own;
}

void NewRasterLayerData::SetRaster(const Image& value) { Record().raster = value; }
// Gives an empty image when nothing has been set, without creating the record.
NewLayerData::Image NewRasterLayerData::GetRaster() const { return m_own ? m_own->raster : Image(); }
void NewRasterLayerData::SetRasterPos(const QPoint& value) { Record().rasterPos = value; }
QPoint NewRasterLayerData::GetRasterPos() const { return m_own ? m_own->rasterPos : QPoint(); }

bool NewRasterLayerData::Serialize(IWriter* writer)
{
    // Only the own record is required; SerializeCommon writes defaults if the common one does not
    // exist.
    if (!writer || !m_own)
        return false;
    const Values& values = *m_own;
    bool written = writer->WriteTiledImage(values.raster);
    written = writer->WritePoint(values.rasterPos) && written;
    return SerializeCommon(*writer) && written;
}

bool NewRasterLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = Record();
    // The && chain ends at the first failure, so the common part is read only after both own
    // fields have arrived.
    return reader->ReadTiledImage(values.raster) &&
           reader->ReadPoint(values.rasterPos) &&
           DeserializeCommon(*reader);
}

void NewRasterLayerData::ReleaseSerializeData()
{
    // Frees the image as far as this object holds it, then the base drops its own record with the
    // mask.
    m_own.reset();
    NewLayerData::ReleaseSerializeData();
}

unsigned int NewRasterLayerData::GetDataType() const
{
    return DataType;
}
