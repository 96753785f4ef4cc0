#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtNetwork/QNetworkReply>

#include <atomic>

class QIODevice;
class VNNetworkRequest;

class VNNetworkRequestPrivate
{
public:
    VNNetworkRequestPrivate(VNNetworkRequest* owner, const QString& url)
        : owner(owner)
        , url(url)
    {
    }

    VNNetworkRequest* owner;
    // Held while the handler pair is set and while the handler runs, so a
    // release that clears the pair waits for a running handler.
    QMutex handlerMutex;
    const QString url;
    std::atomic<int> status{3};
    void (*dataHandler)(QIODevice*, void*) = nullptr;
    void* handlerContext = nullptr;
    // The access manager owns its replies too; it may go first at shutdown.
    QPointer<QNetworkReply> reply;
    QByteArray userAgent;
};
