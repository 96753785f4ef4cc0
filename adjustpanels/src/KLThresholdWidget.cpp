#include "KLThresholdWidget.h"

#include "HistogramWidget.h"
#include "KLIterativeAdjustmentTransformation.h"
#include "KLThresholdRGB32.h"
#include "private/KLAdjustmentNotify.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "private/KLHistogramSource.h"
#include "ui_Threshold.h"

KLThresholdWidget::KLThresholdWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::Threshold)
{
    m_ui->setupUi(GetUIContent());
    m_histogramSource = std::make_unique<KLHistogramSource>(m_ui->m_pHistogramm);

    m_ui->m_pSlider->SetRange(0, 255);
    m_ui->m_pSlider->AddControl(0, 255, 0);
    m_ui->m_pSlider->SetBrush(0, QBrush(Qt::black));

    connect(this, &KLAdjustmentWidget::SourceChanged, this, &KLThresholdWidget::OnSourceChanged);
    connect(m_ui->m_pSlider, &KeloCustomSlider::ValueChanged, this,
            qOverload<unsigned int, int>(&KLThresholdWidget::OnLevelChanged));
    // The luminosity histogram.
    m_ui->m_pHistogramm->SetChannel(0);

    Connect();
    SetValue(Params());
    KLAdjustmentNotify::Notify(*this);
}

KLThresholdWidget::~KLThresholdWidget()
{
    // The histogram counts on a pool thread from the cached source: it is
    // given no source (which waits for a count under way) before the cache
    // goes; the histogram itself, a child, is destroyed later.
    m_histogramSource.reset();
    delete m_ui;
}

KLThresholdWidget::Params KLThresholdWidget::GetValue() const
{
    return m_params;
}

void KLThresholdWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_ui->m_pSlider->ChangeValue(0, params.level);
    Connect();
}

void KLThresholdWidget::AttachQImage(KLSharedImage<QImage>* image)
{
    m_histogramSource->Attach(image);
}

void KLThresholdWidget::AttachRGB32iImage(KLSharedImage<Image>* image)
{
    m_histogramSource->Attach(image);
}

void KLThresholdWidget::UpdateHistogramm()
{
    m_histogramSource->Update();
}

void KLThresholdWidget::Reset()
{
    SetValue(Params());
    KLAdjustmentNotify::Notify(*this);
}

void KLThresholdWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    ThresholdData data;
    data.params = m_params;
    StartPreview(watcher, &KLThresholdWidget::Process, std::move(data));
}

void KLThresholdWidget::OnLevelChanged(int value)
{
    m_params.level = value;
    m_ui->m_pSlider->ChangeValue(0, value);
    KLAdjustmentNotify::Notify(*this);
}

void KLThresholdWidget::OnLevelChanged(unsigned int, int value)
{
    m_ui->m_pThresholdLevel->setValue(value);
}

void KLThresholdWidget::OnSourceChanged()
{
    m_histogramSource->Show(SourceImage());
}

void KLThresholdWidget::Connect()
{
    connect(m_ui->m_pThresholdLevel, qOverload<int>(&QSpinBox::valueChanged), this,
            qOverload<int>(&KLThresholdWidget::OnLevelChanged));
}

void KLThresholdWidget::Disconnect()
{
    disconnect(m_ui->m_pThresholdLevel, qOverload<int>(&QSpinBox::valueChanged), this,
               qOverload<int>(&KLThresholdWidget::OnLevelChanged));
}

KLThresholdWidget::Image KLThresholdWidget::Process(ThresholdData data)
{
    using Threshold = KLThresholdRGB32<30, 59, 11>;
    return RunPreview(KLIterativeAdjustmentTransformation<Threshold>(Threshold(data.params.level)), std::move(data));
}
