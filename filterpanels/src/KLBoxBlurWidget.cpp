/*
 * Connects the box blur record, a single radius held by the base class, to its form and to a
 * preview computed on a pool thread. GetValue rebuilds the record from that radius, and Spread is
 * worked out from the same value.
 */
#include "KLBoxBlurWidget.h"

#include "private/KLFilterPanelRun.h"
#include "ui_BoxBlur.h"

#include <QtConcurrent/QtConcurrent>

KLBoxBlurWidget::KLBoxBlurWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLSingleValueFilterWidget(dialog, parent, flags)
    , m_ui(new Ui::BoxBlur)
{
    m_ui->setupUi(GetUIContent());
    Attach(m_ui->m_pRadiusSpn, KLBoxBlurProcessing::Params().radius);
}

KLBoxBlurWidget::~KLBoxBlurWidget()
{
    EndComputation();
    delete m_ui;
}

KLBoxBlurProcessing::Params KLBoxBlurWidget::GetValue() const
{
    KLBoxBlurProcessing::Params params;
    params.radius = Value();
    return params;
}

void KLBoxBlurWidget::SetValue(const KLBoxBlurProcessing::Params& params)
{
    ShowValue(params.radius);
}

void KLBoxBlurWidget::Reset()
{
    SetValue(KLBoxBlurProcessing::Params());
    // SetValue is silent, so the edit has to be announced separately, after the new radius is
    // stored.
    EmitEdit();
}

int KLBoxBlurWidget::Spread() const
{
    return KLBoxBlurProcessing::Spread(GetValue());
}

void KLBoxBlurWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLBoxBlurProcessing::BlurData data;
    const QRect area = KLFilterPanelRun::FillInput(*this, data);
    data.radius = Value();
    // run stores copies of data and area, so the reference Process takes does not point at this
    // method's locals.
    watcher->setFuture(QtConcurrent::run(this, &KLBoxBlurWidget::Process, data, area));
}

KLBoxBlurWidget::Image KLBoxBlurWidget::Process(KLBoxBlurProcessing::BlurData data, const QRect& area)
{
    return KLFilterPanelRun::Run<KLBoxBlurProcessing>(this, GetDataGuard(), GetNewData(),
                                                      KLFilterPanelRun::Grown(std::move(data), area));
}
