/*
 * Puts checks and log lines around LibRaw's opening and preview calls, and hands one spare decoder
 * from reading to reading. A lent decoder takes the spare or builds its own; its destructor resets
 * it and puts it back if the place is empty.
 */
#include "VNImageFilesRAWDecoder.h"

#include "KLLog.h"
#include "VNImageFilesReadFile.h"

#include <QtCore/QFile>

#include <mutex>

namespace
{
// The decoder kept between readings, if any.
struct RawSpareDecoder
{
    // Held only while the pointer moves; building and recycling a decoder happen outside it, so
    // readings barely wait for each other.
    std::mutex lock;
    std::unique_ptr<VNImageFilesRAWDecoder> decoder;
};

// Never destroyed, so that a reading that ends while the program exits can
// still give its decoder back.
RawSpareDecoder& RawSpare()
{
    static RawSpareDecoder* const spare = new RawSpareDecoder;
    return *spare;
}
} // namespace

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
    // The library opens the file itself, and would wait in the open of a pipe.
    if (VNImageFilesReadFile::IsOtherThanFile(fileName))
    {
        KL_LOG_ERROR(VNImageFilesRAW::LogSource, QStringLiteral("\"%1\" is not a regular file.").arg(fileName));
        return LIBRAW_IO_ERROR;
    }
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
    // The product is taken in 64 bits so that it cannot wrap. A planar preview of 160 x 120 may
    // announce up to 19200 bytes; 19201 is refused.
    return write_thumb == &VNImageFilesRAWDecoder::layer_thumb &&
           quint64(preview.tlength) > quint64(preview.twidth) * quint64(preview.theight);
}

VNImageFilesRAWLentDecoder::VNImageFilesRAWLentDecoder()
{
    {
        RawSpareDecoder& spare = RawSpare();
        const std::lock_guard<std::mutex> lock(spare.lock);
        // The move leaves the spare null, so a second reading at the same time builds its own.
        m_decoder = std::move(spare.decoder);
    }
    if (!m_decoder)
        m_decoder = std::make_unique<VNImageFilesRAWDecoder>();
}

VNImageFilesRAWLentDecoder::~VNImageFilesRAWLentDecoder()
{
    // The settings of a new decoder, taken once.
    static const libraw_output_params_t newSettings = std::make_unique<VNImageFilesRAWDecoder>()->imgdata.params;
    m_decoder->recycle();
    m_decoder->imgdata.params = newSettings;
    m_decoder->set_progress_handler(nullptr, nullptr);
    RawSpareDecoder& spare = RawSpare();
    const std::lock_guard<std::mutex> lock(spare.lock);
    // When another reading has already filled the place, this decoder is destroyed with the
    // object, after the lock is released.
    if (!spare.decoder)
        spare.decoder = std::move(m_decoder);
}
