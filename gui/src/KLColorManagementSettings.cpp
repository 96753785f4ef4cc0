#include "KLColorManagementSettings.h"

KLColorManagementSettings::KLColorManagementSettings(QWidget* parent)
    : QWidget(parent)
{
}

void KLColorManagementSettings::Accept()
{
}

void KLColorManagementSettings::Reject()
{
}
