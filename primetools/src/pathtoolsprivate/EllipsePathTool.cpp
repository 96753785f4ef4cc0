/*
 * Turns the rectangle tool into an ellipse tool by replacing the path built from the two points,
 * the options widget and the command text.
 */
#include "EllipsePathTool.h"

#include "KLWidget.h"
#include "ui_EllipsePathGeometryOptions.h"

EllipsePathTool::EllipsePathTool(QObject* parent)
    : RectanglePathTool(parent, NoOptions())
{
    InitAction(tr("Ellipse tool"), QStringLiteral("theme:draw_ellipse.png"));
    m_ellipseOptions.reset(NewOptionsWidget());
    m_ellipseOptionsForm = std::make_unique<Ui::EllipsePathGeometryOptions>();
    m_ellipseOptionsForm->setupUi(m_ellipseOptions->Content());
    FitOptionsWidget(m_ellipseOptions.get());
}

EllipsePathTool::~EllipsePathTool() = default;

QWidget* EllipsePathTool::GetOptionsWidget()
{
    return m_ellipseOptions.get();
}

QPainterPath EllipsePathTool::CreateShapePath(QPointF start, QPointF end)
{
    const QRectF rectangle = ShapeRect(start, end);
    // A null rectangle has neither width nor height, as when both points coincide, and goes to
    // RectPath. One that is flat in a single direction still becomes an ellipse.
    if (rectangle.isNull())
        return RectPath(rectangle);
    QPainterPath path;
    path.addEllipse(rectangle);
    return path;
}

QString EllipsePathTool::GetCommandText()
{
    return tr("Add ellipse subpath");
}
