/*
 * Computes the drop shadow preview, whose result is an image plus an offset. The base class holds
 * the shadow values and their controls; this widget converts them to and from the drop shadow
 * record and adds the mask to the input. Process runs on a pool thread, leaving the offset in the
 * base class and returning the image through the future.
 */
#include "KLDropShadowWidget.h"

#include "private/KLFilterPanelResultRun.h"
#include "private/KLFilterPanelRun.h"
#include "ui_DropShadow.h"

#include <QtConcurrent/QtConcurrent>

KLDropShadowWidget::KLDropShadowWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLShadowWidgetBase(parent, flags)
    , m_ui(new Ui::DropShadow)
{
    m_ui->setupUi(GetUIContent());
    AttachForm();
}

KLDropShadowWidget::~KLDropShadowWidget()
{
    EndComputation();
    delete m_ui;
}

KLDropShadowProcessing::Params KLDropShadowWidget::GetValue() const
{
    KLDropShadowProcessing::Params params;
    // spread is passed separately because FromFields also serves a record that names this value
    // differently.
    FromFields(GetFields(), params, params.spread);
    return params;
}

void KLDropShadowWidget::SetValue(const KLDropShadowProcessing::Params& params)
{
    ShowFields(ToFields(params, params.spread));
}

void KLDropShadowWidget::OnSpreadChanged(int value)
{
    SetCarried(value);
}

void KLDropShadowWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLDropShadowProcessing::DropShadowData data;
    KLFilterPanelRun::FillInput(*this, data);
    static_cast<KLDropShadowProcessing::Params&>(data) = GetValue();
    data.mask = GetMask();
    data.maskOffset = GetMaskOffset();
    data.maskType = GetMaskType();
    const QFuture<Image> future = QtConcurrent::run(this, &KLDropShadowWidget::Process, data);
    if (future != watcher->future())
        watcher->setFuture(future);
}

KLDropShadowWidget::Image KLDropShadowWidget::Process(KLDropShadowProcessing::DropShadowData data)
{
    KLDropShadowProcessing::DropShadowResult result = KLFilterPanelResultRun::Run<KLDropShadowProcessing>(
        this, GetDataGuard(), GetNewData(), std::move(data));
    // Stored before the image is returned, so that once the future finishes GetOffset already
    // matches it.
    SetOffset(result.offset);
    return result.image;
}
