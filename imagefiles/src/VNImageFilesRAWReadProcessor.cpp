#include "VNImageFilesRAWReadProcessor.h"

#include "KLLog.h"
#include "VNImageFilesReadProcessor.h"

#include <QtCore/QFile>

#include <Magick++.h>
#include <libraw/libraw.h>

#include <memory>

namespace
{
const char* const RawLogSource = "src\\VNImageFilesRAWReadProcessor";
// Files up to this size go through LibRaw's buffered stream, larger ones
// through its big-file stream.
const INT64 RawProbeBufferLimit = 262144000;

void LogRawError(int code)
{
    KL_LOG_ERROR(RawLogSource, QStringLiteral("LIBRAW ERROR CODE = %1").arg(code));
}

// A decoder with the file opened; null (after logging) when it cannot be.
std::unique_ptr<LibRaw> OpenRawProbe(const QString& fileName)
{
    std::unique_ptr<LibRaw> decoder(new LibRaw(0));
    const int result = decoder->open_file(QFile::encodeName(fileName).constData(), RawProbeBufferLimit);
    if (result != LIBRAW_SUCCESS)
    {
        LogRawError(result);
        decoder->recycle();
        return nullptr;
    }
    return decoder;
}
} // namespace

QList<VNEXIFElement> ReadRawExif(const QString& fileName)
{
    std::unique_ptr<LibRaw> decoder = OpenRawProbe(fileName);
    if (!decoder)
        return {};
    const int result = decoder->unpack_thumb();
    if (result != LIBRAW_SUCCESS)
    {
        LogRawError(result);
        return {};
    }
    const libraw_thumbnail_t& thumb = decoder->imgdata.thumbnail;
    if (thumb.tformat != LIBRAW_THUMBNAIL_JPEG || !thumb.thumb || thumb.tlength == 0)
        return {};
    try
    {
        Magick::Image image;
        image.read(Magick::Blob(thumb.thumb, thumb.tlength));
        return ExtractExif(image);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(RawLogSource, e);
    }
    return {};
}

QSize ReadRawImageSize(const QString& fileName)
{
    std::unique_ptr<LibRaw> decoder = OpenRawProbe(fileName);
    if (!decoder)
        return QSize(-1, -1);
    return QSize(decoder->imgdata.sizes.iwidth, decoder->imgdata.sizes.iheight);
}
