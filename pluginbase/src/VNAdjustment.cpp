#include "VNAdjustment.h"

VNAdjustment::VNAdjustment() : VNPlugin(nullptr) {}

// Defined here so that the type information of VNAdjustment lives in
// pluginbase alone and dynamic_cast from a plug-in's object agrees with it.
VNAdjustment::~VNAdjustment() = default;
