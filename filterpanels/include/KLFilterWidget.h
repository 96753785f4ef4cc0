#pragma once
// The base of the settings widgets of the image filters, whose computations
// give the filtered layer image.

#include "filterpanels_export.h"
#include "KLFilterWidgetImp.h"

class FILTERPANELS_EXPORT KLFilterWidget : public KLFilterWidgetImp<KLImage<KLRGBA32i, 128, 128>>
{
    Q_OBJECT
public:
    KLFilterWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLFilterWidget() override;
};
