/*
 * Removes the colour from a picture without any settings. The menu action and ApplyLast both end
 * in OnDesaturateAction, which runs the transformation in place on the target layer. Styles and
 * adjustment layers go through the two job methods instead, with the same transformation.
 */
#include "KLDesaturate.h"

#include "KLAdjustmentConstants.h"
#include "KLAdjustmentMenuEntry.h"
#include "KLColorModelTransformations.h"
#include "private/KLInPlaceRun.h"
#include "private/KLWidgetAdjustmentRows.h"

#include <QtGui/QIcon>

namespace
{
// Shared by CreateActions and the destructor, so the entry is taken off under the key it was made
// with.
const KLAdjustmentMenuEntry DesaturateMenuEntry{18, KLAdjustmentMenuEntry::NoSeparator,
                                                int(Qt::CTRL | Qt::SHIFT | Qt::Key_U), "%1"};

// The values go unused, but the Jobs template calls for this signature.
KLDesaturateTransformation DesaturateTransformationOf(const KLWidgetAdjustmentRows::Values&)
{
    return KLDesaturateTransformation();
}

using DesaturateJobs = KLWidgetAdjustmentRows::Jobs<KLDesaturateTransformation, &DesaturateTransformationOf>;
} // namespace

KLDesaturate::KLDesaturate()
    : KLInPlaceAdjustment(tr("Desaturate"), Adjustment::DesaturateID)
{
}

KLDesaturate::~KLDesaturate()
{
    KLAdjustmentMenuEntry::DeleteAction(DesaturateMenuEntry.key, m_action);
}

QIcon KLDesaturate::GetIcon()
{
    return QIcon();
}

int KLDesaturate::GetFlags()
{
    return Adjustment::FlagDialog | Adjustment::FlagAdjustmentLayer | Adjustment::FlagStyle;
}

VNAdjustmentWidget* KLDesaturate::CreateSessionWidget(const QString&)
{
    // With no parameters there is nothing to edit, so callers must expect null.
    return nullptr;
}

void KLDesaturate::InitSessionData(const QString& session)
{
    // The mark is the only value that a session of this adjustment gets here.
    SetSessionValue(session, QVariant(Adjustment::SessionMark), Adjustment::SessionMarkRole);
}

void KLDesaturate::CreateActions()
{
    // Create wants a place for a separator; with NoSeparator it stays null and can be dropped.
    QPointer<QAction> noSeparator;
    m_action = DesaturateMenuEntry.Create(this, noSeparator);
    if (m_action)
        connect(m_action, &QAction::triggered, this, &KLDesaturate::OnDesaturateAction);
}

void KLDesaturate::UpdateActions()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

QAction* KLDesaturate::GetAction() const
{
    return m_action;
}

VNAdjustmentJob* KLDesaturate::CreateQImageJob(const QString&, QImage* image, const QRect& rect, const QSize&)
{
    return DesaturateJobs::QImageJob(KLWidgetAdjustmentRows::Values(), image, rect);
}

VNAdjustmentJob* KLDesaturate::CreateImageJob(const QString&, Image* image, const QRect& rect, const QSize&)
{
    return DesaturateJobs::ImageJob(KLWidgetAdjustmentRows::Values(), image, rect);
}

void KLDesaturate::ApplyLast()
{
    OnDesaturateAction();
}

void KLDesaturate::OnDesaturateAction()
{
    Target target;
    // When no target can be read, the command does nothing.
    if (ReadTarget(target))
        RunOnLayer(target, &KLInPlaceRun::RunInPlace<KLDesaturateTransformation>);
}
