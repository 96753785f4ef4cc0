#include "KLMessagesAndConfirmationsSettings.h"

KLMessagesAndConfirmationsSettings::KLMessagesAndConfirmationsSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void KLMessagesAndConfirmationsSettings::Accept()
{
}

void KLMessagesAndConfirmationsSettings::Reject()
{
}
