#pragma once
// Grid arithmetic of the view scaling.

#include <cmath>

// Puts the coordinate a on the grid of the scale factor b (steps of 1 / b).
// The offset added before truncation is half a step, not half a unit, and it
// pushes away from zero on both sides.
inline double RoundToStep(double a, double b)
{
    const double step = 1.0 / b;
    const double n = a >= 0.0 ? std::trunc(a / step + step * 0.5) : std::trunc(a / step - step * 0.5);
    return n * step;
}
