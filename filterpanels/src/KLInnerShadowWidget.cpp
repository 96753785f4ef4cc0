/*
 * Ties the shared shadow form to the inner shadow filter, with the choke kept in the base's
 * carried field. StartWatching gathers input, mask and parameters, and Process runs the filter on
 * a pool thread. The image comes back through the future, while the offset and the inner mask are
 * stored in the widget under the base's result mutex.
 */
#include "KLInnerShadowWidget.h"

#include "private/KLFilterPanelResultRun.h"
#include "private/KLFilterPanelRun.h"
#include "ui_InnerShadow.h"

#include <QtConcurrent/QtConcurrent>

KLInnerShadowWidget::KLInnerShadowWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLShadowWidgetBase(parent, flags)
    , m_ui(new Ui::InnerShadow)
{
    m_ui->setupUi(GetUIContent());
    // Needs the finished form, since it looks the controls up by name.
    AttachForm();
}

KLInnerShadowWidget::~KLInnerShadowWidget()
{
    EndComputation();
    delete m_ui;
}

KLInnerShadowProcessing::Params KLInnerShadowWidget::GetValue() const
{
    KLInnerShadowProcessing::Params params;
    FromFields(GetFields(), params, params.choke);
    return params;
}

void KLInnerShadowWidget::SetValue(const KLInnerShadowProcessing::Params& params)
{
    ShowFields(ToFields(params, params.choke));
}

KLInnerShadowWidget::Image KLInnerShadowWidget::GetInnerMask() const
{
    QMutexLocker lock(&ResultMutex());
    return m_innerMask;
}

void KLInnerShadowWidget::ClearResult()
{
    ClearProcessingResult();
    // Process may be storing a mask from a pool thread at this moment, hence the lock.
    QMutexLocker lock(&ResultMutex());
    m_innerMask = Image();
}

void KLInnerShadowWidget::OnChokeChanged(int value)
{
    SetCarried(value);
}

void KLInnerShadowWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLInnerShadowProcessing::InnerShadowData data;
    KLFilterPanelRun::FillInput(*this, data);
    static_cast<KLInnerShadowProcessing::Params&>(data) = GetValue();
    data.mask = GetMask();
    data.maskOffset = GetMaskOffset();
    data.maskType = GetMaskType();
    const QFuture<Image> future = QtConcurrent::run(this, &KLInnerShadowWidget::Process, data);
    if (future != watcher->future())
        watcher->setFuture(future);
}

KLInnerShadowWidget::Image KLInnerShadowWidget::Process(KLInnerShadowProcessing::InnerShadowData data)
{
    KLInnerShadowProcessing::InnerShadowResult result = KLFilterPanelResultRun::Run<KLInnerShadowProcessing>(
        this, GetDataGuard(), GetNewData(), std::move(data));
    // The inner mask is stored in the same locked step as the offset, and before the return, so
    // both are in place when the future delivers the image.
    SetOffset(result.offset, [this, &result] { m_innerMask = result.innerMask; });
    return result.image;
}
