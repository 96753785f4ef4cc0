/*
 * Sets each button's checked state with its exclusivity switched off, then puts back the
 * exclusivity it had before.
 */
#include "VNRadioChoice.h"

#include <QtWidgets/QAbstractButton>

void VNRadioChoice::Check(const QList<QAbstractButton*>& group, QAbstractButton* chosen)
{
    for (QAbstractButton* button : group)
    {
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(button == chosen);
        button->setAutoExclusive(exclusive);
    }
}
