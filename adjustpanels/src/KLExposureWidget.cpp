/*
 * Shows exposure and offset, each as a slider and a spin box, and previews the result. The spin
 * box is the one that holds the value: the getters, Reset and the preview go to it. A slider move
 * is handed to the coupling for the spin box, and the spin box's valueChanged then brings the
 * slider in line and emits the signals, so both ways of editing are reported from the same
 * handler.
 */
#include "KLExposureWidget.h"

#include "KLIterativeTransformations.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "private/KLScaledSliderCoupling.h"
#include "ui_ExposureParamWidget.h"

namespace
{
// QSlider positions are whole numbers, so the coupling needs a scale to relate them to the
// fractions in the spin box.
constexpr int ExposureSliderScale = 10000;
// What the transformation makes of a NaN exposure or offset.
constexpr double ExposureShownForNaN = 0.0;
} // namespace

KLExposureWidget::KLExposureWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::ExposureParamWidget)
{
    m_ui->setupUi(GetUIContent());
    // The couplings need the controls made by setupUi, and they come before the connections
    // because the handlers use them without a null check.
    m_exposure = std::make_unique<KLScaledSliderCoupling>(m_ui->m_pExposureSlider, m_ui->m_pExposureSpin,
                                                          ExposureSliderScale, ExposureShownForNaN);
    m_offset = std::make_unique<KLScaledSliderCoupling>(m_ui->m_pOffsetSlider, m_ui->m_pOffsetSpin,
                                                        ExposureSliderScale, ExposureShownForNaN);
    connect(m_ui->m_pExposureSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &KLExposureWidget::OnExposureChanged);
    connect(m_ui->m_pOffsetSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &KLExposureWidget::OnOffsetChanged);
    connect(m_ui->m_pExposureSlider, &QSlider::valueChanged, this, &KLExposureWidget::OnExposureSlider);
    connect(m_ui->m_pOffsetSlider, &QSlider::valueChanged, this, &KLExposureWidget::OnOffsetSlider);
}

KLExposureWidget::~KLExposureWidget()
{
    delete m_ui;
}

double KLExposureWidget::GetExposure() const
{
    return m_ui->m_pExposureSpin->value();
}

double KLExposureWidget::GetOffset() const
{
    return m_ui->m_pOffsetSpin->value();
}

void KLExposureWidget::SetExposure(double exposure)
{
    m_exposure->Show(exposure);
}

void KLExposureWidget::SetOffset(double offset)
{
    m_offset->Show(offset);
}

void KLExposureWidget::Reset()
{
    // setValue emits nothing when the value stays the same, so a reset from zero is silent, while
    // one that changes both values emits DataChanged twice.
    m_ui->m_pExposureSpin->setValue(0.0);
    m_ui->m_pOffsetSpin->setValue(0.0);
}

void KLExposureWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    ExposureData data;
    // The values are copied out here, so Process doesn't have to read any control.
    data.exposure = m_ui->m_pExposureSpin->value();
    data.offset = m_ui->m_pOffsetSpin->value();
    StartPreview(watcher, &KLExposureWidget::Process, data);
}

void KLExposureWidget::OnExposureChanged(double)
{
    // Comes before the signals, so that listeners meet a slider already handled for the new value.
    m_exposure->SliderFollowsSpin();
    emit AboutUserParamsChanged();
    emit ExposureChanged();
    emit DataChanged();
}

void KLExposureWidget::OnOffsetChanged(double)
{
    m_offset->SliderFollowsSpin();
    emit AboutUserParamsChanged();
    emit OffsetChanged();
    emit DataChanged();
}

void KLExposureWidget::OnExposureSlider(int position)
{
    m_exposure->SpinFollowsSlider(position);
}

void KLExposureWidget::OnOffsetSlider(int position)
{
    m_offset->SpinFollowsSlider(position);
}

KLExposureWidget::Image KLExposureWidget::Process(ExposureData data)
{
    const KLIterativeExposureTransformation transformation(data.exposure, data.offset);
    return RunPreview(transformation, std::move(data));
}
