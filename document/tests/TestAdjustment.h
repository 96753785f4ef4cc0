/*
 * Stands in for a real adjustment, with sessions kept in a map from a generated id to their data,
 * attachments and triggers. A test creates a session, registers triggers and attaches images under
 * its id; setting data fires the change triggers, and releasing the session removes it and fires
 * the release triggers. Composition reaches the Apply overload for KLRGBA32i images, which counts
 * the call, runs the hook and may invert, while the overloads for other pixel types decline. The
 * atomic counters let a test see from its own thread how often it was called.
 */
#pragma once
// An adjustment for document tests: sessions hold plain bytes and remember the
// image and mask attached to them; triggers fire as the interface describes.
// Applied to an image it inverts the colours when invert is set, after
// calling onApply (on the composing thread) when one is given. Composing
// threads read sessions while the test thread adds and removes them, so every
// session access holds the lock; triggers fire outside it.

#include "KLImage"
#include "KLMaskHelpers.h"
#include "KLPixelTypes.h"
#include "VNAdjustment.h"
#include "VNTrigger.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>

#include <atomic>
#include <functional>
#include <QtGui/QIcon>

class TestAdjustment : public VNAdjustment
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // The image and mask are borrowed pointers that this class stores without reading through them
    // or freeing them. The triggers are not owned either; whoever adds one keeps it alive while it
    // may fire.
    struct Session
    {
        QByteArray data;
        Image* image = nullptr;
        const Image* mask = nullptr;
        QList<VNTrigger*> change;
        QList<VNTrigger*> release;
    };

    explicit TestAdjustment(int flags = 7)
        : flags(flags)
    {
    }
    ~TestAdjustment() override = default;

    QString GetName() override { return QStringLiteral("Test adjustment"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{5e1f7c9a-0d0c-4d51-9a1e-6c1b0d2f3a41}"); }
    QIcon GetIcon() override { return {}; }
    QString GetAdjustmentName() override { return GetName(); }
    QString GetAdjustmentUID() override { return GetUID(); }
    int GetFlags() override { return flags; }

    // The counter only grows, so an id is not reused after a release: the first two sessions are
    // session-1 and session-2, and the next is session-3 even if both are gone.
    QString CreateSession() override
    {
        QMutexLocker locker(&lock);
        const QString id = QStringLiteral("session-%1").arg(++lastSession);
        sessions.insert(id, Session());
        return id;
    }
    bool ReleaseSession(const QString& session) override
    {
        QMutexLocker locker(&lock);
        if (!sessions.contains(session))
            return false;
        // Taking the session out before firing means a trigger that asks about it finds it gone,
        // and a second release returns false without firing. The list is a copy, so it outlives
        // the map entry.
        const QList<VNTrigger*> release = sessions.take(session).release;
        // The mutex is not recursive: a trigger that calls back into the adjustment on this thread
        // would deadlock if the lock were still held.
        locker.unlock();
        for (VNTrigger* trigger : release)
            trigger->Fire();
        return true;
    }
    VNAdjustmentWidget* GetSessionWidget(const QString&) override { return nullptr; }
    VNAdjustmentWidget* CreateSessionWidget(const QString&) override { return nullptr; }

    void AttachImage(const QString&, KLSharedImage<QImage>*) override {}
    void AttachImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const Image*, const QPoint&, bool) override {}
    void AttachImage(const QString& session, Image* image, const Image* mask, const QPoint&, bool) override
    {
        QMutexLocker locker(&lock);
        // The check matters because operator[] on a QMap inserts a missing key, so attaching to a
        // released id would bring the session back. A null mask replaces an earlier one.
        if (sessions.contains(session))
        {
            sessions[session].image = image;
            sessions[session].mask = mask;
        }
    }
    void AttachMask(const QString& session, const Image* mask, const QPoint&, bool) override
    {
        QMutexLocker locker(&lock);
        if (sessions.contains(session))
            sessions[session].mask = mask;
    }
    void DetachImage(const QString& session) override
    {
        QMutexLocker locker(&lock);
        if (sessions.contains(session))
            sessions[session].image = nullptr;
    }
    void DetachMask(const QString& session) override
    {
        QMutexLocker locker(&lock);
        if (sessions.contains(session))
            sessions[session].mask = nullptr;
    }
    void AttachedImageChanged(const QString&, const QRect&) override { ++imageChanges; }
    void AttachedMaskPositionChanged(const QString&, const QPoint&) override {}
    void AttachedMaskTypeChanged(const QString&, bool) override {}
    void AttachedMaskChanged(const QString&, const QRect&) override {}

    QByteArray GetSessionData(const QString& session) override
    {
        QMutexLocker locker(&lock);
        // value() inserts nothing; an unknown session yields an empty array, just like one whose
        // data was never set.
        return sessions.value(session).data;
    }
    bool SetSessionData(const QString& session, const QByteArray& data) override
    {
        QMutexLocker locker(&lock);
        if (!sessions.contains(session))
            return false;
        sessions[session].data = data;
        // Triggers fire even when the new data equals the old. They run from a copy, so one
        // removed by an earlier trigger in the same round still fires and must still exist.
        const QList<VNTrigger*> change = sessions[session].change;
        locker.unlock();
        for (VNTrigger* trigger : change)
            trigger->Fire();
        return true;
    }
    // Passing the rectangle through says that a changed area affects no pixels beyond itself.
    QRect GetProcessingRectangle(const QString&, const QRect& rect) override { return rect; }

    bool Apply(const QString&, KLImage<KLHSLA, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, KLImage<KLRGBA64i, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, KLImage<KLRGBA64f, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, QImage*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, Image* image, const QRect&, const QSize&) override
    {
        // Counted before the hook runs, so a test that blocks in onApply already sees this call in
        // applied. The lock is not held here, so the hook may use the session methods.
        ++applied;
        if (onApply)
            onApply();
        // The whole image is inverted, whatever the session or rectangle. The result is true even
        // when invert is off and the pixels stay as they were.
        if (invert)
            InvertImage(*image, 7);
        return true;
    }

    QString GetSessionText(const QString&, QImage*) override { return {}; }
    QString GetSessionText(const QString&, KLImage<KLCMYKA, 128, 64>*) override { return {}; }
    QString GetSessionText(const QString&, Image*) override { return {}; }
    bool ProcessImage(const QString&, QImage*, const QRect&) override { return false; }
    bool ProcessImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&) override { return false; }
    bool ProcessImage(const QString&, Image*, const QRect&) override { return false; }
    bool CheckSession(const QString&, const QByteArray&) override { return false; }

    void AddAboutChangeTrigger(const QString&, VNTrigger*) override {}
    void RemoveAboutChangeTrigger(const QString&, VNTrigger*) override {}
    void AddChangeTrigger(const QString& session, VNTrigger* trigger) override
    {
        QMutexLocker locker(&lock);
        // A trigger added twice is kept once, so a single removal is enough to silence it.
        if (sessions.contains(session) && !sessions[session].change.contains(trigger))
            sessions[session].change.append(trigger);
    }
    void RemoveChangeTrigger(const QString& session, VNTrigger* trigger) override
    {
        QMutexLocker locker(&lock);
        if (sessions.contains(session))
            sessions[session].change.removeOne(trigger);
    }
    void AddReleaseTrigger(const QString& session, VNTrigger* trigger) override
    {
        QMutexLocker locker(&lock);
        if (sessions.contains(session) && !sessions[session].release.contains(trigger))
            sessions[session].release.append(trigger);
    }
    void RemoveReleaseTrigger(const QString& session, VNTrigger* trigger) override
    {
        QMutexLocker locker(&lock);
        if (sessions.contains(session))
            sessions[session].release.removeOne(trigger);
    }

    VNAdjustmentJob* CreateJob(const QString&, QImage*, const QRect&, const QSize&) override { return nullptr; }
    VNAdjustmentJob* CreateJob(const QString&, Image*, const QRect&, const QSize&) override { return nullptr; }
    bool ReleaseJob(VNAdjustmentJob*) override { return false; }

    int flags;
    bool invert = false;
    std::function<void()> onApply;
    std::atomic<int> applied{0};
    std::atomic<int> imageChanges{0};
    QMutex lock;
    // Guarded by lock; a test that looks into the map directly while composition may run has to
    // take it too.
    QMap<QString, Session> sessions;
    int lastSession = 0;
};
