#pragma once
// The polygon shape tool: a regular polygon centred on the drag start whose
// first corner is the drag end; Shift snaps that corner to the nearest of
// eight directions.

#include "ShapePathToolBase.h"

#include <memory>

namespace Ui
{
class PolygonPathGeometryOptions;
class PolygonPathToolDynamics;
}
class QSpinBox;

class PolygonPathTool : public ShapePathToolBase
{
    Q_OBJECT
public:
    explicit PolygonPathTool(QObject* parent);
    ~PolygonPathTool() override;

    void SaveSettings() override;
    void LoadSettings() override;
    QWidget* GetOptionsWidget() override;
    QPainterPath CreateShapePath(QPointF start, QPointF end) override;
    QString GetCommandText() override;
    void ShowShapeOptions(bool show) override;

    // The polygon of `sides` corners around s, the first at e: each corner
    // turns by 360/sides degrees counter-clockwise, the last line ends on e.
    static QPainterPath PolygonPath(const QPointF& s, const QPointF& e, int sides, bool shiftDown);
    // e projected onto the line through s along the nearest of eight
    // directions.
    static QPointF SnapEnd(const QPointF& s, const QPointF& e);
    QSpinBox* GetSidesSpin() const;

private slots:
    void DynamicsWidgetDestroyed(QObject* widget);

private:
    std::unique_ptr<KLWidget> m_options;
    std::unique_ptr<Ui::PolygonPathGeometryOptions> m_optionsForm;
    QWidget* m_dynamics = nullptr;
    std::unique_ptr<Ui::PolygonPathToolDynamics> m_dynamicsForm;
};
