/*
 * Edits the input levels, gamma and output levels of four channels and hands them to a preview
 * job. m_params holds the record, and user edits reach it through the spin boxes: a slider move
 * only sets a box, and the box's slot stores the value, moves the slider's handles to match and
 * emits the change signals. Loading runs the other way: SetChannel fills the controls from
 * m_params, and has to run while they are disconnected, or their slots would write into the record
 * during the load. The histogram supplies the counts for the automatic levels.
 */
#include "KLLevelsWidget.h"

#include "HistogramWidget.h"
#include "KLIterativeTransformations.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "private/KLHistogramSource.h"
#include "ui_LevelsWidget.h"

#include <QtGui/QLinearGradient>

#include <algorithm>

namespace
{
// The input slider's handles, in the order they are added.
constexpr uint LevelsBlackHandle = 0;
constexpr uint LevelsMiddleHandle = 1;
constexpr uint LevelsWhiteHandle = 2;
// The output slider's handles.
constexpr uint LevelsOutputLowHandle = 0;
constexpr uint LevelsOutputHighHandle = 1;
// The input range the controls keep open, so that the gamma of the middle
// handle is defined.
constexpr int LevelsMinimumGap = 2;

// Automatic levels: the share of pixels cut off at each end, and the
// narrowest range it sets.
constexpr double LevelsAutoLowShare = 0.002;
constexpr double LevelsAutoHighShare = 0.998;
constexpr int LevelsAutoNarrowest = 16;

// ObjectBoundingMode makes the coordinates fractions of the painted area, so 0 to 1 spans the
// whole bar at any width.
QBrush LevelsBarGradient()
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    return QBrush(gradient);
}

double LevelsGammaInRange(double gamma)
{
    if (gamma > 9.99)
        return 9.99;
    // Negated so that a NaN gamma, which fails every comparison, also ends up as 0.01.
    if (!(gamma > 0.01))
        return 0.01;
    return gamma;
}

// What the controls can show of a record; the channel shown keeps its input
// range open by LevelsMinimumGap, and so does every other channel, which the
// user may show next.
KLLevelsWidget::Params LevelsInRange(const KLLevelsWidget::Params& params)
{
    KLLevelsWidget::Params result = params;
    if (result.channel < 0 || result.channel > 3)
        result.channel = 0;
    for (int c = 0; c < 4; ++c)
    {
        int& low = result.input[c][0];
        int& high = result.input[c][1];
        low = std::clamp(low, 0, 255);
        high = std::clamp(high, 0, 255);
        // Levels that are too close or reversed are not pulled apart but replaced by the full
        // range: 100 and 101 become 0 and 255, while 100 and 102 stay.
        if (low > high - LevelsMinimumGap)
        {
            low = 0;
            high = 255;
        }
        // Has to follow the repair above, since std::clamp needs low not to exceed high. The
        // middle is only limited here, not derived again from gamma.
        result.middle[c] = std::clamp(result.middle[c], low, high);
        // Each output end is limited by itself, so a low end above the high one is kept.
        result.output[c][0] = std::clamp(result.output[c][0], 0, 255);
        result.output[c][1] = std::clamp(result.output[c][1], 0, 255);
        result.gamma[c] = LevelsGammaInRange(result.gamma[c]);
    }
    return result;
}
} // namespace

KLLevelsWidget::KLLevelsWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::LevelsWidget)
{
    m_ui->setupUi(GetUIContent());
    m_histogramSource = std::make_unique<KLHistogramSource>(m_ui->m_pHistogramm);

    KeloCustomSlider* input = m_ui->m_pInputSlider;
    input->SetRange(0, 255);
    // Handles are addressed by the order of these calls, so it must agree with the handle
    // constants at the top.
    input->AddControl(0, 255, 0);
    input->SetBrush(LevelsBlackHandle, QBrush(Qt::black, Qt::SolidPattern));
    input->AddControl(0, 255, 128);
    input->SetBrush(LevelsMiddleHandle, QBrush(Qt::gray, Qt::SolidPattern));
    input->AddControl(0, 255, 255);
    input->SetBrush(LevelsWhiteHandle, QBrush(Qt::white, Qt::SolidPattern));
    KeloCustomSlider* output = m_ui->m_pOutputSlider;
    output->SetRange(0, 255);
    output->AddControl(0, 255, 0);
    output->SetBrush(LevelsOutputLowHandle, QBrush(Qt::black, Qt::SolidPattern));
    output->AddControl(0, 255, 255);
    output->SetBrush(LevelsOutputHighHandle, QBrush(Qt::white, Qt::SolidPattern));
    m_ui->m_pInputLabel->SetBackgroundBrush(LevelsBarGradient());
    m_ui->m_pOutputLabel->SetBackgroundBrush(LevelsBarGradient());

    // These three connections last as long as the widget; Connect and Disconnect leave them alone.
    connect(this, &KLAdjustmentWidget::SourceChanged, this, &KLLevelsWidget::OnSourceChanged);
    connect(m_ui->m_pHistogramm, &HistogramWidget::HistogrammComplete, this, &KLLevelsWidget::OnHistogrammComplete);
    connect(m_ui->m_pAutoBtn, &QPushButton::clicked, this, &KLLevelsWidget::OnAutoAdjust);
    // Loads the controls before Connect, so that filling them for the first time runs no slot.
    SetChannel(0);
    Connect();
}

KLLevelsWidget::~KLLevelsWidget()
{
    // The source was built on the histogram widget reached through m_ui, so it is released before
    // m_ui.
    m_histogramSource.reset();
    delete m_ui;
}

KLLevelsWidget::Params KLLevelsWidget::GetValue() const
{
    return m_params;
}

// Emits none of the change signals itself, unlike Reset. The record is brought into range first,
// because SetChannel uses its channel as an index and its levels as limits.
void KLLevelsWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = LevelsInRange(params);
    SetChannel(m_params.channel);
    Connect();
}

void KLLevelsWidget::AttachQImage(KLSharedImage<QImage>* image)
{
    m_histogramSource->Attach(image);
}

void KLLevelsWidget::AttachRGB32iImage(KLSharedImage<Image>* image)
{
    m_histogramSource->Attach(image);
}

void KLLevelsWidget::UpdateHistogramm()
{
    m_histogramSource->Update();
}

void KLLevelsWidget::Reset()
{
    Disconnect();
    m_params = Params();
    SetChannel(0);
    Connect();
    EmitUserChange();
}

void KLLevelsWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    // The job gets its own copy of the record, so edits made while it runs do not reach it.
    LevelsData data;
    data.params = m_params;
    StartPreview(watcher, &KLLevelsWidget::Process, data);
}

// Works only on its argument and touches no control. The selected channel is not passed to the
// transformation, as it only decides what the widget shows.
KLLevelsWidget::Image KLLevelsWidget::Process(LevelsData data)
{
    const Params& params = data.params;
    return RunPreview(KLIterativeLevelsTransformation(params.input, params.output, params.gamma), std::move(data));
}

// Makes a channel current and loads its values into the controls. The index must be 0 to 3 and the
// input levels at least LevelsMinimumGap apart; callers disconnect the controls first.
void KLLevelsWidget::SetChannel(int channel)
{
    m_ui->m_pHistogramm->SetChannel(IndexToHistogrammChannel(channel));
    m_params.channel = channel;
    const int low = m_params.input[channel][0];
    const int high = m_params.input[channel][1];

    KeloCustomSlider* input = m_ui->m_pInputSlider;
    // Limits go in before values: a spin box forces a value into its current range, so the limits
    // of the previous channel could alter the new levels.
    input->SetControlMax(LevelsBlackHandle, high - LevelsMinimumGap);
    input->SetControlMin(LevelsWhiteHandle, low + LevelsMinimumGap);
    input->SetControlMin(LevelsMiddleHandle, low);
    input->SetControlMax(LevelsMiddleHandle, high);
    m_ui->m_pLowInput->setRange(0, high - LevelsMinimumGap);
    m_ui->m_pHighInput->setRange(low + LevelsMinimumGap, 255);

    input->ChangeValue(LevelsBlackHandle, low);
    input->ChangeValue(LevelsMiddleHandle, m_params.middle[channel]);
    input->ChangeValue(LevelsWhiteHandle, high);
    m_ui->m_pLowInput->setValue(low);
    m_ui->m_pMiddleInput->setValue(m_params.gamma[channel]);
    m_ui->m_pHighInput->setValue(high);

    m_ui->m_pOutputSlider->ChangeValue(LevelsOutputLowHandle, m_params.output[channel][0]);
    m_ui->m_pOutputSlider->ChangeValue(LevelsOutputHighHandle, m_params.output[channel][1]);
    m_ui->m_pLowOutput->setValue(m_params.output[channel][0]);
    m_ui->m_pHighOutput->setValue(m_params.output[channel][1]);

    // Needed when the channel comes from SetValue or Reset rather than from the list itself.
    m_ui->m_pChannel->setCurrentIndex(channel);
}

// Must list the same pairs as Disconnect. Calls are not counted: a second Connect without a
// Disconnect between them would make each slot run twice per change.
void KLLevelsWidget::Connect()
{
    connect(m_ui->m_pChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLLevelsWidget::OnChannelChanged);
    SetSliderConnected(m_ui->m_pInputSlider, &KLLevelsWidget::OnInputChanged, true);
    SetSliderConnected(m_ui->m_pOutputSlider, &KLLevelsWidget::OnOutputChanged, true);
    connect(m_ui->m_pLowInput, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLLevelsWidget::OnLowInputChanged);
    connect(m_ui->m_pMiddleInput, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &KLLevelsWidget::OnMiddleInputChanged);
    connect(m_ui->m_pHighInput, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLLevelsWidget::OnHighInputChanged);
    connect(m_ui->m_pLowOutput, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLLevelsWidget::OnLowOutputChanged);
    connect(m_ui->m_pHighOutput, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLLevelsWidget::OnHighOutputChanged);
}

void KLLevelsWidget::Disconnect()
{
    disconnect(m_ui->m_pChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLLevelsWidget::OnChannelChanged);
    SetSliderConnected(m_ui->m_pInputSlider, &KLLevelsWidget::OnInputChanged, false);
    SetSliderConnected(m_ui->m_pOutputSlider, &KLLevelsWidget::OnOutputChanged, false);
    disconnect(m_ui->m_pLowInput, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLLevelsWidget::OnLowInputChanged);
    disconnect(m_ui->m_pMiddleInput, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
               &KLLevelsWidget::OnMiddleInputChanged);
    disconnect(m_ui->m_pHighInput, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLLevelsWidget::OnHighInputChanged);
    disconnect(m_ui->m_pLowOutput, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLLevelsWidget::OnLowOutputChanged);
    disconnect(m_ui->m_pHighOutput, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLLevelsWidget::OnHighOutputChanged);
}

void KLLevelsWidget::SetSliderConnected(KeloCustomSlider* slider, SliderSlot slot, bool connected)
{
    if (connected)
        connect(slider, &KeloCustomSlider::ValueChanged, this, slot);
    else
        disconnect(slider, &KeloCustomSlider::ValueChanged, this, slot);
}

// Announces a change of the levels themselves; m_params must already hold the new values, since
// receivers may call GetValue.
void KLLevelsWidget::EmitUserChange()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLLevelsWidget::OnSourceChanged()
{
    m_histogramSource->Show(SourceImage());
}

void KLLevelsWidget::OnChannelChanged(int index)
{
    Disconnect();
    SetChannel(index);
    Connect();
    // DataChanged is left out: selecting a channel alters the record but not the levels that the
    // transformation works with.
    emit AboutUserParamsChanged();
    emit ValueChanged();
}

// Passes a handle's position to the matching spin box, whose own slot then updates the record. If
// the box already holds the value, it emits nothing and the chain ends here.
void KLLevelsWidget::OnInputChanged(uint index, int value)
{
    switch (index)
    {
    case LevelsBlackHandle:
        m_ui->m_pLowInput->setValue(value);
        break;
    case LevelsWhiteHandle:
        m_ui->m_pHighInput->setValue(value);
        break;
    case LevelsMiddleHandle:
        // The middle handle stands for a gamma relative to the two levels: with 0 and 255,
        // position 64 gives 5.46 and position 127 gives 1. The gap kept between the levels keeps
        // ToneValue from dividing by 0.
        m_ui->m_pMiddleInput->setValue(ToneValue(m_ui->m_pLowInput->value(), m_ui->m_pHighInput->value(), value));
        break;
    default:
        break;
    }
}

// A slider reports every handle that a limit or value call moves, so the
// handlers below cut it off from this widget while they place its handles.
void KLLevelsWidget::OnLowInputChanged(int value)
{
    const int c = m_params.channel;
    m_params.input[c][0] = value;
    // Gamma stays as set and the middle follows the level: with gamma 1 and a high level of 255, a
    // low level of 100 puts it at (100 + 255) / 2 = 177.
    m_params.middle[c] = MiddleValue(value, m_ui->m_pHighInput->value(), m_ui->m_pMiddleInput->value());
    KeloCustomSlider* input = m_ui->m_pInputSlider;
    SetSliderConnected(input, &KLLevelsWidget::OnInputChanged, false);
    input->SetControlMin(LevelsWhiteHandle, value + LevelsMinimumGap);
    input->ChangeValue(LevelsBlackHandle, value);
    // The limit moves before the handle, as lowering the low level can put the new middle below
    // the old minimum.
    input->SetControlMin(LevelsMiddleHandle, value);
    input->ChangeValue(LevelsMiddleHandle, m_params.middle[c]);
    SetSliderConnected(input, &KLLevelsWidget::OnInputChanged, true);
    // The high level's own range follows, so the two stay LevelsMinimumGap
    // apart whichever the user edits next.
    m_ui->m_pHighInput->setMinimum(value + LevelsMinimumGap);
    EmitUserChange();
}

void KLLevelsWidget::OnHighInputChanged(int value)
{
    const int c = m_params.channel;
    m_params.input[c][1] = value;
    m_params.middle[c] = MiddleValue(m_ui->m_pLowInput->value(), value, m_ui->m_pMiddleInput->value());
    KeloCustomSlider* input = m_ui->m_pInputSlider;
    SetSliderConnected(input, &KLLevelsWidget::OnInputChanged, false);
    // Mirrors the low level's slot: the upper limits of the black and middle handles follow the
    // high level before the middle is placed again.
    input->SetControlMax(LevelsBlackHandle, value - LevelsMinimumGap);
    input->SetControlMax(LevelsMiddleHandle, value);
    input->ChangeValue(LevelsWhiteHandle, value);
    input->ChangeValue(LevelsMiddleHandle, m_params.middle[c]);
    SetSliderConnected(input, &KLLevelsWidget::OnInputChanged, true);
    // The high box's minimum is already low + LevelsMinimumGap, so this new maximum never falls
    // below the current low level and does not change it.
    m_ui->m_pLowInput->setMaximum(value - LevelsMinimumGap);
    EmitUserChange();
}

void KLLevelsWidget::OnMiddleInputChanged(double value)
{
    const int c = m_params.channel;
    m_params.middle[c] = MiddleValue(m_ui->m_pLowInput->value(), m_ui->m_pHighInput->value(), value);
    // The gamma is stored as entered; the middle is only its rounded position on the slider, so
    // deriving gamma back from it would lose precision.
    m_params.gamma[c] = value;
    SetSliderConnected(m_ui->m_pInputSlider, &KLLevelsWidget::OnInputChanged, false);
    m_ui->m_pInputSlider->ChangeValue(LevelsMiddleHandle, m_params.middle[c]);
    SetSliderConnected(m_ui->m_pInputSlider, &KLLevelsWidget::OnInputChanged, true);
    EmitUserChange();
}

// The two output handles do not limit each other, so no ranges need to follow here or in the two
// slots below.
void KLLevelsWidget::OnOutputChanged(uint index, int value)
{
    if (index == LevelsOutputLowHandle)
        m_ui->m_pLowOutput->setValue(value);
    else if (index == LevelsOutputHighHandle)
        m_ui->m_pHighOutput->setValue(value);
}

void KLLevelsWidget::OnLowOutputChanged(int value)
{
    m_params.output[m_params.channel][0] = value;
    SetSliderConnected(m_ui->m_pOutputSlider, &KLLevelsWidget::OnOutputChanged, false);
    m_ui->m_pOutputSlider->ChangeValue(LevelsOutputLowHandle, value);
    SetSliderConnected(m_ui->m_pOutputSlider, &KLLevelsWidget::OnOutputChanged, true);
    EmitUserChange();
}

void KLLevelsWidget::OnHighOutputChanged(int value)
{
    m_params.output[m_params.channel][1] = value;
    SetSliderConnected(m_ui->m_pOutputSlider, &KLLevelsWidget::OnOutputChanged, false);
    m_ui->m_pOutputSlider->ChangeValue(LevelsOutputHighHandle, value);
    SetSliderConnected(m_ui->m_pOutputSlider, &KLLevelsWidget::OnOutputChanged, true);
    EmitUserChange();
}

void KLLevelsWidget::OnHistogrammComplete()
{
    // The automatic levels read the finished counts, so the button is enabled on completion.
    m_ui->m_pAutoBtn->setEnabled(true);
}

void KLLevelsWidget::OnAutoAdjust()
{
    const HistogramWidget* histogram = m_ui->m_pHistogramm;
    // Starts from the defaults, so channel 0, the gammas and the output levels are reset too; only
    // the selected channel is carried over.
    Params params;
    params.channel = m_params.channel;
    const int pixels = histogram->GetPixelsCount();
    for (int h = 0; h < 3; ++h)
    {
        const auto channel = HistogramWidget::HistogrammChannel(h);
        // Without pixels the occupied range is empty (low above high): no
        // level is walked and no count is divided by 0.
        int low = 255;
        int high = 0;
        if (pixels > 0)
            histogram->GetRange(channel, low, high);
        int a = low;
        int b = high;
        double sum = 0;
        for (int v = low; v <= high; ++v)
        {
            // Running count up to and including v; as a double it makes the division below a
            // fractional one.
            sum += histogram->GetCount(channel, v);
            const double share = sum / pixels;
            // Ends at the last level still below the low share. With 1000 pixels, 1 at level 10
            // and the next at level 20, a becomes 19.
            if (share < LevelsAutoLowShare)
                a = v;
            if (share >= LevelsAutoHighShare)
            {
                b = v;
                break;
            }
        }
        // Widens a narrow range around its centre and shifts it back inside 0 to 255: 250 to 250
        // gives 242 to 258, then 239 to 255. Without pixels a is 255 and b is 0, which gives 119
        // to 135.
        if (b - a < LevelsAutoNarrowest)
        {
            a = std::max((a + b) / 2 - LevelsAutoNarrowest / 2, 0);
            b = a + LevelsAutoNarrowest;
            if (b > 255)
            {
                a = 255 - LevelsAutoNarrowest;
                b = 255;
            }
        }
        // Histogram channels 0 to 2 belong to record channels 1 to 3.
        params.input[h + 1][0] = a;
        params.input[h + 1][1] = b;
        // The midpoint is what MiddleValue gives for the default gamma of 1.
        params.middle[h + 1] = (a + b) / 2;
    }
    Disconnect();
    // The range is at least LevelsAutoNarrowest wide and within 0 to 255, so the record can be
    // loaded without LevelsInRange.
    m_params = params;
    SetChannel(m_params.channel);
    Connect();
    EmitUserChange();
}

int KLLevelsWidget::IndexToHistogrammChannel(int index)
{
    return KLHistogramSource::ColorChannelOf(index);
}
