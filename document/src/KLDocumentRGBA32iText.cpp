// Text layers: their parameters and the conversion into raster layers. The
// text is rendered outside the document and stored with SetLayerImage.

#include "KLDocumentRGBA32i.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

namespace
{
// Stores value into the text record's field through set(record); false when
// the index holds no text layer or is the composite.
template <class Set>
bool ChangeText(const KLDocumentTemplate& store, uint index, Set set)
{
    // The shared list lock keeps the entry in place while its record is used, because
    // ConvertTextToImageLayer swaps entries under the exclusive one. Index 0 is turned away before
    // the lookup.
    QReadLocker list(&store.listLock);
    auto* record = index == 0 ? nullptr : store.RecordAs<TextLayerData>(index, KLDocumentInterface::TextLayer);
    if (!record)
        return false;
    // Setters of different layers can run side by side, since only this record is locked
    // exclusively. Both locks are released on return, before the caller emits its signal, so a
    // slot may read the layer at once.
    QWriteLocker layer(record->lock.data());
    set(*record);
    return true;
}

// Counterpart of ChangeText for the getters. Result is deduced from fallback, which is also the
// answer for index 0 or a layer that is not text.
template <class Result, class Get>
Result ReadText(const KLDocumentTemplate& store, uint index, Result fallback, Get get)
{
    QReadLocker list(&store.listLock);
    const auto* record = index == 0 ? nullptr : store.RecordAs<TextLayerData>(index, KLDocumentInterface::TextLayer);
    if (!record)
        return fallback;
    QReadLocker layer(record->lock.data());
    // The result is built before the two locks are released, so the caller gets its own value and
    // not a view into the record.
    return get(*record);
}
} // namespace

// Only the name is filled in here; the other parameters keep the defaults of TextLayerData until
// the setters below are called. When the insertion is refused, the result is false and no signal
// goes out.
bool KLDocumentRGBA32i::CreateTextLayer(const QString& name, uint index)
{
    auto record = std::make_unique<TextLayerData>();
    record->name = name;
    if (!InsertRecord(TextLayer, std::move(record), index))
        return false;
    EmitLayerCreated(index);
    return true;
}

// Swaps the text record at index for a raster one that shows the same pixels. Nothing is rendered:
// the image last stored is taken as it is. Text, font, brush and deformation are not carried over,
// so the layer can't be edited as text afterwards.
bool KLDocumentRGBA32i::ConvertTextToImageLayer(uint index)
{
    {
        // Exclusive, unlike in ChangeText, because the entry itself is replaced. The outer block
        // ends this lock before the notification, whose receivers may need the list.
        QWriteLocker list(&m_store.listLock);
        auto* text = index == 0 ? nullptr : m_store.RecordAs<TextLayerData>(index, TextLayer);
        if (!text)
            return false;
        auto raster = std::make_unique<RasterLayerData>();
        {
            // This block must end before the entry is replaced, since the lock belongs to the text
            // record that the assignment drops.
            QReadLocker layer(text->lock.data());
            raster->name = text->name;
            raster->image = text->image;
            raster->offset = text->offset;
            raster->opacity = text->opacity;
            raster->flags = text->flags;
            // The uid is kept, so the converted layer still counts as the same one.
            raster->uid = text->uid;
            // The mask stays with the layer: dropping it while the mask flags
            // stay set would lose the user's mask.
            raster->mask = text->mask;
            raster->maskOffset = text->maskOffset;
            raster->maskType = text->maskType;
        }
        m_store.layers[index] = LayerEntry{RasterLayer, std::move(raster)};
    }
    LayerDataChangedExternal(index);
    return true;
}

// Changes the parameter only. The stored image stays as it was until a new one is set, and the
// signal is sent even when the text is equal to the old one.
void KLDocumentRGBA32i::SetLayerText(uint index, const QString& text)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.text = text; }))
        EmitLayerTextChanged(index);
}

QString KLDocumentRGBA32i::GetLayerText(uint index) const
{
    return ReadText(m_store, index, QString(), [](const TextLayerData& record) { return record.text; });
}

void KLDocumentRGBA32i::SetLayerFont(uint index, const QFont& font)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.font = font; }))
        EmitLayerFontChanged(index);
}

// Without a text layer this is a default-constructed QFont, which is the application's default
// font.
QFont KLDocumentRGBA32i::GetLayerFont(uint index) const
{
    return ReadText(m_store, index, QFont(), [](const TextLayerData& record) { return record.font; });
}

void KLDocumentRGBA32i::SetLayerBrush(uint index, const QBrush& brush)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.brush = brush; }))
        EmitLayerBrushChanged(index);
}

QBrush KLDocumentRGBA32i::GetLayerBrush(uint index) const
{
    return ReadText(m_store, index, QBrush(), [](const TextLayerData& record) { return record.brush; });
}

// Emits nothing and reports success instead, so the caller must announce the move itself. This is
// textOffset, a value apart from the record's offset that the conversion copies.
bool KLDocumentRGBA32i::SetTextLayerOffset(uint index, const QPoint& offset)
{
    return ChangeText(m_store, index, [&](TextLayerData& record) { record.textOffset = offset; });
}

// Style, orientation, bend, both distortions and the transformation share one signal. It carries
// just the index, so a receiver has to read the values back. No range is checked here.
void KLDocumentRGBA32i::SetTextLayerStyle(uint index, int style)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.style = style; }))
        emit LayerTextDeformationChanged(index);
}

void KLDocumentRGBA32i::SetTextLayerOrientation(uint index, bool orientation)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.orientation = orientation; }))
        emit LayerTextDeformationChanged(index);
}

void KLDocumentRGBA32i::SetTextLayerBend(uint index, double bend)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.bend = bend; }))
        emit LayerTextDeformationChanged(index);
}

void KLDocumentRGBA32i::SetTextLayerHDistortion(uint index, double value)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.horizontalDistortion = value; }))
        emit LayerTextDeformationChanged(index);
}

void KLDocumentRGBA32i::SetTextLayerVDistortion(uint index, double value)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.verticalDistortion = value; }))
        emit LayerTextDeformationChanged(index);
}

void KLDocumentRGBA32i::SetTextLayerTransformation(uint index, const QMatrix4x4& matrix)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.transformation = matrix; }))
        emit LayerTextDeformationChanged(index);
}

// Announced as a change of the layer's data, not as a deformation.
void KLDocumentRGBA32i::SetTextLayerRenderMode(uint index, int mode)
{
    if (ChangeText(m_store, index, [&](TextLayerData& record) { record.renderMode = mode; }))
        LayerDataChangedExternal(index);
}

QPoint KLDocumentRGBA32i::GetTextLayerOffset(uint index) const
{
    return ReadText(m_store, index, QPoint(), [](const TextLayerData& record) { return record.textOffset; });
}

// The fallback is -1 and not 0, so index 0 or a raster layer gives -1, while a text layer with
// style 0 gives 0.
int KLDocumentRGBA32i::GetTextLayerStyle(uint index) const
{
    return ReadText(m_store, index, -1, [](const TextLayerData& record) { return record.style; });
}

bool KLDocumentRGBA32i::GetTextLayerOrientation(uint index) const
{
    return ReadText(m_store, index, false, [](const TextLayerData& record) { return record.orientation != 0; });
}

double KLDocumentRGBA32i::GetTextLayerBend(uint index) const
{
    return ReadText(m_store, index, 0.0, [](const TextLayerData& record) { return record.bend; });
}

double KLDocumentRGBA32i::GetTextLayerHDistortion(uint index) const
{
    return ReadText(m_store, index, 0.0, [](const TextLayerData& record) { return record.horizontalDistortion; });
}

double KLDocumentRGBA32i::GetTextLayerVDistortion(uint index) const
{
    return ReadText(m_store, index, 0.0, [](const TextLayerData& record) { return record.verticalDistortion; });
}

// The fallback is the identity matrix, so a caller that maps through it moves nothing.
QMatrix4x4 KLDocumentRGBA32i::GetTextLayerTransformation(uint index) const
{
    return ReadText(m_store, index, QMatrix4x4(), [](const TextLayerData& record) { return record.transformation; });
}

// Here 0 stands both for a stored mode 0 and for no text layer.
int KLDocumentRGBA32i::GetTextLayerRenderMode(uint index) const
{
    return ReadText(m_store, index, 0, [](const TextLayerData& record) { return record.renderMode; });
}
