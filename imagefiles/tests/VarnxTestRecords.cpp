/*
 * Builds, for each record kind of the native file, a sample that states the record twice: as bytes
 * packed field by field, and as setter calls that fill a codec with the same values. A builder
 * packs the fields, notes byte offsets on the way and hands the packer to VarnxMakeSample, which
 * appends the CRC and wraps the setters in a factory. One class template puts the record types
 * behind VarnxTestCodec, and its Fields turns a record back into text. File, layer, mask, raster
 * and text records have their CRC over everything before it, the other kinds only over their last
 * field.
 */
#include "VarnxTestRecords.h"

#include "KLPathElementStream.h"
#include "VarnxTestBytes.h"

#include <QtCore/QDataStream>
#include <QtCore/QVariant>

namespace
{
// Adapts one record type to the common codec interface. Record hands out a reference into this
// object, so it is valid only while the codec lives.
template<class RecordType>
class VarnxCodecOf : public VarnxTestCodec
{
public:
    bool Read(QIODevice* device) override { return record.Read(device); }
    VNInternalRecord& Record() override { return record; }
    // Has no generic body: each record type needs its own specialization below, and a type without
    // one fails to link once a codec of it is made.
    QStringList Fields() const override;

    // Public so that the fill functions of the samples can reach the setters of the concrete type;
    // Record gives only the base class.
    RecordType record;
};

// The file header's Read takes a size as well, so the generic body does not fit. This must stand
// before anything that would instantiate the generic Read for this type.
template<>
bool VarnxCodecOf<VNInternalFileHeader>::Read(QIODevice* device)
{
    // The size counts the CRC too: 2 for the version, 80 for the ten sizes and offsets, 12 for
    // width, height and resolution, 8 for the records offset and 4 for the CRC make 106.
    return record.Read(device, 106);
}

// Formats one entry of a Fields list. An 8-bit or 16-bit integer is promoted to int on its way
// into the QVariant, so it prints as a number and not as a character.
QString VarnxField(const char* name, const QVariant& value)
{
    // Both arguments go into a single arg call, so a value that itself contains "%1" or "%2" is
    // kept as it is and not substituted again.
    return QStringLiteral("%1=%2").arg(QLatin1String(name), value.toString());
}

// Lists the fields in the order in which they are packed, with the CRC last, as the other
// specializations do. A difference between two lists therefore points at the place in the record.
template<>
QStringList VarnxCodecOf<VNInternalFileHeader>::Fields() const
{
    const VNInternalFileHeader& r = record;
    return {VarnxField("version", r.GetVersion()),
            VarnxField("iccSize", r.GetICCSize()),
            VarnxField("iccOffset", r.GetICCOffset()),
            VarnxField("exifSize", r.GetEXIFSize()),
            VarnxField("exifOffset", r.GetEXIFOffset()),
            VarnxField("iptcSize", r.GetIPTCSize()),
            VarnxField("iptcOffset", r.GetIPTCOffset()),
            VarnxField("thumbnailSize", r.GetThumbnailSize()),
            VarnxField("thumbnailOffset", r.GetThumbnailOffset()),
            VarnxField("styleSize", r.GetStyleSize()),
            VarnxField("styleOffset", r.GetStyleOffset()),
            VarnxField("width", r.GetWidth()),
            VarnxField("height", r.GetHeight()),
            VarnxField("resolution", r.GetResolution()),
            VarnxField("recordsOffset", r.GetRecordsOffset()),
            VarnxField("crc", r.GetCRC())};
}

template<>
QStringList VarnxCodecOf<VNInternalLayerHeader>::Fields() const
{
    const VNInternalLayerHeader& r = record;
    return {VarnxField("kind", r.GetKind()),
            VarnxField("maskRecordSize", r.GetMaskRecordSize()),
            VarnxField("maskRecordOffset", r.GetMaskRecordOffset()),
            VarnxField("contentRecordSize", r.GetContentRecordSize()),
            VarnxField("contentRecordOffset", r.GetContentRecordOffset()),
            VarnxField("payloadSize", r.GetPayloadSize()),
            VarnxField("name", r.GetName()),
            VarnxField("opacity", r.GetOpacity()),
            VarnxField("blendMode", r.GetBlendMode()),
            VarnxField("lockFlags", r.GetLockFlags()),
            VarnxField("visible", r.GetVisible()),
            VarnxField("crc", r.GetCRC())};
}

template<>
QStringList VarnxCodecOf<VNInternalMaskHeader>::Fields() const
{
    const VNInternalMaskHeader& r = record;
    return {VarnxField("type", r.GetType()),
            VarnxField("enabled", r.GetEnabled()),
            VarnxField("linked", r.GetLinked()),
            VarnxField("x", r.GetX()),
            VarnxField("y", r.GetY()),
            VarnxField("dataSize", r.GetDataSize()),
            VarnxField("dataOffset", r.GetDataOffset()),
            VarnxField("crc", r.GetCRC())};
}

template<>
QStringList VarnxCodecOf<VNInternalChannelHeader>::Fields() const
{
    const VNInternalChannelHeader& r = record;
    return {VarnxField("x", r.GetX()),
            VarnxField("y", r.GetY()),
            VarnxField("name", r.GetName()),
            VarnxField("dataSize", r.GetDataSize()),
            VarnxField("dataOffset", r.GetDataOffset()),
            VarnxField("payloadSize", r.GetPayloadSize()),
            VarnxField("crc", r.GetCRC())};
}

template<>
QStringList VarnxCodecOf<VNInternalRasterHeader>::Fields() const
{
    const VNInternalRasterHeader& r = record;
    return {VarnxField("x", r.GetX()),
            VarnxField("y", r.GetY()),
            VarnxField("dataSize", r.GetDataSize()),
            VarnxField("dataOffset", r.GetDataOffset()),
            VarnxField("crc", r.GetCRC())};
}

// The plain fields go into the list first; the sixteen matrix values follow in a loop, since their
// names are made from an index, and the fields packed after the matrix are added last.
template<>
QStringList VarnxCodecOf<VNInternalTextHeader>::Fields() const
{
    const VNInternalTextHeader& r = record;
    QStringList fields{VarnxField("x", r.GetX()),
                       VarnxField("y", r.GetY()),
                       VarnxField("family", r.GetFontFamily()),
                       VarnxField("fontFlags", r.GetFontFlags()),
                       VarnxField("fontWeight", r.GetFontWeight()),
                       VarnxField("pointSize", r.GetPointSize()),
                       VarnxField("renderMode", r.GetRenderMode()),
                       VarnxField("color", r.GetColor()),
                       VarnxField("warpStyle", r.GetWarpStyle()),
                       VarnxField("warpOrientation", r.GetWarpOrientation()),
                       VarnxField("bend", r.GetBend()),
                       VarnxField("hDistortion", r.GetHDistortion()),
                       VarnxField("vDistortion", r.GetVDistortion()),
                       VarnxField("text", r.GetText())};
    // copyDataTo writes row after row, so m0 to m3 are the first row and m4 starts the second.
    // This is the order the sample packs; constData would give columns instead.
    float values[16];
    r.GetTransformation().copyDataTo(values);
    // The name made by qPrintable is a temporary that lasts until the end of the statement, long
    // enough because VarnxField copies it into its result.
    for (int i = 0; i < 16; ++i)
        fields.append(VarnxField(qPrintable(QStringLiteral("m%1").arg(i)), double(values[i])));
    fields << VarnxField("textX", r.GetTextX()) << VarnxField("textY", r.GetTextY()) << VarnxField("crc", r.GetCRC());
    return fields;
}

// Parameters are arbitrary bytes, which a direct conversion to text could garble or merge, so they
// are shown in hex: the bytes 1, 8, 15 become "01080f".
template<>
QStringList VarnxCodecOf<VNInternalAdjustmentHeader>::Fields() const
{
    const VNInternalAdjustmentHeader& r = record;
    return {VarnxField("id", r.GetAdjustmentID()),
            VarnxField("parameters", r.GetParameters().toHex()),
            VarnxField("crc", r.GetCRC())};
}

// The path data is shown in hex for the same reason: zero bytes stay visible and two different
// arrays never give the same text.
template<>
QStringList VarnxCodecOf<VNInternalPathHeader>::Fields() const
{
    const VNInternalPathHeader& r = record;
    return {VarnxField("data", r.GetPathData().toHex()),
            VarnxField("name", r.GetName()),
            VarnxField("trailingSize", r.GetTrailingSize()),
            VarnxField("crc", r.GetCRC())};
}

// The sample data appears as two hex digits per byte, so a list also shows a wrong length: 39
// bytes give 78 digits.
template<>
QStringList VarnxCodecOf<VNInternalSamplesHeader>::Fields() const
{
    const VNInternalSamplesHeader& r = record;
    return {VarnxField("data", r.GetSamplesData().toHex()),
            VarnxField("reserved", r.GetReserved()),
            VarnxField("crc", r.GetCRC())};
}

template<>
QStringList VarnxCodecOf<VNInternalSelectionHeader>::Fields() const
{
    const VNInternalSelectionHeader& r = record;
    return {VarnxField("x", r.GetX()),
            VarnxField("y", r.GetY()),
            VarnxField("dataSize", r.GetDataSize()),
            VarnxField("dataOffset", r.GetDataOffset()),
            VarnxField("payloadSize", r.GetPayloadSize()),
            VarnxField("crc", r.GetCRC())};
}

// The sample of one kind: the packed bytes end with the CRC of [from, to);
// fill sets the same values on a new codec.
template<class RecordType, class Fill>
VarnxTestSample VarnxMakeSample(const char* kind, const QString& label, VarnxTestPacker& packer, int from, int to,
                                const QList<int>& counts, Fill fill)
{
    // The CRC is appended before the bytes are taken, so golden includes it. Callers pass p.Size()
    // as the end of the range, and that is evaluated before this call, so the range stops short of
    // the CRC itself.
    packer.Crc(from, to);
    VarnxTestSample sample;
    sample.label = label;
    sample.kind = QLatin1String(kind);
    sample.golden = packer.Bytes();
    sample.coveredFrom = from;
    sample.coveredTo = to;
    sample.countOffsets = counts;
    // The fill function is copied into the sample together with the values it captured, so a
    // sample outlives the caller's value struct. Each call makes a separate codec, and changing
    // one leaves the next one untouched.
    sample.filled = [fill]() -> std::unique_ptr<VarnxTestCodec> {
        auto codec = std::make_unique<VarnxCodecOf<RecordType>>();
        fill(codec->record);
        return codec;
    };
    // Shares the template argument with filled, so both factories always give the same kind of
    // codec.
    sample.empty = []() -> std::unique_ptr<VarnxTestCodec> { return std::make_unique<VarnxCodecOf<RecordType>>(); };
    return sample;
}
} // namespace

// The order of the packer calls is the record's layout, while the setters go by name. A field that
// the codec puts in the wrong place or width therefore shows up against golden.
VarnxTestSample VarnxTestFileHeaderSample(const QString& label, const VarnxTestFileHeaderValues& v)
{
    VarnxTestPacker p;
    p.U16(v.version).U64(v.iccSize).U64(v.iccOffset).U64(v.exifSize).U64(v.exifOffset).U64(v.iptcSize);
    p.U64(v.iptcOffset).U64(v.thumbnailSize).U64(v.thumbnailOffset).U64(v.styleSize).U64(v.styleOffset);
    p.U32(v.width).U32(v.height).U32(v.resolution).U64(v.recordsOffset);
    // Covers bytes 0 to 101; with the CRC golden has the 106 bytes that Read announces. There is
    // no string in the record, hence no count offsets.
    return VarnxMakeSample<VNInternalFileHeader>("file", label, p, 0, p.Size(), {}, [v](VNInternalFileHeader& r) {
        r.SetVersion(v.version);
        r.SetICCSize(v.iccSize);
        r.SetICCOffset(v.iccOffset);
        r.SetEXIFSize(v.exifSize);
        r.SetEXIFOffset(v.exifOffset);
        r.SetIPTCSize(v.iptcSize);
        r.SetIPTCOffset(v.iptcOffset);
        r.SetThumbnailSize(v.thumbnailSize);
        r.SetThumbnailOffset(v.thumbnailOffset);
        r.SetStyleSize(v.styleSize);
        r.SetStyleOffset(v.styleOffset);
        r.SetWidth(v.width);
        r.SetHeight(v.height);
        r.SetResolution(v.resolution);
        r.SetRecordsOffset(v.recordsOffset);
    });
}

VarnxTestSample VarnxTestLayerSample(const QString& label, const VarnxTestLayerValues& v)
{
    VarnxTestPacker p;
    p.U16(v.kind).U64(v.maskRecordSize).U64(v.maskRecordOffset).U64(v.contentRecordSize);
    p.U64(v.contentRecordOffset).U64(v.payloadSize);
    // The name's byte count starts at 42, after 2 bytes of kind and five 8-byte sizes and offsets.
    // The offset has to be taken before Str moves the end on.
    const int nameCount = p.Size();
    p.Str(v.name).F64(v.opacity).U16(v.blendMode).U16(v.lockFlags).U8(v.visible);
    return VarnxMakeSample<VNInternalLayerHeader>("layer", label, p, 0, p.Size(), {nameCount}, [v](VNInternalLayerHeader& r) {
        r.SetKind(v.kind);
        r.SetMaskRecordSize(v.maskRecordSize);
        r.SetMaskRecordOffset(v.maskRecordOffset);
        r.SetContentRecordSize(v.contentRecordSize);
        r.SetContentRecordOffset(v.contentRecordOffset);
        r.SetPayloadSize(v.payloadSize);
        // The packer takes the name as raw UTF-8 and the codec gets it decoded, so v.name must be
        // valid UTF-8; otherwise the decoding replaces bytes and the two sides hold different
        // names.
        r.SetName(QString::fromUtf8(v.name));
        r.SetOpacity(v.opacity);
        r.SetBlendMode(v.blendMode);
        r.SetLockFlags(v.lockFlags);
        r.SetVisible(v.visible);
    });
}

// All fields have a fixed width: 2 + 1 + 1 + 4 + 4 + 8 + 8 = 28 covered bytes, and 32 with the
// CRC.
VarnxTestSample VarnxTestMaskSample(const QString& label, const VarnxTestMaskValues& v)
{
    VarnxTestPacker p;
    p.U16(v.type).U8(v.enabled).U8(v.linked).I32(v.x).I32(v.y).U64(v.dataSize).U64(v.dataOffset);
    return VarnxMakeSample<VNInternalMaskHeader>("mask", label, p, 0, p.Size(), {}, [v](VNInternalMaskHeader& r) {
        r.SetType(v.type);
        r.SetEnabled(v.enabled);
        r.SetLinked(v.linked);
        r.SetX(v.x);
        r.SetY(v.y);
        r.SetDataSize(v.dataSize);
        r.SetDataOffset(v.dataOffset);
    });
}

// The CRC covers the payload size alone, so position, name, data size and data offset can change
// without changing it.
VarnxTestSample VarnxTestChannelSample(const QString& label, const VarnxTestChannelValues& v)
{
    VarnxTestPacker p;
    p.I32(v.x).I32(v.y);
    const int nameCount = p.Size();
    p.Str(v.name).U64(v.dataSize).U64(v.dataOffset);
    // The start of the covered range moves with the length of the name: 8 bytes of position, 4 of
    // count, the name and 16 for data size and offset. An 8-byte name gives 36, and the range is
    // [36, 44).
    const int payload = p.Size();
    p.U64(v.payloadSize);
    return VarnxMakeSample<VNInternalChannelHeader>("channel", label, p, payload, p.Size(), {nameCount},
                                                    [v](VNInternalChannelHeader& r) {
                                                        r.SetX(v.x);
                                                        r.SetY(v.y);
                                                        r.SetName(QString::fromUtf8(v.name));
                                                        r.SetDataSize(v.dataSize);
                                                        r.SetDataOffset(v.dataOffset);
                                                        r.SetPayloadSize(v.payloadSize);
                                                    });
}

// Has the same first four fields as a selection record, but here the CRC covers all 24 bytes of
// them.
VarnxTestSample VarnxTestRasterSample(const QString& label, const VarnxTestRasterValues& v)
{
    VarnxTestPacker p;
    p.I32(v.x).I32(v.y).U64(v.dataSize).U64(v.dataOffset);
    return VarnxMakeSample<VNInternalRasterHeader>("raster", label, p, 0, p.Size(), {}, [v](VNInternalRasterHeader& r) {
        r.SetX(v.x);
        r.SetY(v.y);
        r.SetDataSize(v.dataSize);
        r.SetDataOffset(v.dataOffset);
    });
}

// Two strings stand among fixed fields, so everything after the family, the second count included,
// shifts with the family's length in bytes.
VarnxTestSample VarnxTestTextSample(const QString& label, const VarnxTestTextValues& v)
{
    VarnxTestPacker p;
    p.I32(v.x).I32(v.y);
    const int familyCount = p.Size();
    p.Str(v.family).U16(v.fontFlags).I32(v.fontWeight).I32(v.pointSize).U8(v.renderMode).U32(v.color);
    p.U16(v.warpStyle).U16(v.warpOrientation).F64(v.bend).F64(v.hDistortion).F64(v.vDistortion);
    // With an 8-byte family this is 63: 8 for the position, 4 + 8 for the family and 43 for the
    // fields from the font flags to the vertical distortion.
    const int textCount = p.Size();
    p.Str(v.text);
    float values[16];
    v.transformation.copyDataTo(values);
    // The matrix holds floats but the record stores doubles. The widening is exact, so nothing is
    // rounded here; the sixteen values take 128 bytes.
    for (float value : values)
        p.F64(double(value));
    p.I32(v.textX).I32(v.textY);
    return VarnxMakeSample<VNInternalTextHeader>("text", label, p, 0, p.Size(), {familyCount, textCount},
                                                 [v](VNInternalTextHeader& r) {
                                                     r.SetX(v.x);
                                                     r.SetY(v.y);
                                                     r.SetFontFamily(QString::fromUtf8(v.family));
                                                     r.SetFontFlags(v.fontFlags);
                                                     r.SetFontWeight(v.fontWeight);
                                                     r.SetPointSize(v.pointSize);
                                                     r.SetRenderMode(v.renderMode);
                                                     r.SetColor(v.color);
                                                     r.SetWarpStyle(v.warpStyle);
                                                     r.SetWarpOrientation(v.warpOrientation);
                                                     r.SetBend(v.bend);
                                                     r.SetHDistortion(v.hDistortion);
                                                     r.SetVDistortion(v.vDistortion);
                                                     r.SetText(QString::fromUtf8(v.text));
                                                     r.SetTransformation(v.transformation);
                                                     r.SetTextX(v.textX);
                                                     r.SetTextY(v.textY);
                                                 });
}

// The record opens with a string, so the first count is at 0. The CRC covers the parameters
// together with their byte count, but not the id.
VarnxTestSample VarnxTestAdjustmentSample(const QString& label, const VarnxTestAdjustmentValues& v)
{
    VarnxTestPacker p;
    p.Str(v.id);
    // Serves both as the second count offset and as the start of the covered range. A 38-byte id
    // puts it at 42, and 100 parameter bytes then end the range at 146.
    const int parameterCount = p.Size();
    p.Str(v.parameters);
    return VarnxMakeSample<VNInternalAdjustmentHeader>("adjustment", label, p, parameterCount, p.Size(), {0, parameterCount},
                                                       [v](VNInternalAdjustmentHeader& r) {
                                                           r.SetAdjustmentID(QString::fromUtf8(v.id));
                                                           r.SetParameters(v.parameters);
                                                       });
}

// Only the trailing size is covered by the CRC. Path data and name do not affect it, though their
// lengths decide where the covered bytes start.
VarnxTestSample VarnxTestPathSample(const QString& label, const VarnxTestPathValues& v)
{
    VarnxTestPacker p;
    p.Str(v.data);
    const int nameCount = p.Size();
    p.Str(v.name);
    // With 4 bytes of path data and a 7-byte name this is (4 + 4) + (4 + 7) = 19, so the CRC
    // covers [19, 27).
    const int trailing = p.Size();
    p.U64(v.trailingSize);
    return VarnxMakeSample<VNInternalPathHeader>("path", label, p, trailing, p.Size(), {0, nameCount},
                                                 [v](VNInternalPathHeader& r) {
                                                     r.SetPathData(v.data);
                                                     r.SetName(QString::fromUtf8(v.name));
                                                     r.SetTrailingSize(v.trailingSize);
                                                 });
}

// The CRC is taken over the 8 reserved bytes alone; the sample data before them is outside it.
VarnxTestSample VarnxTestSamplesSample(const QString& label, const VarnxTestSamplesValues& v)
{
    VarnxTestPacker p;
    p.Str(v.data);
    // Follows the data and its 4-byte count: 39 bytes of data put it at 43.
    const int reserved = p.Size();
    p.U64(v.reserved);
    return VarnxMakeSample<VNInternalSamplesHeader>("samples", label, p, reserved, p.Size(), {0},
                                                    [v](VNInternalSamplesHeader& r) {
                                                        r.SetSamplesData(v.data);
                                                        r.SetReserved(v.reserved);
                                                    });
}

// With no string in the record the covered range is fixed: the payload size at [24, 32), after 8
// bytes of position and 16 of data size and offset.
VarnxTestSample VarnxTestSelectionSample(const QString& label, const VarnxTestSelectionValues& v)
{
    VarnxTestPacker p;
    p.I32(v.x).I32(v.y).U64(v.dataSize).U64(v.dataOffset);
    const int payload = p.Size();
    p.U64(v.payloadSize);
    return VarnxMakeSample<VNInternalSelectionHeader>("selection", label, p, payload, p.Size(), {},
                                                      [v](VNInternalSelectionHeader& r) {
                                                          r.SetX(v.x);
                                                          r.SetY(v.y);
                                                          r.SetDataSize(v.dataSize);
                                                          r.SetDataOffset(v.dataOffset);
                                                          r.SetPayloadSize(v.payloadSize);
                                                      });
}

// No stream version is set, so the encoding follows the default of the Qt in use. The stream
// writes straight through to the array, which is complete when it is returned.
QByteArray VarnxTestPathData(const KLPath& path)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << path;
    return data;
}

// Values are chosen so that typical mistakes change the result: neighbouring sizes and offsets
// differ, and most 64-bit ones do not fit in 32 bits. The samples come back in a fixed order, file
// header first.
QList<VarnxTestSample> VarnxTestDistinctSamples()
{
    VarnxTestFileHeaderValues file;
    // The ten sizes and offsets carry a running number in both halves, and the records offset goes
    // on with 0xB. Cut to 32 bits, this one would read 1; taken from the neighbouring field it
    // would read 0x200000002.
    file.iccSize = 0x100000001ull;
    file.iccOffset = 0x200000002ull;
    file.exifSize = 0x300000003ull;
    file.exifOffset = 0x400000004ull;
    file.iptcSize = 0x500000005ull;
    file.iptcOffset = 0x600000006ull;
    file.thumbnailSize = 0x700000007ull;
    file.thumbnailOffset = 0x800000008ull;
    file.styleSize = 0x900000009ull;
    file.styleOffset = 0xA0000000Aull;
    // Above 2^31, so a detour through a signed 32-bit integer would turn it negative.
    file.width = 4000000001u;
    file.height = 12;
    file.resolution = 300;
    file.recordsOffset = 0xB0000000Bull;

    VarnxTestLayerValues layer;
    layer.kind = 7;
    // Equals the length of a packed mask record, 28 bytes of fields and 4 of CRC.
    layer.maskRecordSize = 32;
    layer.maskRecordOffset = 0x100000028ull;
    layer.contentRecordSize = 0x100000029ull;
    layer.contentRecordOffset = 0x10000002Aull;
    layer.payloadSize = 0x20000002Bull;
    // Seven characters but eleven bytes in UTF-8, so a count of characters in place of bytes gives
    // a different record.
    layer.name = QStringLiteral("Ébène 層").toUtf8();
    // A sum of powers of two (1/4 + 1/8), so it is stored and printed without rounding.
    layer.opacity = 0.375;
    layer.blendMode = 90;
    layer.lockFlags = 0xB;
    layer.visible = 1;

    VarnxTestMaskValues mask;
    mask.type = 1;
    mask.enabled = 1;
    // Differs from enabled, so exchanging the two one-byte flags is noticed.
    mask.linked = 0;
    mask.x = -10;
    mask.y = 25;
    mask.dataSize = 0x123456789ull;
    mask.dataOffset = 5000;

    VarnxTestChannelValues channel;
    channel.x = -5;
    channel.y = -7;
    channel.name = QStringLiteral("Kanal ä").toUtf8();
    channel.dataSize = 0x100000300ull;
    channel.dataOffset = 17;
    channel.payloadSize = 0x200000001ull;

    VarnxTestRasterValues raster;
    raster.x = -15;
    raster.y = 40;
    raster.dataSize = 0x100000001ull;
    raster.dataOffset = 32;

    VarnxTestTextValues text;
    text.x = -4;
    text.y = -9;
    text.family = QStringLiteral("Dëja Vu").toUtf8();
    text.fontFlags = 3;
    text.fontWeight = 75;
    text.pointSize = -1;
    text.renderMode = 7;
    text.color = 0x80FF0000u;
    text.warpStyle = 1;
    text.warpOrientation = 1;
    text.bend = 0.25;
    text.hDistortion = -0.5;
    text.vDistortion = 0.125;
    text.text = QStringLiteral("Größe ✓").toUtf8();
    // The constructor takes its values row by row. The matrix is not symmetric: a transposed one
    // would have 5 in place of 2 as m1 and 13 in place of 25 as m3.
    text.transformation = QMatrix4x4(1.5f, 2.f, 3.f, 25.f, 5.f, 6.5f, 7.f, 8.f, 9.f, 10.f, 11.25f, 12.f, 13.f, 14.f, 15.f,
                                     16.75f);
    text.textX = -3;
    text.textY = 11;

    VarnxTestAdjustmentValues adjustment;
    adjustment.id = QByteArrayLiteral("{6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E5}");
    // The cast keeps the low 8 bits. As 7 is odd, the 100 values all differ, so a shifted or
    // missing byte shows; one of them is zero (i = 73 gives 512), so the data cannot be treated as
    // a zero-terminated string.
    for (int i = 0; i < 100; ++i)
        adjustment.parameters.append(char(i * 7 + 1));

    VarnxTestPathValues path;
    // The literal macro takes the length from the array, which keeps all four zero bytes. Building
    // the array from a plain char pointer would stop at the first zero and leave it empty.
    path.data = QByteArrayLiteral("\x00\x00\x00\x00");
    path.name = QStringLiteral("Pfad ü").toUtf8();
    path.trailingSize = 0x10000000Aull;

    VarnxTestSamplesValues samples;
    // Counts down from 200 to 162: 39 different bytes, all above 127, so reading them as text
    // would not give them back.
    for (int i = 0; i < 39; ++i)
        samples.data.append(char(200 - i));
    samples.reserved = 0x500000005ull;

    VarnxTestSelectionValues selection;
    selection.x = -3;
    selection.y = 7;
    selection.dataSize = 0x100000010ull;
    selection.dataOffset = 3;
    // The sum of data offset and data size: 3 + 0x100000010 = 0x100000013.
    selection.payloadSize = 0x100000013ull;

    return {VarnxTestFileHeaderSample(QStringLiteral("file header"), file),
            VarnxTestLayerSample(QStringLiteral("layer"), layer),
            VarnxTestMaskSample(QStringLiteral("mask"), mask),
            VarnxTestChannelSample(QStringLiteral("channel"), channel),
            VarnxTestRasterSample(QStringLiteral("raster"), raster),
            VarnxTestTextSample(QStringLiteral("text"), text),
            VarnxTestAdjustmentSample(QStringLiteral("adjustment"), adjustment),
            VarnxTestPathSample(QStringLiteral("path"), path),
            VarnxTestSamplesSample(QStringLiteral("samples"), samples),
            VarnxTestSelectionSample(QStringLiteral("selection"), selection)};
}
