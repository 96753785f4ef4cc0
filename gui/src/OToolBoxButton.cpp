#include "OToolBoxButton.h"

#include <QtGui/QMouseEvent>

OToolBoxButton::OToolBoxButton(QWidget* parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(24, 24));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCheckable(true);
    setChecked(false);
    setFocusPolicy(Qt::NoFocus);
}

OToolBoxButton::~OToolBoxButton() = default;

void OToolBoxButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit LMousePressed(this);
    else if (event->button() == Qt::RightButton)
        emit RMousePressed(this);
}

void OToolBoxButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
