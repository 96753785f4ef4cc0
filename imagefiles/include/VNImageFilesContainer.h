#pragma once
// The root object of the image file plug-in file: builds its one plug-in
// object, which reaches the readers, writers and format tables of the file.

#include "VNPluginContainer.h"

class VNImageFilesContainer : public VNPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "imagefiles/1.0")
public:
    VNImageFilesContainer() = default;
    ~VNImageFilesContainer() override;

    // Creates one VNImageFilesPlugin and registers it.
    void CreatePlugins() override;
    // Unregisters every plug-in object and deletes those of this file.
    void ReleasePlugins() override;
};
