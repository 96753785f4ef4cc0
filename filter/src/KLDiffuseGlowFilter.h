#pragma once
// The diffuse glow filter: its settings widget (KLDiffuseGlowWidget) and
// record, its Filter menu entry, and its jobs for styles and batch processing.

#include "private/KLRecordFilter.h"
#include "KLDiffuseGlowWidget.h"

class KLDiffuseGlowFilter : public KLRecordFilter<KLDiffuseGlowWidget, KLDiffuseGlowProcessing::Params, KLRecordInRole0>
{
    Q_OBJECT
public:
    KLDiffuseGlowFilter();
    ~KLDiffuseGlowFilter() override;

    VNAdjustmentJob* CreateImageJob(const QString& session, Image& image, const QRect& rect,
                                    const QSize& fullSize) override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                     const QSize& fullSize) override;
};
