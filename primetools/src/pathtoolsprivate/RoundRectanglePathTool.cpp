/*
 * Draws the rectangle of the base class with rounded corners, taking the radius from a spin box
 * shown in the path bar. It starts from the base constructor that builds no options, then sets up
 * its own action, options and bar widget. The bar can destroy that widget, so the methods that use
 * the spin box test m_dynamics first, and a shape drawn without it gets square corners.
 */
#include "RoundRectanglePathTool.h"

#include "KLWidget.h"
#include "PathToolSettings.h"
#include "ui_RectanglePathGeometryOptions.h"
#include "ui_RoundedRectPathToolDynamics.h"

#include <QtWidgets/QGroupBox>

#include <algorithm>

namespace
{
const QString RoundRectangleRadiusKey = QStringLiteral("PathTool/Shape/RoundRectangle/Radius");
}

RoundRectanglePathTool::RoundRectanglePathTool(QObject* parent)
    : RectanglePathTool(parent, NoOptions())
{
    InitAction(tr("Rounded rectangle tool"), QStringLiteral("theme:draw_rounded_rectangle.png"));
    m_roundOptions.reset(NewOptionsWidget());
    m_roundOptionsForm = std::make_unique<Ui::RectanglePathGeometryOptions>();
    m_roundOptionsForm->setupUi(m_roundOptions->Content());
    // The form class is shared with the plain rectangle tool, so the title is replaced here.
    m_roundOptionsForm->m_pGroupBox->setTitle(tr("Rounded rectangle options"));
    FitOptionsWidget(m_roundOptions.get());
    m_dynamics = new QWidget(nullptr);
    m_dynamicsForm = std::make_unique<Ui::RoundedRectPathToolDynamics>();
    m_dynamicsForm->setupUi(m_dynamics);
    connect(m_dynamics, &QObject::destroyed, this, &RoundRectanglePathTool::DynamicsWidgetDestroyed);
}

RoundRectanglePathTool::~RoundRectanglePathTool()
{
    // Needed for a widget that no bar has adopted; if one has already deleted it, the pointer is
    // null and this does nothing.
    delete m_dynamics;
}

void RoundRectanglePathTool::SaveSettings()
{
    if (m_dynamics)
        PathToolSettings::Write(RoundRectangleRadiusKey, m_dynamicsForm->m_pRadiusSpn->value());
}

void RoundRectanglePathTool::LoadSettings()
{
    if (m_dynamics)
        m_dynamicsForm->m_pRadiusSpn->setValue(PathToolSettings::ReadInt(RoundRectangleRadiusKey, 10));
}

QWidget* RoundRectanglePathTool::GetOptionsWidget()
{
    return m_roundOptions.get();
}

QPainterPath RoundRectanglePathTool::CreateShapePath(QPointF start, QPointF end)
{
    return RoundedRectPath(ShapeRect(start, end), m_dynamics ? m_dynamicsForm->m_pRadiusSpn->value() : 0);
}

QString RoundRectanglePathTool::GetCommandText()
{
    return tr("Add rounded rect subpath");
}

void RoundRectanglePathTool::ShowShapeOptions(bool show)
{
    ShowDynamicsWidget(m_dynamics, show);
}

QPainterPath RoundRectanglePathTool::RoundedRectPath(const QRectF& rectangle, double radius)
{
    // A radius of 10 on a rectangle of 100 by 12 exceeds half the height, so it becomes 6. This
    // relies on sides that are not negative, which ShapeRect ensures by normalising.
    if (radius > rectangle.width() / 2 || radius > rectangle.height() / 2)
        radius = std::min(rectangle.width(), rectangle.height()) / 2;
    // Tested after the shrinking, because a rectangle with a side of zero has only now got radius
    // 0; RectPath still gives it a subpath.
    if (rectangle.isNull() || radius <= 0)
        return RectPath(rectangle);
    QPainterPath path;
    path.addRoundedRect(rectangle, radius, radius, Qt::AbsoluteSize);
    return path;
}

QSpinBox* RoundRectanglePathTool::GetRadiusSpin() const
{
    return m_dynamics ? m_dynamicsForm->m_pRadiusSpn : nullptr;
}

void RoundRectanglePathTool::DynamicsWidgetDestroyed(QObject*)
{
    m_dynamics = nullptr;
}
