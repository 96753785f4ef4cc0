// The sessions, session data, triggers and jobs of an image operation;
// callable from any thread.
#include "KLImageOperation.h"
#include "KLOperationDataStream.h"
#include "VNAdjustmentJob.h"
#include "VNTrigger.h"
#include "private/KLImageOperationPrivate.h"

#include <QtCore/QThread>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

namespace
{
// The version of the operations' session data, and their dialog flag.
constexpr int ImageOperationVersion = 1;
constexpr int ImageOperationFlagDialog = 0x1;
} // namespace

// The session owns its widget but not its triggers, whose lists hold plain pointers. The record
// must be out of the session map by now, because no lock is taken here.
KLOperationSession::~KLOperationSession()
{
    KLImageOperationPrivate::FreeWidget(widget);
}

// Deletes a widget in the thread it lives in, as Qt requires. Called from another thread it only
// queues the deletion, so the widget may outlive the call; either way the caller must not use the
// pointer again.
void KLImageOperationPrivate::FreeWidget(QWidget* widget)
{
    if (!widget)
        return;
    auto dispose = [widget] {
        if (widget->parentWidget())
        {
            widget->hide();
            widget->setParent(nullptr);
        }
        delete widget;
    };
    if (QThread::currentThread() == widget->thread())
        dispose();
    else
        QMetaObject::invokeMethod(widget, dispose, Qt::QueuedConnection);
}

// Gives the bare list; callers hold the TriggerLock of the same kind while they use it.
QList<VNTrigger*>& KLImageOperationPrivate::Triggers(KLOperationSession& session, TriggerKind kind)
{
    if (kind == AboutChange)
        return session.aboutChangeTriggers;
    return kind == Change ? session.changeTriggers : session.releaseTriggers;
}

QReadWriteLock& KLImageOperationPrivate::TriggerLock(KLOperationSession& session, TriggerKind kind)
{
    if (kind == AboutChange)
        return session.aboutChangeLock;
    return kind == Change ? session.changeLock : session.releaseLock;
}

// The caller holds the sessions lock, which keeps the record alive. The list stays read-locked
// while its triggers run, so a trigger that adds to or removes from this same list would block
// itself.
void KLImageOperationPrivate::FireLocked(KLOperationSession& session, TriggerKind kind)
{
    QReadLocker locker(&TriggerLock(session, kind));
    for (VNTrigger* trigger : Triggers(session, kind))
    {
        if (trigger)
            trigger->Fire();
    }
}

// The sessions lock is held until the last trigger returns; a trigger must therefore not create or
// release a session, which needs that lock for writing. An unknown session fires nothing.
void KLImageOperationPrivate::Fire(const QString& session, TriggerKind kind)
{
    QReadLocker locker(&sessionsLock);
    if (KLOperationSession* record = sessions.value(session))
        FireLocked(*record, kind);
}

void KLImageOperationPrivate::AddTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind)
{
    // Reading is enough for the map, which does not change here; only the trigger list is locked
    // for writing.
    QReadLocker locker(&sessionsLock);
    KLOperationSession* record = sessions.value(session);
    if (!record)
        return;
    QWriteLocker listLocker(&TriggerLock(*record, kind));
    QList<VNTrigger*>& list = Triggers(*record, kind);
    // A trigger added twice is kept once, so it fires once per change and a single removal is
    // enough.
    if (!list.contains(trigger))
        list.append(trigger);
}

void KLImageOperationPrivate::RemoveTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind)
{
    QReadLocker locker(&sessionsLock);
    KLOperationSession* record = sessions.value(session);
    if (!record)
        return;
    QWriteLocker listLocker(&TriggerLock(*record, kind));
    Triggers(*record, kind).removeOne(trigger);
}

// Enters a job in the map that ReleaseJob checks. A null job passes through without an entry.
VNAdjustmentJob* KLImageOperationPrivate::Keep(VNAdjustmentJob* job)
{
    if (job)
    {
        QWriteLocker locker(&jobsLock);
        jobs.insert(job, true);
    }
    return job;
}

// Runs a job that is never entered in the jobs map and deletes it here. No job means nothing to do
// and counts as success, so Apply returns true for an operation that creates none.
bool KLImageOperationPrivate::RunOnce(VNAdjustmentJob* job)
{
    if (!job)
        return true;
    const bool result = job->Run();
    delete job;
    return result;
}

QString KLImageOperation::GetName()
{
    return d->name;
}

int KLImageOperation::GetVersion()
{
    return ImageOperationVersion;
}

QString KLImageOperation::GetUID()
{
    return d->uid;
}

QIcon KLImageOperation::GetIcon()
{
    return QIcon();
}

QString KLImageOperation::GetAdjustmentName()
{
    return d->name;
}

QString KLImageOperation::GetAdjustmentUID()
{
    return d->uid;
}

int KLImageOperation::GetFlags()
{
    return ImageOperationFlagDialog;
}

QString KLImageOperation::CreateSession()
{
    QString id;
    {
        QWriteLocker locker(&d->sessionsLock);
        id = d->ids.CreateAndRegisterID();
        d->sessions.insert(id, new KLOperationSession);
    }
    // Called without the lock, because filling in the first values goes through SetSessionValue,
    // which takes it again.
    InitSessionData(id);
    return id;
}

// Release triggers and the signal come while the session is still in the map, so that their
// handlers can read its values one last time. The signal is sent for an unknown session too, but
// the call then returns false.
bool KLImageOperation::ReleaseSession(const QString& session)
{
    FireReleaseTriggers(session);
    emit SessionAboutRelease(session);
    KLOperationSession* record = nullptr;
    {
        QWriteLocker locker(&d->sessionsLock);
        // Taking the record out under the write lock waits for all current readers; after that no
        // other thread can find it, and it can be deleted without the lock.
        record = d->sessions.take(session);
        if (!record)
            return false;
        d->ids.UnregisterID(session);
    }
    delete record;
    return true;
}

VNAdjustmentWidget* KLImageOperation::GetSessionWidget(const QString& session)
{
    QReadLocker locker(&d->sessionsLock);
    KLOperationSession* record = d->sessions.value(session);
    if (!record)
        return nullptr;
    QReadLocker widgetLocker(&record->widgetLock);
    return qobject_cast<VNAdjustmentWidget*>(record->widget);
}

VNAdjustmentWidget* KLImageOperation::CreateSessionWidget(const QString&)
{
    return nullptr;
}

void KLImageOperation::AttachImage(const QString&, KLSharedImage<QImage>*)
{
}

void KLImageOperation::AttachImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const Image*, const QPoint&, bool)
{
}

void KLImageOperation::AttachImage(const QString&, Image*, const Image*, const QPoint&, bool)
{
}

void KLImageOperation::AttachMask(const QString&, const Image*, const QPoint&, bool)
{
}

void KLImageOperation::DetachImage(const QString&)
{
}

void KLImageOperation::DetachMask(const QString&)
{
}

void KLImageOperation::AttachedImageChanged(const QString& session, const QRect& changed)
{
    emit AttachedImageModified(session, changed);
}

void KLImageOperation::AttachedMaskPositionChanged(const QString& session, const QPoint& maskOffset)
{
    emit AttachedMaskPositionModified(session, maskOffset);
}

void KLImageOperation::AttachedMaskTypeChanged(const QString& session, bool reveal)
{
    emit AttachedMaskTypeModified(session, reveal);
}

void KLImageOperation::AttachedMaskChanged(const QString& session, const QRect& changed)
{
    emit AttachedMaskModified(session, changed);
}

QByteArray KLImageOperation::GetSessionData(const QString& session)
{
    return KLOperationDataStream::WriteSessionData(GetSessionValues(session));
}

// Unreadable data changes nothing. True means only that the data could be read; with an unknown
// session the values go nowhere.
bool KLImageOperation::SetSessionData(const QString& session, const QByteArray& data)
{
    KLOperationDataStream::SessionEntries entries;
    if (!KLOperationDataStream::ReadSessionData(data, entries))
        return false;
    // Each entry is a role and its value. They are stored one by one, so the triggers fire for
    // each value that differs and not once for the whole set.
    for (const auto& entry : entries)
        SetSessionValue(session, entry.second, entry.first);
    return true;
}

QRect KLImageOperation::GetProcessingRectangle(const QString&, const QRect& rect)
{
    return rect;
}

bool KLImageOperation::Apply(const QString&, KLImage<KLHSLA, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLImageOperation::Apply(const QString&, KLImage<KLRGBA64i, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLImageOperation::Apply(const QString&, KLImage<KLRGBA64f, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLImageOperation::Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize)
{
    return KLImageOperationPrivate::RunOnce(CreateOperationJob(session, image, rect, referenceSize));
}

bool KLImageOperation::Apply(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLImageOperation::Apply(const QString& session, Image* image, const QRect& rect, const QSize& referenceSize)
{
    return KLImageOperationPrivate::RunOnce(CreateOperationJob(session, image, rect, referenceSize));
}

QString KLImageOperation::GetSessionText(const QString&, QImage*)
{
    return QString();
}

QString KLImageOperation::GetSessionText(const QString&, KLImage<KLCMYKA, 128, 64>*)
{
    return QString();
}

QString KLImageOperation::GetSessionText(const QString&, Image*)
{
    return QString();
}

bool KLImageOperation::ProcessImage(const QString&, QImage*, const QRect&)
{
    return false;
}

bool KLImageOperation::ProcessImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&)
{
    return false;
}

bool KLImageOperation::ProcessImage(const QString&, Image*, const QRect&)
{
    return false;
}

bool KLImageOperation::CheckSession(const QString&, const QByteArray&)
{
    return false;
}

void KLImageOperation::AddAboutChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->AddTrigger(session, trigger, KLImageOperationPrivate::AboutChange);
}

void KLImageOperation::RemoveAboutChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->RemoveTrigger(session, trigger, KLImageOperationPrivate::AboutChange);
}

void KLImageOperation::AddChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->AddTrigger(session, trigger, KLImageOperationPrivate::Change);
}

void KLImageOperation::RemoveChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->RemoveTrigger(session, trigger, KLImageOperationPrivate::Change);
}

void KLImageOperation::AddReleaseTrigger(const QString& session, VNTrigger* trigger)
{
    d->AddTrigger(session, trigger, KLImageOperationPrivate::Release);
}

void KLImageOperation::RemoveReleaseTrigger(const QString& session, VNTrigger* trigger)
{
    d->RemoveTrigger(session, trigger, KLImageOperationPrivate::Release);
}

void KLImageOperation::FireAboutChangeTriggers(const QString& session)
{
    d->Fire(session, KLImageOperationPrivate::AboutChange);
}

void KLImageOperation::FireChangeTriggers(const QString& session)
{
    d->Fire(session, KLImageOperationPrivate::Change);
}

void KLImageOperation::FireReleaseTriggers(const QString& session)
{
    d->Fire(session, KLImageOperationPrivate::Release);
}

VNAdjustmentJob* KLImageOperation::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                     const QSize& referenceSize)
{
    // The job stays registered until the caller hands it back to ReleaseJob.
    return d->Keep(CreateOperationJob(session, image, rect, referenceSize));
}

VNAdjustmentJob* KLImageOperation::CreateJob(const QString& session, Image* image, const QRect& rect,
                                     const QSize& referenceSize)
{
    return d->Keep(CreateOperationJob(session, image, rect, referenceSize));
}

bool KLImageOperation::ReleaseJob(VNAdjustmentJob* job)
{
    {
        QWriteLocker locker(&d->jobsLock);
        // Removal from the map decides who deletes the job: a second release, or a job that did
        // not come from CreateJob, finds no entry and returns false without touching the pointer.
        if (!d->jobs.remove(job))
            return false;
    }
    delete job;
    return true;
}

void KLImageOperation::InitSessionData(const QString&)
{
}

void KLImageOperation::OnSessionDataChanged(QString, int)
{
}

// Without an override no job exists: CreateJob returns null, and the Apply calls for this image
// type succeed without changing anything.
VNAdjustmentJob* KLImageOperation::CreateOperationJob(const QString&, QImage*, const QRect&, const QSize&)
{
    return nullptr;
}

VNAdjustmentJob* KLImageOperation::CreateOperationJob(const QString&, Image*, const QRect&, const QSize&)
{
    return nullptr;
}

// Returns a copy made under both locks, so the caller can go through the values while other
// threads store new ones. An unknown session gives an empty map.
QMap<int, QVariant> KLImageOperation::GetSessionValues(const QString& session)
{
    QReadLocker locker(&d->sessionsLock);
    KLOperationSession* record = d->sessions.value(session);
    if (!record)
        return {};
    QReadLocker dataLocker(&record->dataLock);
    return record->data;
}

// An unknown session and a role without a value both give an invalid QVariant; the caller cannot
// tell them apart.
QVariant KLImageOperation::GetSessionValue(const QString& session, int role)
{
    QReadLocker locker(&d->sessionsLock);
    KLOperationSession* record = d->sessions.value(session);
    if (!record)
        return {};
    QReadLocker dataLocker(&record->dataLock);
    return record->data.value(role);
}

// Stores one value and tells everyone who listens, in a fixed order. When 5 is replaced by 7, the
// about-change triggers still read 5, while the signal's handlers and the change triggers read 7.
void KLImageOperation::SetSessionValue(const QString& session, const QVariant& value, int role)
{
    // The session stays in the map while its triggers and the handlers of
    // SessionDataChanged run; its data lock is not held by then, so that they
    // may read the values again.
    QReadLocker locker(&d->sessionsLock);
    KLOperationSession* record = d->sessions.value(session);
    if (!record)
        return;
    {
        QReadLocker dataLocker(&record->dataLock);
        // An equal value ends the call without triggers or signal, so handlers that store the same
        // value again do not loop. An invalid QVariant for a role not yet set counts as equal too
        // and adds no entry.
        if (record->data.value(role) == value)
            return;
    }
    KLImageOperationPrivate::FireLocked(*record, KLImageOperationPrivate::AboutChange);
    {
        QWriteLocker dataLocker(&record->dataLock);
        record->data.insert(role, value);
    }
    emit SessionDataChanged(session, role);
    KLImageOperationPrivate::FireLocked(*record, KLImageOperationPrivate::Change);
}

namespace
{
// The session whose value the running thread stores from its own widget.
thread_local const QString* operationQuietSession = nullptr;
} // namespace

// For values that come from the operation's own widget: triggers and other listeners of
// SessionDataChanged hear of them as usual, and only OnSessionDataChanged is spared.
void KLImageOperation::SetSessionValueQuietly(const QString& session, const QVariant& value, int role)
{
    // A mark of the running thread keeps the value from this object's own
    // handler; cutting the connection instead would lose the changes that
    // other threads store meanwhile.
    const QString* previous = operationQuietSession;
    operationQuietSession = &session;
    SetSessionValue(session, value, role);
    // Restoring the earlier mark lets calls nest: a quiet change of session B inside one of
    // session A leaves A marked again when it returns.
    operationQuietSession = previous;
}

// Ids are compared by content, so a change of another session made during a quiet call still gets
// through. On the object's own thread this runs inside the emit, while the mark is set.
void KLImageOperation::OnRelaySessionDataChanged(QString sessionUID, int role)
{
    if (operationQuietSession && *operationQuietSession == sessionUID)
        return;
    OnSessionDataChanged(sessionUID, role);
}

// The session takes over the widget and frees the one it had; null just frees the old one. With an
// unknown session the widget is not taken and stays with the caller.
void KLImageOperation::SetSessionWidget(const QString& session, QWidget* widget)
{
    QReadLocker locker(&d->sessionsLock);
    KLOperationSession* record = d->sessions.value(session);
    if (!record)
        return;
    QWriteLocker widgetLocker(&record->widgetLock);
    // Setting the same widget again must stop here, or it would be freed while the session keeps
    // pointing to it.
    if (record->widget == widget)
        return;
    KLImageOperationPrivate::FreeWidget(record->widget);
    record->widget = widget;
}
