// The exported conversions: each makes its result outside the handlers (so
// that an image too large for the tile grid reaches the caller without a log
// line), then fills it through one of the tile walks with one per-pixel rule.

#include "KLConvertImage.h"

#include "KLConversionRules.h"
#include "KLConversionWalks.h"
#include "KLImage"
#include "KLLog.h"
#include "KLLogAndThrowOn.h"

#include <QtGui/QImage>

#include <cstring>
#include <new>

namespace
{
using namespace KLConversionWalks;
using namespace KLConversionRules;

using CMYKImage = KLImage<KLCMYKA, 128, 64>;
using HSLImage = KLImage<KLHSLA, 128, 64>;
using HalfImage = KLImage<KLRGBA64f, 128, 64>;
using WordImage = KLImage<KLRGBA64i, 128, 64>;

// ConvertImage calls SizeOf by overload, so a new kind of source needs one too; this template
// serves tiled images of whatever pixel type and tile size.
template <class P, int TW, int TH>
QSize SizeOf(const KLImage<P, TW, TH>& image)
{
    return image.GetSize();
}

QSize SizeOf(const QImage& image)
{
    return image.size();
}

// The data must hold every pixel of the declared size, each of at least the
// three colour bytes.
bool IsReadable(const RGB32iRawImage& raw)
{
    // An image without pixels passes whatever its pointer and data size say, so it converts to an
    // empty result and logs nothing.
    if (raw.width == 0 || raw.height == 0)
        return true;
    // Widening the first factor makes the whole product 64-bit: 70000 x 70000 x 3 is 14700000000,
    // far past 32 bits.
    const quint64 needed = quint64(raw.width) * raw.height * raw.colors;
    if (raw.colors >= 3 && raw.data && raw.dataSize >= needed)
        return true;
    KL_LOG_ERROR("src\\KLImage", QStringLiteral("Wrong raw image: width=%1, height=%2, colors=%3, data size=%4")
                                     .arg(raw.width)
                                     .arg(raw.height)
                                     .arg(raw.colors)
                                     .arg(raw.dataSize));
    return false;
}

// A refused record gives an empty image.
QSize SizeOf(const RGB32iRawImage& raw)
{
    return IsReadable(raw) ? QSize(raw.width, raw.height) : QSize(0, 0);
}

template <class Image>
Image MakeResult(const QSize& size)
{
    // A QSize side is signed and must not be negative here, since -1 would become 4294967295.
    return Image(unsigned(size.width()), unsigned(size.height()));
}

template <>
QImage MakeResult<QImage>(const QSize& size)
{
    // An empty size is answered first, so that a null image further down can only mean a failed
    // allocation.
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    // QImage reports a failed allocation with a null image, whose rows would
    // be written through a null pointer.
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

void CopyRow(const KLRGBA32i* from, KLRGBA32i* to, int count)
{
    std::memcpy(to, from, size_t(count) * sizeof(KLRGBA32i));
}

// The formats whose pixels are 32-bit words 0xAARRGGBB, taken as they stand.
bool IsWordFormat(QImage::Format format)
{
    // Premultiplied colours are not divided back by alpha: red at half alpha, 0x80800000, arrives
    // as red 128 and alpha 128.
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32
           || format == QImage::Format_ARGB32_Premultiplied;
}

// One overload per pair of the header's list.
void Convert(const RGB32iRawImage& raw, RGBAImage& result)
{
    ConvertRowsToTiles(result, [&raw](int y, int x, int count, KLRGBA32i* to) {
        // Rows are packed without padding, so the offset counts whole pixels: with width 100 and 4
        // colours, y = 2 and x = 5 give (200 + 5) * 4 = 820.
        const unsigned char* from = raw.data + (quint64(y) * raw.width + quint64(x)) * raw.colors;
        // Stepping by raw.colors skips the bytes after the third, so a fourth channel is not read
        // as alpha.
        for (int i = 0; i < count; ++i, from += raw.colors)
        {
            to[i].b = from[2];
            to[i].g = from[1];
            to[i].r = from[0];
            to[i].a = 255;
        }
    });
}

void Convert(const QImage& source, RGBAImage& result)
{
    // An empty source ends here, because converting a null QImage gives another null one, which
    // the check below would report as a failed allocation.
    if (result.IsEmpty())
        return;
    // This local shares the source's pixels or owns converted ones, and must outlive the walk,
    // whose lambda keeps only a raw pointer into them.
    const QImage words = IsWordFormat(source.format()) ? source : source.convertToFormat(QImage::Format_ARGB32);
    if (words.isNull())
        throw std::bad_alloc();
    const uchar* bits = words.constBits();
    // Held in 64 bits so that y * bytesPerLine cannot overflow: row 30000 of 100000-byte lines
    // starts at byte 3000000000.
    const qint64 bytesPerLine = words.bytesPerLine();
    ConvertRowsToTiles(result, [bits, bytesPerLine](int y, int x, int count, KLRGBA32i* to) {
        CopyRow(reinterpret_cast<const KLRGBA32i*>(bits + y * bytesPerLine) + x, to, count);
    });
}

void Convert(const RGBAImage& source, QImage& result)
{
    ConvertTilesToRows(source, result, CopyRow);
}

// ConvertTilesToRows wants a function for a run of pixels, so the per-pixel rule is wrapped in
// one; the plain RGBA case can pass CopyRow itself.
void Convert(const CMYKImage& source, QImage& result)
{
    ConvertTilesToRows(source, result, [](const KLCMYKA* from, KLRGBA32i* to, int count) {
        ConvertRun(from, to, count, RGBFromCMYK);
    });
}

void Convert(const CMYKImage& source, RGBAImage& result)
{
    ConvertTilesToRGBA(source, result, RGBFromCMYK);
}

void Convert(const HSLImage& source, RGBAImage& result)
{
    ConvertTilesToRGBA(source, result, RGBFromHSL);
}

void Convert(const HalfImage& source, RGBAImage& result)
{
    ConvertTilesToRGBA(source, result, RGBFromHalfs);
}

void Convert(const WordImage& source, RGBAImage& result)
{
    ConvertTilesToRGBA(source, result, RGBFromWords);
}

void Convert(const RGBAImage& source, CMYKImage& result)
{
    ConvertTilesFromRGBA(source, result, CMYKFromRGB);
}

void Convert(const RGBAImage& source, HSLImage& result)
{
    ConvertTilesFromRGBA(source, result, HSLFromRGB);
}

void Convert(const RGBAImage& source, HalfImage& result)
{
    ConvertTilesFromRGBA(source, result, HalfsFromRGB);
}

void Convert(const RGBAImage& source, WordImage& result)
{
    ConvertTilesFromRGBA(source, result, WordsFromRGB);
}
} // namespace

// The body lives in this source, so callers elsewhere can link only the pairs instantiated below;
// a new pair needs a Convert overload and its own line there.
template <class Source, class Result>
Result ConvertImage(const Source& source)
{
    Result result = MakeResult<Result>(SizeOf(source));
    KLLogAndThrowOn([&] { Convert(source, result); });
    return result;
}

template IMAGE_EXPORT RGBAImage ConvertImage<RGB32iRawImage, RGBAImage>(const RGB32iRawImage&);
template IMAGE_EXPORT RGBAImage ConvertImage<CMYKImage, RGBAImage>(const CMYKImage&);
template IMAGE_EXPORT CMYKImage ConvertImage<RGBAImage, CMYKImage>(const RGBAImage&);
template IMAGE_EXPORT QImage ConvertImage<CMYKImage, QImage>(const CMYKImage&);
template IMAGE_EXPORT RGBAImage ConvertImage<HSLImage, RGBAImage>(const HSLImage&);
template IMAGE_EXPORT HSLImage ConvertImage<RGBAImage, HSLImage>(const RGBAImage&);
template IMAGE_EXPORT HalfImage ConvertImage<RGBAImage, HalfImage>(const RGBAImage&);
template IMAGE_EXPORT RGBAImage ConvertImage<HalfImage, RGBAImage>(const HalfImage&);
template IMAGE_EXPORT WordImage ConvertImage<RGBAImage, WordImage>(const RGBAImage&);
template IMAGE_EXPORT RGBAImage ConvertImage<WordImage, RGBAImage>(const WordImage&);
template IMAGE_EXPORT QImage ConvertImage<RGBAImage, QImage>(const RGBAImage&);
template IMAGE_EXPORT RGBAImage ConvertImage<QImage, RGBAImage>(const QImage&);
