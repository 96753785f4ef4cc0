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
    EmitEdit();
}

void KLBoxBlurWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLBoxBlurProcessing::BlurData data;
    KLFilterPanelRun::FillInput(*this, data);
    data.radius = Value();
    watcher->setFuture(QtConcurrent::run(this, &KLBoxBlurWidget::Process, data));
}

KLBoxBlurWidget::Image KLBoxBlurWidget::Process(KLBoxBlurProcessing::BlurData data)
{
    return KLFilterPanelRun::Run<KLBoxBlurProcessing>(this, GetDataGuard(), GetNewData(), std::move(data));
}
