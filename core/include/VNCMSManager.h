#pragma once
// The RGB colour profiles that the system offers, loaded once from one folder,
// and the working profile's index. Any thread may ask for profiles.

#include "core_export.h"

#include <QtCore/QObject>

class VNCMSProfile;
class VNCMSManagerPrivate;

class CORE_EXPORT VNCMSManager : public QObject
{
    Q_OBJECT
public:
    // Loads every RGB profile ("*.icc", "*.icm") of the folder; a second call
    // keeps the first list.
    static void InitInstance(const QString& folder);
    static VNCMSManager* GetInstance();
    static void ReleaseInstance();

    int GetRGBProfileCount() const;
    // A copy of the profile; an empty profile outside the list.
    VNCMSProfile GetRGBProfile(int index);
    // -1 until it is first set.
    int GetWorkingRGBIndex() const;
    void SetWorkingRGBIndex(int index);

signals:
    void WorkingRGBIndexChanged(int index);

private:
    VNCMSManager();
    ~VNCMSManager() override;
    Q_DISABLE_COPY(VNCMSManager)
    VNCMSManagerPrivate* d;
};
