/*
 * Lets the user pick a colour and an amount for a colorize adjustment and previews the result. The
 * state lives in m_params; the button and spin box show it, and the handlers write edits back
 * before they notify. SetValue loads the controls with the handlers unhooked, so it raises no
 * notice of its own, while Reset loads defaults and then notifies once. A preview works from a
 * copy of m_params, so later edits don't reach a running job.
 */
#include "KLColorizeWidget.h"

#include "KLIterativeTransformations.h"
#include "private/KLAdjustmentNotify.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "private/KLColorButton.h"
#include "ui_ColorizeWidget.h"

KLColorizeWidget::KLColorizeWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::ColorizeWidget)
{
    m_ui->setupUi(GetUIContent());
    Connect();
    SetValue(Params());
}

KLColorizeWidget::~KLColorizeWidget()
{
    delete m_ui;
}

KLColorizeWidget::Params KLColorizeWidget::GetValue() const
{
    return m_params;
}

void KLColorizeWidget::SetValue(const Params& params)
{
    // With the handler still connected, setValue below would run OnAmountChanged and report a load
    // as a user edit.
    Disconnect();
    m_params = params;
    SetColor(params.color);
    m_ui->m_pAmount->setValue(params.amount);
    Connect();
}

void KLColorizeWidget::Reset()
{
    SetValue(Params());
    KLAdjustmentNotify::Notify(*this);
}

void KLColorizeWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    ColorizeData data;
    data.params = m_params;
    StartPreview(watcher, &KLColorizeWidget::Process, std::move(data));
}

void KLColorizeWidget::OnColor()
{
    // The first callback drops a colour equal to the current one; the second stores and notifies
    // even when nothing differs.
    KLColorButton::Choose(
        this, tr("Select a color"), [this] { return m_params.color; },
        [this](const QColor& color) { OnCurrentColorChanged(color); },
        [this](const QColor& color) {
            SetColor(color);
            KLAdjustmentNotify::Notify(*this);
        });
}

void KLColorizeWidget::OnCurrentColorChanged(const QColor& color)
{
    if (color == m_params.color)
        return;
    SetColor(color);
    KLAdjustmentNotify::Notify(*this);
}

void KLColorizeWidget::OnAmountChanged(int value)
{
    m_params.amount = value;
    KLAdjustmentNotify::Notify(*this);
}

void KLColorizeWidget::SetColor(const QColor& color)
{
    m_params.color = color;
    KLColorButton::ShowColor(m_ui->m_pColor, color);
}

void KLColorizeWidget::Connect()
{
    connect(m_ui->m_pColor, &QPushButton::clicked, this, &KLColorizeWidget::OnColor);
    connect(m_ui->m_pAmount, qOverload<int>(&QSpinBox::valueChanged), this, &KLColorizeWidget::OnAmountChanged);
}

// Must name the same pairs as Connect: a pair left out here would be connected once more by each
// SetValue, and its handler would run several times per edit.
void KLColorizeWidget::Disconnect()
{
    disconnect(m_ui->m_pColor, &QPushButton::clicked, this, &KLColorizeWidget::OnColor);
    disconnect(m_ui->m_pAmount, qOverload<int>(&QSpinBox::valueChanged), this, &KLColorizeWidget::OnAmountChanged);
}

KLColorizeWidget::Image KLColorizeWidget::Process(ColorizeData data)
{
    const KLRGBA32i color(data.params.color.rgba());
    return RunPreview(KLIterativeColorizeTransformation(color, data.params.amount), std::move(data));
}
