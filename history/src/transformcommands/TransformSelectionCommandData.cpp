/*
 * Keeps a mask image, its offset and a transform in one heap record that is created on demand and
 * dropped as a whole. The setters and Deserialize obtain the record through Record, the getters
 * and Serialize report its absence, and ReleaseSerializeData frees it, after which Deserialize can
 * build it again. Serialize and Deserialize handle the three items in the same order, which must
 * stay matched.
 */
#include "TransformSelectionCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLLog.h"

namespace
{
const char* const kTransformSelectionDataPath = "src\\transformcommands\\transformselectioncommanddata";

// A std::exception is logged and becomes an ordinary false, while anything else is logged and
// passed on to the caller.
template <class Step>
bool TransformSelectionGuarded(Step step)
{
    try
    {
        return step();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kTransformSelectionDataPath, e);
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kTransformSelectionDataPath);
        throw;
    }
}
} // namespace

struct TransformSelectionCommandData::Values
{
    Image undoSelection;
    QPoint undoOffset;
    QTransform transform;
};

TransformSelectionCommandData::TransformSelectionCommandData() = default;

TransformSelectionCommandData::~TransformSelectionCommandData() = default;

TransformSelectionCommandData::Values& TransformSelectionCommandData::Record()
{
    // Items not yet set keep their defaults: after SetUndoImage alone, GetTransform points to an
    // identity matrix.
    if (!m_values)
        m_values = std::make_unique<Values>();
    return *m_values;
}

void TransformSelectionCommandData::SetUndoImage(const Image& mask, const QPoint& offset)
{
    Values& values = Record();
    values.undoSelection = mask;
    values.undoOffset = offset;
}

void TransformSelectionCommandData::SetTransform(const QTransform& transform)
{
    Record().transform = transform;
}

bool TransformSelectionCommandData::GetUndoImage(Image& mask, QPoint& offset) const
{
    if (!m_values)
        return false;
    mask = m_values->undoSelection;
    offset = m_values->undoOffset;
    return true;
}

// Points into the record, so the result lasts only until ReleaseSerializeData or destruction;
// nullptr means there is no record.
const QTransform* TransformSelectionCommandData::GetTransform() const
{
    return m_values ? &m_values->transform : nullptr;
}

bool TransformSelectionCommandData::Serialize(IWriter* writer)
{
    if (!m_values || !writer)
        return false;
    const Values& values = *m_values;
    return TransformSelectionGuarded([&] {
        // Each later call stands left of &&, so a failure does not skip it: if only the image
        // fails, the point and transform are still written and the result is false.
        bool written = writer->WriteTiledImage(values.undoSelection);
        written = writer->WritePoint(values.undoOffset) && written;
        return writer->WriteTransform(values.transform) && written;
    });
}

bool TransformSelectionCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = Record();
    return TransformSelectionGuarded([&] {
        bool read = reader->ReadTiledImage(values.undoSelection);
        read = reader->ReadPoint(values.undoOffset) && read;
        return reader->ReadTransform(values.transform) && read;
    });
}

void TransformSelectionCommandData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int TransformSelectionCommandData::GetDataType() const
{
    return DataType;
}
