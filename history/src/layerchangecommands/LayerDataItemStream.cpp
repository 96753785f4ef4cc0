// The stream form of a layer record: index and kind, then the kind's own
// values, then the merge flag. Flags go as 1 or 0.

#include "LayerDataItem.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLDocumentInterface.h"
#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"

#include <QtGui/QVector4D>

namespace
{
// Session data is read in chunks of this size, so that a byte count that
// reaches past the file never allocates more than is actually there.
constexpr int kLayerItemReadChunk = 1 << 20;

// A run of writes whose results are AND-ed: one failure does not stop the
// writes after it.
class LayerItemWrites
{
public:
    // Keeps the pointer without owning it. It must not be null; WriteLayerDataItem checks that
    // before it builds this object.
    explicit LayerItemWrites(IWriter* writer)
        : m_writer(writer)
    {
    }

    LayerItemWrites& UInt(unsigned int v) { return Add(m_writer->WriteUInt(v)); }
    LayerItemWrites& Int(int v) { return Add(m_writer->WriteInt(v)); }
    // Flag writes a signed value and UFlag an unsigned one. The reading side has to match:
    // Positive or NonZero for Flag, UNonZero for UFlag.
    LayerItemWrites& Flag(bool v) { return Add(m_writer->WriteInt(v ? 1 : 0)); }
    LayerItemWrites& UFlag(bool v) { return Add(m_writer->WriteUInt(v ? 1u : 0u)); }
    LayerItemWrites& Double(double v) { return Add(m_writer->WriteDouble(v)); }
    LayerItemWrites& String(const QString& v) { return Add(m_writer->WriteString(v)); }
    LayerItemWrites& Point(const QPoint& v) { return Add(m_writer->WritePoint(v)); }
    LayerItemWrites& Image(const LayerDataItem::Image& v) { return Add(m_writer->WriteTiledImage(v)); }
    LayerItemWrites& Bytes(const QByteArray& v)
    {
        // The count goes first, as the reader has no other way to know how many bytes follow. An
        // empty array is written as the count 0, and a short write counts as a failure.
        Int(v.size());
        return Add(m_writer->WriteRawData(v.constData(), v.size()) == v.size());
    }

    bool Ok() const { return m_ok; }

private:
    // The argument is worked out before the call, so the write has already run whatever m_ok says.
    // One false result keeps m_ok false for the rest of the run.
    LayerItemWrites& Add(bool ok)
    {
        m_ok = ok && m_ok;
        return *this;
    }

    IWriter* m_writer;
    bool m_ok = true;
};

// A run of reads that stops at the first failure: after a cut or damaged
// value the rest of the record means nothing, and must not be trusted for
// sizes.
class LayerItemReads
{
public:
    explicit LayerItemReads(IReader* reader)
        : m_reader(reader)
    {
    }

    // The read is passed as a lambda so that Add can skip it after a failure. Called directly in
    // the argument, as LayerItemWrites does, it would run before Add could look at m_ok.
    LayerItemReads& UInt(unsigned int& v) { return Add([&] { return m_reader->ReadUInt(v); }); }
    LayerItemReads& Int(int& v) { return Add([&] { return m_reader->ReadInt(v); }); }
    LayerItemReads& Double(double& v) { return Add([&] { return m_reader->ReadDouble(v); }); }
    LayerItemReads& String(QString& v) { return Add([&] { return m_reader->ReadString(v); }); }
    LayerItemReads& Point(QPoint& v) { return Add([&] { return m_reader->ReadPoint(v); }); }
    LayerItemReads& Image(LayerDataItem::Image& v) { return Add([&] { return m_reader->ReadTiledImage(v); }); }
    // An int flag that counts when it is greater than 0.
    LayerItemReads& Positive(bool& v)
    {
        int raw = 0;
        Int(raw);
        // After a failure the flag becomes false and does not keep its earlier value. A stored -1
        // is false here but true in NonZero.
        v = m_ok && raw > 0;
        return *this;
    }
    LayerItemReads& NonZero(bool& v)
    {
        int raw = 0;
        Int(raw);
        v = m_ok && raw != 0;
        return *this;
    }
    LayerItemReads& UNonZero(bool& v)
    {
        unsigned int raw = 0;
        UInt(raw);
        v = m_ok && raw != 0;
        return *this;
    }
    LayerItemReads& Bytes(QByteArray& v)
    {
        // If the count cannot be read, Add skips ReadBytes, so this 0 is not mistaken for an empty
        // array and v keeps what it had.
        int count = 0;
        Int(count);
        return Add([&] { return ReadBytes(count, v); });
    }

    bool Ok() const { return m_ok; }

private:
    // Relies on the short circuit of &&: read() runs only while no earlier read has failed.
    template <class Read>
    LayerItemReads& Add(Read read)
    {
        m_ok = m_ok && read();
        return *this;
    }

    // Grows the array by at most one chunk and fills it before growing again. A count of 2,500,000
    // is read as 1,048,576, then 1,048,576, then 402,848 bytes. A negative count fails before the
    // array is touched, and a count of 0 gives an empty array without reading.
    bool ReadBytes(int count, QByteArray& bytes)
    {
        if (count < 0)
            return false;
        bytes.clear();
        while (bytes.size() < count)
        {
            const int chunk = qMin(kLayerItemReadChunk, count - bytes.size());
            // Kept as an offset and not as a pointer, because resize may move the buffer.
            const int at = bytes.size();
            bytes.resize(at + chunk);
            if (m_reader->ReadRawData(bytes.data() + at, chunk) != chunk)
            {
                // The data ended early: the part already read is dropped, so no caller sees half
                // of it.
                bytes.clear();
                return false;
            }
        }
        return true;
    }

    IReader* m_reader;
    bool m_ok = true;
};

// The order and width of these values are the format. Nothing is tagged, so a value added or moved
// here must change in LayerItemReadRaster too, or the reads after it go out of step. Both images
// are written whatever hasMask says. A text record begins with the same run.
void LayerItemWriteRaster(LayerItemWrites& w, const LayerDataItem& item)
{
    w.String(item.name)
        .Point(item.layerPosition)
        .Image(item.layerImage)
        .Point(item.maskPosition)
        .Image(item.maskImage)
        .UInt(item.blendMode)
        .Double(item.opacity)
        .Flag(item.visible)
        .Flag(item.hasMask)
        .Flag(item.maskLinked)
        .Flag(item.maskEnabled)
        .UInt(item.spare)
        .Flag(item.maskType);
}

// Mirrors LayerItemWriteRaster value by value. The linked flag is read with NonZero and the others
// with Positive, so a stored -1 reads as linked but not as visible.
void LayerItemReadRaster(LayerItemReads& r, LayerDataItem& item)
{
    r.String(item.name)
        .Point(item.layerPosition)
        .Image(item.layerImage)
        .Point(item.maskPosition)
        .Image(item.maskImage)
        .UInt(item.blendMode)
        .Double(item.opacity)
        .Positive(item.visible)
        .Positive(item.hasMask)
        .NonZero(item.maskLinked)
        .Positive(item.maskEnabled)
        .UInt(item.spare)
        .Positive(item.maskType);
}

// Reduces the font to family, size, weight, bold and italic, and the brush to its colour. Other
// font traits, such as underline, are not kept; an oblique font comes back italic, and a patterned
// brush comes back solid.
void LayerItemWriteText(LayerItemWrites& w, const LayerDataItem& item)
{
    const QColor colour = item.brush.color();
    // A font sized in pixels reports a point size of -1, which the reader leaves out.
    w.String(item.text)
        .String(item.font.family())
        .Int(item.font.pointSize())
        .Int(item.font.weight())
        .UFlag(item.font.bold())
        .UFlag(item.font.style() != QFont::StyleNormal)
        .Int(colour.red())
        .Int(colour.green())
        .Int(colour.blue())
        .Int(colour.alpha())
        .Point(item.textPosition)
        .Int(item.textStyle)
        .UFlag(item.textOrientation)
        .Double(item.bend)
        .Double(item.hDistortion)
        .Double(item.vDistortion);
    // Goes row by row, so the cell at row 2, column 1 is value 2 * 4 + 1 = 9 in the reader's
    // array.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            w.Double(double(item.textTransformation(row, column)));
}

// Font, brush and matrix are collected in locals and reach the item only if the whole run
// succeeded. The text, its position and the distortion values go straight into the item, so a cut
// record can leave those changed.
void LayerItemReadText(LayerItemReads& r, LayerDataItem& item)
{
    QString family;
    int pointSize = 0;
    int weight = 0;
    bool bold = false;
    bool italic = false;
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
    r.String(item.text)
        .String(family)
        .Int(pointSize)
        .Int(weight)
        .UNonZero(bold)
        .UNonZero(italic)
        .Int(red)
        .Int(green)
        .Int(blue)
        .Int(alpha)
        .Point(item.textPosition)
        .Int(item.textStyle)
        .UNonZero(item.textOrientation)
        .Double(item.bend)
        .Double(item.hDistortion)
        .Double(item.vDistortion);
    double values[16] = {};
    for (double& value : values)
        r.Double(value);
    // Skipped reads leave the zeros above in place; building from them would give, for instance, a
    // fully transparent colour.
    if (!r.Ok())
        return;
    QFont font(family);
    // Sizes and weights that a font refuses are left out; the weight is set
    // by the bold flag right after in any case.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    if (weight >= 0 && weight <= 99)
        font.setWeight(weight);
    font.setBold(bold);
    font.setItalic(italic);
    item.font = font;
    item.brush = QBrush(QColor(red, green, blue, alpha), Qt::SolidPattern);
    QMatrix4x4 matrix;
    // The matrix holds floats, so values written from one as doubles lose nothing when narrowed
    // here.
    for (int row = 0; row < 4; ++row)
        matrix.setRow(row, QVector4D(float(values[row * 4]), float(values[row * 4 + 1]), float(values[row * 4 + 2]),
                                     float(values[row * 4 + 3])));
    item.textTransformation = matrix;
}

// Unlike the raster form, the opacity comes before the blend mode and the flags are unsigned. The
// mask values are present only when hasMask is set, which is why that flag is written ahead of
// them.
void LayerItemWriteAdjustment(LayerItemWrites& w, const LayerDataItem& item)
{
    w.String(item.name).Double(item.opacity).UInt(item.blendMode).UFlag(item.hasMask);
    if (item.hasMask)
        w.Image(item.maskImage).UFlag(item.maskEnabled).UFlag(item.maskType).Point(item.maskPosition);
    // A record without its adjustment keeps an empty (not a null) id.
    const QString id = item.adjustment ? item.adjustment->GetAdjustmentUID() : QString(QLatin1String(""));
    // The id stands for the adjustment in the stream, since a pointer means nothing in a later
    // run; LayerItemReadAdjustment looks it up again.
    w.String(id).Bytes(item.sessionData);
}

void LayerItemReadAdjustment(LayerItemReads& r, LayerDataItem& item)
{
    r.String(item.name).Double(item.opacity).UInt(item.blendMode).UNonZero(item.hasMask);
    // Without the flag these values are not in the stream, and reading them would consume the id
    // and the session bytes.
    if (r.Ok() && item.hasMask)
        r.Image(item.maskImage).UNonZero(item.maskEnabled).UNonZero(item.maskType).Point(item.maskPosition);
    QString id;
    r.String(id).Bytes(item.sessionData);
    VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance();
    // An empty id or a missing manager gives a null adjustment but does not fail the read, so the
    // records after this one can still be read. RestoreLayerFromItem refuses such a record later.
    item.adjustment = r.Ok() && manager && !id.isEmpty() ? manager->GetAdjustment(id) : nullptr;
}
} // namespace

// On false the stream may hold part of the record, as later writes go on after a failed one.
bool WriteLayerDataItem(IWriter* writer, const LayerDataItem& item)
{
    if (!writer)
        return false;
    LayerItemWrites w(writer);
    w.UInt(item.index).UInt(unsigned(item.kind));
    switch (item.kind)
    {
    case KLDocumentInterface::RasterLayer:
        LayerItemWriteRaster(w, item);
        break;
    case KLDocumentInterface::TextLayer:
        LayerItemWriteRaster(w, item);
        LayerItemWriteText(w, item);
        break;
    case KLDocumentInterface::AdjustmentLayer:
        LayerItemWriteAdjustment(w, item);
        break;
    // Any other kind is stored as index, kind and merge flag alone. ReadLayerDataItem skips the
    // body in the same way, so the two stay in step.
    default:
        break;
    }
    return w.UFlag(item.mergeFlag).Ok();
}

// Fills the item in place; on false it may be partly overwritten.
bool ReadLayerDataItem(IReader* reader, LayerDataItem& item)
{
    if (!reader)
        return false;
    LayerItemReads r(reader);
    unsigned int kind = 0;
    r.UInt(item.index).UInt(kind);
    item.kind = int(kind);
    // The kind decides how the rest is laid out, so there is no way on without it.
    if (!r.Ok())
        return false;
    switch (item.kind)
    {
    case KLDocumentInterface::RasterLayer:
        LayerItemReadRaster(r, item);
        break;
    case KLDocumentInterface::TextLayer:
        LayerItemReadRaster(r, item);
        LayerItemReadText(r, item);
        break;
    case KLDocumentInterface::AdjustmentLayer:
        LayerItemReadAdjustment(r, item);
        break;
    default:
        break;
    }
    return r.UNonZero(item.mergeFlag).Ok();
}
