#pragma once
// The radio groups of the option forms stand for one field each: checking the
// button of a value, or none of them for a value that has no button.

#include <QtCore/QList>

class QAbstractButton;

namespace VNRadioChoice
{
// Checks `chosen` (which may be null) and unchecks every other button of
// `group`. Radio buttons of one parent are auto-exclusive, which would keep
// the last checked one; the exclusivity is lifted while they are set.
void Check(const QList<QAbstractButton*>& group, QAbstractButton* chosen);
} // namespace VNRadioChoice
