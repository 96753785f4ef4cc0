#pragma once
// The "Last filter" entry at the top of the Filter menu: remembers the filter
// accepted last and repeats it with the parameters of that acceptance. It is a
// filter object itself, so that it is registered, given its menu entry and
// released like the others, but it has no sessions, dialog or jobs.

#include "KLFilter.h"

#include <QtCore/QPointer>

class QAction;

namespace Filter
{
class KLApplyLast : public KLFilter
{
    Q_OBJECT
public:
    KLApplyLast();
    ~KLApplyLast() override;

    // The one object, or null while there is none.
    static KLApplyLast* Instance();

    // The filter the entry repeats from now on; null forgets it.
    void Remember(KLFilter* filter);
    // The entry's state follows that of the filter it repeats, which may
    // change while the entry follows another document (an end that waited).
    void RefreshFor(const KLFilter* filter);

    int GetFlags() override;
    bool CanActivate() override;
    void CreateMenuAction() override;
    void UpdateActionState() override;

    // The menu entry, null before CreateMenuAction or without a menu.
    QAction* GetAction() const;

public slots:
    void OnFilterDestroyed();

private:
    static KLApplyLast* s_instance;
    KLFilter* m_last = nullptr;
    QPointer<QAction> m_action;
    QPointer<QAction> m_separator;
};
} // namespace Filter
