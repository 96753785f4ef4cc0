#pragma once
// The file header record: format version, the sizes and offsets of the
// metadata blocks (offsets counted from the data origin, the first byte after
// this record), the canvas size, the resolution and where the block sequence
// begins. 106 bytes.

#include "VNInternalRecord.h"

class VNInternalFileHeader : public VNInternalRecord
{
public:
    VNInternalFileHeader();

    // announcedSize: the header record size stored before the record. Any
    // size but 106 and any version but 1 fail without a log line.
    bool Read(QIODevice* device, quint64 announcedSize);
    quint64 GetSize() const override;

    quint16 GetVersion() const { return m_version; }
    void SetVersion(quint16 version) { m_version = version; }
    quint64 GetICCSize() const { return m_iccSize; }
    void SetICCSize(quint64 size) { m_iccSize = size; }
    quint64 GetICCOffset() const { return m_iccOffset; }
    void SetICCOffset(quint64 offset) { m_iccOffset = offset; }
    quint64 GetEXIFSize() const { return m_exifSize; }
    void SetEXIFSize(quint64 size) { m_exifSize = size; }
    quint64 GetEXIFOffset() const { return m_exifOffset; }
    void SetEXIFOffset(quint64 offset) { m_exifOffset = offset; }
    quint64 GetIPTCSize() const { return m_iptcSize; }
    void SetIPTCSize(quint64 size) { m_iptcSize = size; }
    quint64 GetIPTCOffset() const { return m_iptcOffset; }
    void SetIPTCOffset(quint64 offset) { m_iptcOffset = offset; }
    quint64 GetThumbnailSize() const { return m_thumbnailSize; }
    void SetThumbnailSize(quint64 size) { m_thumbnailSize = size; }
    quint64 GetThumbnailOffset() const { return m_thumbnailOffset; }
    void SetThumbnailOffset(quint64 offset) { m_thumbnailOffset = offset; }
    quint64 GetStyleSize() const { return m_styleSize; }
    void SetStyleSize(quint64 size) { m_styleSize = size; }
    quint64 GetStyleOffset() const { return m_styleOffset; }
    void SetStyleOffset(quint64 offset) { m_styleOffset = offset; }
    quint32 GetWidth() const { return m_width; }
    void SetWidth(quint32 width) { m_width = width; }
    quint32 GetHeight() const { return m_height; }
    void SetHeight(quint32 height) { m_height = height; }
    quint32 GetResolution() const { return m_resolution; }
    void SetResolution(quint32 resolution) { m_resolution = resolution; }
    quint64 GetRecordsOffset() const { return m_recordsOffset; }
    void SetRecordsOffset(quint64 offset) { m_recordsOffset = offset; }

protected:
    void PutFields(VNInternalFieldWriter& out) const override;

private:
    quint16 m_version = 1;
    quint64 m_iccSize = 0;
    quint64 m_iccOffset = 0;
    quint64 m_exifSize = 0;
    quint64 m_exifOffset = 0;
    quint64 m_iptcSize = 0;
    quint64 m_iptcOffset = 0;
    quint64 m_thumbnailSize = 0;
    quint64 m_thumbnailOffset = 0;
    quint64 m_styleSize = 0;
    quint64 m_styleOffset = 0;
    quint32 m_width = 0;
    quint32 m_height = 0;
    quint32 m_resolution = 0;
    quint64 m_recordsOffset = 0;
};
