#pragma once
// The recently opened files, most recent first, kept in the user values
// "RecentLimit" and "RecentFiles". GUI thread only.

#include "core_export.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class VNRecentManagerPrivate;

class CORE_EXPORT VNRecentManager : public QObject
{
    Q_OBJECT
public:
    // Loads the list at once.
    static void InitInstance();
    static VNRecentManager* GetInstance();
    // Saves the list and the limit, then deletes the instance.
    static void ReleaseInstance();

    // Puts the path at the front (and saves).
    static void Add(const QString& path);
    static QStringList GetRecent();
    static int GetRecentLimit();
    // 0 turns the list off; a lower limit drops the oldest entries.
    static void SetRecentListLimit(int limit);

signals:
    void RecentChanged();

private:
    VNRecentManager();
    ~VNRecentManager() override;
    Q_DISABLE_COPY(VNRecentManager)
    VNRecentManagerPrivate* d;
};
