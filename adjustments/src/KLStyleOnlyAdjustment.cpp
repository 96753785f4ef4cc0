/*
 * Common base for adjustments such as KLSign that make no jobs and do their work in Apply. Both
 * job makers return null and the two action methods are empty. ThroughTiles and ThroughCopy turn
 * down a null image, hand a separate image to the given function and write it back only on true;
 * both run that work inside Guarded.
 */
#include "KLStyleOnlyAdjustment.h"

#include "KLAdjustmentConstants.h"
#include "KLConvertImage.h"
#include "KLLog.h"

#include <QtGui/QImage>

#include <exception>

KLStyleOnlyAdjustment::KLStyleOnlyAdjustment(const QString& name, const QString& uid, const KLWidgetAdjustmentRow& row)
    : KLWidgetAdjustment(name, uid, row)
{
}

int KLStyleOnlyAdjustment::GetFlags()
{
    return Adjustment::FlagStyle;
}

void KLStyleOnlyAdjustment::CreateActions()
{
}

void KLStyleOnlyAdjustment::UpdateActions()
{
}

VNAdjustmentJob* KLStyleOnlyAdjustment::CreateQImageJob(const QString&, QImage*, const QRect&, const QSize&)
{
    return nullptr;
}

VNAdjustmentJob* KLStyleOnlyAdjustment::CreateImageJob(const QString&, Image*, const QRect&, const QSize&)
{
    return nullptr;
}

QByteArray KLStyleOnlyAdjustment::RecordBytes(const QString& session)
{
    return GetSessionValue(session, Adjustment::SessionRecordRole).toByteArray();
}

// An exception is logged and turned into false, so callers see it as an ordinary failure.
bool KLStyleOnlyAdjustment::Guarded(const char* logPath, const std::function<bool()>& work)
{
    try
    {
        return work();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(logPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(logPath);
    }
    return false;
}

bool KLStyleOnlyAdjustment::ThroughTiles(const char* logPath, QImage* image, const std::function<bool(Image&)>& draw)
{
    if (!image)
        return false;
    return Guarded(logPath, [image, &draw] {
        // Drawing happens on a converted image, so a false result or an exception while drawing
        // leaves the caller's image unchanged.
        Image tiled = ConvertImage<QImage, Image>(*image);
        if (!draw(tiled))
            return false;
        *image = ConvertImage<Image, QImage>(tiled);
        return true;
    });
}

bool KLStyleOnlyAdjustment::ThroughCopy(const char* logPath, Image* image, const std::function<bool(Image&)>& work)
{
    if (!image)
        return false;
    return Guarded(logPath, [image, &work] {
        Image copy = *image;
        if (!work(copy))
            return false;
        *image = copy;
        return true;
    });
}
