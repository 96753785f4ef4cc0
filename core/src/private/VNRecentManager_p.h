/*
 * Keeps the recent files in memory and moves them to and from two user values, the list being
 * packed into a byte array as a count followed by the paths.
 */
#pragma once

#include "VNApplication.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QStringList>

// The list, most recent first, and its limit; stored in the user values.
class VNRecentManagerPrivate
{
public:
    static constexpr const char* RecentLimitKey = "RecentLimit";
    static constexpr const char* RecentFilesKey = "RecentFiles";

    void Load()
    {
        // A negative stored limit becomes 0, and then no path is read.
        limit = qMax(0, VNApplication::GetUserValue(QLatin1String(RecentLimitKey), 10).toInt());
        list.clear();
        const QByteArray stored = VNApplication::GetUserValue(QLatin1String(RecentFilesKey), QByteArray()).toByteArray();
        QDataStream stream(stored);
        qint32 count = 0;
        stream >> count;
        // Entries beyond the limit are not read; missing files leave gaps.
        const int n = qMax(0, qMin(int(count), limit));
        // With a limit of 10 and 12 stored paths the first 10 are read; if 3 of those no longer
        // exist, 7 remain.
        for (int i = 0; i < n; ++i)
        {
            QString path;
            stream >> path;
            if (QFile::exists(path))
                list << path;
        }
    }

    void Save() const
    {
        QByteArray stored;
        QDataStream stream(&stored, QIODevice::WriteOnly);
        // Load reads a qint32 first, so the type and place of this count must stay the same.
        stream << qint32(list.size());
        for (const QString& path : list)
            stream << path;
        VNApplication::SetUserValues({{QLatin1String(RecentLimitKey), limit}, {QLatin1String(RecentFilesKey), stored}});
    }

    QStringList list;
    int limit = 10;
};
