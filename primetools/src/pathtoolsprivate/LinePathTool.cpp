/*
 * Makes a line shape by stroking the segment between two points and returning the outline of that
 * stroke. The weight comes from a separate control widget, is stored in the settings, and falls
 * back to 1 once that widget is gone.
 */
#include "LinePathTool.h"

#include "KLWidget.h"
#include "PathToolSettings.h"
#include "PolygonPathTool.h"
#include "ui_LinePathGeometryOptions.h"
#include "ui_LinePathToolDynamics.h"

#include <QtGui/QPainterPathStroker>

namespace
{
const QString LineWeightKey = QStringLiteral("PathTool/Shape/Line/Weight");
}

LinePathTool::LinePathTool(QObject* parent)
    : ShapePathToolBase(parent)
{
    InitAction(tr("Line tool"), QStringLiteral("theme:draw_line.png"));
    m_options.reset(NewOptionsWidget());
    m_optionsForm = std::make_unique<Ui::LinePathGeometryOptions>();
    m_optionsForm->setupUi(m_options->Content());
    FitOptionsWidget(m_options.get());
    // The widget starts without a parent and may be destroyed from elsewhere. The destroyed signal
    // then clears m_dynamics, which the other methods test before touching the form, whose
    // pointers die with the widget.
    m_dynamics = new QWidget(nullptr);
    m_dynamicsForm = std::make_unique<Ui::LinePathToolDynamics>();
    m_dynamicsForm->setupUi(m_dynamics);
    connect(m_dynamics, &QObject::destroyed, this, &LinePathTool::DynamicsWidgetDestroyed);
}

LinePathTool::~LinePathTool()
{
    delete m_dynamics;
}

void LinePathTool::SaveSettings()
{
    if (m_dynamics)
        PathToolSettings::Write(LineWeightKey, m_dynamicsForm->m_pWeightSpn->value());
}

void LinePathTool::LoadSettings()
{
    if (m_dynamics)
        m_dynamicsForm->m_pWeightSpn->setValue(PathToolSettings::ReadInt(LineWeightKey, 1));
}

QWidget* LinePathTool::GetOptionsWidget()
{
    return m_options.get();
}

QPainterPath LinePathTool::CreateShapePath(QPointF start, QPointF end)
{
    return LinePath(start, end, m_dynamics ? m_dynamicsForm->m_pWeightSpn->value() : 1, IsShiftDown());
}

QString LinePathTool::GetCommandText()
{
    return tr("Add line subpath");
}

void LinePathTool::ShowShapeOptions(bool show)
{
    ShowDynamicsWidget(m_dynamics, show);
}

QPainterPath LinePathTool::LinePath(const QPointF& s, const QPointF& e, int weight, bool shiftDown)
{
    QPainterPath line(s);
    line.lineTo(shiftDown ? PolygonPathTool::SnapEnd(s, e) : e);
    // The stroker's default flat caps add no length: from (0, 0) to (10, 0) with weight 4, the
    // outline is 10 by 4, reaching from y = -2 to y = 2.
    QPainterPathStroker stroker;
    stroker.setWidth(weight);
    return stroker.createStroke(line);
}

QSpinBox* LinePathTool::GetWeightSpin() const
{
    return m_dynamics ? m_dynamicsForm->m_pWeightSpn : nullptr;
}

void LinePathTool::DynamicsWidgetDestroyed(QObject*)
{
    m_dynamics = nullptr;
}
