#pragma once
// The ImageMagick side of the general reader: which coder a file may use,
// reading its first frame from memory with that coder forced, the progress
// monitor, the pixel transfer and the logging of ImageMagick's exceptions.
// The writer moves its rows in bands as the reader does.

#include <Magick++.h>

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <string>

class VNProgressProxy;

// The pixel transfer relies on ImageMagick's blue, green, red, opacity order.
static_assert(MAGICK_PIXEL_BGRA == 1, "ImageMagick pixels are expected in the order blue, green, red, opacity");

namespace VNImageFilesMagick
{
// The source unit named in the log lines of the read jobs.
extern const char* const LogSource;

// The file's bytes and the coder of the reader's formats that they name.
// Every check and every decode reads these bytes, never the file again: a
// file rewritten meanwhile cannot slip other bytes past the checks.
struct Source
{
    Magick::Blob blob;
    std::string coder;
    // Set by LoadSource when the file kept changing while it was copied.
    bool changing = false;
    // What the user is told of how the bytes are read where the file states
    // something that names nothing (a TIFF Orientation outside 1 to 8,
    // read as 1 so that the picture is shown as stored); empty otherwise.
    QString told;
};

// The coder of the reader's formats whose signature the bytes start with;
// empty for anything else (scripts, vector drawings, other formats).
std::string CoderOf(const char* head, size_t size);
// Copies the bytes of the file that its first picture needs (see
// VNImageFilesFileBytes) and finds its coder; false, logged, when the file
// cannot be read (also when it is no regular file: see
// VNImageFilesReadFile), kept changing while it was read, or is not one of
// the reader's formats or of a BMP header version that is read (see
// VNImageFilesBmpHeader). A TIFF Orientation that names no turn becomes 1 in
// the copy, and told says so. The name is only ever opened here, so no part of it
// can select a coder, a frame or another file.
bool LoadSource(const QString& fileName, Source& source);
// False, logged, for a PSD file that lacks part of what its sections declare
// (cut short, or a length beyond its end), and for a TIFF file whose first
// directory lays out pixels that libtiff would not take from the file's bytes
// (see TiffLayoutFault): ImageMagick would decode either without a word into
// a picture the file never held.
bool IsWhole(const QString& fileName, const Source& source);
// Ping of the first frame only, with the source's coder forced.
void PingFirstFrame(Magick::Image& image, const Source& source);
// Read of the first frame only, with the source's coder forced, run as
// RunStep runs a step. The text of the first warning that the picture is
// not what the file holds (a file cut short, corrupt or failing compressed
// data, a PNG chunk that fails its CRC other than one that changes nothing
// shown, a tag that its pixels depend on lost) is kept in damage, when it is
// still empty; warnings about metadata only reach the log. A PNG's profile comes with the picture
// whatever it is, also one of the common sRGB profiles that the coder would
// keep back. A TIFF file is read through a stream over a sealed copy of the
// source's bytes in an anonymous file rather than from memory: from memory
// libtiff decodes an uncompressed strip only within the size the file gives
// it, and where the file's strip sizes disagree it replaces them with sizes
// of height / strips rows, short of a strip when the height is no multiple
// of the strip count; from a file it reads the rows of every uncompressed
// strip whole from its start (IsWhole has refused a strip whose stated size
// is too small for them). Only where the copy would pass the file size limit
// of the process is the TIFF file read from memory, as the other formats
// are: a file whose strip sizes disagree is then refused, as damaged. That
// stream is only read for a TIFF picture of a layout that libtiff's
// decoders do not take (see VNImageFilesTiffDecode): every other TIFF
// picture is pinged by the coder, for its profiles, EXIF and properties,
// and takes the pixels that libtiff decodes from the same bytes (colours
// stored multiplied by their alpha divided by it), as grey, RGB or CMYK; one
// that libtiff cannot decode whole fails the read, and libtiff's warnings
// tell of damage as the coder's do. A BMP picture
// whose pixels hold no alpha (32 bits without bit fields) is opaque, whatever
// its fourth bytes hold.
bool ReadFirstFrame(Magick::Image& image, const Source& source, QString& damage);
// Lets the JPEG coder decode at a reduced scale (libjpeg's DCT scaling by
// 1/2 .. 1/8) on the next read, as long as both sides stay at least as large
// as least: a picture that is made much smaller right after its decode then
// costs a fraction of a full decode. Nothing for other coders.
void AllowReducedDecode(Magick::Image& image, const Source& source, size_t leastColumns, size_t leastRows);

// Runs one ImageMagick step: a warning is logged and the step counts as done;
// an error is logged and the step fails. With warningFails a warning fails
// the step too.
bool RunStep(const std::function<void()>& step, bool warningFails = false);
// True when a step on this thread failed, since the last call, as
// ImageMagick had no room for its pixel cache: it read nothing wrong, it had
// no room to read in. Clears what it tells.
bool TakeResourceShortage();

// The progress monitor; its client data is the job's proxy.
MagickCore::MagickBooleanType ProgressMonitor(const char* text, MagickCore::MagickOffsetType offset,
                                              MagickCore::MagickSizeType extent, void* clientData);
// Takes the monitor off an image and its options when a job ends, so that
// no later operation reaches a proxy that no longer exists.
void RemoveMonitors(Magick::Image& image);

// The rows of a picture of `rows` rows in bands of one tile row (TileSide
// rows) each, moved between ImageMagick's pixel cache and the tiles on the
// pool: band(index, first, end, exception) moves rows first .. end - 1 through
// a cache view of its own and returns the row it stopped at (end when it
// moved them all); progress(rows moved so far) follows each band, one at a
// time. False, logged under logSource (the reader's or the writer's) as
// "what" with the row and ImageMagick's reason, when a band stopped short
// while not cancelled.
constexpr size_t TileSide = 128;
using CacheViewPointer = std::unique_ptr<MagickCore::CacheView, decltype(&MagickCore::DestroyCacheView)>;
bool MoveRowBands(size_t rows, const std::function<size_t(int, size_t, size_t, MagickCore::ExceptionInfo*)>& band,
                  const std::function<bool()>& cancelled, const std::function<void(size_t)>& progress,
                  const char* logSource, const QString& what);

// A row of pixels as bytes blue, green, red, alpha.
void ConvertRow(const Magick::PixelPacket* pixels, size_t columns, bool matte, unsigned char* out);
} // namespace VNImageFilesMagick
