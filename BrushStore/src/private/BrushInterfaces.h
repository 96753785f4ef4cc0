#pragma once
// Interface ids of the brush interfaces, so that the brushes and the factory
// answer a cast by the interface's name.

#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushFactory.h"
#include "IBrushShapeDynamics.h"
#include "IPixmapBrush.h"

#include <QtCore/QObject>

Q_DECLARE_INTERFACE(IBrush, "IBrush")
Q_DECLARE_INTERFACE(IBrushShapeDynamics, "IBrushShapeDynamics")
Q_DECLARE_INTERFACE(IBrushColorDynamics, "IBrushColorDynamics")
Q_DECLARE_INTERFACE(IPixmapBrush, "IPixmapBrush")
Q_DECLARE_INTERFACE(IBrushFactory, "IBrushFactory")
