/*
 * Fixes the filter widget template's result type to KLImage<KLRGBA32i, 128, 128>.
 */
#include "KLFilterWidget.h"

KLFilterWidget::KLFilterWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLFilterWidgetImp<KLImage<KLRGBA32i, 128, 128>>(dialog, parent, flags)
{
}

KLFilterWidget::~KLFilterWidget() = default;
