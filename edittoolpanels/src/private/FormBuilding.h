#pragma once
// Small helpers shared by the forms that the option bars build in code.

#include <QtCore/QString>
#include <QtWidgets/QSizePolicy>

class QFrame;
class QLayout;
class QSpacerItem;
class QWidget;

namespace FormBuilding
{
// A one-pixel vertical separator: styled panel, raised.
QFrame* MakeSeparator(QWidget* parent, const QString& name);
// A horizontal line, sunken.
QFrame* MakeLine(QWidget* parent, const QString& name);
// The fixed gap of 6 by 20 pixels between controls.
QSpacerItem* MakeGap();
// An expanding horizontal spacer.
QSpacerItem* MakeStretch();
// A widget with a fixed size.
void FixSize(QWidget* widget, int width, int height);
} // namespace FormBuilding
