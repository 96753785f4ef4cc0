#pragma once
// The box blur filter: its settings widget (KLBoxBlurWidget) and record, its
// Filter menu entry, and its jobs for styles and batch processing.

#include "private/KLRecordFilter.h"
#include "KLBoxBlurWidget.h"

class KLBoxBlurFilter : public KLRecordFilter<KLBoxBlurWidget, KLBoxBlurProcessing::Params, KLRecordInRole0>
{
    Q_OBJECT
public:
    KLBoxBlurFilter();
    ~KLBoxBlurFilter() override;

    VNAdjustmentJob* CreateImageJob(const QString& session, Image& image, const QRect& rect,
                                    const QSize& fullSize) override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                     const QSize& fullSize) override;
};
