#pragma once
// The rounded rectangle shape tool: the shape rectangle with corners of the
// radius set in its bar control.

#include "RectanglePathTool.h"

namespace Ui
{
class RectanglePathGeometryOptions;
class RoundedRectPathToolDynamics;
}
class QSpinBox;

class RoundRectanglePathTool : public RectanglePathTool
{
    Q_OBJECT
public:
    explicit RoundRectanglePathTool(QObject* parent);
    ~RoundRectanglePathTool() override;

    void SaveSettings() override;
    void LoadSettings() override;
    QWidget* GetOptionsWidget() override;
    QPainterPath CreateShapePath(QPointF start, QPointF end) override;
    QString GetCommandText() override;
    void ShowShapeOptions(bool show) override;

    // The rounded rectangle of radius r, which shrinks to half the shorter
    // side when it does not fit.
    static QPainterPath RoundedRectPath(const QRectF& rectangle, double radius);
    QSpinBox* GetRadiusSpin() const;

private slots:
    void DynamicsWidgetDestroyed(QObject* widget);

private:
    std::unique_ptr<KLWidget> m_roundOptions;
    std::unique_ptr<Ui::RectanglePathGeometryOptions> m_roundOptionsForm;
    QWidget* m_dynamics = nullptr;
    std::unique_ptr<Ui::RoundedRectPathToolDynamics> m_dynamicsForm;
};
