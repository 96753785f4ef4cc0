#include "KLTemperatureWidget.h"

#include "KLColorModelTransformations.h"
#include "KLIterativeAdjustmentTransformation.h"
#include "private/KLAdjustmentNotify.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "ui_TemperatureWidget.h"

KLTemperatureWidget::KLTemperatureWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::TemperatureWidget)
{
    m_ui->setupUi(GetUIContent());
    // Before the controls are connected: nothing is emitted.
    Reset();
    Connect();
}

KLTemperatureWidget::~KLTemperatureWidget()
{
    delete m_ui;
}

KLTemperatureWidget::Params KLTemperatureWidget::GetValue() const
{
    return m_params;
}

void KLTemperatureWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_ui->m_pTemperature->setValue(params.temperature);
    m_ui->m_pTint->setValue(params.tint);
    m_ui->m_pStrength->setValue(params.strength);
    Connect();
}

void KLTemperatureWidget::Reset()
{
    m_params = Params();
    m_ui->m_pTemperature->setValue(m_params.temperature);
    m_ui->m_pTint->setValue(m_params.tint);
    m_ui->m_pStrength->setValue(m_params.strength);
}

void KLTemperatureWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    // The spin boxes, not the stored values: a stored value beyond a control
    // is previewed as the control shows it.
    TData data;
    data.params.temperature = m_ui->m_pTemperature->value();
    data.params.tint = m_ui->m_pTint->value();
    data.params.strength = m_ui->m_pStrength->value();
    StartPreview(watcher, &KLTemperatureWidget::Process, std::move(data));
}

void KLTemperatureWidget::OnTemperatureChanged(int value)
{
    m_params.temperature = value;
    KLAdjustmentNotify::Notify(*this);
}

void KLTemperatureWidget::OnTintChanged(int value)
{
    m_params.tint = value;
    KLAdjustmentNotify::Notify(*this);
}

void KLTemperatureWidget::OnStrengthChanged(int value)
{
    m_params.strength = value;
    KLAdjustmentNotify::Notify(*this);
}

void KLTemperatureWidget::Connect()
{
    connect(m_ui->m_pTemperature, qOverload<int>(&QSpinBox::valueChanged), this,
            &KLTemperatureWidget::OnTemperatureChanged);
    connect(m_ui->m_pTint, qOverload<int>(&QSpinBox::valueChanged), this, &KLTemperatureWidget::OnTintChanged);
    connect(m_ui->m_pStrength, qOverload<int>(&QSpinBox::valueChanged), this,
            &KLTemperatureWidget::OnStrengthChanged);
}

void KLTemperatureWidget::Disconnect()
{
    disconnect(m_ui->m_pTemperature, qOverload<int>(&QSpinBox::valueChanged), this,
               &KLTemperatureWidget::OnTemperatureChanged);
    disconnect(m_ui->m_pTint, qOverload<int>(&QSpinBox::valueChanged), this, &KLTemperatureWidget::OnTintChanged);
    disconnect(m_ui->m_pStrength, qOverload<int>(&QSpinBox::valueChanged), this,
               &KLTemperatureWidget::OnStrengthChanged);
}

KLTemperatureWidget::Image KLTemperatureWidget::Process(TData data)
{
    KLTemperatureCorrection correction;
    correction.SetData(data.params.temperature, data.params.strength, data.params.tint);
    return RunPreview(KLIterativeAdjustmentTransformation<KLTemperatureCorrection>(correction), std::move(data));
}
