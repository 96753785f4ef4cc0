/*
 * Recolors an area by a flood fill whose start point, tolerance, color and opacity come from the
 * session's stored record. Both Apply overloads read that record, fill a working copy and write it
 * back only when the fill succeeds, so a failure leaves the caller's image as it was. The
 * rectangle and reference size passed to them play no part. The rest manages one action, which
 * CreateActions must make before UpdateActions has an effect.
 */
#include "KLReplaceColor.h"

#include "KLAdjustmentConstants.h"
#include "KLFloodFillHelper.h"
#include "KLReplaceColorFill.h"
#include "KLReplaceColorWidget.h"
#include "private/KLAdjustmentDataStream.h"
#include "private/KLWidgetAdjustmentRows.h"

#include <QtGui/QImage>
#include <QtWidgets/QAction>

namespace
{
const char* const ReplaceColorLogPath = "src/KLReplaceColor";

const KLWidgetAdjustmentRow& ReplaceColorRow()
{
    static const KLWidgetAdjustmentRow row{
        {0, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLReplaceColorWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), KLWidgetAdjustmentRows::Record<KLReplaceColorWidget>::Role(1)},
        nullptr,
        nullptr};
    return row;
}

// The built fill reads and writes 32-bit words.
bool ReplaceColorIsWords(const QImage& image)
{
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

template <class Target>
bool ReplaceColorFill(const KLReplaceColorWidget::Params& params, Target& image, int width, int height)
{
    return KLFloodFillHelper::FloodFill(image, KLReplaceColorFill::StartPoint(params.position, width, height),
                                        KLReplaceColorFill::TolerancePixel(params.tolerance),
                                        KLReplaceColorFill::FillPixel(params.color, params.opacity), nullptr);
}
} // namespace

KLReplaceColor::KLReplaceColor()
    : KLStyleOnlyAdjustment(tr("Color Replacement"), Adjustment::ReplaceColorID, ReplaceColorRow())
{
}

KLReplaceColor::~KLReplaceColor()
{
    // The action is also a Qt child of this object; deleting it here takes it off the child list,
    // so it is not deleted twice.
    delete m_action;
}

void KLReplaceColor::CreateActions()
{
    // A repeated call keeps the existing action, so the trigger is connected once.
    if (m_action)
        return;
    m_action = new QAction(GetAdjustmentName(), this);
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_action, &QAction::triggered, this, &KLReplaceColor::OnActionTriggered);
    // Stays disabled until UpdateActions finds that the adjustment can be activated.
    m_action->setEnabled(false);
}

void KLReplaceColor::UpdateActions()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

QAction* KLReplaceColor::GetAction() const
{
    return m_action;
}

void KLReplaceColor::OnActionTriggered()
{
    // Only a base session made by its user gives a dialog to open.
    if (GetDialog())
        OnActivateAdjustment();
}

bool KLReplaceColor::Apply(const QString& session, Image* image, const QRect&, const QSize&)
{
    const auto params = KLAdjustmentDataStream::ReadRecord<KLReplaceColorWidget::Params>(RecordBytes(session));
    return ThroughCopy(ReplaceColorLogPath, image, [&params](Image& work) {
        return ReplaceColorFill(params, work, int(work.GetWidth()), int(work.GetHeight()));
    });
}

bool KLReplaceColor::Apply(const QString& session, QImage* image, const QRect&, const QSize&)
{
    if (!image)
        return false;
    const auto params = KLAdjustmentDataStream::ReadRecord<KLReplaceColorWidget::Params>(RecordBytes(session));
    return Guarded(ReplaceColorLogPath, [&params, image] {
        // An image in another format, such as 8-bit grayscale, is converted first, and the caller
        // then gets back an ARGB32 image; the three accepted formats are kept.
        QImage work = ReplaceColorIsWords(*image) ? *image : image->convertToFormat(QImage::Format_ARGB32);
        if (!ReplaceColorFill(params, work, work.width(), work.height()))
            return false;
        *image = work;
        return true;
    });
}
