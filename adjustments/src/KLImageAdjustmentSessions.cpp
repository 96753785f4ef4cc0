// The sessions, session data, triggers and jobs of an adjustment; callable
// from any thread.
#include "KLAdjustmentConstants.h"
#include "KLAdjustmentWidget.h"
#include "KLImageAdjustment.h"
#include "KLLog.h"
#include "VNAdjustmentJob.h"
#include "VNAdjustmentManager.h"
#include "VNTrigger.h"
#include "private/KLAdjustmentDataStream.h"
#include "private/KLImageAdjustmentPrivate.h"

#include <QtCore/QThread>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

// The session record owns its widget. It may be destroyed on any thread, since FreeWidget moves
// the deletion to the widget's own thread.
KLAdjustmentSession::~KLAdjustmentSession()
{
    KLImageAdjustmentPrivate::FreeWidget(widget);
}

// Deletes at once on the widget's thread. From another thread the deletion is only queued, so the
// widget can outlive this call and the session record that held it.
void KLImageAdjustmentPrivate::FreeWidget(QWidget* widget)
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
    // The widget is also the context of the queued call, so the call is dropped if the widget is
    // destroyed before it runs.
    if (QThread::currentThread() == widget->thread())
        dispose();
    else
        QMetaObject::invokeMethod(widget, dispose, Qt::QueuedConnection);
}

// The caller must hold the lock that TriggerLock returns for the same kind: for reading to walk
// the list, for writing to change it.
QList<VNTrigger*>& KLImageAdjustmentPrivate::Triggers(KLAdjustmentSession& session, TriggerKind kind)
{
    switch (kind)
    {
    case AboutChange:
        return session.aboutChangeTriggers;
    case Change:
        return session.changeTriggers;
    case Release:
        break;
    }
    return session.releaseTriggers;
}

QReadWriteLock& KLImageAdjustmentPrivate::TriggerLock(KLAdjustmentSession& session, TriggerKind kind)
{
    switch (kind)
    {
    case AboutChange:
        return session.aboutChangeLock;
    case Change:
        return session.changeLock;
    case Release:
        break;
    }
    return session.releaseLock;
}

// The caller holds sessionsLock, which keeps the record alive meanwhile. The list stays locked for
// reading while the triggers run, so a trigger must not add or remove triggers of its own kind in
// this session: the write lock would wait for the very read lock its thread holds.
void KLImageAdjustmentPrivate::FireLocked(KLAdjustmentSession& session, TriggerKind kind)
{
    QReadLocker locker(&TriggerLock(session, kind));
    for (VNTrigger* trigger : Triggers(session, kind))
    {
        if (trigger)
            trigger->Fire();
    }
}

// An unknown session fires nothing. Triggers run with sessionsLock held for reading, so they must
// not create or release sessions, which need it for writing.
void KLImageAdjustmentPrivate::Fire(const QString& session, TriggerKind kind)
{
    QReadLocker locker(&sessionsLock);
    if (KLAdjustmentSession* record = sessions.value(session))
        FireLocked(*record, kind);
}

void KLImageAdjustmentPrivate::AddTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind)
{
    // Read access to the session table is enough, as only the trigger list of one record changes,
    // under its own write lock.
    QReadLocker locker(&sessionsLock);
    KLAdjustmentSession* record = sessions.value(session);
    if (!record)
        return;
    QWriteLocker listLocker(&TriggerLock(*record, kind));
    QList<VNTrigger*>& list = Triggers(*record, kind);
    // A trigger is listed once however often it is added, so a single RemoveTrigger takes it out
    // again.
    if (!list.contains(trigger))
        list.append(trigger);
}

void KLImageAdjustmentPrivate::RemoveTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind)
{
    QReadLocker locker(&sessionsLock);
    KLAdjustmentSession* record = sessions.value(session);
    if (!record)
        return;
    QWriteLocker listLocker(&TriggerLock(*record, kind));
    Triggers(*record, kind).removeOne(trigger);
}

// Enters the job in the table that ReleaseJob checks; from then on it lives until it is released
// there. Null passes through without an entry.
VNAdjustmentJob* KLImageAdjustmentPrivate::Keep(VNAdjustmentJob* job)
{
    if (job)
    {
        QWriteLocker locker(&jobsLock);
        jobs.insert(job, true);
    }
    return job;
}

// Runs and deletes a job that was never put in the table. A null job counts as success, so Apply
// returns true and leaves the image as it is when no job was created.
bool KLImageAdjustmentPrivate::RunOnce(VNAdjustmentJob* job)
{
    if (!job)
        return true;
    const bool result = job->Run();
    delete job;
    return result;
}

QString KLImageAdjustment::GetName()
{
    return d->name;
}

int KLImageAdjustment::GetVersion()
{
    return Adjustment::Version;
}

QString KLImageAdjustment::GetUID()
{
    return d->uid;
}

QIcon KLImageAdjustment::GetIcon()
{
    return QIcon();
}

QString KLImageAdjustment::GetAdjustmentName()
{
    return d->name;
}

QString KLImageAdjustment::GetAdjustmentUID()
{
    return d->uid;
}

int KLImageAdjustment::GetFlags()
{
    return Adjustment::FlagDialog;
}

QString KLImageAdjustment::CreateSession()
{
    QString id;
    {
        QWriteLocker locker(&d->sessionsLock);
        id = d->ids.CreateAndRegisterID();
        d->sessions.insert(id, new KLAdjustmentSession);
    }
    // Runs after the write lock is released: an override that calls SetSessionValue locks the
    // table for reading, which would wait forever inside the block above.
    InitSessionData(id);
    return id;
}

bool KLImageAdjustment::ReleaseSession(const QString& session)
{
    // Triggers and signal come before the record is taken out, so that their receivers can still
    // reach the session's values and widget. The signal is emitted for an unknown session too;
    // only then does the call return false.
    d->Fire(session, KLImageAdjustmentPrivate::Release);
    emit SessionAboutRelease(session);
    KLAdjustmentSession* record = nullptr;
    {
        // Record and ID go under one lock, so no other thread sees one without the other. Of two
        // threads releasing the same session, only the one that takes the record deletes it.
        QWriteLocker locker(&d->sessionsLock);
        record = d->sessions.take(session);
        if (!record)
            return false;
        d->ids.UnregisterID(session);
    }
    // Deleted outside the lock, because this may destroy the widget right here, and that should
    // not hold up or block on the session table.
    delete record;
    return true;
}

// The locks cover the lookup only, not the later use of the pointer. A widget that is no
// VNAdjustmentWidget is reported as null.
VNAdjustmentWidget* KLImageAdjustment::GetSessionWidget(const QString& session)
{
    QReadLocker locker(&d->sessionsLock);
    KLAdjustmentSession* record = d->sessions.value(session);
    if (!record)
        return nullptr;
    QReadLocker widgetLocker(&record->widgetLock);
    return qobject_cast<VNAdjustmentWidget*>(record->widget);
}

VNAdjustmentWidget* KLImageAdjustment::CreateSessionWidget(const QString&)
{
    return nullptr;
}

void KLImageAdjustment::AttachImage(const QString&, KLSharedImage<QImage>*)
{
}

void KLImageAdjustment::AttachImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const Image*, const QPoint&, bool)
{
}

void KLImageAdjustment::AttachImage(const QString&, Image*, const Image*, const QPoint&, bool)
{
}

void KLImageAdjustment::AttachMask(const QString&, const Image*, const QPoint&, bool)
{
}

void KLImageAdjustment::DetachImage(const QString&)
{
}

void KLImageAdjustment::DetachMask(const QString&)
{
}

void KLImageAdjustment::AttachedImageChanged(const QString& session, const QRect& changed)
{
    emit AttachedImageModified(session, changed);
}

void KLImageAdjustment::AttachedMaskPositionChanged(const QString& session, const QPoint& maskOffset)
{
    emit AttachedMaskPositionModified(session, maskOffset);
}

void KLImageAdjustment::AttachedMaskTypeChanged(const QString& session, bool reveal)
{
    emit AttachedMaskTypeModified(session, reveal);
}

void KLImageAdjustment::AttachedMaskChanged(const QString& session, const QRect& changed)
{
    emit AttachedMaskModified(session, changed);
}

QByteArray KLImageAdjustment::GetSessionData(const QString& session)
{
    return KLAdjustmentDataStream::WriteSessionData(GetSessionValues(session));
}

// Unreadable data is refused before any value is stored. Otherwise each entry, a role with its
// value, goes through SetSessionValue, so only values that differ fire triggers and signals. Roles
// missing from the data keep what they had.
bool KLImageAdjustment::SetSessionData(const QString& session, const QByteArray& data)
{
    KLAdjustmentDataStream::SessionEntries entries;
    if (!KLAdjustmentDataStream::ReadSessionData(data, entries))
        return false;
    for (const auto& entry : entries)
        SetSessionValue(session, entry.second, entry.first);
    return true;
}

QRect KLImageAdjustment::GetProcessingRectangle(const QString&, const QRect& rect)
{
    return rect;
}

bool KLImageAdjustment::Apply(const QString&, KLImage<KLHSLA, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLImageAdjustment::Apply(const QString&, KLImage<KLRGBA64i, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLImageAdjustment::Apply(const QString&, KLImage<KLRGBA64f, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLImageAdjustment::Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize)
{
    return KLImageAdjustmentPrivate::RunOnce(CreateQImageJob(session, image, rect, referenceSize));
}

bool KLImageAdjustment::Apply(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&, const QSize&)
{
    return false;
}

bool KLImageAdjustment::Apply(const QString& session, Image* image, const QRect& rect, const QSize& referenceSize)
{
    return KLImageAdjustmentPrivate::RunOnce(CreateImageJob(session, image, rect, referenceSize));
}

QString KLImageAdjustment::GetSessionText(const QString&, QImage*)
{
    return QString();
}

QString KLImageAdjustment::GetSessionText(const QString&, KLImage<KLCMYKA, 128, 64>*)
{
    return QString();
}

QString KLImageAdjustment::GetSessionText(const QString&, Image*)
{
    return QString();
}

bool KLImageAdjustment::ProcessImage(const QString&, QImage*, const QRect&)
{
    return false;
}

bool KLImageAdjustment::ProcessImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&)
{
    return false;
}

bool KLImageAdjustment::ProcessImage(const QString&, Image*, const QRect&)
{
    return false;
}

bool KLImageAdjustment::CheckSession(const QString&, const QByteArray&)
{
    return false;
}

void KLImageAdjustment::AddAboutChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->AddTrigger(session, trigger, KLImageAdjustmentPrivate::AboutChange);
}

void KLImageAdjustment::RemoveAboutChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->RemoveTrigger(session, trigger, KLImageAdjustmentPrivate::AboutChange);
}

void KLImageAdjustment::AddChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->AddTrigger(session, trigger, KLImageAdjustmentPrivate::Change);
}

void KLImageAdjustment::RemoveChangeTrigger(const QString& session, VNTrigger* trigger)
{
    d->RemoveTrigger(session, trigger, KLImageAdjustmentPrivate::Change);
}

void KLImageAdjustment::AddReleaseTrigger(const QString& session, VNTrigger* trigger)
{
    d->AddTrigger(session, trigger, KLImageAdjustmentPrivate::Release);
}

void KLImageAdjustment::RemoveReleaseTrigger(const QString& session, VNTrigger* trigger)
{
    d->RemoveTrigger(session, trigger, KLImageAdjustmentPrivate::Release);
}

VNAdjustmentJob* KLImageAdjustment::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                              const QSize& referenceSize)
{
    // Unlike the job in Apply, this one is kept for the caller, who runs it and gives it back
    // through ReleaseJob.
    return d->Keep(CreateQImageJob(session, image, rect, referenceSize));
}

VNAdjustmentJob* KLImageAdjustment::CreateJob(const QString& session, Image* image, const QRect& rect,
                                              const QSize& referenceSize)
{
    return d->Keep(CreateImageJob(session, image, rect, referenceSize));
}

// Only a job still in the table is deleted, so a second release of the same pointer returns false
// instead of deleting twice.
bool KLImageAdjustment::ReleaseJob(VNAdjustmentJob* job)
{
    {
        QWriteLocker locker(&d->jobsLock);
        if (!d->jobs.remove(job))
            return false;
    }
    delete job;
    return true;
}

void KLImageAdjustment::InitSessionData(const QString&)
{
}

void KLImageAdjustment::OnSessionDataChanged(QString, int)
{
}

VNAdjustmentJob* KLImageAdjustment::CreateQImageJob(const QString&, QImage*, const QRect&, const QSize&)
{
    return nullptr;
}

VNAdjustmentJob* KLImageAdjustment::CreateImageJob(const QString&, Image*, const QRect&, const QSize&)
{
    return nullptr;
}

// Returns a copy, so that the caller can work on a consistent set of values without holding the
// locks.
QMap<int, QVariant> KLImageAdjustment::GetSessionValues(const QString& session)
{
    QReadLocker locker(&d->sessionsLock);
    KLAdjustmentSession* record = d->sessions.value(session);
    if (!record)
        return {};
    QReadLocker dataLocker(&record->dataLock);
    return record->data;
}

QVariant KLImageAdjustment::GetSessionValue(const QString& session, int role)
{
    QReadLocker locker(&d->sessionsLock);
    KLAdjustmentSession* record = d->sessions.value(session);
    if (!record)
        return {};
    QReadLocker dataLocker(&record->dataLock);
    return record->data.value(role);
}

// Stores a value and tells about it in a fixed order: about-change triggers, the store, the
// signal, change triggers. An unknown session or an equal value ends the call without any of them.
void KLImageAdjustment::SetSessionValue(const QString& session, const QVariant& value, int role)
{
    {
        QReadLocker locker(&d->sessionsLock);
        KLAdjustmentSession* record = d->sessions.value(session);
        if (!record)
            return;
        record->dataLock.lockForRead();
        // An absent role reads as an invalid QVariant, so storing an invalid one there counts as
        // no change.
        if (record->data.value(role) == value)
        {
            record->dataLock.unlock();
            return;
        }
        // The old value is still in place and readable here. The data lock is held for reading, so
        // an about-change trigger must not store a different value in this session, as that would
        // wait for the lock forever.
        KLImageAdjustmentPrivate::FireLocked(*record, KLImageAdjustmentPrivate::AboutChange);
        // A read lock cannot be turned into a write lock; it has to be let go before the writer
        // below can get in.
        record->dataLock.unlock();
        QWriteLocker dataLocker(&record->dataLock);
        record->data.insert(role, value);
    }
    // The block above has released its locks, so a handler of the signal may read or store session
    // values itself.
    emit SessionDataChanged(session, role);
    d->Fire(session, KLImageAdjustmentPrivate::Change);
}

namespace
{
// The session whose value the running thread is storing from its own widget.
thread_local const QString* adjustmentQuietSession = nullptr;
} // namespace

void KLImageAdjustment::SetSessionValueFromWidget(const QString& session, const QVariant& value, int role)
{
    // The value is kept from this object's own handler by a mark of the
    // running thread rather than by cutting the connection, which other
    // threads storing values at the same time would lose.
    const QString* previous = adjustmentQuietSession;
    // The earlier mark is put back afterwards, so calls can nest: storing for B from within a
    // store for A leaves A marked again once B is done.
    adjustmentQuietSession = &session;
    SetSessionValue(session, value, role);
    adjustmentQuietSession = previous;
}

// Skips only the marked session on the marking thread. Changes to other sessions, or made by other
// threads, still reach OnSessionDataChanged.
void KLImageAdjustment::OnRelaySessionDataChanged(QString sessionUID, int role)
{
    if (adjustmentQuietSession && *adjustmentQuietSession == sessionUID)
        return;
    OnSessionDataChanged(sessionUID, role);
}

// The session takes over the widget and frees the one it had; null just frees the old one. For an
// unknown session nothing is taken over, and the widget stays with the caller.
void KLImageAdjustment::SetSessionWidget(const QString& session, QWidget* widget)
{
    QReadLocker locker(&d->sessionsLock);
    KLAdjustmentSession* record = d->sessions.value(session);
    if (!record)
        return;
    QWriteLocker widgetLocker(&record->widgetLock);
    // Setting the same widget again has to stop here, or FreeWidget would delete the widget that
    // is about to be kept.
    if (record->widget == widget)
        return;
    KLImageAdjustmentPrivate::FreeWidget(record->widget);
    record->widget = widget;
}
