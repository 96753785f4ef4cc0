#pragma once
// The add noise filter: its settings widget (KLAddNoiseWidget) and record,
// and its Filter menu entry below a separator, with its shortcut. It has a
// dialog only and makes no jobs: Apply leaves an image as it is.

#include "private/KLRecordFilter.h"
#include "KLAddNoiseWidget.h"

class KLAddNoiseFilter : public KLRecordFilter<KLAddNoiseWidget, KLAddNoiseProcessing::Params, KLRecordInRole0>
{
    Q_OBJECT
public:
    KLAddNoiseFilter();
    ~KLAddNoiseFilter() override;
};
