/*
 * Keeps what a paint change needs for undo and redo: the pixels of both sides, the rects they
 * belong to and the index of the layer. All of it sits in one Payload, which the first setter or
 * read creates; while there is none, the getters and Serialize return false. Values come in
 * through the setters or a reader, and the steps in KLPaintSteps take them out through the
 * getters. Serialize and ReadRest must keep the same field order.
 */
#include "KLPaintCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLStepImages.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommandData.h"

// The images read back from the undo data file stay packed until a step asks
// for one of them.
struct KLPaintCommandData::Payload
{
    KLStepImages images;
    QRect undoGeometry;
    QRect redoGeometry;
    QRect undoImageRect;
    QRect redoImageRect;
    unsigned int layer = 0;
};

namespace
{
// A rect without a positive width and height stands for the whole image, so QRect() with a 64x64
// image gives that image's own rect.
QRect PaintDataImageRect(const KLPaintCommandData::Image& image, const QRect& rect)
{
    return rect.isValid() ? rect : image.GetRect();
}
} // namespace

KLPaintCommandData::KLPaintCommandData() = default;

KLPaintCommandData::~KLPaintCommandData() = default;

// The setters and reads all go through here, so they may come in any order.
KLPaintCommandData::Payload& KLPaintCommandData::Values()
{
    if (!m_payload)
        m_payload = std::make_unique<Payload>();
    return *m_payload;
}

void KLPaintCommandData::SetLayerID(unsigned int layer)
{
    Values().layer = layer;
}

void KLPaintCommandData::SetUndoGeometry(const QRect& rect)
{
    Values().undoGeometry = rect;
}

void KLPaintCommandData::SetRedoGeometry(const QRect& rect)
{
    Values().redoGeometry = rect;
}

void KLPaintCommandData::SetUndoImage(const Image& image, const QRect& rect)
{
    Payload& values = Values();
    values.images.Set(Step::Undo, image);
    values.undoImageRect = PaintDataImageRect(image, rect);
}

void KLPaintCommandData::SetRedoImage(const Image& image, const QRect& rect)
{
    Payload& values = Values();
    values.images.Set(Step::Redo, image);
    values.redoImageRect = PaintDataImageRect(image, rect);
}

// True means only that a payload exists: after SetUndoGeometry alone this still succeeds and gives
// layer 0.
bool KLPaintCommandData::GetLayerID(unsigned int& layer) const
{
    if (!m_payload)
        return false;
    layer = m_payload->layer;
    return true;
}

bool KLPaintCommandData::GetUndoGeometry(QRect& rect) const
{
    if (!m_payload)
        return false;
    rect = m_payload->undoGeometry;
    return true;
}

bool KLPaintCommandData::GetRedoGeometry(QRect& rect) const
{
    if (!m_payload)
        return false;
    rect = m_payload->redoGeometry;
    return true;
}

// Also fails when the images have no undo pixels to give, and rect is then left as it was.
bool KLPaintCommandData::GetUndoImage(Image& image, QRect& rect) const
{
    if (!m_payload || !m_payload->images.Pixels(Step::Undo, image))
        return false;
    rect = m_payload->undoImageRect;
    return true;
}

bool KLPaintCommandData::GetRedoImage(Image& image, QRect& rect) const
{
    if (!m_payload || !m_payload->images.Pixels(Step::Redo, image))
        return false;
    rect = m_payload->redoImageRect;
    return true;
}

bool KLPaintCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    Payload& values = *m_payload;
    return values.images.Write(writer) && writer->WriteRect(values.undoGeometry)
           && writer->WriteRect(values.redoGeometry) && writer->WriteRect(values.undoImageRect)
           && writer->WriteRect(values.redoImageRect) && writer->WriteUInt(values.layer);
}

bool KLPaintCommandData::Deserialize(IReader* reader)
{
    return reader && Values().images.Read(reader) && ReadRest(reader);
}

// ReadFor has to leave the reader just past the images, as Read does, because ReadRest goes on
// from there.
bool KLPaintCommandData::DeserializeFor(IReader* reader, Step step)
{
    return reader && Values().images.ReadFor(reader, step) && ReadRest(reader);
}

// Needs an existing m_payload; both callers create it through Values() before they come here.
bool KLPaintCommandData::ReadRest(IReader* reader)
{
    Payload& values = *m_payload;
    return reader->ReadRect(values.undoGeometry) && reader->ReadRect(values.redoGeometry)
           && reader->ReadRect(values.undoImageRect) && reader->ReadRect(values.redoImageRect)
           && reader->ReadUInt(values.layer);
}

// Drops the pixels and the rects together, so a later step needs the data read again first.
void KLPaintCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int LayerPaintCommandData::GetDataType() const
{
    return DataType;
}

unsigned int LayerMaskPaintCommandData::GetDataType() const
{
    return LayerMaskPaintCommandData::DataType;
}
