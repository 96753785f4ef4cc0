/*
 * Edits one gamma value through a slider and a spin box and previews it. The spin box holds the
 * value, and the coupling carries changes between the two. Whichever control the user moves, the
 * signals come from OnGammaChanged, which runs when the spin box's value changes.
 */
#include "KLGammaCorrectionWidget.h"

#include "KLIterativeTransformations.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "private/KLScaledSliderCoupling.h"
#include "ui_GammaParamWidget.h"

namespace
{
// Relates the slider's whole-number positions to the fractional gamma in the spin box.
constexpr int GammaSliderScale = 100;
// What the transformation makes of a NaN gamma.
constexpr double GammaShownForNaN = 0.01;
} // namespace

KLGammaCorrectionWidget::KLGammaCorrectionWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::GammaParamWidget)
{
    m_ui->setupUi(GetUIContent());
    // Made before the connections, since both handlers call it without a check.
    m_coupling = std::make_unique<KLScaledSliderCoupling>(m_ui->m_pGammaSlider, m_ui->m_pGammaSpin, GammaSliderScale,
                                                          GammaShownForNaN);
    connect(m_ui->m_pGammaSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &KLGammaCorrectionWidget::OnGammaChanged);
    connect(m_ui->m_pGammaSlider, &QSlider::valueChanged, this, &KLGammaCorrectionWidget::OnGammaSlider);
}

KLGammaCorrectionWidget::~KLGammaCorrectionWidget()
{
    delete m_ui;
}

double KLGammaCorrectionWidget::GetGamma() const
{
    return m_ui->m_pGammaSpin->value();
}

void KLGammaCorrectionWidget::SetGamma(double gamma)
{
    m_coupling->Show(gamma);
}

void KLGammaCorrectionWidget::Reset()
{
    // A gamma of 1 leaves tones as they are, so the neutral value here is 1 and not 0. If it is
    // already shown, no signal follows.
    m_ui->m_pGammaSpin->setValue(1.0);
}

void KLGammaCorrectionWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    GCData data;
    // Process works from this copy and reads no control.
    data.gamma = m_ui->m_pGammaSpin->value();
    StartPreview(watcher, &KLGammaCorrectionWidget::Process, data);
}

void KLGammaCorrectionWidget::OnGammaChanged(double)
{
    m_coupling->SliderFollowsSpin();
    emit AboutUserParamsChanged();
    emit GammaChanged();
    emit DataChanged();
}

void KLGammaCorrectionWidget::OnGammaSlider(int position)
{
    m_coupling->SpinFollowsSlider(position);
}

KLGammaCorrectionWidget::Image KLGammaCorrectionWidget::Process(GCData data)
{
    const KLIterativeGammaCorrectionTransformation transformation(data.gamma);
    return RunPreview(transformation, std::move(data));
}
