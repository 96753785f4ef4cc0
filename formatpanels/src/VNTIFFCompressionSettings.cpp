/*
 * Holds the TIFF writer's options, stores them as a tagged record and turns them into display
 * text. Serialize writes the current layout only, while Restore also accepts an older one, told
 * apart by the tag. Restore starts from the defaults, so empty data or an unknown tag ends with
 * pack bits, RGB 8 bit and no ICC profile.
 */
#include "VNTIFFCompressionSettings.h"

#include "VNRecordStream.h"

#include <QtCore/QObject>

const QString VNTIFFCompressionSettings::m_dataHeader = QStringLiteral("TIFFCompressionSettings 2.000000");
const QString VNTIFFCompressionSettings::m_dataHeader1 = QStringLiteral("TiffCompressWidgetData 1.000000");

VNTIFFCompressionSettings::VNTIFFCompressionSettings()
    : m_compression(1)
    , m_colorSpace(1)
    , m_embedICCProfile(false)
{
}

VNTIFFCompressionSettings::~VNTIFFCompressionSettings() {}

QByteArray VNTIFFCompressionSettings::Serialize() const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    VNRecordStream::Prepare(stream);
    // The current-layout branch of Restore depends on this order.
    stream << m_dataHeader << m_compression << m_colorSpace << m_embedICCProfile;
    return data;
}

void VNTIFFCompressionSettings::Restore(const QByteArray& data)
{
    // The TIFF fallback is the default record.
    *this = VNTIFFCompressionSettings();
    if (data.isEmpty())
        return;
    QDataStream stream(data);
    VNRecordStream::Prepare(stream);
    // The position in this list selects the layout below: 0 is the older tag, 1 the current one.
    // Reordering the list would swap the two branches.
    const int tag = VNRecordStream::ReadOptionTag(stream, {m_dataHeader1, m_dataHeader}, "src\\VNTIFFCompressionWidget");
    if (tag < 0)
        return;
    stream >> m_compression;
    if (tag == 0)
    {
        // The older widget data held a flag here that no longer means anything,
        // and wrote RGB 8 bit only.
        bool dropped = false;
        // Read only to move the stream past the flag, so that the ICC profile value comes next.
        stream >> dropped;
        m_colorSpace = 1;
    }
    else
    {
        stream >> m_colorSpace;
    }
    stream >> m_embedICCProfile;
}

QString VNTIFFCompressionSettings::DecodeCompressionSettings() const
{
    // Both names are inserted in one call, so a percent sign inside a translated name is not taken
    // for a place marker. The defaults give "pack bits, RGB 8 bit".
    return QStringLiteral("%1, %2").arg(GetCompresssionName(), GetColorSpaceName());
}

QString VNTIFFCompressionSettings::GetCompresssionName() const
{
    switch (m_compression)
    {
    case 0:
        return QObject::tr("uncompressed");
    case 1:
        return QObject::tr("pack bits");
    case 2:
        return QObject::tr("LZW");
    default:
        return QObject::tr("unknown");
    }
}

QString VNTIFFCompressionSettings::GetColorSpaceName() const
{
    switch (m_colorSpace)
    {
    case 0:
        return QObject::tr("Greyscale");
    case 1:
        return QObject::tr("RGB 8 bit");
    case 2:
        return QObject::tr("CMYK");
    default:
        return QObject::tr("unknown");
    }
}
