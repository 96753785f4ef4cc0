/*
 * Makes the separators, spacers and fixed sizes from which the bars are assembled; frames belong
 * to the given parent, while a spacer belongs to the caller until a layout takes it.
 */
#include "FormBuilding.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QSpacerItem>

namespace FormBuilding
{
QFrame* MakeSeparator(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setMinimumSize(QSize(1, 0));
    // The width is held at 1, while 16777215 is Qt's own maximum widget size and so leaves the
    // height free to follow the row.
    frame->setMaximumSize(QSize(1, 16777215));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QFrame* MakeLine(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QSpacerItem* MakeGap()
{
    return new QSpacerItem(6, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QSpacerItem* MakeStretch()
{
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void FixSize(QWidget* widget, int width, int height)
{
    // Equal minimum and maximum sizes leave the layout no room to stretch or shrink the widget.
    widget->setMinimumSize(QSize(width, height));
    widget->setMaximumSize(QSize(width, height));
}
} // namespace FormBuilding
