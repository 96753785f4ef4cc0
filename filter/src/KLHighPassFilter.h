#pragma once
// The high pass filter: its settings widget (KLHighPassWidget) and record,
// its Filter menu entry below a separator, and its jobs for styles and batch
// processing.

#include "private/KLRecordFilter.h"
#include "KLHighPassWidget.h"

class KLHighPassFilter : public KLRecordFilter<KLHighPassWidget, KLHighPassProcessing::Params, KLRecordInRole0>
{
    Q_OBJECT
public:
    KLHighPassFilter();
    ~KLHighPassFilter() override;

    VNAdjustmentJob* CreateImageJob(const QString& session, Image& image, const QRect& rect,
                                    const QSize& fullSize) override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                     const QSize& fullSize) override;
};
