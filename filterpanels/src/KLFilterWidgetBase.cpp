/*
 * Holds what filter widgets add to the operation widget: a mask with its offset and type and, in
 * dialog mode only, a frame with progress, buttons and content area. The shorter SetImage ends in
 * the longer one, which stores the mask and passes the rest to KLOperationWidget.
 */
#include "KLFilterWidgetBase.h"

#include "private/KLFilterWidgetBasePrivate.h"
#include "ui_FilterDialogBase.h"

KLFilterWidgetBase::KLFilterWidgetBase(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLOperationWidget(dialog, parent, flags)
    , d(new KLFilterWidgetBasePrivate)
{
    if (dialog)
    {
        d->frame = std::make_unique<Ui::FilterDialogBase>();
        d->frame->setupUi(this);
        InstallFrame(d->frame->m_pProgress, d->frame->m_pButtons, d->frame->m_pContent);
    }
}

KLFilterWidgetBase::~KLFilterWidgetBase()
{
    delete d;
}

void KLFilterWidgetBase::SetImage(const Image& source, const Image& selection, const QPoint& selectionOffset,
                                  const QRect& boundingRect)
{
    // Without a mask the stored one is replaced by an empty image, so none lingers from an earlier
    // source.
    SetImage(source, Image(), selection, QPoint(), selectionOffset, boundingRect, true);
}

void KLFilterWidgetBase::SetImage(const Image& source, const Image& mask, const Image& selection,
                                  const QPoint& maskOffset, const QPoint& selectionOffset, const QRect& boundingRect,
                                  bool maskType)
{
    d->mask = mask;
    d->maskOffset = maskOffset;
    d->maskType = maskType;
    // Comes last so that code run by the base call already reads the mask that belongs to the new
    // source.
    KLOperationWidget::SetImage(source, selection, selectionOffset, boundingRect);
}

KLFilterWidgetBase::Image KLFilterWidgetBase::GetMask() const
{
    return d->mask;
}

QPoint KLFilterWidgetBase::GetMaskOffset() const
{
    return d->maskOffset;
}

bool KLFilterWidgetBase::GetMaskType() const
{
    return d->maskType;
}

void KLFilterWidgetBase::ClearResult()
{
    ClearProcessingResult();
}
