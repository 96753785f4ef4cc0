/*
 * Builds the translated blend mode names; a name's position is the mode number that the new layer
 * dialog sets and reads, so the order of entries matters.
 */
#include "VNGUI.h"

#include <QtCore/QObject>

namespace VNGUI
{
QStringList GetSupportedBlendingModes()
{
    return {QObject::tr("Normal"),          QObject::tr("Multiply"),        QObject::tr("Screen"),
            QObject::tr("Overlay"),         QObject::tr("Difference"),      QObject::tr("Exclusion"),
            QObject::tr("Lighten colours"), QObject::tr("Darken colours"),  QObject::tr("Soft light"),
            QObject::tr("Hard light"),      QObject::tr("Color dodge"),     QObject::tr("Color burn"),
            QObject::tr("Addition")};
}
} // namespace VNGUI
