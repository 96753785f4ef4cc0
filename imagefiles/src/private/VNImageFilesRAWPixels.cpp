#include "VNImageFilesRAWPixels.h"

#include "KLConvertImage.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "VNImageFilesHeaderSize.h"
#include "VNImageFilesMagick.h"
#include "VNImageFilesRAWDecoder.h"
#include "VNImageFilesReadProcessorPrivate.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>

#include <limits>

namespace VNImageFilesRAW
{
namespace
{
// The processor statuses of a JPEG preview.
constexpr int RawPreviewTooLarge = 8;
constexpr int RawPreviewDamaged = 16;
constexpr int RawPreviewUnreadable = 128;

// Whether a picture of width x height pixels of `samples` bytes fits in size.
bool RawPixelsFit(quint64 width, quint64 height, quint64 samples, quint64 size)
{
    return width * height * samples <= size;
}

QImage RawBitmapPreview(const libraw_thumbnail_t& preview)
{
    const int samples = preview.tcolors;
    if (preview.twidth == 0 || preview.theight == 0 || !preview.thumb || (samples != 1 && samples != 3) ||
        !RawPixelsFit(preview.twidth, preview.theight, quint64(samples), preview.tlength))
        return QImage();
    QImage image(preview.twidth, preview.theight, QImage::Format_ARGB32);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(preview.thumb);
    for (int y = 0; y < image.height(); ++y)
    {
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, in += samples)
            out[x] = samples == 3 ? qRgb(in[0], in[1], in[2]) : qRgb(in[0], in[0], in[0]);
    }
    return image;
}

// A preview that LibRaw could not make out (it gives up on a JPEG preview
// whose frame header claims a side of 65535), or one without a picture:
// too large when the size it claims is more than a document holds (its JPEG
// header's when its bytes are JPEG, else LibRaw's), unreadable otherwise.
// No decoder sees it; the refusal is logged under fileName.
int RawUnusablePreview(const libraw_thumbnail_t& preview, const QString& fileName)
{
    quint64 columns = preview.twidth;
    quint64 rows = preview.theight;
    const std::string coder = preview.thumb ? VNImageFilesMagick::CoderOf(preview.thumb, preview.tlength) : std::string();
    if (coder == "JPEG")
    {
        const VNImageFilesHeaderSize header = ReadHeaderSize(coder, preview.thumb, preview.tlength);
        columns = header.known ? header.columns : 0;
        rows = header.known ? header.rows : 0;
    }
    if (columns > KLDocumentInterface::MAX_DOC_DIMENSION || rows > KLDocumentInterface::MAX_DOC_DIMENSION)
        return RawPreviewTooLarge;
    KL_LOG_ERROR(VNImageFilesRAW::LogSource, QStringLiteral("\"%1\" holds no preview that can be shown.").arg(fileName));
    return RawPreviewUnreadable;
}

// The preview's JPEG goes through the checks and the preview decoding of
// the general reader: a header that claims more than a document holds is
// refused before any decoder sees it, and a preview that decodes only in
// part is refused as damaged.
int RawJpegPreview(const libraw_thumbnail_t& preview, const QString& fileName, VNProgressProxy& proxy, QImage& image)
{
    using namespace VNImageFilesMagick;
    if (!preview.thumb || preview.tlength == 0 || CoderOf(preview.thumb, preview.tlength) != "JPEG")
        return RawUnusablePreview(preview, fileName);
    int status = RawPreviewUnreadable;
    try
    {
        Source source;
        source.blob.update(preview.thumb, preview.tlength);
        source.coder = "JPEG";
        Magick::Image magick;
        status = VNImageFilesRead::DecodePreview(fileName, source, magick, proxy, image, nullptr);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(VNImageFilesRAW::LogSource, e);
    }
    if (status != 0)
        image = QImage();
    return status == RawPreviewDamaged || status == RawPreviewTooLarge || status == 0 ? status : RawPreviewUnreadable;
}
} // namespace

bool ConvertMemoryImage(const libraw_processed_image_t& memory, KLImage<KLRGBA32i, 128, 128>& result)
{
    const quint64 samples = memory.colors;
    if (memory.bits != 8 || (samples != 1 && samples != 3) ||
        !RawPixelsFit(memory.width, memory.height, samples, memory.data_size))
        return false;
    RGB32iRawImage raw;
    raw.height = memory.height;
    raw.width = memory.width;
    raw.colors = 3;
    raw.bits = memory.bits;
    raw.dataSize = memory.data_size;
    raw.data = memory.data;
    // A monochrome camera's grey samples spread over red, green and blue.
    QByteArray grey;
    if (samples == 1)
    {
        const quint64 pixels = quint64(memory.width) * memory.height;
        if (pixels * 3 > quint64(std::numeric_limits<int>::max()))
            throw std::bad_alloc();
        grey.resize(int(pixels * 3));
        unsigned char* out = reinterpret_cast<unsigned char*>(grey.data());
        for (quint64 i = 0; i < pixels; ++i, out += 3)
            out[0] = out[1] = out[2] = memory.data[i];
        raw.dataSize = quint32(grey.size());
        raw.data = reinterpret_cast<const unsigned char*>(grey.constData());
    }
    result = ConvertImage<RGB32iRawImage, KLImage<KLRGBA32i, 128, 128>>(raw);
    return true;
}

int ConvertPreview(const libraw_thumbnail_t& preview, const QString& fileName, VNProgressProxy& proxy,
                   QImage& image)
{
    image = QImage();
    switch (preview.tformat)
    {
    case LIBRAW_THUMBNAIL_JPEG:
        return RawJpegPreview(preview, fileName, proxy, image);
    case LIBRAW_THUMBNAIL_BITMAP:
        image = RawBitmapPreview(preview);
        return image.isNull() ? RawUnusablePreview(preview, fileName) : 0;
    default:
        return RawUnusablePreview(preview, fileName);
    }
}
} // namespace VNImageFilesRAW
