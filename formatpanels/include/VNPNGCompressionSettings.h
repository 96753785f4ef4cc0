#pragma once
// The options with which a PNG file is written, and their stored form: a
// big-endian stream behind the tag m_dataHeader (the older tag m_dataHeader1
// is still read).

#include "formatpanels_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct FORMATPANELS_EXPORT VNPNGCompressionSettings
{
    VNPNGCompressionSettings();
    ~VNPNGCompressionSettings();

    // The version 2 tag, then level, ICC flag, colour space, interlace.
    QByteArray Serialize() const;
    // Overwrites every field. Empty bytes give the fallback record (level 1); a
    // foreign tag gives it too, with a log line; a version 1 stream's colour
    // space becomes 3; fields past the end read as 0 or false.
    void Restore(const QByteArray& data);
    // "1, Not interlaced, RGB 8 bit + alpha".
    QString DecodeCompressionSettings() const;

    // zlib level, 0 largest file .. 9 smallest.
    qint32 m_compressionLevel;
    // 0 not interlaced, 1 interlaced.
    qint32 m_interlace;
    // 0 greyscale, 2 RGB 8 bit, 3 RGB 8 bit with alpha.
    qint32 m_colorSpace;
    bool m_embedICCProfile;

    static const QString m_dataHeader;
    static const QString m_dataHeader1;

private:
    QString GetInterlaceName() const;
    QString GetColorSpaceName() const;
};
