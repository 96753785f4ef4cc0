/*
 * Holds the settings of a grey conversion, a mode and three custom weights, and runs its preview.
 * A radio button sets the mode through ChooseMode, a spin box sets a weight through ChangeWeight,
 * and both notify; StartJobWatching copies the record for Process. The spin boxes show the weights
 * in effect, so code that sets the controls first calls Disconnect and then Connect, to keep its
 * own changes from counting as user input.
 */
#include "KLBlackAndWhiteWidget.h"

#include "KLIterativeTransformations.h"
#include "private/KLAdjustmentNotify.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "ui_BlackAndWhiteWidget.h"

#include <array>

namespace
{
constexpr int BlackAndWhiteCustom = 5;

// The weights (red, green, blue) of the modes 0..4; 4 is CIE lightness.
const std::array<std::array<float, 3>, 5> BlackAndWhiteWeights = {{
    {0.333f, 0.333f, 0.333f},
    {0.212671f, 0.71516f, 0.072169f},
    {0.212671f, 0.71516f, 0.072169f},
    {0.3f, 0.59f, 0.11f},
    {0.212671f, 0.71516f, 0.072169f},
}};

// Guards the table index, since a negative mode must not reach the cast to size_t. Modes outside
// 0..4, such as 5 or -1, take the stored weights instead.
bool BlackAndWhitePreset(int mode)
{
    return mode >= 0 && mode < int(BlackAndWhiteWeights.size());
}

// A weight as a spin box can show it: within 0..1, NaN as 0.
double BlackAndWhiteShown(float weight)
{
    // NaN fails the first comparison and so gives 0; 1.4 gives 1 and -0.2 gives 0. Only the
    // display is limited, the record keeps its weight.
    return weight > 0.0f ? (weight < 1.0f ? double(weight) : 1.0) : 0.0;
}
} // namespace

float KLBlackAndWhiteWidget::Params::GetR() const
{
    return BlackAndWhitePreset(mode) ? BlackAndWhiteWeights[size_t(mode)][0] : red;
}

float KLBlackAndWhiteWidget::Params::GetG() const
{
    return BlackAndWhitePreset(mode) ? BlackAndWhiteWeights[size_t(mode)][1] : green;
}

float KLBlackAndWhiteWidget::Params::GetB() const
{
    return BlackAndWhitePreset(mode) ? BlackAndWhiteWeights[size_t(mode)][2] : blue;
}

KLBlackAndWhiteWidget::KLBlackAndWhiteWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::BlackAndWhiteWidget)
{
    m_ui->setupUi(GetUIContent());
    Connect();
}

KLBlackAndWhiteWidget::~KLBlackAndWhiteWidget()
{
    delete m_ui;
}

KLBlackAndWhiteWidget::Params KLBlackAndWhiteWidget::GetValue() const
{
    return m_params;
}

void KLBlackAndWhiteWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    QRadioButton* const buttons[] = {m_ui->m_pAverage, m_ui->m_pLuminance, m_ui->m_pD65,
                                     m_ui->m_pNTSC,    m_ui->m_pCIE,       m_ui->m_pCustom};
    // The buttons stand in the order of the modes, so the mode is the index. A mode outside 0..5
    // is stored but leaves the checked button as it was.
    if (params.mode >= 0 && params.mode <= BlackAndWhiteCustom)
        buttons[params.mode]->setChecked(true);
    ShowWeights();
    Connect();
}

void KLBlackAndWhiteWidget::Reset()
{
    // SetValue notifies nobody, so the one notification comes from here, even when the values were
    // already the defaults.
    SetValue(Params());
    KLAdjustmentNotify::Notify(*this);
}

void KLBlackAndWhiteWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    BlackAndWhiteData data;
    // The preview works on a copy, so edits made while it runs do not reach it.
    data.params = m_params;
    StartPreview(watcher, &KLBlackAndWhiteWidget::Process, std::move(data));
}

void KLBlackAndWhiteWidget::OnAverage(bool checked)
{
    ChooseMode(checked, 0);
}

void KLBlackAndWhiteWidget::OnLuminance(bool checked)
{
    ChooseMode(checked, 1);
}

void KLBlackAndWhiteWidget::OnD65(bool checked)
{
    ChooseMode(checked, 2);
}

void KLBlackAndWhiteWidget::OnNTSC(bool checked)
{
    ChooseMode(checked, 3);
}

void KLBlackAndWhiteWidget::OnCIE(bool checked)
{
    ChooseMode(checked, 4);
}

void KLBlackAndWhiteWidget::OnCustom(bool checked)
{
    ChooseMode(checked, BlackAndWhiteCustom);
}

void KLBlackAndWhiteWidget::OnRedChanged(double value)
{
    ChangeWeight(m_params.red, value);
}

void KLBlackAndWhiteWidget::OnGreenChanged(double value)
{
    ChangeWeight(m_params.green, value);
}

void KLBlackAndWhiteWidget::OnBlueChanged(double value)
{
    ChangeWeight(m_params.blue, value);
}

void KLBlackAndWhiteWidget::ChooseMode(bool checked, int mode)
{
    // The button that loses the check reports too.
    if (!checked)
        return;
    // Set before ShowWeights, which picks the weights by mode. The custom weights are not
    // overwritten by a preset: going from 5 to 3 and back to 5 shows them again.
    m_params.mode = mode;
    // Without this, choosing the custom mode would send the values set by ShowWeights through
    // ChangeWeight, which would store them as the spin boxes round and limit them and notify for
    // each box that changed.
    Disconnect();
    ShowWeights();
    Connect();
    KLAdjustmentNotify::Notify(*this);
}

// The weight is a reference to a field of m_params, so the assignment changes the record directly.
void KLBlackAndWhiteWidget::ChangeWeight(float& weight, double value)
{
    // The spin boxes show a preset's weights without owning them.
    if (m_params.mode != BlackAndWhiteCustom)
        return;
    weight = float(value);
    KLAdjustmentNotify::Notify(*this);
}

void KLBlackAndWhiteWidget::ShowWeights()
{
    m_ui->m_pRed->setValue(BlackAndWhiteShown(m_params.GetR()));
    m_ui->m_pGreen->setValue(BlackAndWhiteShown(m_params.GetG()));
    m_ui->m_pBlue->setValue(BlackAndWhiteShown(m_params.GetB()));
}

// Must not run twice without Disconnect in between: Qt would keep both connections and call each
// slot twice per signal.
void KLBlackAndWhiteWidget::Connect()
{
    connect(m_ui->m_pRed, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &KLBlackAndWhiteWidget::OnRedChanged);
    connect(m_ui->m_pGreen, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &KLBlackAndWhiteWidget::OnGreenChanged);
    connect(m_ui->m_pBlue, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &KLBlackAndWhiteWidget::OnBlueChanged);
    connect(m_ui->m_pAverage, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnAverage);
    connect(m_ui->m_pLuminance, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnLuminance);
    connect(m_ui->m_pD65, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnD65);
    connect(m_ui->m_pNTSC, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnNTSC);
    connect(m_ui->m_pCIE, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnCIE);
    connect(m_ui->m_pCustom, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnCustom);
}

// Mirrors Connect entry by entry. A connection missing here would stay active during SetValue and
// be doubled by the Connect that follows.
void KLBlackAndWhiteWidget::Disconnect()
{
    disconnect(m_ui->m_pRed, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
               &KLBlackAndWhiteWidget::OnRedChanged);
    disconnect(m_ui->m_pGreen, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
               &KLBlackAndWhiteWidget::OnGreenChanged);
    disconnect(m_ui->m_pBlue, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
               &KLBlackAndWhiteWidget::OnBlueChanged);
    disconnect(m_ui->m_pAverage, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnAverage);
    disconnect(m_ui->m_pLuminance, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnLuminance);
    disconnect(m_ui->m_pD65, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnD65);
    disconnect(m_ui->m_pNTSC, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnNTSC);
    disconnect(m_ui->m_pCIE, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnCIE);
    disconnect(m_ui->m_pCustom, &QRadioButton::toggled, this, &KLBlackAndWhiteWidget::OnCustom);
}

KLBlackAndWhiteWidget::Image KLBlackAndWhiteWidget::Process(BlackAndWhiteData data)
{
    // Mode 4 takes the channels as CIE lightness first.
    const Params& p = data.params;
    // Modes 1, 2 and 4 have equal weights, so only the first argument makes mode 4 differ from the
    // other two.
    return RunPreview(KLIterativeBlackAndWhiteTransformation(p.mode == 4, p.GetR(), p.GetG(), p.GetB()),
                      std::move(data));
}
