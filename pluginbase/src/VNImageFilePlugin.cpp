/*
 * Makes image file plug-in objects report ImageFile where VNPlugin would answer Tool.
 */
#include "VNImageFilePlugin.h"

VNImageFilePlugin::VNImageFilePlugin(QObject* parent) : VNPlugin(parent) {}

VNPlugin::InterfaceType VNImageFilePlugin::GetInterfaceType() const
{
    return ImageFile;
}
