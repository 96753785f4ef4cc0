#pragma once
// The state of an image operation (KLImageOperation.h): its sessions and jobs,
// and the target of its dialog, fixed while the dialog is open or waits.

#include "KLIDContainer.h"
#include "KLImageOperation.h"
#include "VNActivateAction.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QReadWriteLock>

class KLDocumentInterface;
class VNTrigger;

// One use of the operation. The record owns its widget.
struct KLOperationSession
{
    KLOperationSession() = default;
    ~KLOperationSession();
    KLOperationSession(const KLOperationSession&) = delete;
    KLOperationSession& operator=(const KLOperationSession&) = delete;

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

class KLImageOperationPrivate
{
public:
    using Image = KLImageOperation::Image;

    enum TriggerKind
    {
        AboutChange,
        Change,
        Release
    };

    explicit KLImageOperationPrivate(KLImageOperation* owner)
        : q(owner)
    {
    }

    // Hides, unparents and deletes a session widget on its own (the GUI)
    // thread, later when called from another one.
    static void FreeWidget(QWidget* widget);
    static QList<VNTrigger*>& Triggers(KLOperationSession& session, TriggerKind kind);
    static QReadWriteLock& TriggerLock(KLOperationSession& session, TriggerKind kind);
    static void FireLocked(KLOperationSession& session, TriggerKind kind);
    void Fire(const QString& session, TriggerKind kind);
    void AddTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind);
    void RemoveTrigger(const QString& session, VNTrigger* trigger, TriggerKind kind);
    VNAdjustmentJob* Keep(VNAdjustmentJob* job);
    static bool RunOnce(VNAdjustmentJob* job);

    // The dialog's side.
    KLOperationWidget* BaseWidget();
    KLMdiSubWindow* SubWindow() const;
    VNDocumentView* FollowedView() const;
    static bool SingleRow(VNDocumentView* view, int& row);
    // The dialog is open: its action is implicitly checked, not checked.
    bool IsOpen() const;
    // The pinned layer's index in the pinned document; 0 when either went,
    // or when the view went with the dialog open.
    uint TargetLayer() const;
    // Tells the widget what the pinned view shows of the layer at layerRect
    // (document pixels), in the layer's pixels (null without the view), and
    // how the view samples it.
    void ShowViewTo(KLOperationWidget* widget, const QRect& layerRect) const;
    void SetShortcutsEnabled(bool enabled);
    // Where the widget's last result lies in the document: at the layer's
    // place when the dialog opened, moved by where its rectangle starts.
    QPoint ResultPosition(KLOperationWidget* widget) const;
    // The accepted result into the layer and onto the undo stack, or the
    // source back when there is no result.
    void Accept(KLOperationWidget* widget, int result);
    // Waits for the widget's computation, or answers false and lets
    // finished (OnAcceptFinished or OnRejectFinished) end it later; the
    // operation does not open until then.
    bool Wait(KLOperationWidget* widget, bool cancel, void (KLImageOperation::*finished)(int));
    void EndWaiting(KLOperationWidget* widget);
    void ForgetTarget();

    KLImageOperation* q;
    const char* logPath = nullptr;
    QString uid;
    QString name;
    QByteArray lastData;
    KLIDContainer ids;
    QMap<QString, KLOperationSession*> sessions;
    QReadWriteLock jobsLock;
    QHash<VNAdjustmentJob*, bool> jobs;
    // Recursive: triggers and the handlers of SessionDataChanged run under it
    // and may read the sessions again while a writer waits.
    QReadWriteLock sessionsLock{QReadWriteLock::Recursive};
    KLDialog* dialog = nullptr;
    // Kept as a plain object: while the sub-window is being destroyed it is no
    // sub-window any more.
    QPointer<QObject> subWindow;
    VNActivateActionByMember<KLImageOperation>* activateAction = nullptr;
    bool releasing = false;

    // What the open dialog works on, fixed when it opened: another document
    // or layer may become the current one meanwhile.
    QPointer<VNDocumentView> view;
    QPointer<KLDocumentInterface> document;
    QString layerUID;
    // The layer's rectangle when the dialog opened: where the unchanged
    // pixels go back to.
    QRect sourceRect;
    // Set when the view went away: nothing is written or recorded any more.
    bool detached = false;
    // Set while an accept or reject waits for the computation: the operation
    // does not open until that end is done.
    bool ending = false;
    QMetaObject::Connection endConnection;
};
