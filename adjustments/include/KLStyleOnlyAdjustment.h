#pragma once
// The adjustments offered only in layer styles and batch processing (flags
// 4): no menu entry, no adjustment layer and no jobs; styles and batches call
// their Apply operations, which do the pixel work at once. Their sessions
// keep the settings widget's record in role 1, as every widget adjustment
// does.

#include "KLWidgetAdjustment.h"

#include <functional>

class KLStyleOnlyAdjustment : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    KLStyleOnlyAdjustment(const QString& name, const QString& uid, const KLWidgetAdjustmentRow& row);

    int GetFlags() override;
    // No menu entry.
    void CreateActions() override;
    void UpdateActions() override;
    // No jobs: the style machinery calls Apply instead.
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage* image, const QRect& rect,
                                     const QSize& referenceSize) override;
    VNAdjustmentJob* CreateImageJob(const QString& session, Image* image, const QRect& rect,
                                    const QSize& referenceSize) override;

protected:
    // Role 1 of the session as a byte array, empty when absent.
    QByteArray RecordBytes(const QString& session);
    // Runs the pixel work of an Apply: an exception is logged under the path
    // and gives false.
    static bool Guarded(const char* logPath, const std::function<bool()>& work);
    // Draws into a QImage through a tiled copy: the result is converted back
    // (32-bit ARGB) and assigned only when draw returns true; a null QImage
    // pointer gives false.
    static bool ThroughTiles(const char* logPath, QImage* image, const std::function<bool(Image&)>& draw);
    // Works on a copy of a tiled image (sharing its tiles), assigned back only
    // when work returns true; a null pointer gives false.
    static bool ThroughCopy(const char* logPath, Image* image, const std::function<bool(Image&)>& work);
};
