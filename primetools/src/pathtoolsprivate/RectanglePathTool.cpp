/*
 * Turns a drag into a closed rectangle path. ShapeRect applies the held modifiers to the two drag
 * points and RectPath outlines the result; both are static in their full form, so subclasses can
 * build other shapes on the same rectangle.
 */
#include "RectanglePathTool.h"

#include "KLWidget.h"
#include "ui_RectanglePathGeometryOptions.h"

#include <cmath>

namespace
{
double RectangleSign(double value)
{
    return value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
}
} // namespace

// Delegates to the bare constructor so that a subclass can take that one and call InitAction
// itself; a second InitAction would connect the mouse slots twice.
RectanglePathTool::RectanglePathTool(QObject* parent)
    : RectanglePathTool(parent, NoOptions())
{
    InitAction(tr("Rectangle tool"), QStringLiteral("theme:draw_rectangle.png"));
    m_options.reset(NewOptionsWidget());
    m_optionsForm = std::make_unique<Ui::RectanglePathGeometryOptions>();
    m_optionsForm->setupUi(m_options->Content());
    FitOptionsWidget(m_options.get());
}

RectanglePathTool::RectanglePathTool(QObject* parent, NoOptions)
    : ShapePathToolBase(parent)
{
}

RectanglePathTool::~RectanglePathTool() = default;

QWidget* RectanglePathTool::GetOptionsWidget()
{
    return m_options.get();
}

QPainterPath RectanglePathTool::CreateShapePath(QPointF start, QPointF end)
{
    return RectPath(ShapeRect(start, end));
}

QPainterPath RectanglePathTool::RectPath(const QRectF& rectangle)
{
    // QPainterPath::addRect adds nothing for a rectangle of no size; a click
    // still makes a subpath, on its one point.
    QPainterPath path;
    path.addPolygon(QPolygonF(rectangle));
    path.closeSubpath();
    return path;
}

QString RectanglePathTool::GetCommandText()
{
    return tr("Add rect subpath");
}

QRectF RectanglePathTool::ShapeRect(const QPointF& s, const QPointF& e) const
{
    return ShapeRect(s, e, IsShiftDown(), IsAltDown());
}

// The order matters: Alt doubles the size before Shift compares the sides. From (10,10) to
// (14,16), Alt gives (6,4) sized 8 by 12; Shift cuts that to 8 by 8 and re-centres it at (6,6).
QRectF RectanglePathTool::ShapeRect(const QPointF& s, const QPointF& e, bool shiftDown, bool altDown)
{
    QPointF topLeft = s;
    QPointF size = e - s;
    if (altDown)
    {
        topLeft = 2 * s - e;
        size = e - topLeft;
    }
    if (shiftDown)
    {
        double w = size.x();
        double h = size.y();
        // The longer side takes the shorter length but keeps its own sign, so the square still
        // grows towards the pointer.
        if (std::abs(w) > std::abs(h))
            w = RectangleSign(w) * std::abs(h);
        else
            h = RectangleSign(h) * std::abs(w);
        size = QPointF(w, h);
        topLeft = altDown ? s - size / 2 : s;
    }
    return QRectF(topLeft, QSizeF(size.x(), size.y())).normalized();
}
