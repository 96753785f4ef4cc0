#pragma once
// What a ruler must show: its background with the tick picture of given
// parameters, and the parameters a zoom spacing and offset make.

#include "ScaleSlider.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace RulerFixture
{
// What the widget must show: its background with the picture of the data.
inline QImage ExpectedRuler(const ScaleSlider& slider, const ScaleSlider::TaskData& data)
{
    QImage expected(slider.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(slider.palette().color(QPalette::Window));
    const QSharedPointer<QImage> content = ScaleSlider::CreateContent(data);
    if (content)
    {
        QPainter painter(&expected);
        painter.drawImage(0, 0, *content);
    }
    return expected.convertToFormat(QImage::Format_ARGB32);
}

inline QImage Grabbed(ScaleSlider& slider)
{
    return slider.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline ScaleSlider::TaskData RulerData(const ScaleSlider& slider, double spacing, double offset, double valuePerPixel,
                                       Qt::Orientation orientation = Qt::Horizontal)
{
    ScaleSlider::TaskData data;
    data.orientation = orientation;
    data.width = slider.width();
    data.height = slider.height();
    data.palette = slider.palette();
    data.scale.SetPattern({spacing});
    data.scale.SetLabelPeriod(10 * spacing);
    data.scale.SetOffset(offset);
    data.scale.SetLength(orientation == Qt::Horizontal ? slider.width() : slider.height());
    data.tickParams.labelPeriod = 10 * spacing;
    data.valuePerPixel = valuePerPixel;
    return data;
}

// The same with the mouse marker over it.
inline QImage WithMarker(const ScaleSlider& slider, QImage picture, double position, Qt::Orientation orientation)
{
    QPainter painter(&picture);
    painter.setPen(QPen(slider.palette().brush(QPalette::Current, QPalette::Window), 1.0, Qt::SolidLine,
                        Qt::SquareCap, Qt::BevelJoin));
    if (orientation == Qt::Vertical)
    {
        painter.setTransform(QTransform(0, 1, 1, 0, 0, 0));
        painter.drawLine(QPointF(position, 0), QPointF(position, slider.width()));
    }
    else
    {
        painter.drawLine(QPointF(position, 0), QPointF(position, slider.height()));
    }
    return picture;
}
} // namespace RulerFixture
