#pragma once
// The menu command "Last adjustment": remembers the adjustment applied last
// and repeats it with the parameters of that application. It is an adjustment
// object itself, so that it is registered, given its menu entry and released
// like the others, but it applies nothing of its own and has no flags.

#include "KLImageAdjustment.h"

#include <QtCore/QPointer>

class QAction;

namespace Adjustment
{
class KLApplyLast : public KLImageAdjustment
{
    Q_OBJECT
public:
    KLApplyLast();
    ~KLApplyLast() override;

    // The one object, or null while there is none.
    static KLApplyLast* Instance();

    // The adjustment that the command repeats; null forgets it.
    void SetLastAdjustment(KLImageAdjustment* adjustment);
    // The command's state follows that of the adjustment it repeats, which
    // may change while the command follows another document (an end that
    // waited).
    void RefreshFor(const KLImageAdjustment* adjustment);

    int GetFlags() override;
    bool CanActivate() override;
    void CreateActions() override;
    void UpdateActions() override;

    // The menu entry, null before CreateActions.
    QAction* GetAction() const;

public slots:
    void OnAdjustmentDestroyed();

private:
    static KLApplyLast* s_instance;
    KLImageAdjustment* m_last = nullptr;
    QPointer<QAction> m_action;
    QPointer<QAction> m_separator;
};
} // namespace Adjustment
