#pragma once
// The line shape tool: the outline of a straight line of the weight set in
// its bar control; Shift snaps it to the nearest of eight directions.

#include "ShapePathToolBase.h"

#include <memory>

namespace Ui
{
class LinePathGeometryOptions;
class LinePathToolDynamics;
}
class QSpinBox;

class LinePathTool : public ShapePathToolBase
{
    Q_OBJECT
public:
    explicit LinePathTool(QObject* parent);
    ~LinePathTool() override;

    void SaveSettings() override;
    void LoadSettings() override;
    QWidget* GetOptionsWidget() override;
    QPainterPath CreateShapePath(QPointF start, QPointF end) override;
    QString GetCommandText() override;
    void ShowShapeOptions(bool show) override;

    // The closed outline of the line from s to e, `weight` wide.
    static QPainterPath LinePath(const QPointF& s, const QPointF& e, int weight, bool shiftDown);
    QSpinBox* GetWeightSpin() const;

private slots:
    void DynamicsWidgetDestroyed(QObject* widget);

private:
    std::unique_ptr<KLWidget> m_options;
    std::unique_ptr<Ui::LinePathGeometryOptions> m_optionsForm;
    QWidget* m_dynamics = nullptr;
    std::unique_ptr<Ui::LinePathToolDynamics> m_dynamicsForm;
};
