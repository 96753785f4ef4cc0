// The scripted update checker. Its member definitions take the place of the
// web service client's own in this test program; the signals and the meta
// object stay the library's, so the class is still one class.
#include "UpdateStandIn.h"

#include "VNUpdate.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

// Keeps one script for the whole process, created on first use and shared by all VNUpdate objects,
// so a test fills it in before the check runs. CheckForUpdate logs its arguments there and plays
// out the scripted answer, while the getters read whatever the script holds when they are called.
UpdateStandIn::Script& UpdateStandIn::Get()
{
    static Script script;
    return script;
}

void UpdateStandIn::Reset()
{
    Get() = Script();
}

VNUpdate::VNUpdate()
    : VNUpdate(nullptr)
{
}

VNUpdate::VNUpdate(QObject* parent)
    : QObject(parent)
    , d(nullptr)
{
}

VNUpdate::~VNUpdate() = default;

void VNUpdate::SetSoftwareVersion(const QString&)
{
}

bool VNUpdate::CheckForUpdate(const QString& channel, const QString& language, const QString& licence,
                              const QDateTime& installTime, const QByteArray& userAgent)
{
    UpdateStandIn::Script& script = UpdateStandIn::Get();
    // Logged before the accept test, so a refused check still counts in GetRequestCount.
    script.calls << QStringList{channel, language, licence, QString::number(installTime.toSecsSinceEpoch()),
                                QString::fromLatin1(userAgent)}
                        .join(QLatin1Char('|'));
    if (!script.accept)
        return false;
    emit UpdateProgressRangeChanged(0, 10);
    emit UpdateProgressValueChanged(0);
    if (script.finishWith >= 0)
    {
        // Copied now, so changing finishWith during the 50 ms wait does not alter this check's
        // result.
        const int state = script.finishWith;
        // With this as the context object, destroying the checker cancels a pending finish.
        QTimer::singleShot(50, this, [this, state]() {
            // Stored before the signal, so a directly connected slot that calls LastUpdateState
            // sees the new state.
            UpdateStandIn::Get().state = state;
            emit UpdateRequestFinished(state);
        });
    }
    return true;
}

QString VNUpdate::GetNewVersion() const
{
    return UpdateStandIn::Get().version;
}

QString VNUpdate::GetDownloadLink() const
{
    return UpdateStandIn::Get().link;
}

QString VNUpdate::GetReleaseNotesLink() const
{
    return UpdateStandIn::Get().notes;
}

int VNUpdate::LastUpdateState() const
{
    return UpdateStandIn::Get().state;
}

int VNUpdate::GetRequestCount() const
{
    return UpdateStandIn::Get().calls.size();
}

void VNUpdate::OnUpdateReady()
{
}

void VNUpdate::OnUpdateTimeout()
{
}
