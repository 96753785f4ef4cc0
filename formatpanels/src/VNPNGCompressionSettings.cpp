/*
 * Holds the PNG options, writes them as a tagged binary record and describes them in words.
 * Restore accepts two headers, the one Serialize writes and an older one. Both are followed by the
 * same fields in the same order.
 */
#include "VNPNGCompressionSettings.h"

#include "VNRecordStream.h"

#include <QtCore/QObject>

const QString VNPNGCompressionSettings::m_dataHeader = QStringLiteral("PNGCompressionSettings 2.000000");
const QString VNPNGCompressionSettings::m_dataHeader1 = QStringLiteral("PngCompressWidgetData 1.000000");

VNPNGCompressionSettings::VNPNGCompressionSettings()
    : m_compressionLevel(0)
    , m_interlace(0)
    , m_colorSpace(3)
    , m_embedICCProfile(true)
{
}

VNPNGCompressionSettings::~VNPNGCompressionSettings() {}

QByteArray VNPNGCompressionSettings::Serialize() const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    VNRecordStream::Prepare(stream);
    stream << m_dataHeader << m_compressionLevel << m_embedICCProfile << m_colorSpace << m_interlace;
    return data;
}

// Empty data or an unknown header gives level 1, no interlacing, colour space 3 and the profile
// switched on.
void VNPNGCompressionSettings::Restore(const QByteArray& data)
{
    // The fallback differs from the defaults in its level: 1, not 0.
    *this = VNPNGCompressionSettings();
    m_compressionLevel = 1;
    if (data.isEmpty())
        return;
    QDataStream stream(data);
    VNRecordStream::Prepare(stream);
    // The tag is the position in this list, so the older header must stay first for the test
    // against 0 below.
    const int tag = VNRecordStream::ReadOptionTag(stream, {m_dataHeader1, m_dataHeader}, "src\\VNPNGCompressionWidget");
    if (tag < 0)
        return;
    // The colour space is read from older data too, because the interlace value lies behind it in
    // the stream.
    stream >> m_compressionLevel >> m_embedICCProfile >> m_colorSpace;
    // The older widget data offered no choice of colour space.
    if (tag == 0)
        m_colorSpace = 3;
    stream >> m_interlace;
}

QString VNPNGCompressionSettings::DecodeCompressionSettings() const
{
    // One call fills in both names, so a placeholder-like text in a translation is not replaced.
    // The defaults give "0, Not interlaced, RGB 8 bit + alpha".
    return QStringLiteral("%1, %2, %3").arg(m_compressionLevel).arg(GetInterlaceName(), GetColorSpaceName());
}

QString VNPNGCompressionSettings::GetInterlaceName() const
{
    switch (m_interlace)
    {
    case 0:
        return QObject::tr("Not interlaced");
    case 1:
        return QObject::tr("Interlaced");
    default:
        return QObject::tr("unknown");
    }
}

// The numbers have a gap: 1 reads as unknown, like other unlisted values.
QString VNPNGCompressionSettings::GetColorSpaceName() const
{
    switch (m_colorSpace)
    {
    case 0:
        return QObject::tr("Greyscale");
    case 2:
        return QObject::tr("RGB 8 bit");
    case 3:
        return QObject::tr("RGB 8 bit + alpha");
    default:
        return QObject::tr("unknown");
    }
}
