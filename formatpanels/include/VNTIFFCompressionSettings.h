#pragma once
// The options with which a TIFF file is written, and their stored form: a
// big-endian stream behind the tag m_dataHeader (the older tag m_dataHeader1
// is still read).

#include "formatpanels_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct FORMATPANELS_EXPORT VNTIFFCompressionSettings
{
    VNTIFFCompressionSettings();
    ~VNTIFFCompressionSettings();

    // The version 2 tag, then compression, colour space, ICC flag.
    QByteArray Serialize() const;
    // Overwrites every field. Empty bytes give the fallback record; a foreign
    // tag gives it too, with a log line; a version 1 stream has no colour space
    // and restores RGB 8 bit; fields past the end read as 0 or false.
    void Restore(const QByteArray& data);
    // "pack bits, RGB 8 bit".
    QString DecodeCompressionSettings() const;

    // 0 uncompressed, 1 PackBits, 2 LZW.
    qint32 m_compression;
    // 0 greyscale, 1 RGB 8 bit, 2 CMYK.
    qint32 m_colorSpace;
    bool m_embedICCProfile;

    static const QString m_dataHeader;
    static const QString m_dataHeader1;

private:
    QString GetCompresssionName() const;
    QString GetColorSpaceName() const;
};
