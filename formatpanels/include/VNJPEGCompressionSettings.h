#pragma once
// The options with which a JPEG file is written, and their stored form: a
// big-endian stream behind the tag m_dataHeader.

#include "formatpanels_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct FORMATPANELS_EXPORT VNJPEGCompressionSettings
{
    VNJPEGCompressionSettings();
    ~VNJPEGCompressionSettings();

    // The tag, then quality, reserved, progressive, optimised Huffman, DCT method.
    QByteArray Serialize() const;
    // Overwrites every field. Empty bytes give the fallback record; a foreign
    // tag gives it too, with a log line; fields past the end read as 0 or false.
    void Restore(const QByteArray& data);
    // "75%, fastest", "90%, Progressive, islow".
    QString DecodeCompressionSettings() const;

    qint32 m_quality;
    qint32 m_reserved;
    // 0 integer, 1 fast integer, 2 floating point, 3 fastest; others the encoder's default.
    qint32 m_dctMethod;
    bool m_progressive;
    bool m_optimizeHuffman;

    static const QString m_dataHeader;
};
