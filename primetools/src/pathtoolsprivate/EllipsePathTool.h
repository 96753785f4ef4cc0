#pragma once
// The ellipse shape tool: the ellipse in the shape rectangle (Shift a
// circle, Alt from the centre).

#include "RectanglePathTool.h"

namespace Ui
{
class EllipsePathGeometryOptions;
}

class EllipsePathTool : public RectanglePathTool
{
    Q_OBJECT
public:
    explicit EllipsePathTool(QObject* parent);
    ~EllipsePathTool() override;

    QWidget* GetOptionsWidget() override;
    QPainterPath CreateShapePath(QPointF start, QPointF end) override;
    QString GetCommandText() override;

private:
    std::unique_ptr<KLWidget> m_ellipseOptions;
    std::unique_ptr<Ui::EllipsePathGeometryOptions> m_ellipseOptionsForm;
};
