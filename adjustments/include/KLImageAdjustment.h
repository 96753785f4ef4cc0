#pragma once
// The base of every adjustment of the plug-in: an image operation
// (KLImageOperation.h) on raster layers, with the Adjust menu's action, the
// adjustments' "apply last" and the adjustments' jobs. Its sessions keep their
// values by role, its dialog previews the settings in the layer while the user
// edits (KLAdjustmentWidget) and records an accepted change as one undoable
// paint command. A concrete adjustment supplies its widget, its default
// values, its menu action and its jobs.
//
// Sessions, session data, triggers and jobs may be used from any thread; the
// dialog, the menu action and the preview run on the GUI thread.

#include "KLImageOperation.h"

class KLImageAdjustment : public KLImageOperation
{
    Q_OBJECT
public:
    KLImageAdjustment(const QString& name, const QString& uid);
    ~KLImageAdjustment() override;

    // Makes the adjustment's menu action; nothing in the base.
    virtual void CreateActions();
    // Asked by the tool group before the active action changes: the open
    // dialog keeps its action except while it closes.
    virtual bool IsActionEnabled();
    // Enables the menu action from CanActivate.
    virtual void UpdateActions() = 0;

    // The jobs of the adjustment for a session's parameters; null in the base.
    virtual VNAdjustmentJob* CreateQImageJob(const QString& session, QImage* image, const QRect& rect,
                                             const QSize& referenceSize);
    virtual VNAdjustmentJob* CreateImageJob(const QString& session, Image* image, const QRect& rect,
                                            const QSize& referenceSize);

public slots:
    // Opens the dialog on the followed view's single selected raster layer;
    // the message of an empty area otherwise.
    void OnActivateAdjustment();

protected:
    // Stores a value that came from the session's own widget (see
    // SetSessionValueQuietly).
    void SetSessionValueFromWidget(const QString& session, const QVariant& value, int role);
    // Records the change of the dialog's layer since undoImage (the layer as
    // it was) as one paint command on the view's undo stack.
    void PushLayerPaintCommand(const Image& undoImage);
    using KLImageOperation::PushLayerPaintCommand;
    void ShowEmptyAreaMessage();

    void RefreshAction() override;
    void OpenFromAction() override;
    bool MayChangeAction() override;
    void RememberAccepted() override;
    // Raster layers only.
    bool TakesLayer(KLDocumentInterface* document, uint layer) override;
    VNAdjustmentJob* CreateOperationJob(const QString& session, QImage* image, const QRect& rect,
                                        const QSize& referenceSize) override;
    VNAdjustmentJob* CreateOperationJob(const QString& session, Image* image, const QRect& rect,
                                        const QSize& referenceSize) override;

private:
    Q_DISABLE_COPY(KLImageAdjustment)
};
