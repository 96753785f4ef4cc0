#pragma once
// The records of the native file as the tests know them: for each kind, a
// sample holding the bytes a record must have (packed by hand, CRC by zlib)
// beside a codec filled with the same values, which bytes its CRC covers and
// where its byte counts stand. The whole-file layout and the native reader's
// tests build on these too.

#include "KLPathElement.h"
#include "VarnexFileFormat/VNInternalFormat.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QStringList>
#include <QtGui/QMatrix4x4>

#include <functional>
#include <memory>

// One codec of any kind behind one interface.
class VarnxTestCodec
{
public:
    virtual ~VarnxTestCodec() = default;
    // The file header is read with its announced size, 106.
    virtual bool Read(QIODevice* device) = 0;
    virtual VNInternalRecord& Record() = 0;
    // "name=value" for every field, read through the getters, CRC included.
    virtual QStringList Fields() const = 0;
};

struct VarnxTestSample
{
    QString label;
    // The word of the record's messages: "Read <kind> header error.".
    QString kind;
    // The record's bytes with the CRC that zlib gives for the covered bytes.
    QByteArray golden;
    // The bytes the CRC covers: [coveredFrom, coveredTo).
    int coveredFrom = 0;
    int coveredTo = 0;
    // Where each u32 byte count starts.
    QList<int> countOffsets;
    // A codec holding the same values; its CRC is left 0 for UpdateCRC.
    std::function<std::unique_ptr<VarnxTestCodec>()> filled;
    // A new codec of the same kind.
    std::function<std::unique_ptr<VarnxTestCodec>()> empty;
};

struct VarnxTestFileHeaderValues
{
    quint16 version = 1;
    quint64 iccSize = 0, iccOffset = 0, exifSize = 0, exifOffset = 0, iptcSize = 0, iptcOffset = 0;
    quint64 thumbnailSize = 0, thumbnailOffset = 0, styleSize = 0, styleOffset = 0;
    quint32 width = 0, height = 0, resolution = 0;
    quint64 recordsOffset = 0;
};

struct VarnxTestLayerValues
{
    quint16 kind = 0;
    quint64 maskRecordSize = 0, maskRecordOffset = 0, contentRecordSize = 0, contentRecordOffset = 0, payloadSize = 0;
    QByteArray name;
    double opacity = 1.0;
    quint16 blendMode = 0, lockFlags = 0;
    quint8 visible = 1;
};

struct VarnxTestMaskValues
{
    quint16 type = 0;
    quint8 enabled = 1, linked = 1;
    qint32 x = 0, y = 0;
    quint64 dataSize = 0, dataOffset = 0;
};

struct VarnxTestChannelValues
{
    qint32 x = 0, y = 0;
    QByteArray name;
    quint64 dataSize = 0, dataOffset = 0, payloadSize = 0;
};

struct VarnxTestRasterValues
{
    qint32 x = 0, y = 0;
    quint64 dataSize = 0, dataOffset = 0;
};

struct VarnxTestTextValues
{
    qint32 x = 0, y = 0;
    QByteArray family;
    quint16 fontFlags = 0;
    qint32 fontWeight = 50, pointSize = 12;
    quint8 renderMode = 1;
    quint32 color = 0xFF000000u;
    quint16 warpStyle = 0, warpOrientation = 0;
    double bend = 0.0, hDistortion = 0.0, vDistortion = 0.0;
    QByteArray text;
    // Stored row after row; values a float holds exactly.
    QMatrix4x4 transformation;
    qint32 textX = 0, textY = 0;
};

struct VarnxTestAdjustmentValues
{
    QByteArray id;
    QByteArray parameters;
};

struct VarnxTestPathValues
{
    QByteArray data;
    QByteArray name;
    quint64 trailingSize = 0;
};

struct VarnxTestSamplesValues
{
    QByteArray data;
    quint64 reserved = 0;
};

struct VarnxTestSelectionValues
{
    qint32 x = 0, y = 0;
    quint64 dataSize = 0, dataOffset = 0, payloadSize = 0;
};

VarnxTestSample VarnxTestFileHeaderSample(const QString& label, const VarnxTestFileHeaderValues& values);
VarnxTestSample VarnxTestLayerSample(const QString& label, const VarnxTestLayerValues& values);
VarnxTestSample VarnxTestMaskSample(const QString& label, const VarnxTestMaskValues& values);
VarnxTestSample VarnxTestChannelSample(const QString& label, const VarnxTestChannelValues& values);
VarnxTestSample VarnxTestRasterSample(const QString& label, const VarnxTestRasterValues& values);
VarnxTestSample VarnxTestTextSample(const QString& label, const VarnxTestTextValues& values);
VarnxTestSample VarnxTestAdjustmentSample(const QString& label, const VarnxTestAdjustmentValues& values);
VarnxTestSample VarnxTestPathSample(const QString& label, const VarnxTestPathValues& values);
VarnxTestSample VarnxTestSamplesSample(const QString& label, const VarnxTestSamplesValues& values);
VarnxTestSample VarnxTestSelectionSample(const QString& label, const VarnxTestSelectionValues& values);

Q_DECLARE_METATYPE(VarnxTestSample)

// One sample of each of the ten kinds, every field set to a value of its own
// (negative positions, sizes above 2^32, names beyond ASCII).
QList<VarnxTestSample> VarnxTestDistinctSamples();

// Path data as the path block stores it: the subpaths through Qt's default
// data stream.
QByteArray VarnxTestPathData(const KLPath& path);
