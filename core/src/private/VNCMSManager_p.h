#pragma once

#include "VNCMSProfile.h"

#include <QtCore/QDir>
#include <QtCore/QList>

#include <algorithm>
#include <mutex>

// The RGB profiles of the folder and the working index, under one mutex.
class VNCMSManagerPrivate
{
public:
    void Load(const QString& folder)
    {
        std::lock_guard<std::mutex> lock(mutex);
        profiles.clear();
        QDir dir(folder);
        dir.setNameFilters({QStringLiteral("*.icc"), QStringLiteral("*.icm")});
        dir.setFilter(QDir::Files);
        QStringList names = dir.entryList();
        std::sort(names.begin(), names.end());
        for (const QString& name : names)
        {
            // A fresh object per file: loading into a profile would change
            // the copies that share it.
            VNCMSProfile profile;
            if (profile.Load(folder + QDir::separator() + name) && profile.GetColorSpace() == VNCMSProfile::RGBColorSpace)
                profiles << profile;
        }
    }

    mutable std::mutex mutex;
    QList<VNCMSProfile> profiles;
    int workingIndex = -1;
};
