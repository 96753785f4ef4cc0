/*
 * Edits colour balance with three spin boxes that show the shifts of one tone range at a time,
 * chosen by radio buttons. m_params holds all nine shifts; ShowToneRange copies the chosen three
 * to the spin boxes, and ShiftChanged writes an edit back to the same place. Code that fills the
 * controls itself disconnects the slots first and connects them again afterwards. A preview job
 * gets its own copy of the parameters.
 */
#include "KLColorBalanceWidget.h"

#include "KLIterativeTransformations.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "ui_ColorBalanceParamWidget.h"

namespace
{
// Ranges 1, 2 and 3 are shadows, midtones and highlights and use array index range - 1. Whatever
// lies outside means that no range is chosen.
bool ColorBalanceHasToneRange(int toneRange)
{
    return toneRange >= 1 && toneRange <= 3;
}
} // namespace

KLColorBalanceWidget::KLColorBalanceWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::ColorBalanceParamWidget)
{
    m_ui->setupUi(GetUIContent());
    // The flag is kept, stored and restored, but not offered.
    m_ui->m_pLuminosity->hide();
    Connect();
}

KLColorBalanceWidget::~KLColorBalanceWidget()
{
    delete m_ui;
}

KLColorBalanceWidget::Params KLColorBalanceWidget::GetValue() const
{
    return m_params;
}

void KLColorBalanceWidget::SetValue(const Params& params)
{
    // Without this, setting the radio buttons and spin boxes below would run the slots, which
    // would change m_params halfway through and emit signals. SetValue stays silent; Reset emits
    // them itself.
    Disconnect();
    m_params = params;
    if (!ColorBalanceHasToneRange(m_params.toneRange))
        m_params.toneRange = 0;
    QRadioButton* const buttons[3] = {m_ui->m_pShadows, m_ui->m_pMidtones, m_ui->m_pHighlights};
    for (int i = 0; i < 3; ++i)
    {
        // Exclusive buttons cannot all be cleared while they are exclusive.
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(m_params.toneRange == i + 1);
        buttons[i]->setAutoExclusive(true);
    }
    m_ui->m_pLuminosity->setChecked(m_params.preserveLuminosity);
    // Comes after m_params is complete, because the spin boxes are filled from it.
    ShowToneRange();
    Connect();
}

void KLColorBalanceWidget::Reset()
{
    SetValue(Params());
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLColorBalanceWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    CBData data;
    data.params = m_params;
    StartPreview(watcher, &KLColorBalanceWidget::Process, data);
}

void KLColorBalanceWidget::OnCRChanged(int value)
{
    ShiftChanged(m_params.cyanRed, value);
}

void KLColorBalanceWidget::OnMGChanged(int value)
{
    ShiftChanged(m_params.magentaGreen, value);
}

void KLColorBalanceWidget::OnYBChanged(int value)
{
    ShiftChanged(m_params.yellowBlue, value);
}

// Taking the array by reference lets the three spin box slots share this code. With tone range 3,
// OnMGChanged(-20) stores -20 in magentaGreen[2]. With no range chosen the value is dropped, but
// the signals are still sent.
void KLColorBalanceWidget::ShiftChanged(qint32 (&shifts)[3], int value)
{
    if (ColorBalanceHasToneRange(m_params.toneRange))
        shifts[m_params.toneRange - 1] = value;
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLColorBalanceWidget::OnShadowChanged(bool checked)
{
    ToneRangeChosen(checked, 1);
}

void KLColorBalanceWidget::OnMidtoneChanged(bool checked)
{
    ToneRangeChosen(checked, 2);
}

void KLColorBalanceWidget::OnHighLightChanged(bool checked)
{
    ToneRangeChosen(checked, 3);
}

void KLColorBalanceWidget::ToneRangeChosen(bool checked, int toneRange)
{
    // A click toggles two exclusive buttons, the one switched off and the one switched on; only
    // the latter selects a range.
    if (!checked)
        return;
    m_params.toneRange = toneRange;
    // While connected, each setValue in ShowToneRange would return through ShiftChanged, emit
    // DataChanged and so ask for a preview, and store the shift as limited by the spin box.
    Disconnect();
    ShowToneRange();
    Connect();
    // The tone range does not enter the pixels: no new preview.
    emit AboutUserParamsChanged();
    emit ValueChanged();
}

void KLColorBalanceWidget::OnLumChanged(bool value)
{
    m_params.preserveLuminosity = value;
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLColorBalanceWidget::ShowToneRange()
{
    const bool chosen = ColorBalanceHasToneRange(m_params.toneRange);
    // Index 0 is a stand-by that keeps the subscript valid; with no range chosen the spin boxes
    // show 0 and are disabled.
    const int index = chosen ? m_params.toneRange - 1 : 0;
    m_ui->m_pCRSpin->setValue(chosen ? m_params.cyanRed[index] : 0);
    m_ui->m_pMGSpin->setValue(chosen ? m_params.magentaGreen[index] : 0);
    m_ui->m_pYBSpin->setValue(chosen ? m_params.yellowBlue[index] : 0);
    m_ui->m_pCRSpin->setEnabled(chosen);
    m_ui->m_pMGSpin->setEnabled(chosen);
    m_ui->m_pYBSpin->setEnabled(chosen);
    m_ui->m_pLuminosity->setEnabled(chosen);
}

void KLColorBalanceWidget::Connect()
{
    connect(m_ui->m_pCRSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLColorBalanceWidget::OnCRChanged);
    connect(m_ui->m_pMGSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLColorBalanceWidget::OnMGChanged);
    connect(m_ui->m_pYBSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLColorBalanceWidget::OnYBChanged);
    connect(m_ui->m_pShadows, &QRadioButton::toggled, this, &KLColorBalanceWidget::OnShadowChanged);
    connect(m_ui->m_pMidtones, &QRadioButton::toggled, this, &KLColorBalanceWidget::OnMidtoneChanged);
    connect(m_ui->m_pHighlights, &QRadioButton::toggled, this, &KLColorBalanceWidget::OnHighLightChanged);
    connect(m_ui->m_pLuminosity, &QCheckBox::toggled, this, &KLColorBalanceWidget::OnLumChanged);
}

void KLColorBalanceWidget::Disconnect()
{
    // Mirrors Connect entry by entry. A pair missing here would be connected once more on every
    // SetValue, and its slot would run that many times per change.
    disconnect(m_ui->m_pCRSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLColorBalanceWidget::OnCRChanged);
    disconnect(m_ui->m_pMGSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLColorBalanceWidget::OnMGChanged);
    disconnect(m_ui->m_pYBSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLColorBalanceWidget::OnYBChanged);
    disconnect(m_ui->m_pShadows, &QRadioButton::toggled, this, &KLColorBalanceWidget::OnShadowChanged);
    disconnect(m_ui->m_pMidtones, &QRadioButton::toggled, this, &KLColorBalanceWidget::OnMidtoneChanged);
    disconnect(m_ui->m_pHighlights, &QRadioButton::toggled, this, &KLColorBalanceWidget::OnHighLightChanged);
    disconnect(m_ui->m_pLuminosity, &QCheckBox::toggled, this, &KLColorBalanceWidget::OnLumChanged);
}

KLColorBalanceWidget::Image KLColorBalanceWidget::Process(CBData data)
{
    const Params& params = data.params;
    // The shifts of all three tone ranges are applied together, whichever one is on display. The
    // transformation is built before data is moved from, since params refers into data.
    const KLIterativeColorBalanceTransformation transformation(params.cyanRed, params.magentaGreen, params.yellowBlue);
    return RunPreview(transformation, std::move(data));
}
