#pragma once
// The state of an adjustment (KLImageAdjustment.h): its sessions and jobs,
// and the target of its dialog while the dialog is open or waits.

#include "KLIDContainer.h"
#include "KLImageAdjustment.h"
#include "VNActivateAction.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QReadWriteLock>

class KLDocumentInterface;
class VNTrigger;

// One use of the adjustment. The record owns its widget.
struct KLAdjustmentSession
{
    KLAdjustmentSession() = default;
    ~KLAdjustmentSession();
    KLAdjustmentSession(const KLAdjustmentSession&) = delete;
    KLAdjustmentSession& operator=(const KLAdjustmentSession&) = delete;

    QReadWriteLock dataLock;
    QReadWriteLock aboutChangeLock;
    QReadWriteLock changeLock;
    QReadWriteLock releaseLock;
    QReadWriteLock widgetLock;
    QWidget* widget = nullptr;
    QList<VNTrigger*> aboutChangeTriggers;
    QList<VNTrigger*> changeTriggers;
    QList<VNTrigger*> releaseTriggers;
    QMap<int, QVariant> data;
};

class KLImageAdjustmentPrivate
{
public:
    using Image = KLImageAdjustment::Image;

    explicit KLImageAdjustmentPrivate(KLImageAdjustment* owner)
        : q(owner)
    {
    }

    // Hides, unparents and deletes a session widget on the GUI thread, later
    // when called from another one.
    static void FreeWidget(QWidget* widget);

    // The trigger list of a session and its lock; called under sessionsLock.
    enum TriggerKind
    {
        AboutChange,
        Change,
        Release
    };
    static QList<VNTrigger*>& Triggers(KLAdjustmentSession& session, TriggerKind kind);
    static QReadWriteLock& TriggerLock(KLAdjustmentSession& session, TriggerKind kind);
    static void FireLocked(KLAdjustmentSession& session, TriggerKind kind);
    void Fire(const QString& session, TriggerKind kind);
    void AddTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind);
    void RemoveTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind);
    VNAdjustmentJob* Keep(VNAdjustmentJob* job);
    static bool RunOnce(VNAdjustmentJob* job);

    // The dialog's side.
    KLAdjustmentWidget* BaseWidget();
    VNDocumentView* FollowedView() const;
    bool SingleRow(VNDocumentView* view, int& row) const;
    bool OpenDialog(VNDocumentView* view, KLDocumentInterface* document, uint layer);
    void CloseDialog();
    bool IsOpen() const;
    // Writes the image into the dialog's layer and recomposes it; nothing
    // once the target has gone.
    void WriteIntoLayer(const Image& image);
    bool HasTarget() const;
    void LockTarget();
    void UnlockTarget();
    void SetShortcutsEnabled(bool enabled);
    void RememberForApplyLast();
    // Records the accepted result, unless the source is empty.
    void RecordAccepted(KLAdjustmentWidget* widget);
    void EndWaiting(KLAdjustmentWidget* widget);
    void ForgetTarget();

    KLImageAdjustment* q;
    QString uid;
    QString name;
    QByteArray lastSessionData;
    KLIDContainer ids;
    QMap<QString, KLAdjustmentSession*> sessions;
    QReadWriteLock jobsLock;
    QHash<VNAdjustmentJob*, bool> jobs;
    QReadWriteLock sessionsLock;
    KLDialog* dialog = nullptr;
    // Kept as a plain object: while the sub-window is being destroyed it is no
    // sub-window any more, and SubWindow() answers null.
    QPointer<QObject> subWindow;
    KLMdiSubWindow* SubWindow() const;
    VNActivateActionByMember<KLImageAdjustment>* activateAction = nullptr;
    bool closing = false;

    // What the open dialog works on, fixed when it opened: another document
    // may become active meanwhile.
    QPointer<VNDocumentView> view;
    QPointer<KLDocumentInterface> document;
    uint layer = 0;
    // Set when the view went away: nothing is written or recorded any more.
    bool detached = false;
};
