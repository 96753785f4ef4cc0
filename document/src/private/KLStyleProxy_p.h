#pragma once

#include "KLStyleProxy.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QReadWriteLock>
#include <QtCore/QString>
#include <QtCore/QVector>

class KLStyle;
class QThread;
class VNAdjustment;
class VNAdjustmentJob;

class KLStyleProxy::Private
{
public:
    // One effect of the stack. Its uid is always asked of the adjustment;
    // the parameters of an effect with an open session live in the session.
    struct EffectEntry
    {
        VNAdjustment* adjustment = nullptr;
        QString session;
        // The parameters the effect was inserted with, loaded into every
        // new session.
        QByteArray data;
        bool enabled = false;
        bool attached = false;
        bool filter = false;
    };

    // The enabled effects at the start of a processing run, in stack order:
    // each adjustment (may be null) with its session id (may be empty).
    using Snapshot = QVector<QPair<VNAdjustment*, QString>>;

    // Which KLSharedImage the attached picture is.
    enum AttachedKind
    {
        AttachedRGBA = 0,
        AttachedCMYK = 1,
        AttachedQImage = 2
    };

    explicit Private(KLStyleProxy* owner)
        : owner(owner)
    {
    }

    // The registered adjustment of uid when a style can hold it, else null.
    static VNAdjustment* Accepted(const QString& uid);
    // The entry of index's row, or null.
    EffectEntry* Entry(const QModelIndex& index);
    const EffectEntry* Entry(const QModelIndex& index) const;
    void OpenSession(EffectEntry& entry);
    bool CloseSession(EffectEntry& entry);
    // Puts entries in place of the stack in one step and closes the sessions
    // of the effects they replaced.
    void ReplaceEffects(QList<EffectEntry> entries);
    // Replaces the stack by style's effects (none for null) and takes its
    // name and uid; a null style keeps them.
    void Load(const KLStyle* style);
    void UpdateFilterFlag();
    // Sets an entry's enabled flag under the effects lock.
    void SetEntryEnabled(EffectEntry& entry, bool enabled);

    Snapshot TakeSnapshot() const;
    // The pool worker: a copy of image through the snapshot's effects.
    static QSharedPointer<QImage> Work(QSharedPointer<QImage> image, Snapshot snapshot, QSize size);
    // Starts the pool worker on image and marks the proxy busy.
    void StartWorker(const QSharedPointer<QImage>& image, const QSize& size);
    // Hands the attached picture to the entry's session by its kind.
    void HandAttachedImage(const EffectEntry& entry) const;
    // Replaces the attached picture by image of kind; null detaches.
    void Attach(void* image, int kind);
    // The synchronous processing shared by the tiled and the QImage forms.
    template <class Picture>
    bool Process(Picture& image, const QSize& size, const QRect& rect, bool progress);
    // Runs one effect, through a job when the adjustment makes one; false
    // when the job was cancelled or failed.
    template <class Picture>
    bool RunEffect(VNAdjustment* adjustment, const QString& session, Picture& image, const QRect& rect,
                   const QSize& size, bool progress);

    KLStyleProxy* owner;
    // The effect list is changed on the GUI thread only, under this lock
    // for writing; processing threads read it under the lock. Writable
    // access to the list counts as a change: it copies a list that shares
    // its block (an emptied list shares Qt's empty one). The lock is never
    // held across an adjustment call or a signal.
    mutable QReadWriteLock effectsLock;
    QList<EffectEntry> effects;
    QSharedPointer<QImage> pendingImage;
    QSize pendingSize{-1, -1};
    QFutureWatcher<QSharedPointer<QImage>> resultWatcher;
    bool busy = false;
    QString styleName;
    QString styleUID;
    void* attachedImage = nullptr;
    int attachedKind = AttachedRGBA;
    QReadWriteLock jobsLock;
    QMap<QThread*, VNAdjustmentJob*> runningJobs;
    int progressMinimum = 0;
    int progressMaximum = 0;
    int jobNumber = 0;
    bool filter = false;
};
