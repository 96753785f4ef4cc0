/*
 * Edits the noise settings and computes their preview on a pool thread. A user's edit lands in
 * m_params and is announced through EmitEdit, while SetValue shows a record with the controls
 * disconnected and stays silent. StartWatching hands Process its own copy of the record and input,
 * so later edits do not touch a running computation. The two cache images outlive a run and are
 * shared with the GUI thread under m_cacheLock.
 */
#include "KLAddNoiseWidget.h"

#include "private/KLFilterPanelRun.h"
#include "ui_AddNoise.h"

#include <QtConcurrent/QtConcurrent>

KLAddNoiseWidget::KLAddNoiseWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLFilterRecordWidget(dialog, parent, flags)
    , m_ui(new Ui::NoiseWidget)
{
    m_ui->setupUi(GetUIContent());
    Connect();
}

KLAddNoiseWidget::~KLAddNoiseWidget()
{
    // Must come first: Process runs on this object and uses the lock and cache images, which are
    // destroyed once this body ends.
    EndComputation();
    delete m_ui;
}

KLAddNoiseProcessing::Params KLAddNoiseWidget::GetValue() const
{
    return m_params;
}

void KLAddNoiseWidget::SetValue(const KLAddNoiseProcessing::Params& params)
{
    Disconnect();
    m_params = params;
    // The record keeps the amount as given, even when the spin box clamps it to its range, because
    // OnAmountChanged is disconnected.
    m_ui->m_pAmount->setValue(params.amount);
    if (params.distribution == 0)
        m_ui->m_pUniform->setChecked(true);
    else if (params.distribution == 1)
        m_ui->m_pGaussian->setChecked(true);
    m_ui->m_pKeepAlpha->setChecked(params.keepAlpha);
    Connect();
}

void KLAddNoiseWidget::Reset()
{
    SetValue(KLAddNoiseProcessing::Params());
    EmitEdit();
}

void KLAddNoiseWidget::ClearInternal()
{
    QWriteLocker locker(&m_cacheLock);
    m_cache1 = Image();
    m_cache2 = Image();
}

void KLAddNoiseWidget::OnAmountChanged(int value)
{
    m_params.amount = value;
    EmitEdit();
}

void KLAddNoiseWidget::OnTypeChanged(bool checked)
{
    // Switching between the buttons toggles both; ignoring the one going off leaves a single edit.
    // From uniform to gaussian, only the gaussian's toggled(true) gets past here and stores 1.
    if (!checked)
        return;
    m_params.distribution = sender() == m_ui->m_pUniform ? 0 : 1;
    EmitEdit();
}

void KLAddNoiseWidget::OnKeepAlpha(bool checked)
{
    m_params.keepAlpha = checked;
    EmitEdit();
}

void KLAddNoiseWidget::Connect()
{
    connect(m_ui->m_pAmount, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLAddNoiseWidget::OnAmountChanged);
    connect(m_ui->m_pUniform, &QRadioButton::toggled, this, &KLAddNoiseWidget::OnTypeChanged);
    connect(m_ui->m_pGaussian, &QRadioButton::toggled, this, &KLAddNoiseWidget::OnTypeChanged);
    connect(m_ui->m_pKeepAlpha, &QCheckBox::toggled, this, &KLAddNoiseWidget::OnKeepAlpha);
}

void KLAddNoiseWidget::Disconnect()
{
    disconnect(m_ui->m_pAmount, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLAddNoiseWidget::OnAmountChanged);
    disconnect(m_ui->m_pUniform, &QRadioButton::toggled, this, &KLAddNoiseWidget::OnTypeChanged);
    disconnect(m_ui->m_pGaussian, &QRadioButton::toggled, this, &KLAddNoiseWidget::OnTypeChanged);
    disconnect(m_ui->m_pKeepAlpha, &QCheckBox::toggled, this, &KLAddNoiseWidget::OnKeepAlpha);
}

void KLAddNoiseWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLAddNoiseProcessing::AddNoiseData data;
    KLFilterPanelRun::FillInput(*this, data);
    static_cast<KLAddNoiseProcessing::Params&>(data) = m_params;
    watcher->setFuture(QtConcurrent::run(this, &KLAddNoiseWidget::Process, data));
}

KLAddNoiseWidget::Image KLAddNoiseWidget::Process(KLAddNoiseProcessing::AddNoiseData data)
{
    return KLFilterPanelRun::Run<KLAddNoiseProcessing>(this, GetDataGuard(), GetNewData(), std::move(data),
                                                       m_cacheLock, m_cache1, m_cache2);
}
