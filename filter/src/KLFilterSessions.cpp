// The sessions, session data, triggers and jobs of a filter; callable from
// any thread.
#include "KLFilter.h"
#include "KLFilterConstants.h"
#include "VNAdjustmentJob.h"
#include "VNTrigger.h"
#include "private/KLAdjustmentDataStream.h"
#include "private/KLFilterPrivate.h"

#include <QtCore/QThread>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

KLFilterSession::~KLFilterSession()
{
    KLFilterPrivate::FreeWidget(widget);
}

// Deletes a widget on the thread it lives on, as Qt requires. On that thread it happens at once;
// from another one the deletion is queued and the call returns before it is done. The widget is
// also the context of the queued call, which is dropped if the widget is destroyed first.
void KLFilterPrivate::FreeWidget(QWidget* widget)
{
    if (!widget)
        return;
    auto dispose = [widget] {
        if (widget->parentWidget())
        {
            // A child leaves its parent before it is deleted, so the parent no longer counts it
            // during the destruction.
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

QList<VNTrigger*>& KLFilterPrivate::Triggers(KLFilterSession& session, TriggerKind kind)
{
    if (kind == AboutChange)
        return session.aboutChangeTriggers;
    return kind == Change ? session.changeTriggers : session.releaseTriggers;
}

// Must choose by the same rule as Triggers, so that a list is guarded by its own lock. Separate
// locks let a change trigger be added while about-change triggers fire.
QReadWriteLock& KLFilterPrivate::TriggerLock(KLFilterSession& session, TriggerKind kind)
{
    if (kind == AboutChange)
        return session.aboutChangeLock;
    return kind == Change ? session.changeLock : session.releaseLock;
}

// The caller holds sessionsLock, which keeps the session alive. The list stays locked for reading
// while the triggers run, so a trigger must not add or remove one of the same kind for this
// session, which needs the write lock.
void KLFilterPrivate::FireLocked(KLFilterSession& session, TriggerKind kind)
{
    QReadLocker locker(&TriggerLock(session, kind));
    for (VNTrigger* trigger : Triggers(session, kind))
    {
        if (trigger)
            trigger->Fire();
    }
}

void KLFilterPrivate::Fire(const QString& session, TriggerKind kind)
{
    QReadLocker locker(&sessionsLock);
    if (KLFilterSession* record = sessions.value(session))
        FireLocked(*record, kind);
}

// Reading sessionsLock is enough, because the map itself does not change. A trigger already listed
// is not added again, so it fires once per event. The list holds bare pointers, so a trigger must
// be removed before it is deleted. An unknown session is ignored.
void KLFilterPrivate::AddTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind)
{
    QReadLocker locker(&sessionsLock);
    KLFilterSession* record = sessions.value(session);
    if (!record)
        return;
    QWriteLocker listLocker(&TriggerLock(*record, kind));
    QList<VNTrigger*>& list = Triggers(*record, kind);
    if (!list.contains(trigger))
        list.append(trigger);
}

void KLFilterPrivate::RemoveTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind)
{
    QReadLocker locker(&sessionsLock);
    KLFilterSession* record = sessions.value(session);
    if (!record)
        return;
    QWriteLocker listLocker(&TriggerLock(*record, kind));
    Triggers(*record, kind).removeOne(trigger);
}

// Notes the job as handed out, so that ReleaseJob can tell it from a foreign or already released
// one.
VNAdjustmentJob* KLFilterPrivate::Keep(VNAdjustmentJob* job)
{
    if (job)
    {
        QWriteLocker locker(&jobsLock);
        jobs.insert(job, true);
    }
    return job;
}

// Runs a job that stays inside Apply, so it is not put in the jobs map. No job counts as success,
// with the image left as it was.
bool KLFilterPrivate::RunOnce(VNAdjustmentJob* job)
{
    if (!job)
        return true;
    const bool result = job->Run();
    delete job;
    return result;
}

QString KLFilter::GetName()
{
    return d->name;
}

int KLFilter::GetVersion()
{
    return Filter::Version;
}

QString KLFilter::GetUID()
{
    return d->uid;
}

QIcon KLFilter::GetIcon()
{
    return QIcon();
}

QString KLFilter::GetAdjustmentName()
{
    return d->name;
}

QString KLFilter::GetAdjustmentUID()
{
    return d->uid;
}

int KLFilter::GetFlags()
{
    return Filter::FlagDialog;
}

QString KLFilter::CreateSession()
{
    QString id;
    {
        QWriteLocker locker(&d->sessionsLock);
        id = d->ids.CreateAndRegisterID();
        d->sessions.insert(id, new KLFilterSession);
    }
    // Runs after the lock is released, since an override may store values and SetSessionValue
    // locks sessionsLock itself.
    InitSessionData(id);
    return id;
}

// Announces the end first, while the session can still be read, then takes it from the map and
// deletes it. Of two threads releasing the same session only one gets the record; the other
// returns false. The signal is emitted for an unknown session too.
bool KLFilter::ReleaseSession(const QString& session)
{
    FireReleaseTriggers(session);
    emit SessionAboutRelease(session);
    KLFilterSession* record = nullptr;
    {
        QWriteLocker locker(&d->sessionsLock);
        record = d->sessions.take(session);
        if (!record)
            return false;
        d->ids.UnregisterID(session);
    }
    // Deleted outside the lock, because freeing the widget may run code that calls back into the
    // filter.
    delete record;
    return true;
}

VNAdjustmentWidget* KLFilter::GetSessionWidget(const QString& session)
{
    QReadLocker locker(&d->sessionsLock);
    KLFilterSession* record = d->sessions.value(session);
    if (!record)
        return nullptr;
    QReadLocker widgetLocker(&record->widgetLock);
    return qobject_cast<VNAdjustmentWidget*>(record->widget);
}

VNAdjustmentWidget* KLFilter::CreateSessionWidget(const QString&)
{
    return nullptr;
}

void KLFilter::AttachImage(const QString&, KLSharedImage<QImage>*)
{
}

void KLFilter::AttachImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const Image*, const QPoint&, bool)
{
}

void KLFilter::AttachImage(const QString&, Image*, const Image*, const QPoint&, bool)
{
}

void KLFilter::AttachMask(const QString&, const Image*, const QPoint&, bool)
{
}

void KLFilter::DetachImage(const QString&)
{
}

void KLFilter::DetachMask(const QString&)
{
}

void KLFilter::AttachedImageChanged(const QString& session, const QRect& changed)
{
    emit AttachedImageModified(session, changed);
}

void KLFilter::AttachedMaskPositionChanged(const QString& session, const QPoint& maskOffset)
{
    emit AttachedMaskPositionModified(session, maskOffset);
}

void KLFilter::AttachedMaskTypeChanged(const QString& session, bool reveal)
{
    emit AttachedMaskTypeModified(session, reveal);
}

void KLFilter::AttachedMaskChanged(const QString& session, const QRect& changed)
{
    emit AttachedMaskModified(session, changed);
}

QByteArray KLFilter::GetSessionData(const QString& session)
{
    return KLAdjustmentDataStream::WriteSessionData(GetSessionValues(session));
}

// Unreadable data changes nothing. Otherwise the entries are stored one after another through
// SetSessionValue, with triggers and signal for those that differ, so listeners may see a mix of
// old and new values in between. Roles missing from the data keep their values.
bool KLFilter::SetSessionData(const QString& session, const QByteArray& data)
{
    KLAdjustmentDataStream::SessionEntries entries;
    if (!KLAdjustmentDataStream::ReadSessionData(data, entries))
        return false;
    for (const auto& entry : entries)
        SetSessionValue(session, entry.second, entry.first);
    return true;
}

QRect KLFilter::GetProcessingRectangle(const QString&, const QRect& rect)
{
    return rect;
}

// Pixel formats without a job maker are refused; only QImage and Image have one.
bool KLFilter::Apply(const QString&, KLImage<KLHSLA, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLFilter::Apply(const QString&, KLImage<KLRGBA64i, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLFilter::Apply(const QString&, KLImage<KLRGBA64f, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

// Runs the job on the calling thread. A null image leaves nothing to do and counts as success.
bool KLFilter::Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize)
{
    if (!image)
        return true;
    return KLFilterPrivate::RunOnce(CreateQImageJob(session, *image, rect, referenceSize));
}

bool KLFilter::Apply(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLFilter::Apply(const QString& session, Image* image, const QRect& rect, const QSize& referenceSize)
{
    if (!image)
        return true;
    return KLFilterPrivate::RunOnce(CreateImageJob(session, *image, rect, referenceSize));
}

QString KLFilter::GetSessionText(const QString&, QImage*)
{
    return QString();
}

QString KLFilter::GetSessionText(const QString&, KLImage<KLCMYKA, 128, 64>*)
{
    return QString();
}

QString KLFilter::GetSessionText(const QString&, Image*)
{
    return QString();
}

bool KLFilter::ProcessImage(const QString&, QImage*, const QRect&)
{
    return false;
}

bool KLFilter::ProcessImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&)
{
    return false;
}

bool KLFilter::ProcessImage(const QString&, Image*, const QRect&)
{
    return false;
}

bool KLFilter::CheckSession(const QString&, const QByteArray&)
{
    return false;
}

void KLFilter::AddAboutChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->AddTrigger(session, trigger, KLFilterPrivate::AboutChange);
}

void KLFilter::RemoveAboutChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->RemoveTrigger(session, trigger, KLFilterPrivate::AboutChange);
}

void KLFilter::AddChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->AddTrigger(session, trigger, KLFilterPrivate::Change);
}

void KLFilter::RemoveChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->RemoveTrigger(session, trigger, KLFilterPrivate::Change);
}

void KLFilter::AddReleaseTrigger(const QString& session, VNTrigger* trigger)
{
    d->AddTrigger(session, trigger, KLFilterPrivate::Release);
}

void KLFilter::RemoveReleaseTrigger(const QString& session, VNTrigger* trigger)
{
    d->RemoveTrigger(session, trigger, KLFilterPrivate::Release);
}

void KLFilter::FireAboutChangeTriggers(const QString& session)
{
    d->Fire(session, KLFilterPrivate::AboutChange);
}

void KLFilter::FireChangeTriggers(const QString& session)
{
    d->Fire(session, KLFilterPrivate::Change);
}

void KLFilter::FireReleaseTriggers(const QString& session)
{
    d->Fire(session, KLFilterPrivate::Release);
}

VNAdjustmentJob* KLFilter::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                     const QSize& referenceSize)
{
    return image ? d->Keep(CreateQImageJob(session, *image, rect, referenceSize)) : nullptr;
}

VNAdjustmentJob* KLFilter::CreateJob(const QString& session, Image* image, const QRect& rect,
                                     const QSize& referenceSize)
{
    return image ? d->Keep(CreateImageJob(session, *image, rect, referenceSize)) : nullptr;
}

// The job leaves the map under the lock, so of two calls for one job only the first deletes it.
// The job must have finished running by then.
bool KLFilter::ReleaseJob(VNAdjustmentJob* job)
{
    {
        QWriteLocker locker(&d->jobsLock);
        if (!d->jobs.remove(job))
            return false;
    }
    delete job;
    return true;
}

void KLFilter::InitSessionData(const QString&)
{
}

void KLFilter::OnSessionDataChanged(QString, int)
{
}

VNAdjustmentJob* KLFilter::CreateQImageJob(const QString&, QImage&, const QRect&, const QSize&)
{
    return nullptr;
}

VNAdjustmentJob* KLFilter::CreateImageJob(const QString&, Image&, const QRect&, const QSize&)
{
    return nullptr;
}

// Returns a copy made under the lock, so the caller can read it while others store.
QMap<int, QVariant> KLFilter::GetSessionValues(const QString& session)
{
    QReadLocker locker(&d->sessionsLock);
    KLFilterSession* record = d->sessions.value(session);
    if (!record)
        return {};
    QReadLocker dataLocker(&record->dataLock);
    return record->data;
}

QVariant KLFilter::GetSessionValue(const QString& session, int role)
{
    QReadLocker locker(&d->sessionsLock);
    KLFilterSession* record = d->sessions.value(session);
    if (!record)
        return {};
    QReadLocker dataLocker(&record->dataLock);
    return record->data.value(role);
}

// Stores a value and tells the listeners in a fixed order: about-change triggers while the old
// value can still be read, then the store, the signal and the change triggers. A value equal to
// the stored one ends it early without notice. As sessionsLock is held for reading throughout, a
// trigger or directly connected handler must not create or release a session, which needs the
// write lock.
void KLFilter::SetSessionValue(const QString& session, const QVariant& value, int role)
{
    // The session stays in the map while its triggers and the handlers of
    // SessionDataChanged run; its data lock is not held by then, so that they
    // may read the values again.
    QReadLocker locker(&d->sessionsLock);
    KLFilterSession* record = d->sessions.value(session);
    if (!record)
        return;
    {
        // A role not yet stored reads as an invalid QVariant, so storing an invalid one there is
        // no change.
        QReadLocker dataLocker(&record->dataLock);
        if (record->data.value(role) == value)
            return;
    }
    KLFilterPrivate::FireLocked(*record, KLFilterPrivate::AboutChange);
    {
        QWriteLocker dataLocker(&record->dataLock);
        record->data.insert(role, value);
    }
    emit SessionDataChanged(session, role);
    KLFilterPrivate::FireLocked(*record, KLFilterPrivate::Change);
}

namespace
{
// The session whose value the running thread stores from its own widget.
thread_local const QString* filterQuietSession = nullptr;
} // namespace

// Triggers and other receivers of the signal still hear of the store; only
// OnRelaySessionDataChanged looks at the mark.
void KLFilter::SetSessionValueQuietly(const QString& session, const QVariant& value, int role)
{
    // A mark of the running thread keeps the value from this object's own
    // handler; cutting the connection instead would lose the changes that
    // other threads store meanwhile.
    const QString* previous = filterQuietSession;
    filterQuietSession = &session;
    SetSessionValue(session, value, role);
    // Put back rather than cleared, so that a quiet store nested in another does not end the outer
    // one's mark.
    filterQuietSession = previous;
}

// Passes a change on to OnSessionDataChanged unless the running thread is storing it quietly. The
// mark is compared by session id, so a change of another session made meanwhile still gets
// through.
void KLFilter::OnRelaySessionDataChanged(QString sessionUID, int role)
{
    if (filterQuietSession && *filterQuietSession == sessionUID)
        return;
    OnSessionDataChanged(sessionUID, role);
}

// Takes over the widget and frees the one it replaces; null just frees the old one. Setting the
// same widget again must return early, or it would be freed while still stored. For an unknown
// session the widget stays with the caller.
void KLFilter::SetSessionWidget(const QString& session, QWidget* widget)
{
    QReadLocker locker(&d->sessionsLock);
    KLFilterSession* record = d->sessions.value(session);
    if (!record)
        return;
    QWriteLocker widgetLocker(&record->widgetLock);
    if (record->widget == widget)
        return;
    KLFilterPrivate::FreeWidget(record->widget);
    record->widget = widget;
}
