#include "VNImageFilesRAWDecoder.h"

#include "KLLog.h"

#include <QtCore/QFile>

namespace VNImageFilesRAW
{
const char* const LogSource = "src\\VNImageFilesRAWReadProcessor";

void LogResult(int result)
{
    KL_LOG_ERROR(LogSource, QStringLiteral("LIBRAW ERROR CODE = %1").arg(result));
}
} // namespace VNImageFilesRAW

VNImageFilesRAWDecoder::VNImageFilesRAWDecoder()
    : LibRaw(0)
{
}

int VNImageFilesRAWDecoder::OpenFile(const QString& fileName, INT64 bufferLimit)
{
    const int result = open_file(QFile::encodeName(fileName).constData(), bufferLimit);
    if (result != LIBRAW_SUCCESS)
    {
        VNImageFilesRAW::LogResult(result);
        recycle();
    }
    return result;
}

int VNImageFilesRAWDecoder::UnpackPreview()
{
    if (PreviewOverflows())
    {
        KL_LOG_ERROR(VNImageFilesRAW::LogSource,
                     QStringLiteral("The raw preview announces more bytes than its size holds."));
        return LIBRAW_UNSPECIFIED_ERROR;
    }
    const int result = unpack_thumb();
    if (result != LIBRAW_SUCCESS)
        VNImageFilesRAW::LogResult(result);
    return result;
}

bool VNImageFilesRAWDecoder::PreviewOverflows() const
{
    const libraw_thumbnail_t& preview = imgdata.thumbnail;
    return write_thumb == &VNImageFilesRAWDecoder::layer_thumb &&
           quint64(preview.tlength) > quint64(preview.twidth) * quint64(preview.theight);
}
