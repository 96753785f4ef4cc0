#include "KLStyleWidget.h"

KLStyleWidget::KLStyleWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}
