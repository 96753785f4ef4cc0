/*
 * Links a sharpening radius, stored and shown by the single-value base, to the sharpening filter,
 * which runs on a pool thread with its own copy of the input data and radius.
 */
#include "KLSharpenWidget.h"

#include "private/KLFilterPanelRun.h"
#include "ui_Sharpen.h"

#include <QtConcurrent/QtConcurrent>

KLSharpenWidget::KLSharpenWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLSingleValueFilterWidget(dialog, parent, flags)
    , m_ui(new Ui::SharpenWidget)
{
    m_ui->setupUi(GetUIContent());
    // The default radius becomes the stored value; Attach does not write it into the box.
    Attach(m_ui->m_pSpin, KLSharpenProcessing::Params().radius);
}

KLSharpenWidget::~KLSharpenWidget()
{
    // Process uses this object from a pool thread, so the computation is ended before the form is
    // deleted.
    EndComputation();
    delete m_ui;
}

KLSharpenProcessing::Params KLSharpenWidget::GetValue() const
{
    KLSharpenProcessing::Params params;
    params.radius = Value();
    return params;
}

void KLSharpenWidget::SetValue(const KLSharpenProcessing::Params& params)
{
    ShowValue(params.radius);
}

void KLSharpenWidget::Reset()
{
    SetValue(KLSharpenProcessing::Params());
    EmitEdit();
}

void KLSharpenWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLSharpenProcessing::SharpenData data;
    KLFilterPanelRun::FillInput(*this, data);
    data.radius = Value();
    watcher->setFuture(QtConcurrent::run(this, &KLSharpenWidget::Process, data));
}

KLSharpenWidget::Image KLSharpenWidget::Process(KLSharpenProcessing::SharpenData data)
{
    return KLFilterPanelRun::Run<KLSharpenProcessing>(this, GetDataGuard(), GetNewData(), std::move(data));
}
