#pragma once
// The colour dynamics facet of a brush: a run of colours over a number of dabs.

#include "pluginbase_export.h"

class PLUGINBASE_EXPORT IBrushColorDynamics
{
public:
    virtual bool GetUseColorDynamics() const = 0;
    virtual void SetUseColorDynamics(bool use) = 0;
    // Number of dabs of the colour run.
    virtual int GetColorDynamicsSteps() const = 0;
    // Negative values become 0.
    virtual void SetColorDynamicsSteps(int steps) = 0;

protected:
    IBrushColorDynamics() = default;
    IBrushColorDynamics(const IBrushColorDynamics&) = default;
    IBrushColorDynamics& operator=(const IBrushColorDynamics&) = default;
    virtual ~IBrushColorDynamics();
};
