#pragma once
// A whole native file laid out by hand from the records of VarnxTestRecords,
// with every size and offset of the layer blocks filled as the writer lays
// them out; and a walk through a file by the top-level and layer-block
// reading steps, with the codecs, that names what it finds.

#include "VarnxTestRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

class QIODevice;

class VarnxTestFileBuilder
{
public:
    // Bytes between the gap field and the header record (written as the gap).
    void SetGap(const QByteArray& bytes) { m_gap = bytes; }
    void SetCanvas(quint32 width, quint32 height, quint32 resolution);
    void SetMetadata(const QByteArray& thumbnail, const QByteArray& icc, const QByteArray& exif,
                     const QByteArray& iptc, const QByteArray& style);

    // Layer blocks: the layout fields of the layer, raster and mask values are
    // overwritten with the values the layout gives; mask null: no mask.
    void AddRasterLayer(VarnxTestLayerValues layer, VarnxTestRasterValues raster, const QByteArray& data,
                        const VarnxTestMaskValues* mask = nullptr, const QByteArray& maskData = QByteArray());
    void AddTextLayer(VarnxTestLayerValues layer, const VarnxTestTextValues& text,
                      const VarnxTestMaskValues* mask = nullptr, const QByteArray& maskData = QByteArray());
    void AddAdjustmentLayer(VarnxTestLayerValues layer, const VarnxTestAdjustmentValues& adjustment,
                            const VarnxTestMaskValues* mask = nullptr, const QByteArray& maskData = QByteArray());
    // A layer block whose content record size is 0, with payload bytes that
    // hold no layer.
    void AddEmptyLayer(VarnxTestLayerValues layer, const QByteArray& payload);
    // data: the selection's raster data, written directly after the record.
    void AddSelection(VarnxTestSelectionValues selection, const QByteArray& data);
    // data: the channel image data, written directly after the record.
    void AddChannel(VarnxTestChannelValues channel, const QByteArray& data);
    // trailing: bytes after the record that belong to it (its trailing size).
    void AddPath(VarnxTestPathValues path, const QByteArray& trailing = QByteArray());
    void AddSamples(const VarnxTestSamplesValues& samples);
    // A bare block code, such as one that no reader knows.
    void AddBlockCode(quint16 code);

    QByteArray Build() const;

private:
    void AddLayerBlock(VarnxTestLayerValues layer, const QByteArray& content, const QByteArray& data,
                       const VarnxTestMaskValues* mask, const QByteArray& maskData);

    QByteArray m_gap;
    quint32 m_width = 0;
    quint32 m_height = 0;
    quint32 m_resolution = 72;
    QByteArray m_thumbnail, m_icc, m_exif, m_iptc, m_style;
    QByteArray m_blocks;
};

struct VarnxTestWalkResult
{
    // Every record and data part found, in reading order.
    QStringList steps;
    // True when the walk ended by running out of block codes.
    bool complete = false;
    // The device position where the block sequence ended.
    qint64 end = -1;
};

// Walks a file from its first byte; stops at the first record that fails or
// a seek past the end of the device.
VarnxTestWalkResult VarnxTestWalk(QIODevice* device);
