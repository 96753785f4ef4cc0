// The busy dialog of a gradient job that outlasts a second.

#include "GradientTool_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimerEvent>

namespace
{
constexpr int GradientProgressSteps = 600;
constexpr int GradientProgressStepMs = 100;
} // namespace

GradientPrivate::GradientProgress::GradientProgress(QWidget* parent, Qt::WindowFlags flags)
    : KLOperationProgressDlg(parent, flags)
{
    SetProgressMax(GradientProgressSteps);
    SetProgressMin(0);
    SetProgressPos(0);
    SetProgressLabel(QCoreApplication::translate("GradientPrivate::GradientProgress", "Gradient:"));
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());
    m_timer = startTimer(GradientProgressStepMs, Qt::CoarseTimer);
}

GradientPrivate::GradientProgress::~GradientProgress() = default;

void GradientPrivate::GradientProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
    {
        KLOperationProgressDlg::timerEvent(event);
        return;
    }
    // An endless sweep: it shows that the job goes on, not how far it is.
    const int next = GetProgressPos() + 1;
    SetProgressPos(next > GetProgressMax() ? GetProgressMin() : next);
}
