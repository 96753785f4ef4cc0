/*
 * Puts the image files plugin into its container and, when the container goes, unregisters it and
 * deletes it.
 */
#include "VNImageFilesContainer.h"

#include "VNImageFilesPlugin.h"

VNImageFilesContainer::~VNImageFilesContainer()
{
    ReleasePlugins();
}

void VNImageFilesContainer::CreatePlugins()
{
    RegisterPlugin(new VNImageFilesPlugin);
}

void VNImageFilesContainer::ReleasePlugins()
{
    for (VNPlugin* plugin : GetPlugins())
    {
        UnregisterPlugin(plugin);
        delete qobject_cast<VNImageFilesPlugin*>(plugin);
    }
}
