// The size, crop and style steps of a file task.

#include "ProcessFile.h"

#include "KLBandedCompositing.h"
#include "KLBatchDocument.h"
#include "KLBatchMessage.h"
#include "KLBatchOutputGeometry.h"
#include "KLBatchOutputRules.h"
#include "KLBatchOutputSettings.h"
#include "KLBlendModes.h"
#include "KLResample.h"
#include "KLStyle.h"
#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QReadWriteLock>
#include <QtGui/QTransform>

KLBatchOutputGeometry::ResizeSize ProcessFile::OutputSize(const QSize& fileSize) const
{
    return KLBatchOutputGeometry::OutputSize(fileSize, m_settings->GetRestriction(), m_settings->GetSide(),
                                             m_settings->GetSize(), m_settings->GetUnit(),
                                             m_settings->GetResolution());
}

// Gives a size only when the file is at least twice the target in both directions; an invalid
// QSize means that no reduced size applies. For a target 3000 wide, a file 6000 wide passes, since
// 3000 * 2 is not above 6000, while one 5999 wide does not. The height must pass the same test.
QSize ProcessFile::LeastReadSize(const QSize& fileSize) const
{
    if (fileSize.width() < 1 || fileSize.height() < 1)
        return QSize();
    const KLBatchOutputGeometry::ResizeSize target = OutputSize(fileSize);
    if (target.tooLarge || target.size.width() < 1 || target.size.height() < 1 ||
        target.size.width() * 2 > fileSize.width() || target.size.height() * 2 > fileSize.height())
        return QSize();
    return target.size;
}

// The target comes from fileSize, not from the image's own size, so an image that was read smaller
// than its file still ends at the size meant for the file. On a target that is too large, the
// result is an empty image, and code and action tell why.
ProcessFile::Image ProcessFile::ResizeImage(const Image& image, const QSize& fileSize, int& code, int& action) const
{
    code = 0;
    action = 0;
    const KLBatchOutputGeometry::ResizeSize target = OutputSize(fileSize);
    if (target.tooLarge)
    {
        code = KLBatchMessage::ImageTooLarge;
        action = ActionFor(m_processingPolicy);
        return Image();
    }
    // An image of the right size goes back without being resampled, and an empty one must leave
    // here, as its width and height are divisors below.
    if (image.GetWidth() < 1 || image.GetHeight() < 1 || target.size == image.GetSize())
        return image;
    Image resized(unsigned(target.size.width()), unsigned(target.size.height()));
    // The factors are taken from the pixels at hand: an image 4000 wide with a target of 1000 gets
    // 0.25, whatever width the file had.
    const QTransform scale = QTransform::fromScale(double(target.size.width()) / image.GetWidth(),
                                                   double(target.size.height()) / image.GetHeight());
    BilinearTransformImage(image, scale, resized, QRect());
    resized.SetProfile(image.GetProfile());
    return resized;
}

// Lays the image onto a frame of the crop's size, at the place that the alignment gives. What
// falls outside the frame is cut off, and a frame larger than the image keeps its unfilled border.
ProcessFile::Image ProcessFile::ApplyCrop(const Image& image) const
{
    const KLBatchOutputSettings::Crop crop = m_settings->GetCropSettings();
    if (!crop.enabled)
        return image;
    // A negative size has to become 0 before the cast: as unsigned, -1 would be 4294967295.
    Image frame(unsigned(qMax(0, crop.width)), unsigned(qMax(0, crop.height)));
    const QPoint offset = KLBatchOutputGeometry::AlignmentOffset(QSize(crop.width, crop.height), image.GetSize(),
                                                                 int(crop.alignment));
    BlendOnInBands(image, image.GetRect(), KLBlendMode::Source, frame, QRect(offset, image.GetSize()), 1.0, false);
    frame.SetProfile(image.GetProfile());
    return frame;
}

// Applies the style's enabled effects to image in their order, but only those of the asked phase:
// a call with lastPhase false and one with true share the effects between them. effectName is set
// only when a certain effect is the reason for the error.
int ProcessFile::ApplyStyle(Image& image, QString& effectName, int& action, bool lastPhase) const
{
    if (!m_document)
    {
        action = 2;
        return KLBatchMessage::EmptyBatchDocument;
    }
    const KLStyle* style = m_document->GetStyle();
    if (!style)
        return KLBatchMessage::NoError;
    VNAdjustmentManager* adjustments = VNAdjustmentManager::GetInstance();
    if (!adjustments)
    {
        action = 2;
        return KLBatchMessage::NoAdjustmentManager;
    }
    // Under policy 0, an effect that is missing, not meant for batches or not applied is passed
    // over; under another policy it ends the style with action 2.
    const bool skip = m_processingPolicy == 0;
    for (int i = 0; i < style->GetEffectCount(); ++i)
    {
        // Taken anew for each effect and held to the end of its round, Apply included: whoever
        // needs the write lock to set the mark waits for the running effect at most, not for the
        // whole style.
        QReadLocker lock(m_cancelLock);
        if (m_cancelMark && *m_cancelMark)
        {
            // A cancelled style reports no error, and image keeps the effects applied so far.
            action = 0;
            return KLBatchMessage::NoError;
        }
        if (!style->IsEnabled(i))
            continue;
        const QString id = style->EffectAt(i);
        VNAdjustment* adjustment = adjustments->GetAdjustment(id);
        if (!adjustment)
        {
            if (skip)
                continue;
            effectName = id;
            action = 2;
            return KLBatchMessage::NoAdjustment;
        }
        // Tested before the batch flag, so an effect unfit for batches is reported in its own
        // phase only. A missing effect has no UID to tell its phase by and is reported above in
        // either.
        if (KLBatchOutputRules::IsFinishingEffect(adjustment->GetAdjustmentUID()) != lastPhase)
            continue;
        if (!(adjustment->GetFlags() & KLBatchOutputRules::BatchEffectFlag))
        {
            if (skip)
                continue;
            effectName = adjustment->GetAdjustmentName();
            action = 2;
            return KLBatchMessage::NoAdjustment;
        }
        const QString session = adjustment->CreateSession();
        adjustment->SetSessionData(session, style->DataAt(i));
        bool applied = false;
        try
        {
            applied = adjustment->Apply(session, &image, QRect(0, 0, image.GetWidth(), image.GetHeight()),
                                        QSize(-1, -1));
        }
        catch (...)
        {
            // The session is released on this path too. The exception then goes on to the caller,
            // even under policy 0.
            adjustment->ReleaseSession(session);
            throw;
        }
        adjustment->ReleaseSession(session);
        if (!applied && !skip)
        {
            effectName = adjustment->GetAdjustmentName();
            action = 2;
            return KLBatchMessage::ApplyAdjustmentError;
        }
    }
    action = 0;
    return KLBatchMessage::NoError;
}
