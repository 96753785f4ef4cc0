/*
 * Stores the development parameters as one tagged binary record and reads them back. Serialize
 * writes the tag and then the fields in a fixed sequence, and Restore reads the same sequence,
 * refusing data with another tag or too few bytes. Both prepare their stream alike, so the bytes
 * mean the same on either side.
 */
#include "VNRAWSettingsRecord.h"

#include "KLLog.h"
#include "VNRecordStream.h"

const QString VNRAWSettingsRecord::m_dataHeader = QStringLiteral("VNImageFilesRAWReadProcessor 1.0");

VNRAWSettingsRecord::VNRAWSettingsRecord()
    : m_customRed(1.0)
    , m_customGreen(1.0)
    , m_customBlue(1.0)
    , m_brightness(1.0)
    , m_gammaPower(2.222)
    , m_gammaSlope(4.5)
    , m_whiteBalanceMode(0)
    , m_noiseReduction(false)
    , m_noiseThreshold(100.0)
    , m_aberrations(false)
    , m_aberrationRed(1.0)
    , m_aberrationBlue(1.0)
{
}

QByteArray VNRAWSettingsRecord::Serialize() const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    VNRecordStream::Prepare(stream);
    // Restore reads the fields in exactly this order and with these types, so a field added or
    // moved here must change there too. The two flags go out as 32-bit integers.
    stream << m_dataHeader << m_customRed << m_customGreen << m_customBlue << m_brightness << m_gammaPower
           << m_gammaSlope << m_whiteBalanceMode << m_greyCardRect << qint32(m_noiseReduction ? 1 : 0)
           << m_noiseThreshold << qint32(m_aberrations ? 1 : 0) << m_aberrationRed << m_aberrationBlue;
    return data;
}

bool VNRAWSettingsRecord::Restore(const QByteArray& data)
{
    if (data.isEmpty())
        return false;
    QDataStream stream(data);
    VNRecordStream::Prepare(stream);
    QString tag;
    stream >> tag;
    // Filled in place of this object, so a refused record leaves the current settings untouched.
    VNRAWSettingsRecord read;
    qint32 noiseReduction = 0;
    qint32 aberrations = 0;
    if (stream.status() == QDataStream::Ok && tag == m_dataHeader)
    {
        stream >> read.m_customRed >> read.m_customGreen >> read.m_customBlue >> read.m_brightness
            >> read.m_gammaPower >> read.m_gammaSlope >> read.m_whiteBalanceMode >> read.m_greyCardRect
            >> noiseReduction >> read.m_noiseThreshold >> aberrations >> read.m_aberrationRed
            >> read.m_aberrationBlue;
    }
    // A record cut short would bring zeros into the development (a gamma
    // power of 0 among them): it is refused like a foreign one.
    if (tag != m_dataHeader || stream.status() != QDataStream::Ok)
    {
        KL_LOG_ERROR("src\\VNRAWSettingsRecord", QStringLiteral("Unpack data error."));
        return false;
    }
    // Any non-zero integer counts as true.
    read.m_noiseReduction = noiseReduction != 0;
    read.m_aberrations = aberrations != 0;
    *this = read;
    return true;
}
