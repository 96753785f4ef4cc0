/*
 * Makes a document manager and its document area reachable from anywhere through static pointers.
 * Both are null until a manager is built and again once one has been destroyed, so callers have to
 * test them. A manager built while another is registered is logged and does not become the
 * instance.
 */
#include "KLDocumentManager.h"

#include "KLLog.h"

namespace
{
const char* const kDocumentManagerSource = "src\\KLDocumentManager";
}

KLDocumentManager* KLDocumentManager::m_pInstance = nullptr;
KLDocumentArea* KLDocumentManager::m_pAreaInstance = nullptr;

KLDocumentManager::KLDocumentManager(KLDocumentArea* area, QObject* parent)
    : QObject(parent)
{
    if (m_pInstance)
        KL_LOG_ERROR(kDocumentManagerSource, QStringLiteral("ERROR: more than 1 document manager detected."));
    else
        m_pInstance = this;
    m_pAreaInstance = area;
}

KLDocumentManager::~KLDocumentManager()
{
    KL_LOG_ERROR(kDocumentManagerSource, QStringLiteral("Destroy"));
    m_pInstance = nullptr;
    m_pAreaInstance = nullptr;
    KL_LOG_ERROR(kDocumentManagerSource, QStringLiteral("Destroyed"));
}

KLDocumentManager* KLDocumentManager::Instance()
{
    return m_pInstance;
}

KLDocumentArea* KLDocumentManager::GetDocumentArea()
{
    return m_pAreaInstance;
}
