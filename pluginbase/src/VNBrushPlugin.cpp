/*
 * Makes brush plug-in objects report Brush where VNPlugin would answer Tool.
 */
#include "VNBrushPlugin.h"

VNBrushPlugin::VNBrushPlugin(QObject* parent) : VNPlugin(parent) {}

VNPlugin::InterfaceType VNBrushPlugin::GetInterfaceType() const
{
    return Brush;
}
