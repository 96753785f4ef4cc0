/*
 * Lays out a native file from hand-made records and walks such a file with the VNInternal codecs.
 * The builder's Add methods append blocks to m_blocks in call order, each a two-byte code and then
 * its record and data; Build puts the signature, header and metadata in front. The walk reads in
 * the same order and adds a step for what it finds. Offsets inside a block count from the end of a
 * record, so both halves must agree on which record that is.
 */
#include "VarnxTestFile.h"

#include "VarnxTestBytes.h"

#include <QtCore/QIODevice>
#include <QtCore/QtEndian>

void VarnxTestFileBuilder::SetCanvas(quint32 width, quint32 height, quint32 resolution)
{
    m_width = width;
    m_height = height;
    m_resolution = resolution;
}

void VarnxTestFileBuilder::SetMetadata(const QByteArray& thumbnail, const QByteArray& icc, const QByteArray& exif,
                                       const QByteArray& iptc, const QByteArray& style)
{
    m_thumbnail = thumbnail;
    m_icc = icc;
    m_exif = exif;
    m_iptc = iptc;
    m_style = style;
}

// Writes the layer record and then its payload in the order content record, mask record, data,
// mask data. With sizes 40, 32, 100 and 20, the mask record offset is 40 and the payload size 192.
// The mask's data offset is 100, because it counts from the end of the mask record and has only
// the layer's data to skip.
void VarnxTestFileBuilder::AddLayerBlock(VarnxTestLayerValues layer, const QByteArray& content,
                                         const QByteArray& data, const VarnxTestMaskValues* mask,
                                         const QByteArray& maskData)
{
    QByteArray maskRecord;
    if (mask)
    {
        // Works on a copy, so the caller's mask values stay as they were and can be used for
        // another layer.
        VarnxTestMaskValues values = *mask;
        values.dataSize = quint64(maskData.size());
        values.dataOffset = quint64(data.size());
        maskRecord = VarnxTestMaskSample(QString(), values).golden;
    }
    layer.contentRecordSize = quint64(content.size());
    layer.contentRecordOffset = 0;
    layer.maskRecordSize = quint64(maskRecord.size());
    layer.maskRecordOffset = mask ? quint64(content.size()) : 0;
    layer.payloadSize = quint64(content.size() + maskRecord.size() + data.size() + maskData.size());
    m_blocks += VarnxTestPacker().U16(0).Bytes();
    m_blocks += VarnxTestLayerSample(QString(), layer).golden + content + maskRecord + data + maskData;
}

void VarnxTestFileBuilder::AddRasterLayer(VarnxTestLayerValues layer, VarnxTestRasterValues raster,
                                          const QByteArray& data, const VarnxTestMaskValues* mask,
                                          const QByteArray& maskData)
{
    layer.kind = 0;
    raster.dataSize = quint64(data.size());
    // Counts from the end of the raster record. With a mask, the mask record lies between it and
    // the data, and this relies on that record being 32 bytes long.
    raster.dataOffset = mask ? 32 : 0;
    AddLayerBlock(layer, VarnxTestRasterSample(QString(), raster).golden, data, mask, maskData);
}

void VarnxTestFileBuilder::AddTextLayer(VarnxTestLayerValues layer, const VarnxTestTextValues& text,
                                        const VarnxTestMaskValues* mask, const QByteArray& maskData)
{
    layer.kind = 1;
    // With no layer data, the mask data directly follows the mask record, at offset 0.
    AddLayerBlock(layer, VarnxTestTextSample(QString(), text).golden, QByteArray(), mask, maskData);
}

void VarnxTestFileBuilder::AddAdjustmentLayer(VarnxTestLayerValues layer, const VarnxTestAdjustmentValues& adjustment,
                                              const VarnxTestMaskValues* mask, const QByteArray& maskData)
{
    layer.kind = 2;
    AddLayerBlock(layer, VarnxTestAdjustmentSample(QString(), adjustment).golden, QByteArray(), mask, maskData);
}

// A content record size of 0 makes the walk report "no layer" and skip the payload by its size, so
// the payload may hold any bytes.
void VarnxTestFileBuilder::AddEmptyLayer(VarnxTestLayerValues layer, const QByteArray& payload)
{
    layer.contentRecordSize = 0;
    layer.contentRecordOffset = 0;
    layer.maskRecordSize = 0;
    layer.maskRecordOffset = 0;
    layer.payloadSize = quint64(payload.size());
    m_blocks += VarnxTestPacker().U16(0).Bytes();
    m_blocks += VarnxTestLayerSample(QString(), layer).golden + payload;
}

void VarnxTestFileBuilder::AddSelection(VarnxTestSelectionValues selection, const QByteArray& data)
{
    selection.dataSize = quint64(data.size());
    selection.dataOffset = 0;
    selection.payloadSize = quint64(data.size());
    m_blocks += VarnxTestPacker().U16(1).Bytes() + VarnxTestSelectionSample(QString(), selection).golden + data;
}

void VarnxTestFileBuilder::AddChannel(VarnxTestChannelValues channel, const QByteArray& data)
{
    channel.dataSize = quint64(data.size());
    channel.dataOffset = 0;
    channel.payloadSize = quint64(data.size());
    m_blocks += VarnxTestPacker().U16(2).Bytes() + VarnxTestChannelSample(QString(), channel).golden + data;
}

void VarnxTestFileBuilder::AddPath(VarnxTestPathValues path, const QByteArray& trailing)
{
    // The trailing size is part of the path record, so it must be set before the record's bytes
    // are made.
    path.trailingSize = quint64(trailing.size());
    m_blocks += VarnxTestPacker().U16(3).Bytes() + VarnxTestPathSample(QString(), path).golden + trailing;
}

void VarnxTestFileBuilder::AddSamples(const VarnxTestSamplesValues& samples)
{
    m_blocks += VarnxTestPacker().U16(4).Bytes() + VarnxTestSamplesSample(QString(), samples).golden;
}

// Nothing follows the code, so the next block's code comes right after it. A code that the walk
// knows would make it read the following bytes as that record.
void VarnxTestFileBuilder::AddBlockCode(quint16 code)
{
    m_blocks += VarnxTestPacker().U16(code).Bytes();
}

QByteArray VarnxTestFileBuilder::Build() const
{
    // Offsets from the data origin, in the order thumbnail, ICC, EXIF, IPTC, style.
    const quint64 t = quint64(m_thumbnail.size()), i = quint64(m_icc.size()), e = quint64(m_exif.size());
    const quint64 p = quint64(m_iptc.size()), s = quint64(m_style.size());
    // Each offset is the sum of the sizes before it, counted from the end of the header record.
    // Sizes 10, 20, 5, 3 and 7 give ICC 10, EXIF 30, IPTC 35, style 38 and records 45. An empty
    // part keeps an offset, equal to that of the next part.
    VarnxTestFileHeaderValues header;
    header.thumbnailSize = t;
    header.thumbnailOffset = 0;
    header.iccSize = i;
    header.iccOffset = t;
    header.exifSize = e;
    header.exifOffset = t + i;
    header.iptcSize = p;
    header.iptcOffset = t + i + e;
    header.styleSize = s;
    header.styleOffset = t + i + e + p;
    header.recordsOffset = t + i + e + p + s;
    header.width = m_width;
    header.height = m_height;
    header.resolution = m_resolution;

    VarnxTestPacker file;
    // After the signature come the header record's size, which the walk hands to the header codec,
    // and the gap's size, which it uses to skip the gap.
    file.Raw(QByteArrayLiteral("Varnex")).U64(106).U64(quint64(m_gap.size())).Raw(m_gap);
    file.Raw(VarnxTestFileHeaderSample(QString(), header).golden);
    // This order must match the offsets computed above.
    file.Raw(m_thumbnail).Raw(m_icc).Raw(m_exif).Raw(m_iptc).Raw(m_style).Raw(m_blocks);
    return file.Bytes();
}

namespace
{
// Seeks to base + offset when that lies inside the device.
bool VarnxWalkSeek(QIODevice* device, qint64 base, quint64 offset)
{
    // The base is checked first, so the subtraction cannot go negative. The offset is compared
    // unsigned, before the cast, so a huge one is refused and does not turn into a negative
    // position. An offset that lands exactly on the end is allowed, as the last block's payload
    // ends there.
    if (base < 0 || base > device->size() || offset > quint64(device->size() - base))
        return false;
    return device->seek(base + qint64(offset));
}

// Reads size bytes at base + offset into a step named name.
bool VarnxWalkData(QIODevice* device, qint64 base, quint64 offset, quint64 size, const QString& name,
                   QStringList& steps)
{
    // The size is compared with what is left after the seek, so a data part cut short fails and
    // adds no step.
    if (!VarnxWalkSeek(device, base, offset) || size > quint64(device->size() - device->pos()))
        return false;
    // Latin-1 maps each byte to one character, so any data shows up in the step unchanged in
    // length.
    steps.append(QStringLiteral("%1 %2").arg(name, QString::fromLatin1(device->read(qint64(size)))));
    return true;
}

bool VarnxWalkLayer(QIODevice* device, QStringList& steps)
{
    VNInternalLayerHeader layer;
    if (!layer.Read(device))
        return false;
    // The end of the layer record is the base for the content record, the mask record and the
    // payload's end, so it is kept while the device moves about.
    const qint64 p = device->pos();
    if (layer.GetContentRecordSize() == 0)
    {
        steps.append(QStringLiteral("no layer %1").arg(layer.GetName()));
        return VarnxWalkSeek(device, p, layer.GetPayloadSize());
    }
    if (!VarnxWalkSeek(device, p, layer.GetContentRecordOffset()))
        return false;
    switch (layer.GetKind())
    {
    case quint16(VNInternalLayerKind::Raster):
    {
        VNInternalRasterHeader raster;
        if (!raster.Read(device))
            return false;
        steps.append(QStringLiteral("raster layer %1 at %2,%3").arg(layer.GetName()).arg(raster.GetX()).arg(raster.GetY()));
        // After the raster record is read, the device stands at its end, which is the base for the
        // data offset. The mask below works the same way from its own record.
        if (raster.GetDataSize() != 0
            && !VarnxWalkData(device, device->pos(), raster.GetDataOffset(), raster.GetDataSize(),
                              QStringLiteral("raster data"), steps))
            return false;
        break;
    }
    case quint16(VNInternalLayerKind::Text):
    {
        VNInternalTextHeader text;
        if (!text.Read(device))
            return false;
        steps.append(QStringLiteral("text layer %1: %2").arg(layer.GetName(), text.GetText()));
        break;
    }
    case quint16(VNInternalLayerKind::Adjustment):
    {
        VNInternalAdjustmentHeader adjustment;
        if (!adjustment.Read(device))
            return false;
        steps.append(QStringLiteral("adjustment layer %1: %2").arg(layer.GetName(), adjustment.GetAdjustmentID()));
        break;
    }
    // An unknown layer kind fails the walk, unlike an unknown block code, which is only noted.
    default:
        return false;
    }
    if (layer.GetMaskRecordSize() != 0)
    {
        VNInternalMaskHeader mask;
        if (!VarnxWalkSeek(device, p, layer.GetMaskRecordOffset()) || !mask.Read(device))
            return false;
        if (mask.GetDataSize() != 0
            && !VarnxWalkData(device, device->pos(), mask.GetDataOffset(), mask.GetDataSize(),
                              QStringLiteral("mask data"), steps))
            return false;
    }
    // Reading the parts leaves the device wherever the last one ended; this seek puts it on the
    // next block's code, past any payload bytes not read.
    return VarnxWalkSeek(device, p, layer.GetPayloadSize());
}

bool VarnxWalkSelection(QIODevice* device, QStringList& steps)
{
    VNInternalSelectionHeader selection;
    if (!selection.Read(device))
        return false;
    const qint64 p = device->pos();
    steps.append(QStringLiteral("selection at %1,%2").arg(selection.GetX()).arg(selection.GetY()));
    if (selection.GetDataSize() != 0
        && !VarnxWalkData(device, p, selection.GetDataOffset(), selection.GetDataSize(),
                          QStringLiteral("selection data"), steps))
        return false;
    // Goes on from the payload's end, whether or not the data was read.
    return VarnxWalkSeek(device, p, selection.GetPayloadSize());
}

bool VarnxWalkChannel(QIODevice* device, QStringList& steps)
{
    VNInternalChannelHeader channel;
    if (!channel.Read(device))
        return false;
    const qint64 p = device->pos();
    steps.append(QStringLiteral("channel %1 at %2,%3").arg(channel.GetName()).arg(channel.GetX()).arg(channel.GetY()));
    if (channel.GetDataSize() != 0
        && !VarnxWalkData(device, p, 0, channel.GetDataSize(), QStringLiteral("channel data"), steps))
        return false;
    return VarnxWalkSeek(device, p, channel.GetPayloadSize());
}

bool VarnxWalkPath(QIODevice* device, QStringList& steps)
{
    VNInternalPathHeader path;
    if (!path.Read(device))
        return false;
    steps.append(QStringLiteral("path %1").arg(path.GetName()));
    // The trailing bytes are skipped without a step; only their size has to fit in the device.
    return VarnxWalkSeek(device, device->pos(), path.GetTrailingSize());
}

bool VarnxWalkSamples(QIODevice* device, QStringList& steps)
{
    VNInternalSamplesHeader samples;
    if (!samples.Read(device))
        return false;
    steps.append(QStringLiteral("samples %1").arg(samples.GetSamplesData().size()));
    return true;
}

bool VarnxWalkBlock(QIODevice* device, quint16 code, QStringList& steps)
{
    switch (code)
    {
    case quint16(VNInternalBlockType::Layer):
        return VarnxWalkLayer(device, steps);
    case quint16(VNInternalBlockType::Selection):
        return VarnxWalkSelection(device, steps);
    case quint16(VNInternalBlockType::Channel):
        return VarnxWalkChannel(device, steps);
    case quint16(VNInternalBlockType::Path):
        return VarnxWalkPath(device, steps);
    case quint16(VNInternalBlockType::Samples):
        return VarnxWalkSamples(device, steps);
    // An unknown code has no size to skip by, so only its two bytes are consumed and the walk
    // reads the next code right behind them.
    default:
        steps.append(QStringLiteral("code %1 passed over").arg(code));
        return true;
    }
}

bool VarnxWalkU64(QIODevice* device, quint64& value)
{
    char bytes[8];
    if (device->read(bytes, 8) != 8)
        return false;
    value = qFromLittleEndian<quint64>(bytes);
    return true;
}
} // namespace

// Reads the signature, the two sizes, the gap, the header, the blocks and last the metadata. Any
// failure returns the steps gathered so far with complete false, so a test can see how far the
// walk came.
VarnxTestWalkResult VarnxTestWalk(QIODevice* device)
{
    VarnxTestWalkResult result;
    QStringList& steps = result.steps;
    const QByteArray signature = VNInternalSignature();
    if (device->read(signature.size()) != signature)
        return result;
    quint64 headerSize = 0, gap = 0;
    if (!VarnxWalkU64(device, headerSize) || !VarnxWalkU64(device, gap) || !VarnxWalkSeek(device, device->pos(), gap))
        return result;
    VNInternalFileHeader header;
    if (!header.Read(device, headerSize))
        return result;
    // The end of the header record is the origin for the records offset and for the metadata
    // offsets.
    const qint64 origin = device->pos();
    steps.append(QStringLiteral("canvas %1x%2").arg(header.GetWidth()).arg(header.GetHeight()));
    if (!VarnxWalkSeek(device, origin, header.GetRecordsOffset()))
        return result;
    for (;;)
    {
        char code[2];
        // Running out of codes is the normal end of the sequence, as no block count or end mark is
        // read. A block that fails returns from inside the loop instead and leaves end at -1.
        if (device->read(code, 2) != 2)
            break;
        if (!VarnxWalkBlock(device, qFromLittleEndian<quint16>(code), steps))
            return result;
    }
    // Must be taken before the metadata is read, since those seeks go back to the front of the
    // file.
    result.end = device->pos();
    const QList<QPair<QString, QPair<quint64, quint64>>> metadata{
        {QStringLiteral("thumbnail"), {header.GetThumbnailOffset(), header.GetThumbnailSize()}},
        {QStringLiteral("icc"), {header.GetICCOffset(), header.GetICCSize()}},
        {QStringLiteral("exif"), {header.GetEXIFOffset(), header.GetEXIFSize()}},
        {QStringLiteral("style"), {header.GetStyleOffset(), header.GetStyleSize()}}};
    for (const auto& block : metadata)
    {
        if (block.second.second != 0
            && !VarnxWalkData(device, origin, block.second.first, block.second.second, block.first, steps))
            return result;
    }
    // Reached only when the metadata could be read as well: a part that reaches past the device
    // leaves complete false although end is already set.
    result.complete = true;
    return result;
}
