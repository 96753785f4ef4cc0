#pragma once

class KLAngleSlider;
class QPoint;

class KLAngleSliderPrivate
{
public:
    explicit KLAngleSliderPrivate(KLAngleSlider* owner) : q(owner) {}

    // The angle of the direction from the centre to a global position.
    int ValueAt(const QPoint& globalPosition) const;

    KLAngleSlider* q;
    double basePosition = 0.0;
};
