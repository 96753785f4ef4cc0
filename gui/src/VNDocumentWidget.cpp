/*
 * Surrounds a document view with rulers, outer scroll bars, a zoom field, size and DPI labels and
 * a progress bar, and keeps them in step with it. The view announces a new document or scale;
 * OnDocumentChanged then moves the signal connections from the old document to the new one and
 * reads its current state. Zoom travels both ways between field and view through the two
 * OnScaleChanged overloads, each of which cuts the opposite connection while it works. The
 * document pointer and the progress timer id are shared by the handlers, so both have to be reset
 * whenever the document or its stylizing state changes.
 */
#include "VNDocumentWidget.h"

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNDocumentWidgetPrivate.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>

namespace
{
// Adding 0.5 before the cast rounds a positive scale to the nearest percent: 0.666 gives 67.1 and
// so 67, where the cast alone would give 66.
int DocumentWidgetPercent(double scale)
{
    return int(scale * 100 + 0.5);
}
} // namespace

VNDocumentWidgetPrivate::VNDocumentWidgetPrivate(VNDocumentWidget* owner)
    : owner(owner)
{
}

void VNDocumentWidgetPrivate::UpdateRulers()
{
    VNDocumentView* view = form.m_pDocumentView;
    const double scale = view->GetScale();
    form.m_pHorizontalRuler->scale(scale);
    form.m_pVerticalRuler->scale(scale);
    // The scene origin in viewport pixels goes negative as the view scrolls, so its negation is
    // the ruler offset: scrolled 120 pixels to the right, the origin lies at -120 and the offset
    // is 120.
    const QPoint origin = view->mapFromScene(QPointF(0, 0));
    form.m_pHorizontalRuler->setOffset(double(-origin.x()));
    form.m_pVerticalRuler->setOffset(double(-origin.y()));
}

void VNDocumentWidgetPrivate::UpdateTitle()
{
    if (!document)
    {
        owner->setWindowTitle(QString());
        return;
    }
    owner->setWindowTitle(QStringLiteral("%1 @ %2 %")
                              .arg(document->GetDocumentName())
                              .arg(DocumentWidgetPercent(form.m_pDocumentView->GetScale())));
}

// The bar is enabled or disabled here, not shown or hidden. Switching it on moves the minimum up
// to the current value, so the bar starts empty and measures only the work left: at 40 of 0 to 100
// the range becomes 40 to 100, and a later value of 70 reads as half done.
void VNDocumentWidgetPrivate::ShowProgress(bool on)
{
    QProgressBar* bar = form.m_pProgress;
    if (on)
        bar->setRange(bar->value(), bar->maximum());
    bar->setEnabled(on);
}

// An id of -1 means that no timer is pending, which lets callers stop it without checking first.
void VNDocumentWidgetPrivate::StopProgressTimer()
{
    if (progressTimer == -1)
        return;
    owner->killTimer(progressTimer);
    progressTimer = -1;
}

// Needs a non-null document. The two lists must mirror each other: a connection missing from the
// second would let a document that was replaced go on updating this widget. Each pair is cut by
// name, so connections made elsewhere to the same document stay.
void VNDocumentWidgetPrivate::ConnectDocument(bool connectIt)
{
    QProgressBar* bar = form.m_pProgress;
    if (connectIt)
    {
        QObject::connect(document, &KLDocumentInterface::DPIChanged, owner, &VNDocumentWidget::OnDPIChanged);
        QObject::connect(document, &KLDocumentInterface::SizeChanged, owner, &VNDocumentWidget::OnDocumentSizeChanged);
        QObject::connect(document, &KLDocumentInterface::Stylizing, owner, &VNDocumentWidget::OnStylizing);
        QObject::connect(document, &KLDocumentInterface::StylizingProgressRangeChanged, bar, &QProgressBar::setRange);
        QObject::connect(document, &KLDocumentInterface::StylizingProgressChanged, bar, &QProgressBar::setValue);
        QObject::connect(document, &KLDocumentInterface::DocumentNameChanged, owner,
                         &VNDocumentWidget::OnDocumentNameChanged);
        QObject::connect(document, &QObject::destroyed, owner, &VNDocumentWidget::OnDocumentDestroyed);
        return;
    }
    QObject::disconnect(document, &KLDocumentInterface::DPIChanged, owner, &VNDocumentWidget::OnDPIChanged);
    QObject::disconnect(document, &KLDocumentInterface::SizeChanged, owner, &VNDocumentWidget::OnDocumentSizeChanged);
    QObject::disconnect(document, &KLDocumentInterface::Stylizing, owner, &VNDocumentWidget::OnStylizing);
    QObject::disconnect(document, &KLDocumentInterface::StylizingProgressRangeChanged, bar, &QProgressBar::setRange);
    QObject::disconnect(document, &KLDocumentInterface::StylizingProgressChanged, bar, &QProgressBar::setValue);
    QObject::disconnect(document, &KLDocumentInterface::DocumentNameChanged, owner,
                        &VNDocumentWidget::OnDocumentNameChanged);
    QObject::disconnect(document, &QObject::destroyed, owner, &VNDocumentWidget::OnDocumentDestroyed);
}

VNDocumentWidget::VNDocumentWidget(QWidget* parent)
    : QWidget(parent)
    , d(new VNDocumentWidgetPrivate(this))
{
    Ui::DocumentWidget& form = d->form;
    // This creates the child widgets, so it has to run before any form pointer is used.
    form.setupUi(this);
    form.m_pHorizontalRuler->setOrientation(Qt::Horizontal);
    form.m_pVerticalRuler->setOrientation(Qt::Vertical);
    form.m_pDimension->addItem(tr("px"));

    VNDocumentView* view = form.m_pDocumentView;
    QScrollBar* viewHorizontal = view->horizontalScrollBar();
    connect(viewHorizontal, &QScrollBar::rangeChanged, this, &VNDocumentWidget::OnHorizontalRangeChanged);
    // Inner and outer scroll bars drive each other. The loop ends by itself because a scroll bar
    // emits valueChanged only when its value really changes.
    connect(viewHorizontal, &QScrollBar::valueChanged, form.m_pHorScroll, &QScrollBar::setValue);
    connect(form.m_pHorScroll, &QScrollBar::valueChanged, viewHorizontal, &QScrollBar::setValue);
    connect(form.m_pHorScroll, &QScrollBar::valueChanged, form.m_pHorizontalRuler,
            qOverload<int>(&ScaleSlider::setOffset));
    QScrollBar* viewVertical = view->verticalScrollBar();
    connect(viewVertical, &QScrollBar::rangeChanged, this, &VNDocumentWidget::OnVerticalRangeChanged);
    connect(viewVertical, &QScrollBar::valueChanged, form.m_pVerScroll, &QScrollBar::setValue);
    connect(form.m_pVerScroll, &QScrollBar::valueChanged, viewVertical, &QScrollBar::setValue);
    connect(form.m_pVerScroll, &QScrollBar::valueChanged, form.m_pVerticalRuler,
            qOverload<int>(&ScaleSlider::setOffset));
    connect(view, &VNDocumentView::DocumentChanged, this, &VNDocumentWidget::OnDocumentChanged);
    connect(view, &VNDocumentView::ScaleChanged, this, qOverload<double>(&VNDocumentWidget::OnScaleChanged));
    // A typed zoom applies once it is entered: the figures typed on the way
    // (30 on the way to 300) would zoom through scales of their own.
    form.m_pScale->setKeyboardTracking(false);
    connect(form.m_pScale, qOverload<int>(&QSpinBox::valueChanged), this,
            qOverload<int>(&VNDocumentWidget::OnScaleChanged));
    // Enter ends the typing and gives the keys back to the canvas: a field
    // that kept them would take the editor's shortcuts (Ctrl+Z undoes its
    // text, not the document). The field also ends an edit when it loses
    // the focus, and then has it no more: the focus stays where it went.
    connect(form.m_pScale, &QAbstractSpinBox::editingFinished, this, [this]() {
        if (d->form.m_pScale->hasFocus())
            GetView()->setFocus(Qt::OtherFocusReason);
    });
    // A scroll area receives mouse events on its viewport, so the filter sits there and not on the
    // view.
    view->viewport()->installEventFilter(this);
}

VNDocumentWidget::~VNDocumentWidget()
{
    // With the document disconnected, its destruction along with the view no longer calls back
    // into this widget.
    if (d->document)
        d->ConnectDocument(false);
    // The view goes first, while the form it reports to still exists: it
    // disposes of its document on the way.
    d->form.m_pDocumentView->viewport()->removeEventFilter(this);
    // Deleting a child also takes it off its parent's list, so the QWidget destructor won't delete
    // it again. The private object goes after it because the slots work through it.
    delete d->form.m_pDocumentView;
    delete d;
    d = nullptr;
}

VNDocumentView* VNDocumentWidget::GetView() const
{
    return d->form.m_pDocumentView;
}

void VNDocumentWidget::OnDocumentChanged()
{
    // The pointer still holds the previous document here, or null if that one was destroyed, so
    // this must come before the new one is stored.
    if (d->document)
        d->ConnectDocument(false);
    d->document = GetView()->GetModel()->GetDocument();
    d->StopProgressTimer();
    if (!d->document)
    {
        d->ShowProgress(false);
        return;
    }
    d->ConnectDocument(true);
    // The signals report later changes only, so the present DPI and size are fetched once by hand.
    OnDPIChanged(d->document->GetDPI());
    OnDocumentSizeChanged(d->document->GetSize());
    // Stylizing may have begun before the connection was made, in which case its signal has been
    // missed and the timer must start here.
    if (d->document->IsStylizing())
        d->progressTimer = startTimer(VNApplication::GetProgressTimeout(), Qt::PreciseTimer);
    else
        d->ShowProgress(false);
}

// Only the pointer needs clearing, since Qt drops the connections of a destroyed object itself.
void VNDocumentWidget::OnDocumentDestroyed()
{
    d->document = nullptr;
}

void VNDocumentWidget::OnDPIChanged(int dpi)
{
    d->form.m_pDpi->setText(tr("%1 dpi").arg(dpi));
}

void VNDocumentWidget::OnDocumentSizeChanged(QSize size)
{
    d->form.m_pSize->setText(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    d->UpdateRulers();
}

void VNDocumentWidget::OnHorizontalRangeChanged(int minimum, int maximum)
{
    d->form.m_pHorScroll->setRange(minimum, maximum);
    // The signal carries only the limits; the page step, which sets the size of the slider handle,
    // has to be copied separately.
    d->form.m_pHorScroll->setPageStep(GetView()->horizontalScrollBar()->pageStep());
}

void VNDocumentWidget::OnVerticalRangeChanged(int minimum, int maximum)
{
    d->form.m_pVerScroll->setRange(minimum, maximum);
    d->form.m_pVerScroll->setPageStep(GetView()->verticalScrollBar()->pageStep());
}

void VNDocumentWidget::OnScaleChanged(int percent)
{
    if (percent <= 0)
        return;
    VNDocumentView* view = GetView();
    // The point of the picture in the middle of the view stays there, as
    // with the zoom keys.
    const QPointF centre = view->mapToScene(view->viewport()->rect().center());
    // Scale takes a relative factor: entering 150 while the view stands at 0.5 gives 1.5 / 0.5 =
    // 3.
    const double factor = (percent / 100.0) / view->GetScale();
    // While this is cut, the view's own report can't write back into the field, so rulers and
    // title are refreshed here instead. An early return before the reconnect would leave the field
    // deaf to later zooming.
    disconnect(view, &VNDocumentView::ScaleChanged, this, qOverload<double>(&VNDocumentWidget::OnScaleChanged));
    view->Scale(factor, centre);
    view->centerOn(centre);
    d->UpdateRulers();
    d->UpdateTitle();
    connect(view, &VNDocumentView::ScaleChanged, this, qOverload<double>(&VNDocumentWidget::OnScaleChanged));
}

void VNDocumentWidget::OnScaleChanged(double scale)
{
    QSpinBox* field = d->form.m_pScale;
    // The field holds whole percents within its own limits. Left connected, a scale of 0.666 would
    // show as 67 and come back to rescale the view to 0.67.
    disconnect(field, qOverload<int>(&QSpinBox::valueChanged), this, qOverload<int>(&VNDocumentWidget::OnScaleChanged));
    field->setValue(DocumentWidgetPercent(scale));
    d->UpdateRulers();
    d->UpdateTitle();
    connect(field, qOverload<int>(&QSpinBox::valueChanged), this, qOverload<int>(&VNDocumentWidget::OnScaleChanged));
}

void VNDocumentWidget::OnStylizing(bool on)
{
    // Stopping first keeps a repeated start from overwriting the id of a timer that still runs.
    // The bar comes on only when the timer fires, so work that ends sooner never enables it.
    d->StopProgressTimer();
    if (on)
        d->progressTimer = startTimer(VNApplication::GetProgressTimeout(), Qt::PreciseTimer);
    else
        d->ShowProgress(false);
}

void VNDocumentWidget::OnDocumentNameChanged(QString)
{
    d->UpdateTitle();
}

bool VNDocumentWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (d && watched == GetView()->viewport() && event->type() == QEvent::MouseMove)
    {
        const QPoint position = static_cast<QMouseEvent*>(event)->pos();
        d->form.m_pVerticalRuler->setRulerPos(position.y());
        d->form.m_pHorizontalRuler->setRulerPos(position.x());
    }
    // The event is only observed; passing it to the base class lets the view handle the move as
    // usual.
    return QWidget::eventFilter(watched, event);
}

void VNDocumentWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != d->progressTimer)
    {
        QWidget::timerEvent(event);
        return;
    }
    // Qt timers repeat until killed, so stopping at the first tick makes this a single delay.
    d->StopProgressTimer();
    d->ShowProgress(true);
}

void VNDocumentWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size can shift where the scene origin falls in the viewport, even without any
    // scrolling.
    d->UpdateRulers();
}
