#include "KLExportAndShareSettingsWidget.h"

KLExportAndShareSettingsWidget::KLExportAndShareSettingsWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void KLExportAndShareSettingsWidget::Accept()
{
}

void KLExportAndShareSettingsWidget::Reject()
{
}
