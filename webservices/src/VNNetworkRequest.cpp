/*
 * Fetches one URL with an HTTP GET and passes the body, piece by piece, to a plain function
 * pointer. SendRequest starts the reply, whose signals then drive OnReadyRead and OnFinished; a
 * request that can't be started also ends in Finished, with its status already set. The handler
 * pair is guarded by a mutex and the status is atomic, so another thread may change the one and
 * read the other meanwhile.
 */
#include "VNNetworkRequest.h"

#include "KLLog.h"
#include "private/VNNetworkAccess.h"
#include "private/VNNetworkRequestPrivate.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace
{
const char* const RequestLogPath = "src\\VNNetworkRequest";
}

VNNetworkRequest::VNNetworkRequest(const QString& url)
    : d(new VNNetworkRequestPrivate(this, url))
{
}

VNNetworkRequest::~VNNetworkRequest()
{
    if (d->reply)
        d->reply->deleteLater();
    delete d;
}

void VNNetworkRequest::SetDataHandler(void (*handler)(QIODevice*, void*), void* context)
{
    // The mutex is not recursive, so a handler must not call this for its own request.
    QMutexLocker locker(&d->handlerMutex);
    d->dataHandler = handler;
    d->handlerContext = handler ? context : nullptr;
}

void VNNetworkRequest::SetUserAgent(const QByteArray& userAgent)
{
    // Not locked, so it has to be set before the request is sent.
    d->userAgent = userAgent;
}

VNNetworkRequest::Status VNNetworkRequest::GetStatus() const
{
    return Status(d->status.load());
}

void VNNetworkRequest::SendRequest(VNNetworkAccess* access)
{
    if (!access || !access->GetAccessManager())
    {
        KL_LOG_ERROR(RequestLogPath, QStringLiteral("No network."));
        d->status = Failed;
        emit Finished();
        return;
    }
    if (d->reply)
    {
        // Cut off first, so late signals of the old reply can't be taken for the new one's.
        disconnect(d->reply, &QNetworkReply::readyRead, this, &VNNetworkRequest::OnReadyRead);
        disconnect(d->reply, &QNetworkReply::finished, this, &VNNetworkRequest::OnFinished);
        d->reply->deleteLater();
        d->reply = nullptr;
    }
    QNetworkRequest request(QUrl(d->url, QUrl::TolerantMode));
    if (!d->userAgent.isEmpty())
    {
        request.setRawHeader("User-Agent", d->userAgent);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    }
    d->reply = access->GetAccessManager()->get(request);
    if (d->reply)
    {
        // Direct calls run the slots on the thread that emits the reply's signals, wherever this
        // object lives.
        connect(d->reply, &QNetworkReply::readyRead, this, &VNNetworkRequest::OnReadyRead, Qt::DirectConnection);
        connect(d->reply, &QNetworkReply::finished, this, &VNNetworkRequest::OnFinished, Qt::DirectConnection);
        d->status = Running;
        return;
    }
    KL_LOG_ERROR(RequestLogPath, QStringLiteral("Unexpected network error."));
    d->status = Failed;
    emit Finished();
}

void VNNetworkRequest::OnReadyRead()
{
    if (!d->reply)
        return;
    QMutexLocker locker(&d->handlerMutex);
    // With the handler cleared, the bytes are still read and dropped, so they don't pile up in the
    // reply.
    if (d->dataHandler)
        d->dataHandler(d->reply, d->handlerContext);
    else
        d->reply->readAll();
}

void VNNetworkRequest::OnFinished()
{
    if (!d->reply)
        return;
    if (d->reply->error() != QNetworkReply::NoError)
    {
        KL_LOG_ERROR(RequestLogPath, QStringLiteral("Network error = %1 %2 \"%3\"")
                                         .arg(int(d->reply->error()))
                                         .arg(d->reply->errorString(), d->url));
        d->status = Failed;
    }
    else
    {
        d->status = Succeeded;
    }
    // This runs inside the reply's own signal, so its deletion has to wait for the event loop.
    d->reply->deleteLater();
    d->reply = nullptr;
    emit Finished();
}
