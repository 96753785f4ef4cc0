// Newer versions: the reminder a little after start-up, the manual check from
// the Help menu, the new-version dialog and the check's messages.
#include "mainwindow.h"

#include "KLApplication.h"
#include "KLLog.h"
#include "KLMessageBox.h"
#include "KLNewVersionInfo.h"
#include "KLProgressMonitoringDlg.h"
#include "VNUpdate.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace
{
constexpr const char* UpdateLogPath = "src\\mainwindow";
// The user value holding how many days a silenced reminder stays quiet; RemindAboutUpdate takes 7
// when it is missing or not a number.
const QString UpdateRemindDaysKey = QStringLiteral("UpdateRemindDays");

// User values of another type than expected read as their defaults.
bool UpdateBoolValue(const QString& key, bool defaultValue)
{
    // A value that is not a bool is judged by its text: " TRUE " or the number 1 reads as true,
    // "0" as false, while "yes" or 2 falls through to the default.
    const QVariant value = VNApplication::GetUserValue(key, defaultValue);
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return defaultValue;
}

int UpdateIntValue(const QString& key, int defaultValue)
{
    bool ok = false;
    const int value = VNApplication::GetUserValue(key, defaultValue).toInt(&ok);
    return ok ? value : defaultValue;
}

QDateTime UpdateDateValue(const QString& key, const QDateTime& defaultValue)
{
    // Converted to UTC because the caller counts days against the current UTC time. A missing or
    // unreadable date gives the default, which is returned unconverted.
    const QDateTime value = VNApplication::GetUserValue(key, defaultValue).toDateTime();
    return value.isValid() ? value.toUTC() : defaultValue;
}

// Null when the application object is not a KLApplication or has no update checker, so callers
// test the result before use.
VNUpdate* UpdateChecker()
{
    KLApplication* application = qobject_cast<KLApplication*>(VNApplication::GetInstance());
    return application ? application->GetUpdate() : nullptr;
}
} // namespace

// Shows the new-version dialog from the result the last check left behind; no request is sent
// here. Each early return leaves the stored reminder values as they were.
void MainWindow::RemindAboutUpdate()
{
    const bool check = UpdateBoolValue(VNApplication::GetName(VNApplication::CheckForUpdateData), true);
    bool silenced = UpdateBoolValue(VNApplication::GetName(VNApplication::UpdateRemindData), false);
    if (silenced)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A missing date counts as now, so a silenced reminder without a date stays silent.
        const QDateTime remindDate = UpdateDateValue(VNApplication::GetName(VNApplication::UpdateRemindDateData), now);
        // daysTo counts midnights passed, not full 24-hour spans: silenced on the 1st at 23:00
        // UTC, the reminder is due on the 8th at 00:00, since 7 < 7 is false. A date in the future
        // gives a negative count and keeps it silent.
        silenced = remindDate.daysTo(now) < UpdateIntValue(UpdateRemindDaysKey, 7);
    }
    if (!check || silenced)
        return;
    VNUpdate* update = UpdateChecker();
    if (!update)
    {
        KL_LOG_ERROR(UpdateLogPath, QStringLiteral("Update manager is unavailable."));
        return;
    }
    if (update->LastUpdateState() != VNUpdate::NewVersionAvailable)
        return;
    const QString version = update->GetNewVersion();
    const QString link = update->GetDownloadLink();
    if (version.isEmpty() || link.isEmpty())
    {
        KL_LOG_ERROR(UpdateLogPath, QStringLiteral("New version is unavailable."));
        return;
    }
    ShowNewVersionInfo(version, link, update->GetReleaseNotesLink(), true);
}

// Runs a check with a progress dialog and always answers a failure with a message, unlike
// RemindAboutUpdate, which only logs.
void MainWindow::OnCheckForUpdate()
{
    KLApplication* application = qobject_cast<KLApplication*>(VNApplication::GetInstance());
    VNUpdate* update = application ? application->GetUpdate() : nullptr;
    if (!update)
    {
        KL_LOG_ERROR(UpdateLogPath, QStringLiteral("Update manager is unavailable."));
        ShowUpdateResult(VNUpdate::CheckFailed);
        return;
    }
    KLProgressMonitoringDlg dialog(this);
    dialog.SetProgressLabel(tr("Checking for update"));
    connect(update, &VNUpdate::UpdateProgressRangeChanged, &dialog, &KLOperationProgressDlg::SetProgressRange);
    connect(update, &VNUpdate::UpdateProgressValueChanged, &dialog, &KLOperationProgressDlg::SetProgressPos);
    // An answer that comes before the dialog runs ends it at once.
    int finished = -1;
    // Connected before the request, or an answer sent from within RequestUpdateCheck would be
    // lost. The dialog is the context object, so the connection ends with it and the captured
    // references are not used after this call.
    connect(update, &VNUpdate::UpdateRequestFinished, &dialog, [&dialog, &finished](int state) {
        finished = state;
        dialog.Done(state);
    });
    if (!application->RequestUpdateCheck())
    {
        ShowUpdateResult(VNUpdate::CheckFailed);
        return;
    }
    // -1 means no answer yet. Running the dialog after the answer has come would leave it waiting
    // for a signal that was already sent.
    const int result = finished >= 0 ? finished : dialog.Exec();
    if (result == 0)
        return;
    if (result == VNUpdate::NewVersionAvailable)
        ShowNewVersionInfo(update->GetNewVersion(), update->GetDownloadLink(), update->GetReleaseNotesLink(), false);
    else
        ShowUpdateResult(result);
}

// Shared by the reminder and the manual check; with remindButton false the stored reminder values
// stay untouched.
void MainWindow::ShowNewVersionInfo(const QString& version, const QString& link, const QString& notesLink,
                                    bool remindButton)
{
    int result = 0;
    QString clicked;
    {
        KLNewVersionInfo info(this);
        info.SetRemindButtonVisible(!remindButton);
        info.SetVersionInfo(version, link, notesLink);
        // m_notice is a QPointer, so it turns null by itself when the dialog leaves this block.
        d->m_notice = &info;
        result = info.Exec();
        // Copied out while the dialog still exists, as it is needed after the block.
        clicked = info.GetDownloadLink();
    }
    if (result == 2)
    {
        // The link comes from the web service: only a web page is opened.
        const QUrl url(clicked);
        const QString scheme = url.scheme().toLower();
        // A "file" link or an empty one fails this test and is only logged.
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            QDesktopServices::openUrl(url);
        else
            KL_LOG_ERROR(UpdateLogPath, QStringLiteral("Refused to open the link \"%1\".").arg(clicked));
    }
    if (!remindButton)
        return;
    if (result == 1)
    {
        // Flag and date belong together: RemindAboutUpdate counts the quiet days from this date,
        // so each new silencing starts the count again.
        VNApplication::SetUserValue(VNApplication::GetName(VNApplication::UpdateRemindData), true);
        VNApplication::SetUserValue(VNApplication::GetName(VNApplication::UpdateRemindDateData),
                                    QDateTime::currentDateTimeUtc());
    }
    else
    {
        // The old date may stay, since it is read only while the flag is true.
        VNApplication::SetUserValue(VNApplication::GetName(VNApplication::UpdateRemindData), false);
    }
}

// States without a text of their own end silently; a new version is handled by the caller.
void MainWindow::ShowUpdateResult(int state)
{
    QString text;
    if (state == VNUpdate::NoNewVersion)
        text = tr("You already have the latest version of Varnex installed.");
    else if (state == VNUpdate::CheckFailed || state == VNUpdate::CheckTimedOut)
        text = tr("Sorry, the service is currently not available. Please try again later");
    if (text.isEmpty())
        return;
    KLMessageBox::Information(this, tr("Check for update"), text, KLMessageBox::Ok, KLMessageBox::Ok);
}
