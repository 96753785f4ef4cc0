#pragma once

#include "KeloCustomSlider.h"

#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <memory>
#include <vector>

class KeloCustomSliderPrivate
{
public:
    explicit KeloCustomSliderPrivate(KeloCustomSlider* owner);

    KeloCustomSlider::ControlParams* Find(uint id) const;
    double PositionOf(int value) const;
    void Redraw();
    void DrawControl(QPainter& painter, const KeloCustomSlider::ControlParams& control) const;
    // Stores a value clamped into the handle's bounds and announces a change.
    void Apply(KeloCustomSlider::ControlParams& control, int value);

    KeloCustomSlider* q;
    QImage image;
    int rangeMin = 0;
    int rangeMax = 1;
    // Creation order: decides hit-testing of overlapping handles and drawing order.
    std::vector<std::unique_ptr<KeloCustomSlider::ControlParams>> controls;
    KeloCustomSlider::ControlParams* active = nullptr;
    QPainterPath handlePath;
    unsigned int nextId = 0;
};
