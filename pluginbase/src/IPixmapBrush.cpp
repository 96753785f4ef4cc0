#include "IPixmapBrush.h"

// Defined here so that the interface's type information lives in pluginbase
// alone and cross-casts between plug-ins and the application agree on it.
IPixmapBrush::~IPixmapBrush() = default;
