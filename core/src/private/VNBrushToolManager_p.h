#pragma once

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <mutex>

class VNBrushPlugin;

class VNBrushToolManagerPrivate
{
public:
    QMap<QString, VNBrushPlugin*> plugins;
    QStringList registered;
    // Guards the map and the list; the main brush tool is GUI-thread only.
    mutable std::mutex mutex;
    VNBrushPlugin* mainPlugin = nullptr;
};
