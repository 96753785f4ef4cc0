/*
 * Asks the web service for the current version and decides whether it is newer than the installed
 * one. CheckForUpdate sends a request whose body AppendAnswer collects, while a timer reports
 * progress and sets the time limit. Either OnUpdateReady parses and compares the answer or
 * OnUpdateTimeout gives up, and both report through UpdateRequestFinished. At most one request is
 * current per object, and AbandonRequest is the common way to drop it.
 */
#include "VNUpdate.h"

#include "KLLog.h"
#include "VNNetworkManager.h"
#include "VNNetworkRequest.h"
#include "VNWebServiceQuery.h"
#include "private/VNNetworkSeams.h"
#include "private/VNUpdatePrivate.h"

#include <QtCore/QIODevice>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtXml/QDomDocument>

namespace
{
const char* const UpdateLogPath = "src\\VNUpdate";

// One text shared by all VNUpdate objects. While it is empty it compares as zeros, so an offered
// "1.0" counts as newer.
QString& InstalledVersion()
{
    static QString version;
    return version;
}

// The number part and the suffix of a version text.
QStringList UpdateSplitVersion(const QString& text, QString* suffix)
{
    // "2.1 beta" gives the numbers 2 and 1 and the suffix "beta". Only exactly two words are split
    // this way: "2.1 beta 3" stays whole, giving "2" and "1 beta 3" with no suffix.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString numbers = text;
    suffix->clear();
    if (parts.size() == 2)
    {
        numbers = parts.at(0);
        *suffix = parts.at(1);
    }
    return numbers.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}
} // namespace

VNUpdate::VNUpdate()
    : VNUpdate(nullptr)
{
}

VNUpdate::VNUpdate(QObject* parent)
    : QObject(parent)
    , d(new VNUpdatePrivate(this))
{
}

VNUpdate::~VNUpdate()
{
    if (d->tickTimer)
        d->tickTimer->deleteLater();
    // Must come before d is deleted, because d is the data handler's context.
    d->AbandonRequest();
    delete d;
}

void VNUpdate::SetSoftwareVersion(const QString& version)
{
    InstalledVersion() = version;
}

void VNUpdatePrivate::AppendAnswer(QIODevice* device, void* context)
{
    // Runs on the network thread while the request holds its handler mutex.
    static_cast<VNUpdatePrivate*>(context)->answer.append(device->readAll());
}

void VNUpdatePrivate::AbandonRequest()
{
    if (request)
    {
        // The manager may have been released already; then the pointer is just forgotten.
        if (VNNetworkManager* manager = VNNetworkManager::GetManager())
            manager->ReleaseRequest(request);
    }
    request = nullptr;
    // Cleared only after the release has detached the handler, which could otherwise still be
    // appending.
    answer.clear();
    if (tickTimer)
        tickTimer->stop();
}

bool VNUpdate::CheckForUpdate(const QString& channel, const QString& language, const QString& licence,
                              const QDateTime& installTime, const QByteArray& userAgent)
{
    // Counts every call, including those that return false below.
    ++d->requestCount;
    if (d->request)
    {
        KL_LOG_ERROR(UpdateLogPath, QStringLiteral("Duplicate an update request."));
        // Also empties the answer buffer, so the old body can't mix with the new one.
        d->AbandonRequest();
    }
    VNNetworkManager* manager = VNNetworkManager::GetManager();
    if (!manager)
    {
        // A false return sends no UpdateRequestFinished, so the caller must handle it directly.
        KL_LOG_ERROR(UpdateLogPath, QStringLiteral("No network manager for an update request."));
        return false;
    }
    const QString url = VNWebServiceQuery::PageAddress(QStringLiteral("/getcurrentversions.php"), channel, language,
                                                       licence, installTime);
    VNNetworkRequest* request = manager->CreateRequest(url);
    if (!request)
    {
        KL_LOG_ERROR(UpdateLogPath, QStringLiteral("Update request not created."));
        return false;
    }
    // Handler, user agent and connection are set before sending, as the network thread may start
    // at once.
    request->SetDataHandler(&VNUpdatePrivate::AppendAnswer, d);
    request->SetUserAgent(userAgent);
    // Being queued, the slot can't run before this method has stored the request in d.
    connect(request, &VNNetworkRequest::Finished, this, &VNUpdate::OnUpdateReady, Qt::QueuedConnection);
    manager->SendRequest(request);
    d->request = request;

    if (d->tickTimer)
    {
        d->tickTimer->stop();
    }
    else
    {
        d->tickTimer = new QTimer(this);
        // Connected only when the timer is made; connecting on each check would count every tick
        // several times.
        connect(d->tickTimer, &QTimer::timeout, this, &VNUpdate::OnUpdateTimeout);
    }
    d->tickTimer->setInterval(VNNetworkSeams::UpdateTickInterval());
    // Ten ticks are the time limit: ten seconds at the default interval of 1000 ms.
    d->progressMaximum = 10;
    d->progressMinimum = 0;
    d->progressValue = 0;
    emit UpdateProgressRangeChanged(0, 10);
    emit UpdateProgressValueChanged(0);
    d->tickTimer->start();
    return true;
}

void VNUpdate::OnUpdateTimeout()
{
    if (!d->request)
        return;
    ++d->progressValue;
    // Ticks 1 to 9 report progress; the tenth falls through and ends the check.
    if (d->progressValue < d->progressMaximum)
    {
        emit UpdateProgressValueChanged(d->progressValue);
        return;
    }
    disconnect(d->request, &VNNetworkRequest::Finished, this, &VNUpdate::OnUpdateReady);
    // Done before the signal, so a directly connected slot may start a new check.
    d->AbandonRequest();
    d->lastState = CheckTimedOut;
    emit UpdateRequestFinished(CheckTimedOut);
}

void VNUpdate::OnUpdateReady()
{
    // A Finished queued before its request was released or replaced is not read.
    auto* request = static_cast<VNNetworkRequest*>(sender());
    if (!request || request != d->request)
        return;
    if (request->GetStatus() != VNNetworkRequest::Succeeded)
    {
        KL_LOG_ERROR(UpdateLogPath, QStringLiteral("Update request failed."));
        d->lastState = CheckFailed;
    }
    else
    {
        d->ParseAnswer();
        // Version and download link are both required; a missing release notes link is accepted.
        if (d->newVersion.isEmpty() || d->downloadLink.isEmpty())
            d->lastState = CheckFailed;
        else
            d->lastState = VNUpdatePrivate::IsNewerVersion(d->newVersion, InstalledVersion()) ? NewVersionAvailable : NoNewVersion;
    }
    emit UpdateRequestFinished(d->lastState);
    d->AbandonRequest();
}

void VNUpdatePrivate::ParseAnswer()
{
    newVersion.clear();
    releaseNotesLink.clear();
    downloadLink.clear();
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(answer, &message, &line, &column))
    {
        KL_LOG_ERROR(UpdateLogPath, QStringLiteral("Respond xml error:\"%1\" line:%2 column:%3").arg(message).arg(line).arg(column));
        return;
    }
    // Finds the element at any depth, but only the first one's direct children are read.
    const QDomNodeList cores = document.elementsByTagName(QStringLiteral("core"));
    if (cores.isEmpty())
    {
        KL_LOG_ERROR(UpdateLogPath, QStringLiteral("Core element not found."));
        return;
    }
    for (QDomNode node = cores.at(0).firstChild(); !node.isNull(); node = node.nextSibling())
    {
        const QDomElement element = node.toElement();
        // Text and comment nodes between the elements convert to null and are skipped.
        if (element.isNull())
            continue;
        if (element.tagName() == QLatin1String("version"))
            newVersion = element.text();
        else if (element.tagName() == QLatin1String("release_notes_link"))
            releaseNotesLink = element.text();
        else if (element.tagName() == QLatin1String("download_link"))
            downloadLink = element.text();
    }
}

bool VNUpdatePrivate::IsNewerVersion(const QString& newVersion, const QString& installedVersion)
{
    QString newSuffix;
    QString installedSuffix;
    QStringList newNumbers = UpdateSplitVersion(newVersion, &newSuffix);
    QStringList installedNumbers = UpdateSplitVersion(installedVersion, &installedSuffix);
    // The shorter list is padded with zeros, so "2.1" and "2.1.0" compare as equal.
    while (newNumbers.size() < installedNumbers.size())
        newNumbers.append(QStringLiteral("0"));
    while (installedNumbers.size() < newNumbers.size())
        installedNumbers.append(QStringLiteral("0"));
    for (int i = 0; i < newNumbers.size(); ++i)
    {
        // Compared as numbers, so "2.10" is newer than "2.9". A part that isn't a number counts as
        // 0, and the first difference decides.
        const qlonglong a = newNumbers.at(i).toLongLong();
        const qlonglong b = installedNumbers.at(i).toLongLong();
        if (a != b)
            return a > b;
    }
    // From here the numbers are equal. An installed version without a suffix is final, so nothing
    // with the same numbers replaces it.
    if (installedSuffix.isEmpty())
        return false;
    // The final "2.1" replaces an installed "2.1 beta".
    if (newSuffix.isEmpty())
        return true;
    // Between two suffixed versions only the step from alpha to beta counts; one beta doesn't
    // replace another.
    return installedSuffix.contains(QLatin1String("alpha"), Qt::CaseInsensitive)
           && newSuffix.contains(QLatin1String("beta"), Qt::CaseInsensitive);
}

// Only ParseAnswer changes these texts, so after a timeout they still hold the result of an
// earlier answer.
QString VNUpdate::GetNewVersion() const { return d->newVersion; }
QString VNUpdate::GetDownloadLink() const { return d->downloadLink; }
QString VNUpdate::GetReleaseNotesLink() const { return d->releaseNotesLink; }
// Reads NoNewVersion before the first check has ended, too.
int VNUpdate::LastUpdateState() const { return d->lastState; }
int VNUpdate::GetRequestCount() const { return d->requestCount; }
