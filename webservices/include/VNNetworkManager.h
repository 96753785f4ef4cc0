#pragma once
// The one network manager of the web service requests. For now it only keeps
// the web service base address; requests are made by the update checker.

#include "webservices_export.h"

#include <QtCore/QString>

class WEBSERVICES_EXPORT VNNetworkManager
{
public:
    // Creates the manager for this base address; a second call keeps the first.
    static void CreateManager(const QString& baseUrl);
    // Deletes the manager; without one it logs "Multiply release.".
    static void ReleaseManager();
    // The manager, or null.
    static VNNetworkManager* GetManager();

    QString GetBaseUrl() const;

private:
    explicit VNNetworkManager(const QString& baseUrl);
    ~VNNetworkManager();

    QString m_baseUrl;
    static VNNetworkManager* m_pINSTANCE;
};
