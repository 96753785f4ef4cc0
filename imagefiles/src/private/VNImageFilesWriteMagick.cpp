/*
 * Picks an encoder by suffix, turns rows of blue, green, red, alpha bytes into ImageMagick pixels,
 * and passes on the encoder's progress. Both row fillers share one byte scaling and store opacity,
 * which runs against alpha: 0 is opaque. The monitor reaches its MonitorTarget through a bare
 * pointer, so that object must outlive the encoding.
 */
#include "VNImageFilesWriteMagick.h"

#include "VNProgressProxy.h"

namespace VNImageFilesWriteMagick
{
const char* const LogSource = "src\\VNImageFilesWriteProcessor";

namespace
{
// QuantumRange names the quantum type unqualified.
using Quantum = MagickCore::Quantum;

struct WriterCoder
{
    const char* suffix;
    const char* coder;
};

const WriterCoder WriterCoders[] = {
    {"bmp", "BMP"},   {"pbm", "PBM"},  {"pgm", "PGM"},   {"ppm", "PPM"},  {"xbm", "XBM"},  {"xpm", "XPM"},
    {"jpg", "JPEG"},  {"jpeg", "JPEG"}, {"jpe", "JPEG"}, {"png", "PNG"},  {"tiff", "TIFF"}, {"tif", "TIFF"},
};

// ImageMagick's own scaling of a character to a quantum.
constexpr Quantum WriteQuantumOfByte(unsigned char value)
{
    // With 16-bit quanta the factor is 65535 / 255 = 257, so 128 becomes 32896.
    return Quantum(value * (QuantumRange / 255));
}
static_assert(WriteQuantumOfByte(255) == QuantumRange, "a byte scales onto the whole quantum range");
} // namespace

std::string CoderOfSuffix(const QString& lowerSuffix)
{
    for (const WriterCoder& entry : WriterCoders)
        if (lowerSuffix == QLatin1String(entry.suffix))
            return entry.coder;
    return std::string();
}

void FillRow(const unsigned char* bgra, size_t columns, Magick::PixelPacket* pixels)
{
    for (size_t x = 0; x < columns; ++x, bgra += 4)
    {
        Magick::PixelPacket& p = pixels[x];
        p.blue = WriteQuantumOfByte(bgra[0]);
        p.green = WriteQuantumOfByte(bgra[1]);
        p.red = WriteQuantumOfByte(bgra[2]);
        p.opacity = Quantum(QuantumRange - WriteQuantumOfByte(bgra[3]));
    }
}

void FillRowOverWhite(const unsigned char* bgra, size_t columns, Magick::PixelPacket* pixels)
{
    FillRow(bgra, columns, pixels);
    for (size_t x = 0; x < columns; ++x)
    {
        Magick::PixelPacket& p = pixels[x];
        // Skipping opaque pixels keeps their colours exactly as FillRow set them.
        if (p.opacity == 0)
            continue;
        // The over operator's source weight and its rounding to a quantum,
        // over an opaque white backdrop.
        const double weight = 1.0 - QuantumScale * double(p.opacity);
        // The 0.5 rounds to nearest where Quantum is an integer type. With 16-bit quanta, black at
        // alpha 51 has weight 0.2 and becomes 52428; at alpha 0 any colour becomes full white.
        const auto over = [weight](Quantum colour) {
            return Quantum(weight * double(colour) + double(QuantumRange) * (1.0 - weight) + 0.5);
        };
        p.red = over(p.red);
        p.green = over(p.green);
        p.blue = over(p.blue);
        p.opacity = 0;
    }
}

MagickCore::MagickBooleanType WriteMonitor(const char*, MagickCore::MagickOffsetType offset,
                                           MagickCore::MagickSizeType extent, void* clientData)
{
    auto* target = static_cast<MonitorTarget*>(clientData);
    if (!target || !target->proxy)
        return MagickCore::MagickTrue;
    if (target->proxy->IsCancelled())
        return MagickCore::MagickFalse;
    // An extent of 0 would divide by zero, so such a report only checks for a cancel.
    if (extent != 0)
    {
        QMutexLocker locker(&target->mutex);
        // The product is taken in 64 bits and narrowed last: offset 50 of 200 gives 3500 / 200 +
        // 30 = 47.
        target->proxy->SetValue(int(qint64(offset) * 70 / qint64(extent) + 30));
    }
    return MagickCore::MagickTrue;
}
} // namespace VNImageFilesWriteMagick
