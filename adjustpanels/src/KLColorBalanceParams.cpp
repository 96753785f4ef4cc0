/*
 * Keeps the colour balance settings and moves them to and from a QDataStream as eleven integers.
 * The flag comes first, then the tone range, then three shifts for each colour axis; Write and
 * Read list them in the same order. The tone range counts from 1, with 0 for none, so the default
 * 2 selects array index 1.
 */
#include "KLColorBalanceWidget.h"

#include "private/KLAdjustmentRecordStream.h"

#include <algorithm>

namespace
{
const char* const ColorBalanceLogPath = "src/KLColorBalanceWidget";

QByteArray ColorBalanceTag()
{
    return QByteArrayLiteral("VNColorBalance 1.00000");
}
} // namespace

KLColorBalanceWidget::Params::Params()
    : cyanRed{0, 0, 0}
    , magentaGreen{0, 0, 0}
    , yellowBlue{0, 0, 0}
    , toneRange(2)
    , preserveLuminosity(true)
{
}

KLColorBalanceWidget::Params& KLColorBalanceWidget::Params::operator=(const Params& other)
{
    // Arrays cannot be assigned as a whole, so the three shifts of each axis are copied one by
    // one.
    std::copy(other.cyanRed, other.cyanRed + 3, cyanRed);
    std::copy(other.magentaGreen, other.magentaGreen + 3, magentaGreen);
    std::copy(other.yellowBlue, other.yellowBlue + 3, yellowBlue);
    toneRange = other.toneRange;
    preserveLuminosity = other.preserveLuminosity;
    return *this;
}

bool KLColorBalanceWidget::Params::Write(QDataStream& stream) const
{
    return KLAdjustmentRecordStream::WriteTaggedInts(
        stream, ColorBalanceTag(),
        {preserveLuminosity ? 1 : 0, toneRange, cyanRed[0], cyanRed[1], cyanRed[2], magentaGreen[0], magentaGreen[1],
         magentaGreen[2], yellowBlue[0], yellowBlue[1], yellowBlue[2]});
}

bool KLColorBalanceWidget::Params::Read(QDataStream& stream)
{
    // The flag travels as an integer. Starting from its present value keeps the flag as it is if
    // the read leaves this variable untouched.
    qint32 luminosity = preserveLuminosity ? 1 : 0;
    const bool read = KLAdjustmentRecordStream::ReadTaggedInts(
        stream, ColorBalanceTag(),
        {&luminosity, &toneRange, &cyanRed[0], &cyanRed[1], &cyanRed[2], &magentaGreen[0], &magentaGreen[1],
         &magentaGreen[2], &yellowBlue[0], &yellowBlue[1], &yellowBlue[2]});
    // This and the range check also run after a failed read, so a partly filled record still ends
    // with a usable tone range: 3 stays 3, 7 becomes 0.
    preserveLuminosity = luminosity != 0;
    // The tone range indexes the shift arrays: one they do not have is none.
    if (toneRange < 0 || toneRange > 3)
        toneRange = 0;
    return read;
}

QDataStream& operator>>(QDataStream& stream, KLColorBalanceWidget::Params& params)
{
    return KLAdjustmentRecordStream::ReadOrDefaults(stream, params, ColorBalanceLogPath,
                                                    "Read color balance data error.");
}

QDataStream& operator<<(QDataStream& stream, const KLColorBalanceWidget::Params& params)
{
    return KLAdjustmentRecordStream::WriteOrLog(stream, params, ColorBalanceLogPath,
                                                "Write color balance data error.");
}
