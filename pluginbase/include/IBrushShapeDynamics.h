#pragma once
// The size dynamics facet of a brush: the tip shrinks from the brush's size
// toward a final size over a number of dabs.

#include "pluginbase_export.h"

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QImage;
QT_END_NAMESPACE

class PLUGINBASE_EXPORT IBrushShapeDynamics
{
public:
    virtual bool GetUseSizeDynamics() const = 0;
    virtual void SetUseSizeDynamics(bool use) = 0;
    // Number of dabs over which the size changes.
    virtual int GetSizeDynamicsSteps() const = 0;
    // Final size in percent of the size.
    virtual double GetSizeDynamicsMinSize() const = 0;
    // The size plus (size * final percent / 100 - size) / steps * step, the
    // step limited to 0..steps; the size itself when steps is 0.
    virtual int GetSizeAtStep(int step) const = 0;
    // The tip image at the size of that dab.
    virtual QImage GetImageAtStep(int step) const = 0;
    // Negative values become 0.
    virtual void SetSizeDynamicsSteps(int steps) = 0;
    virtual void SetSizeDynamicsMinSize(double percent) = 0;

protected:
    IBrushShapeDynamics() = default;
    IBrushShapeDynamics(const IBrushShapeDynamics&) = default;
    IBrushShapeDynamics& operator=(const IBrushShapeDynamics&) = default;
    virtual ~IBrushShapeDynamics();
};
