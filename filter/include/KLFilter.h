#pragma once
// The base of every filter of the plug-in: an image operation
// (KLImageOperation.h) with the Filter menu's action, "Last filter" and the
// filters' jobs. Its sessions keep their values by role, its dialog writes
// each preview the settings widget (KLFilterWidgetBase) computes straight into
// the layer and records an accepted change as one undoable paint command; a
// rejected dialog writes the unfiltered pixels back. A concrete filter adds
// its widget, its default record, its menu action and its jobs.
//
// Sessions, session data, triggers and jobs may be used from any thread; the
// dialog, the menu action and the preview run on the GUI thread.

#include "KLImageOperation.h"

class KLFilter : public KLImageOperation
{
    Q_OBJECT
public:
    KLFilter(const QString& name, const QString& uid);
    ~KLFilter() override;

    // Makes the filter's menu action; nothing in the base.
    virtual void CreateMenuAction();
    // Asked by the tool group before the active action changes: the open
    // dialog keeps its action except while it closes.
    virtual bool IsAllowChange();
    // Enables the menu action from CanActivate.
    virtual void UpdateActionState() = 0;
    // Opens the dialog over the followed view when the filter may open; the
    // message of an empty area otherwise; nothing on a locked document.
    virtual void Activate();
    // The filter's jobs for a session's parameters; null in the base.
    virtual VNAdjustmentJob* CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                             const QSize& fullSize);
    virtual VNAdjustmentJob* CreateImageJob(const QString& session, Image& image, const QRect& rect,
                                            const QSize& fullSize);

public slots:
    void OnActivateFilter();

protected:
    void RefreshAction() override;
    void OpenFromAction() override;
    bool MayChangeAction() override;
    void RememberAccepted() override;
    VNAdjustmentJob* CreateOperationJob(const QString& session, QImage* image, const QRect& rect,
                                        const QSize& referenceSize) override;
    VNAdjustmentJob* CreateOperationJob(const QString& session, Image* image, const QRect& rect,
                                        const QSize& referenceSize) override;

private:
    Q_DISABLE_COPY(KLFilter)
};
