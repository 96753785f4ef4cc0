/*
 * Turns a drag into a regular polygon path, reading the number of sides from a spin box that sits
 * in the path bar while the tool is active. The spin box lives in a parentless widget that the bar
 * can adopt and destroy, so the methods that use it test m_dynamics first. Without that widget,
 * saving and loading do nothing and shapes get five sides.
 */
#include "PolygonPathTool.h"

#include "KLWidget.h"
#include "PathGeometryCreator.h"
#include "PathToolSettings.h"
#include "ui_PolygonPathGeometryOptions.h"
#include "ui_PolygonPathToolDynamics.h"

#include <QtCore/QLineF>

namespace
{
const QString PolygonSidesKey = QStringLiteral("PathTool/Shape/Polygon/Sides");
}

PolygonPathTool::PolygonPathTool(QObject* parent)
    : ShapePathToolBase(parent)
{
    InitAction(tr("Polygon tool"), QStringLiteral("theme:draw_polygon.png"));
    m_options.reset(NewOptionsWidget());
    m_optionsForm = std::make_unique<Ui::PolygonPathGeometryOptions>();
    m_optionsForm->setupUi(m_options->Content());
    FitOptionsWidget(m_options.get());
    m_dynamics = new QWidget(nullptr);
    m_dynamicsForm = std::make_unique<Ui::PolygonPathToolDynamics>();
    m_dynamicsForm->setupUi(m_dynamics);
    // The form keeps bare pointers into the widget, so clearing m_dynamics here is what stops them
    // being used once the bar has deleted it.
    connect(m_dynamics, &QObject::destroyed, this, &PolygonPathTool::DynamicsWidgetDestroyed);
}

PolygonPathTool::~PolygonPathTool()
{
    delete m_dynamics;
}

void PolygonPathTool::SaveSettings()
{
    if (m_dynamics)
        PathToolSettings::Write(PolygonSidesKey, m_dynamicsForm->m_pSidesSpn->value());
}

void PolygonPathTool::LoadSettings()
{
    if (m_dynamics)
        m_dynamicsForm->m_pSidesSpn->setValue(PathToolSettings::ReadInt(PolygonSidesKey, 5));
}

QWidget* PolygonPathTool::GetOptionsWidget()
{
    return m_options.get();
}

QPainterPath PolygonPathTool::CreateShapePath(QPointF start, QPointF end)
{
    return PolygonPath(start, end, m_dynamics ? m_dynamicsForm->m_pSidesSpn->value() : 5, IsShiftDown());
}

QString PolygonPathTool::GetCommandText()
{
    return tr("Add polygon subpath");
}

void PolygonPathTool::ShowShapeOptions(bool show)
{
    ShowDynamicsWidget(m_dynamics, show);
}

QPainterPath PolygonPathTool::PolygonPath(const QPointF& s, const QPointF& e, int sides, bool shiftDown)
{
    const QPointF corner = shiftDown ? SnapEnd(s, e) : e;
    QPainterPath path;
    path.moveTo(corner);
    // Avoids dividing by zero; a path of one moveTo counts as empty, so AddShapeSubpath drops it.
    if (sides < 1)
        return path;
    // setAngle keeps the length and the start point, so each turned end is a corner. Four sides
    // with s at (0,0) and the corner at (10,0) give (0,-10), (-10,0), (0,10) and then (10,0)
    // again.
    QLineF line(s, corner);
    const double step = 360.0 / sides;
    for (int i = 1; i < sides; ++i)
    {
        line.setAngle(line.angle() + step);
        path.lineTo(line.p2());
    }
    path.lineTo(corner);
    return path;
}

QPointF PolygonPathTool::SnapEnd(const QPointF& s, const QPointF& e)
{
    return PathGeometryCreator::ProjectOnLine(e, SnapToDirection(s, e), s);
}

QSpinBox* PolygonPathTool::GetSidesSpin() const
{
    return m_dynamics ? m_dynamicsForm->m_pSidesSpn : nullptr;
}

void PolygonPathTool::DynamicsWidgetDestroyed(QObject*)
{
    m_dynamics = nullptr;
}
