#include "KLAppearanceWidget.h"

KLAppearanceWidget::KLAppearanceWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void KLAppearanceWidget::Accept()
{
}

void KLAppearanceWidget::Reject()
{
}
