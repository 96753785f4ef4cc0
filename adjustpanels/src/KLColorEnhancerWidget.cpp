/*
 * Stretches each colour channel between levels measured on the source image, with affected and
 * amount as the user's settings. StartJobWatching numbers the source and sends the number with the
 * job; Process uses it to get the ranges from m_ranges, which the widget and its jobs share, and
 * turns them into a levels transformation. A source change discards the kept ranges, whereas a
 * settings change leaves them, so moving a control does not force a new count.
 */
#include "KLColorEnhancerWidget.h"

#include "KLIterativeAdjustmentTransformation.h"
#include "KLLevelsTransformations.h"
#include "private/KLAdjustmentNotify.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "private/KLColorEnhancerRanges.h"
#include "ui_ColorEnhancer.h"

namespace
{
// (P 100 + f (C - P)) / 100 in 64 bits: a stored affected near INT_MAX must
// not overflow; the result is taken within the int range.
int EnhancerLevel(int common, int channel, int affected)
{
    // Affected 0 gives the common level and 100 the channel's own. Common 10, channel 13 and
    // affected 50 give 1150 / 100, cut to 11.
    const qint64 level = (qint64(common) * 100 + qint64(affected) * (qint64(channel) - common)) / 100;
    return int(qBound<qint64>(INT_MIN, level, INT_MAX));
}
} // namespace

KLColorEnhancerWidget::KLColorEnhancerWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::ColorEnhancer)
    , m_ranges(std::make_unique<KLColorEnhancerRanges>())
{
    m_ui->setupUi(GetUIContent());
    // Kept out of Connect and Disconnect, so SetValue does not interrupt it.
    connect(this, &KLAdjustmentWidget::SourceChanged, this, &KLColorEnhancerWidget::OnSourceChanged);
    Connect();
    // SetValue drops the connections just made and makes them anew, which leaves each slot
    // connected once.
    SetValue(Params());
    KLAdjustmentNotify::Notify(*this);
}

KLColorEnhancerWidget::~KLColorEnhancerWidget()
{
    delete m_ui;
}

KLColorEnhancerWidget::Params KLColorEnhancerWidget::GetValue() const
{
    return m_params;
}

void KLColorEnhancerWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_ui->m_pAffected->setValue(params.affected);
    m_ui->m_pAmount->setValue(params.amount);
    Connect();
}

void KLColorEnhancerWidget::Reset()
{
    SetValue(Params());
    KLAdjustmentNotify::Notify(*this);
}

void KLColorEnhancerWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    EnhancerData data;
    data.params = m_params;
    data.sourceNumber = m_ranges->NumberOf(SourceImage());
    StartPreview(watcher, &KLColorEnhancerWidget::Process, std::move(data));
}

void KLColorEnhancerWidget::OnAmountChanged(int value)
{
    m_params.amount = value;
    KLAdjustmentNotify::Notify(*this);
}

void KLColorEnhancerWidget::OnAffectedChanged(int value)
{
    m_params.affected = value;
    KLAdjustmentNotify::Notify(*this);
}

void KLColorEnhancerWidget::OnSourceChanged()
{
    m_ranges->Forget();
    // Without a source the last one numbered need not be kept.
    if (SourceImage().IsEmpty())
        m_ranges->NumberOf(Image());
}

void KLColorEnhancerWidget::Connect()
{
    connect(m_ui->m_pAmount, qOverload<int>(&QSpinBox::valueChanged), this, &KLColorEnhancerWidget::OnAmountChanged);
    connect(m_ui->m_pAffected, qOverload<int>(&QSpinBox::valueChanged), this,
            &KLColorEnhancerWidget::OnAffectedChanged);
}

void KLColorEnhancerWidget::Disconnect()
{
    disconnect(m_ui->m_pAmount, qOverload<int>(&QSpinBox::valueChanged), this,
               &KLColorEnhancerWidget::OnAmountChanged);
    disconnect(m_ui->m_pAffected, qOverload<int>(&QSpinBox::valueChanged), this,
               &KLColorEnhancerWidget::OnAffectedChanged);
}

KLColorEnhancerWidget::Image KLColorEnhancerWidget::Process(EnhancerData data)
{
    // The whole source is counted whatever the selection.
    const KLColorEnhancerRanges::Ranges ranges = m_ranges->RangesOf(data.sourceNumber, data.source);
    const int affected = data.params.affected;
    const std::vector<int>* channels[3] = {&ranges.red, &ranges.green, &ranges.blue};
    // Row 0 keeps the full 0 to 255 and so changes nothing; rows 1 to 3 are red, green and blue,
    // hence the c + 1 below.
    int input[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const int output[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const double gamma[4] = {1.0, 1.0, 1.0, 1.0};
    for (int c = 0; c < 3; ++c)
    {
        // With common 10 to 240, red 30 to 200 and affected 50, the red row becomes 20 to 220.
        input[c + 1][0] = EnhancerLevel(ranges.common[0], (*channels[c])[0], affected);
        input[c + 1][1] = EnhancerLevel(ranges.common[1], (*channels[c])[1], affected);
    }
    KLColorEnhancerTransformation enhancer;
    enhancer.SetLevels(KLLevelsTransformation(input, output, gamma));
    // Amount is read here, before data is moved into the preview run.
    enhancer.SetAmountData(data.params.amount);
    return RunPreview(KLIterativeAdjustmentTransformation<KLColorEnhancerTransformation>(enhancer), std::move(data));
}
