/*
 * Converts a text layer's font, warp settings, text and matrix between members and stored bytes.
 * Family and text are held as UTF-8, and the matrix as 16 doubles although QMatrix4x4 works in
 * floats. Read and PutFields must list the fields in the same order, and the inherited CRC covers
 * everything that PutFields emits.
 */
#include "VNInternalTextHeader.h"

#include "KLLog.h"
#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

namespace
{
// Includes 128 bytes for the 16 matrix doubles, two 4-byte string counts and the 4-byte CRC.
constexpr quint64 TextHeaderFixedSize = 199;
// Readers accept byte counts below these.
constexpr quint32 TextFamilyLimit = 1024;
constexpr quint32 TextTextLimit = 1048576;

// An empty family is not an error: the layer then gets a font without family.
bool TextHeaderAcceptEmptyFamily()
{
    KL_LOG_ERROR("src\\VarnexFileFormat\\VNInternalTextHeader", QStringLiteral("Warning."));
    return true;
}
} // namespace

VNInternalTextHeader::VNInternalTextHeader()
    : VNInternalRecord("text")
{
}

bool VNInternalTextHeader::Read(QIODevice* device)
{
    VNInternalFieldReader in(device);
    quint32 familyCount = 0;
    // The count is read apart from the bytes so that a zero can be logged and accepted; the log
    // line appears only after the count itself was read.
    bool fieldsRead = in.Read(m_x) && in.Read(m_y) && in.ReadCount(familyCount, TextFamilyLimit)
                      && (familyCount != 0 || TextHeaderAcceptEmptyFamily()) && in.ReadBytes(m_fontFamily, familyCount)
                      && in.Read(m_fontFlags) && in.Read(m_fontWeight) && in.Read(m_pointSize)
                      && in.Read(m_renderMode) && in.Read(m_color) && in.Read(m_warpStyle)
                      && in.Read(m_warpOrientation) && in.Read(m_bend) && in.Read(m_hDistortion)
                      && in.Read(m_vDistortion) && in.ReadString(m_text, TextTextLimit);
    // Once a field has failed, the && keeps the remaining rounds from reading the device.
    for (double& value : m_transformation)
        fieldsRead = fieldsRead && in.Read(value);
    return FinishRead(fieldsRead && in.Read(m_textX) && in.Read(m_textY) && in.Read(m_crc));
}

quint64 VNInternalTextHeader::GetSize() const
{
    return TextHeaderFixedSize + quint64(m_fontFamily.size()) + quint64(m_text.size());
}

QString VNInternalTextHeader::GetFontFamily() const
{
    return QString::fromUtf8(m_fontFamily);
}

void VNInternalTextHeader::SetFontFamily(const QString& family)
{
    m_fontFamily = family.toUtf8();
}

QString VNInternalTextHeader::GetText() const
{
    return QString::fromUtf8(m_text);
}

void VNInternalTextHeader::SetText(const QString& text)
{
    m_text = text.toUtf8();
}

QMatrix4x4 VNInternalTextHeader::GetTransformation() const
{
    // The QMatrix4x4 constructor takes its values row by row, so the x translation sits at index
    // 3. Doubles read from a file are rounded to float here.
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(m_transformation[i]);
    return QMatrix4x4(values);
}

void VNInternalTextHeader::SetTransformation(const QMatrix4x4& matrix)
{
    float values[16];
    // copyDataTo writes row by row, which matches the constructor in GetTransformation;
    // constData() would give column order and transpose the stored matrix.
    matrix.copyDataTo(values);
    for (int i = 0; i < 16; ++i)
        m_transformation[i] = double(values[i]);
}

void VNInternalTextHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.Put(m_x)
        .Put(m_y)
        .PutString(m_fontFamily)
        .Put(m_fontFlags)
        .Put(m_fontWeight)
        .Put(m_pointSize)
        .Put(m_renderMode)
        .Put(m_color)
        .Put(m_warpStyle)
        .Put(m_warpOrientation)
        .Put(m_bend)
        .Put(m_hDistortion)
        .Put(m_vDistortion)
        .PutString(m_text);
    for (double value : m_transformation)
        out.Put(value);
    out.Put(m_textX).Put(m_textY);
}

bool VNInternalTextHeader::HasReadableStrings() const
{
    // An empty family passes, as it does in Read. The longest accepted strings are 1023 bytes of
    // family and 1048575 bytes of text.
    return quint32(m_fontFamily.size()) < TextFamilyLimit && quint32(m_text.size()) < TextTextLimit;
}
