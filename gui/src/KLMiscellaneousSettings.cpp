#include "KLMiscellaneousSettings.h"

KLMiscellaneousSettings::KLMiscellaneousSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void KLMiscellaneousSettings::Accept()
{
}

void KLMiscellaneousSettings::Reject()
{
}
