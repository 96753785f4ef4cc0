/*
 * Edits hue, saturation, lightness and a colorize flag, and shows their effect on two colour
 * strips. The handlers store the new value in m_params and go on to Changed, which emits the
 * signals and repaints the strips. SetValue fills the controls with the handlers disconnected and
 * connects them afterwards. The strips and the preview read the controls, not m_params.
 */
#include "KLHueSaturationWidget.h"

#include "KLColorWidget.h"
#include "KLIterativeTransformations.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "ui_HueSaturationParamWidget.h"

#include <QtGui/QLinearGradient>

KLHueSaturationWidget::KLHueSaturationWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::HueSaturationParamWidget)
{
    m_ui->setupUi(GetUIContent());
    Reset();
    // setValue emits nothing for a value already shown, so the first painting of the strips can't
    // be left to the handlers.
    UpdateColorLabels();
}

KLHueSaturationWidget::~KLHueSaturationWidget()
{
    delete m_ui;
}

KLHueSaturationWidget::Params KLHueSaturationWidget::GetValue() const
{
    return m_params;
}

void KLHueSaturationWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_ui->m_pHueSpin->setValue(params.hue);
    m_ui->m_pSaturationSpin->setValue(params.saturation);
    m_ui->m_pLightnessSpin->setValue(params.lightness);
    m_ui->m_pColorizeCheckBox->setChecked(params.colorize);
    Connect();
    // No handler ran while the controls were filled, so the strips are repainted here.
    UpdateColorLabels();
}

// Leaves the connections as they are: with the handlers in place, each control that changes is
// reported separately.
void KLHueSaturationWidget::Reset()
{
    m_params = Params();
    m_ui->m_pHueSpin->setValue(0);
    m_ui->m_pSaturationSpin->setValue(0);
    m_ui->m_pLightnessSpin->setValue(0);
    m_ui->m_pColorizeCheckBox->setChecked(false);
}

void KLHueSaturationWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    HSData data;
    data.hue = m_ui->m_pHueSpin->value();
    data.saturation = m_ui->m_pSaturationSpin->value();
    data.lightness = m_ui->m_pLightnessSpin->value();
    data.colorize = m_ui->m_pColorizeCheckBox->isChecked();
    StartPreview(watcher, &KLHueSaturationWidget::Process, data);
}

void KLHueSaturationWidget::OnHueChanged(int value)
{
    m_params.hue = value;
    Changed();
}

void KLHueSaturationWidget::OnSaturationChanged(int value)
{
    m_params.saturation = value;
    Changed();
}

void KLHueSaturationWidget::OnLightnessChanged(int value)
{
    m_params.lightness = value;
    Changed();
}

void KLHueSaturationWidget::OnColorizeChanged(bool value)
{
    m_params.colorize = value;
    Changed();
}

void KLHueSaturationWidget::Changed()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    // Done before DataChanged, so the strips already match when listeners of that signal run.
    UpdateColorLabels();
    emit DataChanged();
}

void KLHueSaturationWidget::Connect()
{
    connect(m_ui->m_pHueSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLHueSaturationWidget::OnHueChanged);
    connect(m_ui->m_pSaturationSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &KLHueSaturationWidget::OnSaturationChanged);
    connect(m_ui->m_pLightnessSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &KLHueSaturationWidget::OnLightnessChanged);
    connect(m_ui->m_pColorizeCheckBox, &QCheckBox::toggled, this, &KLHueSaturationWidget::OnColorizeChanged);
}

// Has to mirror Connect pair by pair, or SetValue would add a second connection for the pair left
// out.
void KLHueSaturationWidget::Disconnect()
{
    disconnect(m_ui->m_pHueSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLHueSaturationWidget::OnHueChanged);
    disconnect(m_ui->m_pSaturationSpin, qOverload<int>(&QSpinBox::valueChanged), this,
               &KLHueSaturationWidget::OnSaturationChanged);
    disconnect(m_ui->m_pLightnessSpin, qOverload<int>(&QSpinBox::valueChanged), this,
               &KLHueSaturationWidget::OnLightnessChanged);
    disconnect(m_ui->m_pColorizeCheckBox, &QCheckBox::toggled, this, &KLHueSaturationWidget::OnColorizeChanged);
}

void KLHueSaturationWidget::UpdateColorLabels()
{
    const int hue = m_ui->m_pHueSpin->value();
    // Maps -100..100 to a byte in whole numbers: 0 gives 127, 100 gives 127 + 127 = 254 and -100
    // gives 0. A value of 150 would come to 318 and is held at 255.
    const int saturation = qBound(0, m_ui->m_pSaturationSpin->value() * 255 / 200 + 127, 255);
    const int lightness = qBound(0, m_ui->m_pLightnessSpin->value() * 255 / 200 + 127, 255);
    const bool colorize = m_ui->m_pColorizeCheckBox->isChecked();

    QLinearGradient reference(0, 0, 1, 0);
    QLinearGradient adjusted(0, 0, 1, 0);
    reference.setCoordinateMode(QGradient::StretchToDeviceMode);
    adjusted.setCoordinateMode(QGradient::StretchToDeviceMode);
    // Seven stops lie 60 degrees apart. The last comes to 360 % 360 = 0, so the reference strip
    // ends in the hue it began with, and the result stays below 360 as fromHsl requires.
    for (int i = 0; i <= 6; ++i)
    {
        const qreal position = qreal(i) / 6;
        reference.setColorAt(position, QColor::fromHsl(i * 60 % 360, 255, 127, 255));
        // The remainder wraps the shifted hue round the circle: a hue of 90 at i = 5 gives 390 %
        // 360 = 30. With colorize on, the stops share one hue and the strip has a single colour.
        const int shown = colorize ? hue : (hue + i * 60) % 360;
        adjusted.setColorAt(position, QColor::fromHsl(shown, saturation, lightness, 255));
    }
    m_ui->m_pPaletteLabel->SetBackgroundBrush(QBrush(reference));
    m_ui->m_pColorizeLabel->SetBackgroundBrush(QBrush(adjusted));
}

KLHueSaturationWidget::Image KLHueSaturationWidget::Process(HSData data)
{
    return RunPreview(KLIterativeHueSaturationTransformation(data.hue, data.saturation, data.lightness, data.colorize),
                      std::move(data));
}
