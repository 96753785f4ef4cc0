// What the filters add to the image operations: the Filter menu's action,
// "Last filter" and the filters' jobs over images given by reference.
#include "KLFilter.h"

#include "KLApplyLastFilter.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"

#include <QtWidgets/QMainWindow>

namespace
{
const char* const FilterLogPath = "src/KLFilter";
} // namespace

KLFilter::KLFilter(const QString& name, const QString& uid)
    : KLImageOperation(name, uid, FilterLogPath)
{
}

KLFilter::~KLFilter() = default;

void KLFilter::CreateMenuAction()
{
}

bool KLFilter::IsAllowChange()
{
    // The qualified call reaches the base class's test; an unqualified one would come back here
    // through MayChangeAction without end.
    return KLImageOperation::MayChangeAction();
}

bool KLFilter::MayChangeAction()
{
    return IsAllowChange();
}

// The remembered filter has two entries, its own and "Last filter", so both follow the same change
// of state. Without a KLApplyLast object only its own is updated.
void KLFilter::RefreshAction()
{
    UpdateActionState();
    if (Filter::KLApplyLast* applyLast = Filter::KLApplyLast::Instance())
        applyLast->RefreshFor(this);
}

void KLFilter::OnActivateFilter()
{
    Activate();
}

void KLFilter::OpenFromAction()
{
    Activate();
}

void KLFilter::Activate()
{
    // Only a refusal is reported to the user; other outcomes pass in silence.
    if (OpenOnFollowedLayer() != Opening::Refused)
        return;
    KLMessageBox::Information(KLMdiArea::MainWindow(), tr("Varnex"),
                              tr("Cannot apply %1 to an empty area.").arg(GetAdjustmentName()), KLMessageBox::Close,
                              KLMessageBox::Close);
}

// Makes this filter the one that "Last filter" repeats; accepting the same filter again changes
// nothing there.
void KLFilter::RememberAccepted()
{
    if (Filter::KLApplyLast* applyLast = Filter::KLApplyLast::Instance())
        applyLast->Remember(this);
}

VNAdjustmentJob* KLFilter::CreateQImageJob(const QString&, QImage&, const QRect&, const QSize&)
{
    return nullptr;
}

VNAdjustmentJob* KLFilter::CreateImageJob(const QString&, Image&, const QRect&, const QSize&)
{
    return nullptr;
}

// Turns the pointer into the reference that the job makers take, so they need no null test; a null
// image gives no job.
VNAdjustmentJob* KLFilter::CreateOperationJob(const QString& session, QImage* image, const QRect& rect,
                                              const QSize& referenceSize)
{
    return image ? CreateQImageJob(session, *image, rect, referenceSize) : nullptr;
}

VNAdjustmentJob* KLFilter::CreateOperationJob(const QString& session, Image* image, const QRect& rect,
                                              const QSize& referenceSize)
{
    return image ? CreateImageJob(session, *image, rect, referenceSize) : nullptr;
}
