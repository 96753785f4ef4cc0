#pragma once
// The vignette filter: its settings widget (KLVignetteWidget) and record, its
// Filter menu entry, and its jobs for styles and batch processing.

#include "private/KLRecordFilter.h"
#include "KLVignetteWidget.h"

class KLVignetteFilter : public KLRecordFilter<KLVignetteWidget, KLVignetteProcessing::Params, KLRecordInRole0>
{
    Q_OBJECT
public:
    KLVignetteFilter();
    ~KLVignetteFilter() override;

    VNAdjustmentJob* CreateImageJob(const QString& session, Image& image, const QRect& rect,
                                    const QSize& fullSize) override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                     const QSize& fullSize) override;
    // Repeats the accepted values: the widget keeps them over the new
    // source while the dialog opens, instead of the image's defaults.
    void ApplyLast() override;
};
