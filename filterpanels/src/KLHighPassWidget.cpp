/*
 * Edits the radius, blend mode and opacity of a high-pass filter and runs it on a pool thread. For
 * user edits the slider, which counts tenths of a pixel, is the control that writes the radius;
 * the spin box feeds the slider and is fed by it. SetValue works between Disconnect and Connect,
 * so values set from code are not reported as edits. StartWatching copies input and parameters
 * into a task, and Process runs with a cached radius and image that ClearInternal resets under the
 * same lock.
 */
#include "KLHighPassWidget.h"

#include "private/KLFilterPanelRun.h"
#include "ui_HighPass.h"

#include <QtConcurrent/QtConcurrent>

#include <cmath>

namespace
{
// The slider's tenths for a radius in pixels, within the slider's range;
// limited before the conversion, which is undefined for NaN and beyond an int.
int HighPassTenths(double radius, int minimum, int maximum)
{
    // Adding 0.5 before the floor rounds to the nearest tenth: 1.26 becomes 13.1, then 13.
    const double tenths = std::floor(radius * 10.0 + 0.5);
    // Written as a negation so that NaN, for which the comparison is false, also gives the
    // minimum.
    if (!(tenths >= minimum))
        return minimum;
    return tenths >= maximum ? maximum : int(tenths);
}
} // namespace

KLHighPassWidget::KLHighPassWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLFilterRecordWidget(dialog, parent, flags)
    , m_ui(new Ui::HighPassWidget)
{
    m_ui->setupUi(GetUIContent());
    // This link stays up through Disconnect, so the slider follows the spin box during SetValue
    // too, while the slider's own slot is off.
    connect(m_ui->m_pRadiusSpn, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &KLHighPassWidget::OnRadiusSpn);
    Connect();
}

KLHighPassWidget::~KLHighPassWidget()
{
    // Comes first, while the form and the cache still exist, since Process works on this object
    // from a pool thread.
    EndComputation();
    delete m_ui;
}

KLHighPassProcessing::Params KLHighPassWidget::GetValue() const
{
    return m_params;
}

void KLHighPassWidget::SetValue(const KLHighPassProcessing::Params& params)
{
    Disconnect();
    m_params = params;
    // m_params keeps the radius as given, even NaN or one finer than a tenth; only the controls
    // are limited to what they can show.
    m_ui->m_pRadiusSpn->setValue(std::isnan(params.radius) ? 0.0 : params.radius);
    m_ui->m_pBlendCombo->setCurrentIndex(params.mode);
    m_ui->m_pOpacitySpn->setValue(params.opacity);
    Connect();
}

void KLHighPassWidget::Reset()
{
    SetValue(KLHighPassProcessing::Params());
    EmitEdit();
}

void KLHighPassWidget::ClearInternal()
{
    // Process hands this lock and both fields to its run on a pool thread, so the two are reset
    // together as a writer.
    QWriteLocker locker(&m_cacheLock);
    m_cachedRadius = -1.0;
    m_cachedImage = Image();
}

void KLHighPassWidget::OnRadiusChanged(int value)
{
    m_params.radius = value / 10.0;
    // The spin box answers through OnRadiusSpn, which gives the slider the value it already has:
    // 25 becomes 2.5, then 25 again. An unchanged slider sends no signal, so the loop ends there.
    m_ui->m_pRadiusSpn->setValue(value / 10.0);
    EmitEdit();
}

void KLHighPassWidget::OnRadiusSpn(double value)
{
    m_ui->m_pRadiusSldr->setValue(
        HighPassTenths(value, m_ui->m_pRadiusSldr->minimum(), m_ui->m_pRadiusSldr->maximum()));
}

void KLHighPassWidget::OnModeChanged(int index)
{
    m_params.mode = index;
    EmitEdit();
}

void KLHighPassWidget::OnOpacityChanged(int value)
{
    m_params.opacity = value;
    EmitEdit();
}

void KLHighPassWidget::Connect()
{
    connect(m_ui->m_pRadiusSldr, &QSlider::valueChanged, this, &KLHighPassWidget::OnRadiusChanged);
    connect(m_ui->m_pBlendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLHighPassWidget::OnModeChanged);
    connect(m_ui->m_pOpacitySpn, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLHighPassWidget::OnOpacityChanged);
}

void KLHighPassWidget::Disconnect()
{
    disconnect(m_ui->m_pRadiusSldr, &QSlider::valueChanged, this, &KLHighPassWidget::OnRadiusChanged);
    disconnect(m_ui->m_pBlendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLHighPassWidget::OnModeChanged);
    disconnect(m_ui->m_pOpacitySpn, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLHighPassWidget::OnOpacityChanged);
}

int KLHighPassWidget::Spread() const
{
    return KLHighPassProcessing::Spread(GetValue());
}

void KLHighPassWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLHighPassProcessing::HighPassData data;
    const QRect area = KLFilterPanelRun::FillInput(*this, data);
    // Overwrites only the Params part of data and leaves the other members that FillInput set.
    static_cast<KLHighPassProcessing::Params&>(data) = m_params;
    watcher->setFuture(QtConcurrent::run(this, &KLHighPassWidget::Process, data, area));
}

KLHighPassWidget::Image KLHighPassWidget::Process(KLHighPassProcessing::HighPassData data, const QRect& area)
{
    return KLFilterPanelRun::Run<KLHighPassProcessing>(this, GetDataGuard(), GetNewData(),
                                                       KLFilterPanelRun::Grown(std::move(data), area), m_cacheLock,
                                                       m_cachedRadius, m_cachedImage);
}
