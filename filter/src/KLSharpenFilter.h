#pragma once
// The sharpen filter: its settings widget (KLSharpenWidget) and record (a
// format number in role 0, the record in role 1), its Filter menu entry, and
// its jobs for styles and batch processing.

#include "private/KLRecordFilter.h"
#include "KLSharpenWidget.h"

class KLSharpenFilter : public KLRecordFilter<KLSharpenWidget, KLSharpenProcessing::Params, KLRecordWithFormat>
{
    Q_OBJECT
public:
    KLSharpenFilter();
    ~KLSharpenFilter() override;

    VNAdjustmentJob* CreateImageJob(const QString& session, Image& image, const QRect& rect,
                                    const QSize& fullSize) override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                     const QSize& fullSize) override;
};
