#pragma once
// The rectangle shape tool, and the shape rectangle that the rounded
// rectangle and ellipse tools draw in as well.

#include "ShapePathToolBase.h"

#include <QtCore/QRectF>

#include <memory>

namespace Ui
{
class RectanglePathGeometryOptions;
}

class RectanglePathTool : public ShapePathToolBase
{
    Q_OBJECT
public:
    explicit RectanglePathTool(QObject* parent);
    ~RectanglePathTool() override;

    QWidget* GetOptionsWidget() override;
    QPainterPath CreateShapePath(QPointF start, QPointF end) override;
    QString GetCommandText() override;

    // The rectangle of a drag from s to e: Alt makes s its centre, Shift
    // makes it a square of the shorter side; always normalised.
    static QRectF ShapeRect(const QPointF& s, const QPointF& e, bool shiftDown, bool altDown);
    QRectF ShapeRect(const QPointF& s, const QPointF& e) const;
    // The closed outline of the rectangle, also of one of no size.
    static QPainterPath RectPath(const QRectF& rectangle);

protected:
    // The subclasses build their own options widget.
    struct NoOptions
    {
    };
    RectanglePathTool(QObject* parent, NoOptions);

private:
    std::unique_ptr<KLWidget> m_options;
    std::unique_ptr<Ui::RectanglePathGeometryOptions> m_optionsForm;
};
