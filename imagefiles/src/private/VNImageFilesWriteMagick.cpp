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

void FlattenOntoWhite(Magick::Image& image)
{
    if (!image.matte())
        return;
    Magick::Image paper(Magick::Geometry(image.columns(), image.rows()), Magick::Color("white"));
    paper.composite(image, 0, 0, Magick::OverCompositeOp);
    // Copied back into the image, which keeps its profile and options.
    image.composite(paper, 0, 0, Magick::CopyCompositeOp);
    image.matte(false);
}

MagickCore::MagickBooleanType WriteMonitor(const char*, MagickCore::MagickOffsetType offset,
                                           MagickCore::MagickSizeType extent, void* clientData)
{
    auto* target = static_cast<MonitorTarget*>(clientData);
    if (!target || !target->proxy)
        return MagickCore::MagickTrue;
    if (target->proxy->IsCancelled())
        return MagickCore::MagickFalse;
    if (extent != 0)
    {
        QMutexLocker locker(&target->mutex);
        target->proxy->SetValue(int(qint64(offset) * 70 / qint64(extent) + 30));
    }
    return MagickCore::MagickTrue;
}
} // namespace VNImageFilesWriteMagick
