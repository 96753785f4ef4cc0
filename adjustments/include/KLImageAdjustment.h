#pragma once
// The base of every adjustment of the plug-in. It keeps the adjustment's
// sessions (one use each, with its values by role, its settings widget and
// its triggers), hands out and releases its jobs, and runs the interactive
// dialog of the session "BaseSession": opened from the adjustment's menu
// action on the selected raster layer, it previews the settings in the layer
// while the user edits and records an accepted change as one undoable paint
// command. A concrete adjustment supplies its widget, its default values, its
// menu action and its jobs.
//
// Sessions, session data, triggers and jobs may be used from any thread; the
// dialog, the menu action and the preview run on the GUI thread.

#include "KLImage"
#include "VNAdjustment.h"

#include <QtCore/QItemSelection>
#include <QtCore/QMap>
#include <QtCore/QVariant>

class KLAdjustmentWidget;
class KLDialog;
class KLDocumentInterface;
class KLImageAdjustmentPrivate;
class KLMdiSubWindow;
class VNDocumentView;
class VNAdjustmentJob;

class KLImageAdjustment : public VNAdjustment
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    KLImageAdjustment(const QString& name, const QString& uid);
    // Unregisters the adjustment and frees its dialog and open sessions.
    ~KLImageAdjustment() override;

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

    QByteArray GetSessionData(const QString& session) override;
    // False for a damaged block, which changes nothing; true otherwise (also
    // for an unknown session, which stores nothing).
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
    // dialog around it; an empty id when the session exists already.
    virtual QString CreateBaseSession();
    // Stores the default values of a new session; nothing in the base.
    virtual void InitSessionData(const QString& session);
    // Whether the menu action may be enabled: an unlocked document in the
    // followed window with exactly one selected, unlocked raster layer whose
    // mask is not the target.
    virtual bool CanActivate();
    // Makes the adjustment's menu action; nothing in the base.
    virtual void CreateActions();
    // Asked by the tool group before the active action changes: the open
    // dialog keeps its action except while it closes.
    virtual bool IsActionEnabled();
    // Enables the menu action from CanActivate.
    virtual void UpdateActions() = 0;

public slots:
    // A value was stored by someone else than the session's widget; nothing
    // in the base, members push it into the widget.
    virtual void OnSessionDataChanged(QString sessionUID, int role);

public:
    // The jobs of the adjustment for a session's parameters; null in the base.
    virtual VNAdjustmentJob* CreateQImageJob(const QString& session, QImage* image, const QRect& rect,
                                             const QSize& referenceSize);
    virtual VNAdjustmentJob* CreateImageJob(const QString& session, Image* image, const QRect& rect,
                                            const QSize& referenceSize);
    // Applies the last accepted parameters again through the dialog.
    virtual void ApplyLast();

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
    void OnActivateAdjustment();
    void OnDocumentActivated(KLMdiSubWindow* subWindow);
    void OnCurrentLayerSelChanged(QItemSelection selected, QItemSelection deselected);
    void OnLayerSelectionChanged(bool selected);
    void OnMaskSelectionChanged(bool selected);
    void OnLayerLocksChanged(uint layerID, uint flags);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnImageReady();
    void OnAcceptFinished(int result);
    void OnRejectFinished(int result);
    void OnAccepted();
    void OnRejected();
    void OnApplyLast();

protected:
    QMap<int, QVariant> GetSessionValues(const QString& session);
    QVariant GetSessionValue(const QString& session, int role);
    void SetSessionValue(const QString& session, const QVariant& value, int role);
    // Stores a value that came from the session's own widget: everyone hears
    // of it except this object's OnSessionDataChanged, so the widget is not
    // written back while the user edits it.
    void SetSessionValueFromWidget(const QString& session, const QVariant& value, int role);
    void SetSessionWidget(const QString& session, QWidget* widget);
    KLMdiSubWindow* GetSubWindow() const;
    // Records the change of the dialog's layer since undoImage (the layer as
    // it was) as one paint command on the view's undo stack.
    void PushLayerPaintCommand(const Image& undoImage);
    // The same for a layer of a view's document given by the caller (an
    // adjustment that changes the layer without the dialog).
    void PushLayerPaintCommand(VNDocumentView* view, KLDocumentInterface* document, uint layer,
                               const Image& undoImage);
    void ShowEmptyAreaMessage();

private slots:
    void OnRelaySessionDataChanged(QString sessionUID, int role);
    void OnViewAboutDestroy(VNDocumentView* view);

private:
    friend class KLImageAdjustmentPrivate;
    Q_DISABLE_COPY(KLImageAdjustment)
    KLImageAdjustmentPrivate* const d;
};
