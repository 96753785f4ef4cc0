#include "KLLevelsWidget.h"

#include "KLToneTable.h"
#include "private/KLAdjustmentRecordStream.h"

#include <QtCore/QDataStream>

namespace
{
const char* const LevelsLogPath = "src/KLLevelsWidget";

QByteArray LevelsTag()
{
    return QByteArrayLiteral("VNLevels 1.00000");
}

// The input block of the stream form: the input levels of the four channels
// (low, high in turn) followed by the four middles. It goes out as four runs
// of three, each run starting two further along, so the low levels of
// channels 1 to 3 appear twice and of the middles only channel 0's.
constexpr int LevelsInputBlock = 12;
constexpr int LevelsInputRuns = 4;
constexpr int LevelsRunLength = 3;

void LevelsToBlock(const KLLevelsWidget::Params& params, qint32 block[LevelsInputBlock])
{
    for (int channel = 0; channel < 4; ++channel)
    {
        block[2 * channel] = params.input[channel][0];
        block[2 * channel + 1] = params.input[channel][1];
        block[8 + channel] = params.middle[channel];
    }
}

void LevelsFromBlock(const qint32 block[LevelsInputBlock], KLLevelsWidget::Params& params)
{
    for (int channel = 0; channel < 4; ++channel)
    {
        params.input[channel][0] = block[2 * channel];
        params.input[channel][1] = block[2 * channel + 1];
        params.middle[channel] = block[8 + channel];
    }
}
} // namespace

KLLevelsWidget::Params::Params()
    : channel(0)
{
    for (int c = 0; c < 4; ++c)
    {
        input[c][0] = 0;
        input[c][1] = 255;
        middle[c] = 128;
        output[c][0] = 0;
        output[c][1] = 255;
        gamma[c] = 1.0;
    }
}

KLLevelsWidget::Params& KLLevelsWidget::Params::operator=(const Params& other)
{
    channel = other.channel;
    for (int c = 0; c < 4; ++c)
    {
        input[c][0] = other.input[c][0];
        input[c][1] = other.input[c][1];
        middle[c] = other.middle[c];
        output[c][0] = other.output[c][0];
        output[c][1] = other.output[c][1];
        gamma[c] = other.gamma[c];
    }
    return *this;
}

bool KLLevelsWidget::Params::Write(QDataStream& stream) const
{
    if (!KLAdjustmentRecordStream::WriteTag(stream, LevelsTag()))
        return false;
    stream << qint32(channel);
    qint32 block[LevelsInputBlock];
    LevelsToBlock(*this, block);
    for (int run = 0; run < LevelsInputRuns; ++run)
        for (int k = 0; k < LevelsRunLength; ++k)
            stream << block[2 * run + k];
    for (int c = 0; c < 4; ++c)
        stream << qint32(output[c][0]) << qint32(output[c][1]);
    for (int c = 0; c < 4; ++c)
        stream << gamma[c];
    return KLAdjustmentRecordStream::IsOk(stream);
}

bool KLLevelsWidget::Params::Read(QDataStream& stream)
{
    if (!KLAdjustmentRecordStream::ReadTag(stream, LevelsTag()))
        return false;
    qint32 value = 0;
    stream >> value;
    channel = value;
    // Read back into the places they were written from: of a repeated low
    // level the later copy stays.
    qint32 block[LevelsInputBlock];
    LevelsToBlock(*this, block);
    for (int run = 0; run < LevelsInputRuns; ++run)
        for (int k = 0; k < LevelsRunLength; ++k)
            stream >> block[2 * run + k];
    LevelsFromBlock(block, *this);
    for (int c = 0; c < 4; ++c)
    {
        stream >> value;
        output[c][0] = value;
        stream >> value;
        output[c][1] = value;
    }
    for (int c = 0; c < 4; ++c)
    {
        stream >> gamma[c];
        middle[c] = MiddleValue(input[c][0], input[c][1], gamma[c]);
    }
    return KLAdjustmentRecordStream::IsOk(stream);
}

int KLLevelsWidget::MiddleValue(int low, int high, double gamma)
{
    // A stored record may hold any gamma and levels: they are taken as the
    // transformation takes them (a NaN gamma as 0.01), so that the integer
    // arithmetic below is defined.
    if (gamma > 9.99)
        gamma = 9.99;
    if (!(gamma > 0.01))
        gamma = 0.01;
    low = KLTone::ClampByte(low);
    high = KLTone::ClampByte(high);
    const int g = int(gamma * 1000);
    const int d = (low + high) / 2;
    if (g > 1000)
        return d + (g - 1000) * (low - d) / 8990;
    return high + (d - high) * (g - 10) / 990;
}

double KLLevelsWidget::ToneValue(int low, int high, int position)
{
    const int d = (low + high) / 2;
    if (position < d)
        return ((low - position) * 8990 / (d - low) + 9990) / 1000.0;
    return ((d - position) * 990 / (high - d) + 1000) / 1000.0;
}

QDataStream& operator>>(QDataStream& stream, KLLevelsWidget::Params& params)
{
    return KLAdjustmentRecordStream::ReadOrDefaults(stream, params, LevelsLogPath, "Read levels data error.");
}

QDataStream& operator<<(QDataStream& stream, const KLLevelsWidget::Params& params)
{
    return KLAdjustmentRecordStream::WriteOrLog(stream, params, LevelsLogPath, "Write levels data error.");
}
