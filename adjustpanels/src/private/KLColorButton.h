#pragma once
// The colour buttons of the settings widgets: the button shows its colour as
// an icon, and a click opens the modal colour dialog, whose live choice the
// widget follows. Closing the dialog settles the colour: accepted with
// another colour than the stored one, that colour; cancelled after the live
// choice changed the stored colour, the colour held before the dialog opened;
// otherwise nothing. Each settling change goes through the widget's change
// routine, which stores, shows and notifies.

#include <QtGui/QColor>

#include <functional>

class QAbstractButton;
class QWidget;

namespace KLColorButton
{
// A pixmap of the button's icon size filled with the colour becomes its icon.
void ShowColor(QAbstractButton* button, const QColor& color);

// stored gives the widget's colour at any moment; live receives every colour
// the dialog shows while open; change is called with a settling colour.
void Choose(QWidget* parent, const QString& title, const std::function<QColor()>& stored,
            const std::function<void(const QColor&)>& live, const std::function<void(const QColor&)>& change);
} // namespace KLColorButton
