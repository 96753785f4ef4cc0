/*
 * Keeps the images and places of layers before a transformation, together with the new and the old
 * transformation, and streams them. The record is created by the first setter or by Deserialize,
 * so the setters can come in any order. Until then the getters answer with an empty list, false or
 * null. The stream holds a count, the layer entries and then the two transformations, and both
 * directions must keep to that order.
 */
#include "TransformCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCanvasSteps.h"
#include "KLLog.h"

#include <QtCore/QMap>
#include <QtCore/QPair>

namespace
{
const char* const kTransformDataPath = "src\\transformcommands\\transformcommanddata";

// Runs step; a standard exception is logged and counts as a failure, any
// other is logged and passed on.
template <class Step>
bool TransformDataGuarded(Step step)
{
    try
    {
        return step();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kTransformDataPath, e);
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kTransformDataPath);
        throw;
    }
}
} // namespace

struct TransformCommandData::Values
{
    // Keyed by layer index, so there is one entry per layer, and the keys come out in ascending
    // order: storing 4 and then 2 lists 2, 4.
    QMap<unsigned int, QPair<Image, QPoint>> layers;
    QTransform transform;
    QTransform oldTransform;
};

TransformCommandData::TransformCommandData() = default;

TransformCommandData::~TransformCommandData() = default;

TransformCommandData::Values& TransformCommandData::Record()
{
    if (!m_values)
        m_values = std::make_unique<Values>();
    return *m_values;
}

void TransformCommandData::SetUndoLayerImage(unsigned int index, const Image& image, const QPoint& position)
{
    // Storing the same index again replaces the earlier image and position.
    Record().layers.insert(index, qMakePair(image, position));
}

void TransformCommandData::SetTransform(const QTransform& transform)
{
    Record().transform = transform;
}

void TransformCommandData::SetOldTransform(const QTransform& transform)
{
    Record().oldTransform = transform;
}

QList<unsigned int> TransformCommandData::GetIndexList() const
{
    return m_values ? m_values->layers.keys() : QList<unsigned int>();
}

bool TransformCommandData::GetUndoLayerImage(unsigned int index, Image& image, QPoint& position) const
{
    if (!m_values)
        return false;
    // constFind adds no entry for an unknown index, unlike the non-const operator[].
    const auto found = m_values->layers.constFind(index);
    if (found == m_values->layers.constEnd())
        return false;
    image = found->first;
    position = found->second;
    return true;
}

const QTransform* TransformCommandData::GetTransform() const
{
    // The pointer leads into the record owned by this object and is dangling after
    // ReleaseSerializeData. If only images were set, it points to an identity transformation.
    return m_values ? &m_values->transform : nullptr;
}

const QTransform* TransformCommandData::GetOldTransform() const
{
    return m_values ? &m_values->oldTransform : nullptr;
}

bool TransformCommandData::Serialize(IWriter* writer)
{
    if (!m_values || !writer)
        return false;
    const Values& values = *m_values;
    return TransformDataGuarded([&] {
        bool written = writer->WriteInt(values.layers.size());
        for (auto pair = values.layers.constBegin(); pair != values.layers.constEnd(); ++pair)
        {
            // Stops before the next entry once one has failed. Within an entry, all three parts
            // are still attempted.
            if (!written)
                return false;
            written = KLCanvasSteps::WriteLittleEndian32(writer, pair.key());
            written = writer->WriteTiledImage(pair->first) && written;
            written = writer->WritePoint(pair->second) && written;
        }
        if (!written)
            return false;
        // The first result is kept in a variable so that the second write runs either way.
        const bool transform = writer->WriteTransform(values.transform);
        return writer->WriteTransform(values.oldTransform) && transform;
    });
}

bool TransformCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = Record();
    return TransformDataGuarded([&] {
        int count = 0;
        // A count of 0 is valid, and the transformations then follow at once.
        if (!reader->ReadInt(count) || count < 0)
            return false;
        // Stops at the first failed read, so a count beyond the stream ends
        // with the stream.
        for (int pair = 0; pair < count; ++pair)
        {
            quint32 index = 0;
            Image image;
            QPoint position;
            if (!KLCanvasSteps::ReadLittleEndian32(reader, index) || !reader->ReadTiledImage(image)
                || !reader->ReadPoint(position))
                return false;
            // Entries go in as they are read, so those before a failed read stay in the record
            // although the answer is false.
            values.layers.insert(index, qMakePair(image, position));
        }
        const bool transform = reader->ReadTransform(values.transform);
        return reader->ReadTransform(values.oldTransform) && transform;
    });
}

void TransformCommandData::ReleaseSerializeData()
{
    // Drops images and transformations together; a later setter starts with a fresh record.
    m_values.reset();
}

unsigned int TransformCommandData::GetDataType() const
{
    // TransformCommand compares this tag before it casts the base pointer to this class.
    return DataType;
}
