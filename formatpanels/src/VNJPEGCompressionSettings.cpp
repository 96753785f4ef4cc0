/*
 * Holds the JPEG options and turns them into a tagged binary record, back from one, or into a
 * short text. Serialize and Restore must keep the same field order, because the stream carries no
 * field names.
 */
#include "VNJPEGCompressionSettings.h"

#include "VNRecordStream.h"

#include <QtCore/QObject>

const QString VNJPEGCompressionSettings::m_dataHeader = QStringLiteral("JpegCompressWidgetData 1.000000");

VNJPEGCompressionSettings::VNJPEGCompressionSettings()
    : m_quality(75)
    , m_reserved(0)
    , m_dctMethod(3)
    , m_progressive(false)
    , m_optimizeHuffman(false)
{
}

VNJPEGCompressionSettings::~VNJPEGCompressionSettings() {}

QByteArray VNJPEGCompressionSettings::Serialize() const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    VNRecordStream::Prepare(stream);
    stream << m_dataHeader << m_quality << m_reserved << m_progressive << m_optimizeHuffman << m_dctMethod;
    return data;
}

void VNJPEGCompressionSettings::Restore(const QByteArray& data)
{
    // The JPEG fallback is the default record.
    *this = VNJPEGCompressionSettings();
    if (data.isEmpty())
        return;
    QDataStream stream(data);
    VNRecordStream::Prepare(stream);
    // A record with another header is read no further and leaves quality 75, method 3 and both
    // switches off.
    if (VNRecordStream::ReadOptionTag(stream, {m_dataHeader}, "src\\VNJPEGCompressionWidget") < 0)
        return;
    stream >> m_quality >> m_reserved >> m_progressive >> m_optimizeHuffman >> m_dctMethod;
}

// The defaults give "75%, fastest"; progressive with method 1 gives "75%, Progressive, ifast".
QString VNJPEGCompressionSettings::DecodeCompressionSettings() const
{
    QString text = QStringLiteral("%1%").arg(m_quality);
    if (m_progressive)
        text += QStringLiteral(", %1").arg(QObject::tr("Progressive"));
    // The method words are the encoder's names and stay untranslated; an
    // unlisted method is summarised as the fastest one.
    static const char* const methods[] = {"islow", "ifast", "float"};
    // Guards the table index, since a restored record can hold any number here.
    const bool listed = m_dctMethod >= 0 && m_dctMethod < 3;
    return text + QStringLiteral(", %1").arg(QLatin1String(listed ? methods[m_dctMethod] : "fastest"));
}
