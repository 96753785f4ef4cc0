/*
 * Runs the bar of the fill's busy dialog from a timer. The constructor sets the range 0 to 600 and
 * starts a 100 ms timer, and timerEvent moves the bar one step per tick, so a sweep takes about a
 * minute.
 */
#include "FillCan_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimerEvent>

namespace
{
constexpr int kFillProgressSteps = 600;
constexpr int kFillProgressStepMs = 100;
} // namespace

FillCanPrivate::FillCanProgress::FillCanProgress()
    : KLOperationProgressDlg(nullptr, Qt::WindowFlags())
{
    SetProgressMax(kFillProgressSteps);
    SetProgressMin(0);
    SetProgressPos(0);
    SetProgressLabel(QCoreApplication::translate("FillCanPrivate::FillCanProgress", "Fill can:"));
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());
    m_timer = startTimer(kFillProgressStepMs, Qt::CoarseTimer);
}

FillCanPrivate::FillCanProgress::~FillCanProgress() = default;

void FillCanPrivate::FillCanProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
    {
        KLOperationProgressDlg::timerEvent(event);
        return;
    }
    // An endless sweep: it shows that the fill goes on, not how far it is.
    const int next = GetProgressPos() + 1;
    // At 600 the next value, 601, is past the maximum, so the bar starts again at 0.
    SetProgressPos(next > GetProgressMax() ? GetProgressMin() : next);
}
