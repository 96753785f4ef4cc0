#include "KLTintWidget.h"

#include "KLAverageTintRGB32.h"
#include "KLIterativeTintTransformation.h"
#include "KLLevelsTransformations.h"
#include "private/KLAdjustmentNotify.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "private/KLColorButton.h"
#include "ui_TintWidget.h"

KLTintWidget::KLTintWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::TintWidget)
{
    m_ui->setupUi(GetUIContent());
    FillTintTypes();
    Connect();
    SetValue(Params());
}

KLTintWidget::~KLTintWidget()
{
    delete m_ui;
}

KLTintWidget::Params KLTintWidget::GetValue() const
{
    return m_params;
}

void KLTintWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    SetBlackTone(params.blackTone);
    SetWhiteTone(params.whiteTone);
    const int index = IndexByType(params.type);
    m_ui->m_pType->setCurrentIndex(index >= 0 && index < m_ui->m_pType->count() ? index : -1);
    m_ui->m_pAmount->setValue(params.amount);
    Connect();
}

void KLTintWidget::Reset()
{
    SetValue(Params());
    KLAdjustmentNotify::Notify(*this);
}

void KLTintWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    TintData data;
    data.params = m_params;
    StartPreview(watcher, &KLTintWidget::Process, std::move(data));
}

int KLTintWidget::IndexByType(Type type)
{
    return int(type);
}

KLTintWidget::Type KLTintWidget::TypeByIndex(int index)
{
    return Type(index);
}

void KLTintWidget::OnBlackTone()
{
    KLColorButton::Choose(
        this, tr("Select a black tone"), [this] { return m_params.blackTone; },
        [this](const QColor& color) { OnCurrentBlackToneChanged(color); },
        [this](const QColor& color) {
            SetBlackTone(color);
            KLAdjustmentNotify::Notify(*this);
        });
}

void KLTintWidget::OnWhiteTone()
{
    KLColorButton::Choose(
        this, tr("Select a white tone"), [this] { return m_params.whiteTone; },
        [this](const QColor& color) { OnCurrentWhiteToneChanged(color); },
        [this](const QColor& color) {
            SetWhiteTone(color);
            KLAdjustmentNotify::Notify(*this);
        });
}

void KLTintWidget::OnCurrentBlackToneChanged(const QColor& color)
{
    if (color == m_params.blackTone)
        return;
    SetBlackTone(color);
    KLAdjustmentNotify::Notify(*this);
}

void KLTintWidget::OnCurrentWhiteToneChanged(const QColor& color)
{
    if (color == m_params.whiteTone)
        return;
    SetWhiteTone(color);
    KLAdjustmentNotify::Notify(*this);
}

void KLTintWidget::OnAmountChanged(int value)
{
    m_params.amount = value;
    KLAdjustmentNotify::Notify(*this);
}

void KLTintWidget::OnTypeChanged(int index)
{
    m_params.type = TypeByIndex(index);
    KLAdjustmentNotify::Notify(*this);
}

void KLTintWidget::SetBlackTone(const QColor& color)
{
    m_params.blackTone = color;
    KLColorButton::ShowColor(m_ui->m_pBlackTone, color);
}

void KLTintWidget::SetWhiteTone(const QColor& color)
{
    m_params.whiteTone = color;
    KLColorButton::ShowColor(m_ui->m_pWhiteTone, color);
}

void KLTintWidget::FillTintTypes()
{
    m_ui->m_pType->clear();
    m_ui->m_pType->addItem(tr("Average"), int(Average));
    m_ui->m_pType->addItem(tr("NTSC"), int(NTSC));
    m_ui->m_pType->addItem(tr("LUMA"), int(LUMA));
    m_ui->m_pType->addItem(tr("RGB"), int(RGB));
}

void KLTintWidget::Connect()
{
    connect(m_ui->m_pBlackTone, &QPushButton::clicked, this, &KLTintWidget::OnBlackTone);
    connect(m_ui->m_pWhiteTone, &QPushButton::clicked, this, &KLTintWidget::OnWhiteTone);
    connect(m_ui->m_pAmount, qOverload<int>(&QSpinBox::valueChanged), this, &KLTintWidget::OnAmountChanged);
    connect(m_ui->m_pType, qOverload<int>(&QComboBox::currentIndexChanged), this, &KLTintWidget::OnTypeChanged);
}

void KLTintWidget::Disconnect()
{
    disconnect(m_ui->m_pBlackTone, &QPushButton::clicked, this, &KLTintWidget::OnBlackTone);
    disconnect(m_ui->m_pWhiteTone, &QPushButton::clicked, this, &KLTintWidget::OnWhiteTone);
    disconnect(m_ui->m_pAmount, qOverload<int>(&QSpinBox::valueChanged), this, &KLTintWidget::OnAmountChanged);
    disconnect(m_ui->m_pType, qOverload<int>(&QComboBox::currentIndexChanged), this, &KLTintWidget::OnTypeChanged);
}

KLTintWidget::Image KLTintWidget::Process(TintData data)
{
    const KLRGBA32i black(data.params.blackTone.rgba());
    const KLRGBA32i white(data.params.whiteTone.rgba());
    const int amount = data.params.amount;
    switch (data.params.type)
    {
    case Average:
        return RunPreview(KLIterativeTintTransformation<KLAverageTintRGB32<333, 334, 333>>({black, white, amount}),
                          std::move(data));
    case NTSC:
        return RunPreview(KLIterativeTintTransformation<KLAverageTintRGB32<300, 590, 110>>({black, white, amount}),
                          std::move(data));
    case LUMA:
        return RunPreview(KLIterativeTintTransformation<KLAverageTintRGB32<212, 715, 73>>({black, white, amount}),
                          std::move(data));
    case RGB:
        return RunPreview(KLIterativeTintTransformation<KLTintRGB32>(KLTintRGB32(black, white, amount)),
                          std::move(data));
    }
    // A type no weighting stands for leaves the layer as it is (the result is
    // written into it).
    return data.source;
}
