#include "VNNetworkManager.h"

#include "KLLog.h"
#include "VNNetworkRequest.h"
#include "private/VNNetworkAccess.h"
#include "private/VNWebServiceSite.h"

#include <QtCore/QCoreApplication>

namespace
{
const char* const ManagerLogPath = "src\\VNNetworkManager";

VNNetworkManager*& ManagerInstance()
{
    static VNNetworkManager* instance = nullptr;
    return instance;
}

QString& ManagerBaseUrl()
{
    static QString url;
    return url;
}
} // namespace

class VNNetworkManagerPrivate
{
public:
    explicit VNNetworkManagerPrivate(VNNetworkManager* owner)
        : owner(owner)
        , access(new VNNetworkAccess(owner))
    {
    }

    VNNetworkManager* owner;
    VNNetworkAccess* access;
};

VNNetworkManager::VNNetworkManager()
    : d(new VNNetworkManagerPrivate(this))
{
    start(QThread::InheritPriority);
    while (!isRunning())
        QThread::yieldCurrentThread();
    d->access->moveToThread(this);
    connect(d->access, &VNNetworkAccess::DeleteRequest, d->access, &QObject::deleteLater, Qt::QueuedConnection);
    // The loop ends right after the deletion is asked for; the thread's end frees it there.
    connect(this, &QThread::finished, d->access, &QObject::deleteLater, Qt::DirectConnection);
    connect(this, &VNNetworkManager::SendRequestPrivate, d->access, &VNNetworkAccess::OnSendRequest, Qt::QueuedConnection);
    connect(this, &VNNetworkManager::DeleteRequestPrivate, d->access, &VNNetworkAccess::OnDeleteRequest, Qt::QueuedConnection);
}

VNNetworkManager::~VNNetworkManager()
{
    QCoreApplication::sendPostedEvents();
    // Posted after every hand-over already sent (releases above all), so they
    // all run before the loop ends; the access object then goes with the
    // thread's end, on its own thread.
    VNNetworkAccess* access = d->access;
    QMetaObject::invokeMethod(
        access,
        [this, access]() {
            emit access->DeleteRequest();
            quit();
        },
        Qt::QueuedConnection);
    wait();
    delete d;
}

void VNNetworkManager::CreateManager(const QString& url)
{
    if (ManagerInstance())
    {
        KL_LOG_ERROR(ManagerLogPath, QStringLiteral("Multiply creation."));
        return;
    }
    ManagerInstance() = new VNNetworkManager();
    ManagerBaseUrl() = url.isEmpty() ? VNWebServiceSite::SiteAddress() + QStringLiteral("/api/v1") : url;
}

void VNNetworkManager::ReleaseManager()
{
    if (!ManagerInstance())
    {
        KL_LOG_ERROR(ManagerLogPath, QStringLiteral("Multiply release."));
        return;
    }
    delete ManagerInstance();
    ManagerInstance() = nullptr;
}

VNNetworkManager* VNNetworkManager::GetManager()
{
    return ManagerInstance();
}

QString VNNetworkManager::GetWebAPIBaseUrl()
{
    return ManagerBaseUrl();
}

VNNetworkRequest* VNNetworkManager::CreateRequest(const QString& url)
{
    return d->access->CreateRequest(url);
}

void VNNetworkManager::SendRequest(VNNetworkRequest* request)
{
    if (request)
        emit SendRequestPrivate(request);
}

void VNNetworkManager::ReleaseRequest(VNNetworkRequest* request)
{
    if (!request)
        return;
    // Once the handler pair is cleared no handler call can follow; the rest of
    // the release happens on the network thread without running the caller's events.
    d->access->DetachRequest(request);
    emit DeleteRequestPrivate(request);
}
