#pragma once
// The base of the image operations of the adjustment and filter plug-ins. It
// keeps the operation's sessions (one use each, with its values by role, its
// settings widget and its triggers), hands out and releases its jobs, and runs
// the interactive dialog of the session "BaseSession": opened from the
// operation's menu action on the selected layer, it writes each preview the
// settings widget (KLOperationWidget) computes straight into the layer and
// records an accepted change as one undoable paint command; a rejected dialog
// writes the unchanged pixels back. The dialog pins the view, the document and
// the layer it opened on: another document or layer becoming the current one
// meanwhile changes nothing, and once the view goes nothing is written or
// recorded any more.
//
// A concrete plug-in's base (KLImageAdjustment, KLFilter) names the menu
// action's update, the opening, the remembering for "apply last" and the jobs;
// a concrete operation adds its widget, its default values, its menu action and
// its jobs.
//
// Sessions, session data, triggers and jobs may be used from any thread; the
// dialog, the menu action and the preview run on the GUI thread.

#include "gui_export.h"
#include "KLImage"
#include "VNAdjustment.h"

#include <QtCore/QItemSelection>
#include <QtCore/QMap>
#include <QtCore/QVariant>

class KLDialog;
class KLDocumentInterface;
class KLImageOperationPrivate;
class KLMdiSubWindow;
class KLOperationWidget;
class VNAdjustmentJob;
class VNDocumentView;

class GUI_EXPORT KLImageOperation : public VNAdjustment
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // logPath names the source in the operation's log lines.
    KLImageOperation(const QString& name, const QString& uid, const char* logPath);
    // Unregisters the operation (when the registry holds this very object),
    // frees the open sessions and deletes the dialog with its widget.
    ~KLImageOperation() override;

    QString GetName() override;
    int GetVersion() override;
    QString GetUID() override;
    QIcon GetIcon() override;
    QString GetAdjustmentName() override;
    QString GetAdjustmentUID() override;
    int GetFlags() override;

    QString CreateSession() override;
    bool ReleaseSession(const QString& session) override;
    VNAdjustmentWidget* GetSessionWidget(const QString& session) override;
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override;

    void AttachImage(const QString& session, KLSharedImage<QImage>* image) override;
    void AttachImage(const QString& session, KLImage<KLCMYKA, 128, 64>* image, const Image* mask,
                     const QPoint& maskOffset, bool reveal) override;
    void AttachImage(const QString& session, Image* image, const Image* mask, const QPoint& maskOffset,
                     bool reveal) override;
    void AttachMask(const QString& session, const Image* mask, const QPoint& maskOffset, bool reveal) override;
    void DetachImage(const QString& session) override;
    void DetachMask(const QString& session) override;
    void AttachedImageChanged(const QString& session, const QRect& changed) override;
    void AttachedMaskPositionChanged(const QString& session, const QPoint& maskOffset) override;
    void AttachedMaskTypeChanged(const QString& session, bool reveal) override;
    void AttachedMaskChanged(const QString& session, const QRect& changed) override;

    // The values of a session as one block: the count, then each role and
    // value in ascending role order; the count 0 for an unknown session.
    QByteArray GetSessionData(const QString& session) override;
    // Reads the whole block before it stores anything: a cut or damaged block
    // stores and announces nothing and answers false. Otherwise every value
    // that differs is stored and announced; true (also for an unknown
    // session, which stores nothing).
    bool SetSessionData(const QString& session, const QByteArray& data) override;
    QRect GetProcessingRectangle(const QString& session, const QRect& rect) override;

    bool Apply(const QString& session, KLImage<KLHSLA, 128, 64>* image, const QRect& rect,
               const QSize& referenceSize) override;
    bool Apply(const QString& session, KLImage<KLRGBA64i, 128, 64>* image, const QRect& rect,
               const QSize& referenceSize) override;
    bool Apply(const QString& session, KLImage<KLRGBA64f, 128, 64>* image, const QRect& rect,
               const QSize& referenceSize) override;
    bool Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize) override;
    bool Apply(const QString& session, KLImage<KLCMYKA, 128, 64>* image, const QRect& rect,
               const QSize& referenceSize) override;
    bool Apply(const QString& session, Image* image, const QRect& rect, const QSize& referenceSize) override;

    QString GetSessionText(const QString& session, QImage* image) override;
    QString GetSessionText(const QString& session, KLImage<KLCMYKA, 128, 64>* image) override;
    QString GetSessionText(const QString& session, Image* image) override;
    bool ProcessImage(const QString& session, QImage* image, const QRect& rect) override;
    bool ProcessImage(const QString& session, KLImage<KLCMYKA, 128, 64>* image, const QRect& rect) override;
    bool ProcessImage(const QString& session, Image* image, const QRect& rect) override;
    bool CheckSession(const QString& session, const QByteArray& data) override;

    void AddAboutChangeTrigger(const QString& session, VNTrigger* trigger) override;
    void RemoveAboutChangeTrigger(const QString& session, VNTrigger* trigger) override;
    void AddChangeTrigger(const QString& session, VNTrigger* trigger) override;
    void RemoveChangeTrigger(const QString& session, VNTrigger* trigger) override;
    void AddReleaseTrigger(const QString& session, VNTrigger* trigger) override;
    void RemoveReleaseTrigger(const QString& session, VNTrigger* trigger) override;

    VNAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect,
                               const QSize& referenceSize) override;
    VNAdjustmentJob* CreateJob(const QString& session, Image* image, const QRect& rect,
                               const QSize& referenceSize) override;
    bool ReleaseJob(VNAdjustmentJob* job) override;

    // Makes the session "BaseSession" and, when its widget is made, the
    // dialog around it; an empty id (and a log line) when it exists already.
    virtual QString CreateBaseSession();
    // Stores the default values of a new session; nothing in the base.
    virtual void InitSessionData(const QString& session);
    // Whether the operation may open: an unlocked document in the followed
    // window with exactly one selected layer the operation takes
    // (TakesLayer), whose mask is not the target and whose pixels are not
    // locked; and no accept or reject of the dialog still waiting for its
    // computation.
    virtual bool CanActivate();

    // Writes an image into the dialog's layer, its top-left pixel at position
    // (document pixels): the layer's place when the dialog opened, or where
    // a result that spreads pixels beyond the layer grew it to. Recomposes
    // what changed; nothing once the layer or its view has gone.
    virtual void WriteToLayer(const Image& image, const QPoint& position);
    // Records the change of the dialog's layer since source (the layer as it
    // was when the dialog opened; the layer holds the result, grown where it
    // spread) as one paint command.
    virtual void PushPaintCommand(const Image& source);
    // Repeats the last accepted parameters through the dialog.
    virtual void ApplyLast();
    // Hands the dialog's layer and the selection to the base widget, which
    // starts computing, with the canvas (cut to the selection's bounds) as
    // the area its results may grow into; forgets the widget's previews.
    virtual void AttachPreviewSource();
    virtual void DetachPreviewSource();
    // Writes the preview of the widget that announced it into the layer.
    virtual void TakePreviewResult();

    // The dialog of the base session, or null.
    KLDialog* GetDialog() const;

signals:
    void SessionDataChanged(QString sessionUID, int role);
    void SessionAboutRelease(QString sessionUID);
    void AttachedImageModified(QString sessionUID, QRect changedArea);
    void AttachedMaskPositionModified(QString sessionUID, QPoint offset);
    void AttachedMaskTypeModified(QString sessionUID, bool reveal);
    void AttachedMaskModified(QString sessionUID, QRect changedArea);

public slots:
    // A value was stored by someone else than the session's widget; nothing
    // in the base, operations push it into the widget.
    virtual void OnSessionDataChanged(QString sessionUID, int role);
    virtual void OnAcceptFinished(int result);
    virtual void OnRejectFinished(int result);

    void OnDocumentActivated(KLMdiSubWindow* subWindow);
    void OnCurrentLayerSelChanged(QItemSelection selected, QItemSelection deselected);
    void OnLayerSelectionChanged(bool selected);
    void OnMaskSelectionChanged(bool selected);
    void OnLayerLocksChanged(uint layerID, uint flags);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnDocumentSelectionChanged();
    void OnImageReady();
    void OnApplyLast();
    void OnAccepted();
    void OnRejected();

protected:
    // What opening over the followed view came to.
    enum class Opening
    {
        // The dialog was asked to open on the single selected layer.
        Asked,
        // The followed document is locked, or an accept or reject of the
        // dialog still waits for its computation.
        Locked,
        // No document, not exactly one layer, a layer the operation may not
        // change, or an empty layer.
        Refused
    };
    Opening OpenOnFollowedLayer();

    // The menu action of the concrete plug-in's base: enable it from
    // CanActivate, open the dialog as its menu action does, and whether the
    // tool group may change the active action.
    virtual void RefreshAction() = 0;
    virtual void OpenFromAction() = 0;
    virtual bool MayChangeAction();
    // An accepted change is remembered for "apply last".
    virtual void RememberAccepted() = 0;
    // Whether the layer is one the operation changes; not an adjustment layer
    // in the base.
    virtual bool TakesLayer(KLDocumentInterface* document, uint layer);
    // The jobs of a session's parameters over an image; null in the base.
    virtual VNAdjustmentJob* CreateOperationJob(const QString& session, QImage* image, const QRect& rect,
                                                const QSize& referenceSize);
    virtual VNAdjustmentJob* CreateOperationJob(const QString& session, Image* image, const QRect& rect,
                                                const QSize& referenceSize);

    void OpenDialog();
    void CloseDialog();
    void LockDocument();
    void UnlockDocument();
    QMap<int, QVariant> GetSessionValues(const QString& session);
    QVariant GetSessionValue(const QString& session, int role);
    void SetSessionValue(const QString& session, const QVariant& value, int role);
    // Stores a value that came from the session's own widget: everyone hears
    // of it except this object's OnSessionDataChanged, so the widget is not
    // written back while the user edits it.
    void SetSessionValueQuietly(const QString& session, const QVariant& value, int role);
    void SetSessionWidget(const QString& session, QWidget* widget);
    void FireAboutChangeTriggers(const QString& session);
    void FireChangeTriggers(const QString& session);
    void FireReleaseTriggers(const QString& session);
    KLMdiSubWindow* GetSubWindow() const;
    // Records the change of a layer of a view's document since undoImage (the
    // layer as it was, at undoRect; the layer holds the result) as one paint
    // command named after the operation, whose undo gives the layer its
    // rectangle back when the change grew it; for an operation that changes
    // a layer without the dialog too. An invalid undoRect: the layer's
    // rectangle now (the change kept it).
    void PushLayerPaintCommand(VNDocumentView* view, KLDocumentInterface* document, uint layer,
                               const Image& undoImage, const QRect& undoRect = QRect());

private slots:
    void OnRelaySessionDataChanged(QString sessionUID, int role);
    // A changed value is previewed for what the view shows then.
    void OnPreviewDataChanged();
    void OnViewAboutDestroy(VNDocumentView* view);

private:
    friend class KLImageOperationPrivate;
    Q_DISABLE_COPY(KLImageOperation)
    KLImageOperationPrivate* const d;
};
