/*
 * Lets the user set brightness and contrast and previews the result on the image. A slider move is
 * stored in a member and announced by three signals, while a preview job takes its values from the
 * spin boxes and computes the pixels in Process. Code that sets both controls for a caller drops
 * the slider connections first, so that the change is not announced as a user's edit.
 */
#include "KLBrightnessContrastWidget.h"

#include "KLAdjustmentToneTable.h"
#include "KLIterativeAdjustmentTransformation.h"
#include "KLToneTransformations.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "ui_BrightnessContrastParamWidget.h"

KLBrightnessContrastWidget::KLBrightnessContrastWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::BrightnessContrastParamWidget)
{
    m_ui->setupUi(GetUIContent());
    // Both spin boxes are zeroed before Connect, so no slot of this widget runs during
    // construction.
    m_ui->m_pBrightnessSpin->setValue(0);
    m_ui->m_pContrastSpin->setValue(0);
    Connect();
}

KLBrightnessContrastWidget::~KLBrightnessContrastWidget()
{
    delete m_ui;
}

KLBrightnessContrastWidget::Params KLBrightnessContrastWidget::GetValue() const
{
    Params params;
    params.brightness = m_brightness;
    params.contrast = m_contrast;
    return params;
}

void KLBrightnessContrastWidget::SetValue(const Params& params)
{
    // With the sliders disconnected, setting one control cannot call a slot and emit signals while
    // the other still shows its earlier value. SetValue itself emits nothing.
    Disconnect();
    m_brightness = params.brightness;
    m_contrast = params.contrast;
    m_ui->m_pBrightnessSpin->setValue(params.brightness);
    m_ui->m_pContrastSpin->setValue(params.contrast);
    Connect();
}

void KLBrightnessContrastWidget::Reset()
{
    m_brightness = 0;
    m_contrast = 0;
    m_ui->m_pBrightnessSpin->setValue(0);
    m_ui->m_pContrastSpin->setValue(0);
}

void KLBrightnessContrastWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    BCData data;
    // The values are copied into data here, so edits made after the job starts do not reach it.
    data.brightness = m_ui->m_pBrightnessSpin->value();
    data.contrast = m_ui->m_pContrastSpin->value();
    StartPreview(watcher, &KLBrightnessContrastWidget::Process, data);
}

void KLBrightnessContrastWidget::OnBrightnessChanged(int value)
{
    m_brightness = value;
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLBrightnessContrastWidget::OnContrastChanged(int value)
{
    m_contrast = value;
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLBrightnessContrastWidget::Connect()
{
    connect(m_ui->m_pBrightnessSlider, &QSlider::valueChanged, this, &KLBrightnessContrastWidget::OnBrightnessChanged);
    connect(m_ui->m_pContrastSlider, &QSlider::valueChanged, this, &KLBrightnessContrastWidget::OnContrastChanged);
}

void KLBrightnessContrastWidget::Disconnect()
{
    // Has to name the same pairs as Connect: a connection left in place would be doubled by the
    // next Connect, and its slot would then run twice per change.
    disconnect(m_ui->m_pBrightnessSlider, &QSlider::valueChanged, this,
               &KLBrightnessContrastWidget::OnBrightnessChanged);
    disconnect(m_ui->m_pContrastSlider, &QSlider::valueChanged, this, &KLBrightnessContrastWidget::OnContrastChanged);
}

KLBrightnessContrastWidget::Image KLBrightnessContrastWidget::Process(BCData data)
{
    // The transformation made into a table, level by level: the same bytes
    // as computing it per pixel, for a lookup per channel.
    using Table = KLAdjustmentToneTable<KLBrightnessContrastTransformation>;
    using Iterative = KLIterativeAdjustmentTransformation<Table>;
    return RunPreview(Iterative(Table(KLBrightnessContrastTransformation(data.brightness, data.contrast))),
                      std::move(data));
}
