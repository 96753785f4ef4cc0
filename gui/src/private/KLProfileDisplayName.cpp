/*
 * Chops every trailing zero character off a copy, leaving the profile untouched.
 */
#include "KLProfileDisplayName.h"

#include "VNCMSProfile.h"

QString KLProfileDisplayName(const VNCMSProfile& profile)
{
    QString name = profile.GetInfo();
    while (name.endsWith(QChar(0)))
        name.chop(1);
    return name;
}
