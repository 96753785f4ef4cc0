/*
 * Fetches a welcome page's XML answer over the network and opens the web link found in it on the
 * desktop. Send starts one request at a time, the data handler collects the answer's bytes, and
 * either OnReady or OnRequestTimeout ends the wait, releases the request and emits Finished. The
 * private object holds the request, buffer, link and timer; its request pointer is non-null from
 * sending until release, and the guards against duplicate and late events rest on it. Finished
 * tells only that the wait is over, not that a page was opened.
 */
#include "VNWelcomeRequest.h"

#include "KLLog.h"
#include "VNNetworkManager.h"
#include "VNNetworkRequest.h"
#include "VNWebServiceQuery.h"
#include "private/VNWelcomeRequestPrivate.h"

#include <QtCore/QIODevice>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtXml/QDomDocument>

namespace
{
const char* const WelcomeLogPath = "src\\VNWelcomeRequest";

// Only a web page is handed to the desktop: the answer comes from the network
// and must not start local files or scripts.
bool WelcomeIsWebPage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

int VNWelcomeRequestPrivate::timeoutMilliseconds = 5000;

void VNWelcomeRequestPrivate::AppendAnswer(QIODevice* device, void* context)
{
    // Appends, because the answer may arrive in several pieces and readAll returns just the bytes
    // at hand.
    static_cast<VNWelcomeRequestPrivate*>(context)->answer.append(device->readAll());
}

VNWelcomeRequest::VNWelcomeRequest()
    : d(new VNWelcomeRequestPrivate)
{
}

VNWelcomeRequest::~VNWelcomeRequest()
{
    if (d->timer)
    {
        d->timer->stop();
        // Deleting the timer here also takes it out of this object's children, so QObject does not
        // delete it again.
        delete d->timer;
    }
    // The request's handler holds d as its context, so the request is released before d is
    // deleted.
    EndRequest();
    delete d;
}

void VNWelcomeRequest::Send(const QString& channel, const QString& language, const QString& licence,
                            const QDateTime& installTime, const QByteArray& userAgent)
{
    if (d->request)
    {
        // The running request goes on, and this second call gets no Finished of its own.
        KL_LOG_ERROR(WelcomeLogPath, QStringLiteral("Duplicate welcome request."));
        return;
    }
    VNNetworkManager* manager = VNNetworkManager::GetManager();
    VNNetworkRequest* request = nullptr;
    if (!manager)
    {
        KL_LOG_ERROR(WelcomeLogPath, QStringLiteral("Welcome is not available."));
    }
    else
    {
        request = manager->CreateRequest(VNWebServiceQuery::PageAddress(QStringLiteral("/thankyou.php"), channel,
                                                                        language, licence, installTime));
        if (!request)
            KL_LOG_ERROR(WelcomeLogPath, QStringLiteral("Welcome request is failed."));
    }
    if (!request)
    {
        // The caller waits for Finished to end; it comes once its loop runs.
        QMetaObject::invokeMethod(this, &VNWelcomeRequest::Finished, Qt::QueuedConnection);
        return;
    }
    request->SetDataHandler(&VNWelcomeRequestPrivate::AppendAnswer, d);
    request->SetUserAgent(userAgent);
    // Queued, so that OnReady runs later from the event loop, when Send has stored the request
    // that OnReady compares with the sender.
    connect(request, &VNNetworkRequest::Finished, this, &VNWelcomeRequest::OnReady, Qt::QueuedConnection);
    if (!d->timer)
    {
        d->timer = new QTimer(this);
        d->timer->setSingleShot(true);
        connect(d->timer, &QTimer::timeout, this, &VNWelcomeRequest::OnRequestTimeout);
    }
    manager->SendRequest(request);
    d->request = request;
    d->timer->start(VNWelcomeRequestPrivate::timeoutMilliseconds);
}

void VNWelcomeRequest::OnReady()
{
    // A Finished queued before its request was released (time-out) is not read.
    auto* request = static_cast<VNNetworkRequest*>(sender());
    if (!request || request != d->request)
        return;
    d->timer->stop();
    // ParseAnswer leaves the link as it is on failure, so without this an earlier answer's page
    // could be opened again.
    ClearLink();
    if (request->GetStatus() != VNNetworkRequest::Succeeded)
    {
        KL_LOG_ERROR(WelcomeLogPath, QStringLiteral("Welcome request is failed with status %1.").arg(int(request->GetStatus())));
    }
    else
    {
        ParseAnswer();
        const QUrl url(d->link, QUrl::TolerantMode);
        if (WelcomeIsWebPage(url))
            QDesktopServices::openUrl(url);
        else if (!d->link.isEmpty())
            KL_LOG_ERROR(WelcomeLogPath, QStringLiteral("Welcome link is not a web page."));
    }
    // Released before Finished is emitted, so that a slot may call Send again at once.
    EndRequest();
    emit Finished();
}

void VNWelcomeRequest::OnRequestTimeout()
{
    if (!d->request)
        return;
    d->timer->stop();
    KL_LOG_ERROR(WelcomeLogPath, QStringLiteral("Welcome request timeout error."));
    ClearLink();
    EndRequest();
    emit Finished();
}

void VNWelcomeRequest::EndRequest()
{
    if (d->request)
    {
        // Once released the data handler never runs again, so the buffer is ours.
        if (VNNetworkManager* manager = VNNetworkManager::GetManager())
            manager->ReleaseRequest(d->request);
    }
    d->request = nullptr;
    d->answer.clear();
}

void VNWelcomeRequest::ParseAnswer()
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(d->answer, &message, &line, &column))
    {
        KL_LOG_ERROR(WelcomeLogPath,
                     QStringLiteral("Respond xml error:\"%1\" line:%2 column:%3").arg(message).arg(line).arg(column));
        return;
    }
    const QDomNodeList welcomes = document.elementsByTagName(QStringLiteral("welcome"));
    if (welcomes.isEmpty())
    {
        KL_LOG_ERROR(WelcomeLogPath, QStringLiteral("Welcome tag does not exist"));
        return;
    }
    // The first welcome element counts, at whatever depth; its link must be a direct child.
    const QDomElement link = welcomes.at(0).firstChildElement(QStringLiteral("link"));
    if (link.isNull())
    {
        KL_LOG_ERROR(WelcomeLogPath, QStringLiteral("Welcome link does not exist"));
        return;
    }
    d->link = link.text();
}

void VNWelcomeRequest::ClearLink()
{
    d->link.clear();
}
