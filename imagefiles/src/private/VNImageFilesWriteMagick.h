#pragma once
// The ImageMagick side of the general writer: the coder that a target's
// suffix selects, the transfer of one row of pixels into ImageMagick's
// quanta, and the progress monitor of the encoding.

#include <Magick++.h>

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <string>

class VNProgressProxy;

namespace VNImageFilesWriteMagick
{
// The source unit named in the log lines of the write job.
extern const char* const LogSource;

// The coder of a lower-cased suffix among the writer's twelve ("bmp" gives
// "BMP", "jpe" gives "JPEG", ...); empty for any other suffix. Only this
// table picks a coder: nothing in a file name reaches ImageMagick.
std::string CoderOfSuffix(const QString& lowerSuffix);

// Bytes blue, green, red, alpha of one row into ImageMagick's pixels: each
// byte becomes a quantum as ImageMagick scales characters, and the opacity
// is the quantum range minus alpha's quantum.
void FillRow(const unsigned char* bgra, size_t columns, Magick::PixelPacket* pixels);

// FillRow for a format without transparency (JPEG), which shows transparent
// areas as paper does: each colour composed over white as ImageMagick's over
// operator composes, and every pixel opaque. Opaque pixels get what FillRow
// gives them.
void FillRowOverWhite(const unsigned char* bgra, size_t columns, Magick::PixelPacket* pixels);

// What the monitor of one encoding reports to.
struct MonitorTarget
{
    VNProgressProxy* proxy = nullptr;
    // Some ImageMagick operations report from several threads at once.
    QMutex mutex;
};

// The encoding's progress monitor; its client data is a MonitorTarget. It
// stops the encoder of a cancelled job and maps the encoder's progress onto
// the values 30 to 100.
MagickCore::MagickBooleanType WriteMonitor(const char* text, MagickCore::MagickOffsetType offset,
                                           MagickCore::MagickSizeType extent, void* clientData);
} // namespace VNImageFilesWriteMagick
