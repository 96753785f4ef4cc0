#pragma once
// The replace colour adjustment: from one corner pixel of the picture it
// replaces the connected area of pixels within a tolerance of that pixel by
// one colour whose alpha is an opacity, written, not blended. Offered in
// styles and batch processing; it also has an action, placed in no menu,
// that opens the adjustment's dialog with a live preview when a dialog has
// been made for it (its flags make none by themselves).

#include "KLStyleOnlyAdjustment.h"

#include <QtCore/QPointer>

class QAction;

class KLReplaceColor : public KLStyleOnlyAdjustment
{
    Q_OBJECT
public:
    KLReplaceColor();
    ~KLReplaceColor() override;

    // The action, disabled at first, in no menu.
    void CreateActions() override;
    // Enabled exactly when CanActivate says so.
    void UpdateActions() override;

    // Fills the area of the whole image from its corner (the rectangle and the
    // reference size are not used); the fill's result: false for an empty or
    // null image, which is left untouched. A QImage not of 32-bit words is
    // converted to 32-bit ARGB first.
    bool Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize) override;
    bool Apply(const QString& session, Image* image, const QRect& rect, const QSize& referenceSize) override;

    using KLStyleOnlyAdjustment::Apply;

    // Null before CreateActions.
    QAction* GetAction() const;

private slots:
    void OnActionTriggered();

private:
    QPointer<QAction> m_action;
};
