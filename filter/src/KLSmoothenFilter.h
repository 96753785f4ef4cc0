#pragma once
// The smoothen filter: its settings widget (KLSmoothenWidget) and record (a
// format number in role 0, the record in role 1), its Filter menu entry below
// a separator, and its jobs for styles and batch processing.

#include "private/KLRecordFilter.h"
#include "KLSmoothenWidget.h"

class KLSmoothenFilter : public KLRecordFilter<KLSmoothenWidget, KLSmoothenProcessing::Params, KLRecordWithFormat>
{
    Q_OBJECT
public:
    KLSmoothenFilter();
    ~KLSmoothenFilter() override;

    VNAdjustmentJob* CreateImageJob(const QString& session, Image& image, const QRect& rect,
                                    const QSize& fullSize) override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                     const QSize& fullSize) override;
};
