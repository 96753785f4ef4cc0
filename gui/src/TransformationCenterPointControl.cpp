/*
 * Shows nine squares in three rows and lets the user pick one with the mouse. The state is the
 * square's number, 1 to 9 row by row, and that square is black. The picture is drawn into
 * m_picture when state or size changes; painting only copies it. Drawing and hit testing share the
 * same scale and square functions, so they stay in step.
 */
#include "TransformationCenterPointControl.h"

#include <QtCore/QMetaType>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

namespace
{
// The squares live in a grid of 20 by 20 units scaled to the widget.
QTransform CenterPointScale(const QSize& size)
{
    return QTransform::fromScale(size.width() / 20.0, size.height() / 20.0);
}

// Number 6 gives k = 2 and j = 1, the square from (14, 8) to (17, 11). QRect counts both corners,
// so each square is 4 units wide, with 2 units between squares.
QRect CenterPointSquare(int number)
{
    const int k = (number - 1) % 3;
    const int j = (number - 1) / 3;
    return QRect(QPoint(2 + 6 * k, 2 + 6 * j), QPoint(5 + 6 * k, 5 + 6 * j));
}
} // namespace

TransformationCenterPointControl::TransformationCenterPointControl(QWidget* parent)
    : QWidget(parent)
{
    // Queued connections and spies need the signal's type name.
    qRegisterMetaType<TransformationCenterPointControl::ControlState>("TransformationCenterPointControl::ControlState");
}

TransformationCenterPointControl::~TransformationCenterPointControl() = default;

TransformationCenterPointControl::ControlState TransformationCenterPointControl::GetState() const
{
    return m_state;
}

void TransformationCenterPointControl::SetState(TransformationCenterPointControl::ControlState state)
{
    if (state == m_state)
        return;
    // Set before FillStatic, which reads m_state. If a slot on StateChanged sets yet another
    // state, the picture drawn below still shows the latest one.
    m_state = state;
    emit StateChanged(state);
    FillStatic(size());
    update();
}

void TransformationCenterPointControl::FillStatic(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    // A size without area gives a null image, on which a painter cannot work; the pixmap is then
    // null too.
    if (!image.isNull()) {
        QPainter painter(&image);
        painter.setTransform(CenterPointScale(size));
        // Width 0 makes the pen cosmetic: the outline stays one pixel wide however far the grid is
        // stretched.
        painter.setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (int number = 1; number <= 9; ++number) {
            painter.setBrush(QBrush(number == m_state ? Qt::black : Qt::white, Qt::SolidPattern));
            painter.drawRect(CenterPointSquare(number));
        }
    }
    m_picture = QPixmap::fromImage(image);
}

void TransformationCenterPointControl::mousePressEvent(QMouseEvent* event)
{
    const QTransform scale = CenterPointScale(size());
    for (int number = 1; number <= 9; ++number) {
        // Maps the square to widget pixels: at 200 by 100 square 1 covers 40 by 20 pixels from
        // (20, 10). A click in a gap changes nothing.
        if (scale.mapRect(CenterPointSquare(number)).contains(event->pos())) {
            SetState(number);
            return;
        }
    }
}

void TransformationCenterPointControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void TransformationCenterPointControl::resizeEvent(QResizeEvent* event)
{
    // Takes the size from the event; the repaint that follows a resize shows the new picture.
    FillStatic(event->size());
    QWidget::resizeEvent(event);
}
