/*
 * Stamps a picture loaded from a file onto an image. Both Apply overloads end in Draw, which reads
 * the session's record, derives a scale from the image and reference sizes, loads the picture and
 * leaves alignment, margins and blending to KLStampPlacement. The base class helpers give Draw a
 * separate image to work on and write it back after success. Nothing is cached here, so each Draw
 * that gets as far as the picture reads the file again.
 */
#include "KLSign.h"

#include "KLAdjustmentConstants.h"
#include "KLSignWidget.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"
#include "private/KLAdjustmentDataStream.h"
#include "private/KLStampPlacement.h"
#include "private/KLWidgetAdjustmentRows.h"

#include <QtCore/QFileInfo>

namespace
{
const char* const SignLogPath = "src/KLSign";

const KLWidgetAdjustmentRow& SignRow()
{
    static const KLWidgetAdjustmentRow row{
        {0, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        [](bool) -> KLAdjustmentWidget* { return new KLSignWidget(nullptr, Qt::WindowFlags()); },
        {KLWidgetAdjustmentRows::MarkRole(), KLWidgetAdjustmentRows::Record<KLSignWidget>::Role(1)},
        nullptr,
        nullptr};
    return row;
}

// Gives the reader back however the read ends.
class SignReaderLoan
{
public:
    SignReaderLoan(VNImageFileManager* manager, const QString& suffix)
        : m_manager(manager)
        , m_reader(manager->AcquireReader(suffix))
    {
    }
    ~SignReaderLoan()
    {
        if (m_reader)
            m_manager->ReleaseAcquiredReader(m_reader);
    }
    // A copy would give the same reader back twice.
    SignReaderLoan(const SignReaderLoan&) = delete;
    SignReaderLoan& operator=(const SignReaderLoan&) = delete;

    VNImageFileReader* Reader() const { return m_reader; }

private:
    VNImageFileManager* m_manager;
    VNImageFileReader* m_reader;
};
} // namespace

KLSign::KLSign()
    : KLStyleOnlyAdjustment(tr("Sign"), Adjustment::SignID, SignRow())
{
}

KLSign::Image KLSign::LoadSignImage(const QString& path)
{
    VNImageFileManager* manager = VNImageFileManager::GetInstance();
    const QFileInfo file(path);
    // A directory, a pipe or a device is no picture (and a pipe would block
    // the read).
    if (!manager || path.isEmpty() || !file.isFile())
        return Image();
    // The suffix after the last dot picks the reader, so scan.old.png asks for png. The loan lasts
    // until the function returns, which covers both the read and the error query.
    SignReaderLoan loan(manager, file.suffix());
    VNImageFileReader* reader = loan.Reader();
    if (!reader)
        return Image();
    Image sign = reader->Read(path, false, nullptr);
    // The error code decides, not the image: whatever was read before an error is dropped.
    if (reader->GetLastError() != 0)
        return Image();
    return sign;
}

bool KLSign::Draw(const QString& session, Image& image, const QRect& rect, const QSize& referenceSize)
{
    const KLSignWidget::Params params = KLAdjustmentDataStream::ReadRecord<KLSignWidget::Params>(RecordBytes(session));
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        return true;
    const double s = KLStampPlacement::ScaleFactor(QSize(int(image.GetWidth()), int(image.GetHeight())), referenceSize);
    const Image sign = LoadSignImage(params.fileName);
    // A missing or unreadable picture arrives here as an empty image; that counts as success and
    // the target stays unstamped.
    if (sign.GetWidth() == 0 || sign.GetHeight() == 0)
        return true;
    KLStampPlacement::DrawAligned(image, sign, s, rect, params.alignment,
                                  KLStampPlacement::ScaleMargins(params.margins, s), params.blendMode,
                                  params.opacity);
    return true;
}

bool KLSign::Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize)
{
    return ThroughTiles(SignLogPath, image,
                        [&](Image& tiled) { return Draw(session, tiled, rect, referenceSize); });
}

bool KLSign::Apply(const QString& session, Image* image, const QRect& rect, const QSize& referenceSize)
{
    return ThroughCopy(SignLogPath, image, [&](Image& work) { return Draw(session, work, rect, referenceSize); });
}
