#pragma once
// The desaturate adjustment: no parameters and no dialog. Its menu entry
// (Ctrl+Shift+U) gives every pixel of the selected raster layer the grey of
// its lightness, within the selection if there is one and softened along its
// edge, as one undo step; "Last adjustment" repeats it on the layer selected
// then. Styles, batches and adjustment layers use its two jobs.

#include "KLInPlaceAdjustment.h"

#include <QtCore/QPointer>

class QAction;

class KLDesaturate : public KLInPlaceAdjustment
{
    Q_OBJECT
public:
    KLDesaturate();
    ~KLDesaturate() override;

    QIcon GetIcon() override;
    int GetFlags() override;
    // No widget, so the base session has no dialog.
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override;
    void InitSessionData(const QString& session) override;
    void CreateActions() override;
    void UpdateActions() override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage* image, const QRect& rect,
                                     const QSize& referenceSize) override;
    VNAdjustmentJob* CreateImageJob(const QString& session, Image* image, const QRect& rect,
                                    const QSize& referenceSize) override;
    // Desaturates what is selected now.
    void ApplyLast() override;

    // The menu action, null before CreateActions or without a menu.
    QAction* GetAction() const;

private slots:
    void OnDesaturateAction();

private:
    QPointer<QAction> m_action;
};
