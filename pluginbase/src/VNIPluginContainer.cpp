#include "VNIPluginContainer.h"

// Defined here so that the interface's type information lives in pluginbase
// alone and casts between plug-ins and the application agree on it.
VNIPluginContainer::~VNIPluginContainer() = default;
