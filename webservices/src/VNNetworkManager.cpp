#include "VNNetworkManager.h"

#include "KLLog.h"

VNNetworkManager* VNNetworkManager::m_pINSTANCE = nullptr;

VNNetworkManager::VNNetworkManager(const QString& baseUrl)
    : m_baseUrl(baseUrl)
{
}

VNNetworkManager::~VNNetworkManager() = default;

void VNNetworkManager::CreateManager(const QString& baseUrl)
{
    if (!m_pINSTANCE)
        m_pINSTANCE = new VNNetworkManager(baseUrl);
}

void VNNetworkManager::ReleaseManager()
{
    if (!m_pINSTANCE)
    {
        KL_LOG_ERROR("src\\VNNetworkManager", QStringLiteral("Multiply release."));
        return;
    }
    delete m_pINSTANCE;
    m_pINSTANCE = nullptr;
}

VNNetworkManager* VNNetworkManager::GetManager()
{
    return m_pINSTANCE;
}

QString VNNetworkManager::GetBaseUrl() const
{
    return m_baseUrl;
}
